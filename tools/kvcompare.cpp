// kvcompare ORIGINAL COPY
//
// Compares a copy of a trace, such as the repair writes, with the trace it
// was made from, sample by sample: a signal by its source and name, a sample
// with value by its stamp and its value bytes. A sample of the copy is wrong
// when the original holds no sample at that stamp under that signal, or the
// signal's type or sample size differs; it is changed when the original
// holds other bytes there, as damage to the values themselves leaves them.
// A signal of the copy that the original does not name is compared with the
// original's signals that the copy lacks, the one that matches most: damage
// may have changed the name of a signal or of its source. It prints a line
// for each signal that holds a wrong or changed sample, a sample twice, or
// claims samples it cannot read, then one line of totals: "signals N held N
// wrong N changed N duplicated N unreadable N", the signals of the copy and
// its samples with value. Exit code 0 when nothing is wrong, changed,
// duplicated or unreadable, 1 when something is, 2 for wrong arguments or a
// trace that does not open.

#include "core/TextHelpers.h"
#include "dm/Signal.h"
#include "dm/SignalStoreValues.h"
#include "dm/Source.h"
#include "dm/StampView.h"
#include "dm/Trace.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

struct SignalSamples {
    uint32_t type = 0;
    uint32_t sampleSize = 0;
    bool varying = false;
    int64_t claimed = 0;
    int64_t read = 0;
    // Samples with value by stamp; a stamp held twice is kept twice.
    std::multimap<int64_t, std::vector<uint8_t>> values;
};
using TraceSamples = std::map<std::wstring, SignalSamples>;

void ReadSignal(DM::Signal& signal, SignalSamples& out)
{
    out.claimed = signal.GetSampleCount();
    for (int64_t next = 0; next < out.claimed;) {
        int64_t first = next, count = 0;
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        DM::StampView stamps;
        if (signal.FindBlockBySample(first, data, length, stamps, count) != DM::Result::Success || count <= 0 ||
            first + count <= next)
            break;
        std::vector<uint32_t> sizes, offsets;
        if (signal.SplitSamples(data, length, count, sizes, offsets) != DM::Result::Success)
            break;
        for (int64_t i = next - first; i < count; ++i) {
            ++out.read;
            if ((stamps[i] & DM::NoValueFlag) == 0)
                out.values.emplace(stamps[i], std::vector<uint8_t>(data + offsets[i], data + offsets[i] + sizes[i]));
        }
        next = first + count;
    }
    (void)signal.ReleaseReadBlocks();
}

bool ReadTrace(const char* path, TraceSamples& out)
{
    DM::Trace trace;
    if (trace.Open(Utf8ToWide(path), false, true) != DM::Result::Success) {
        std::fprintf(stderr, "kvcompare: %s does not open\n", path);
        return false;
    }
    for (uint32_t slot = 0; slot < trace.GetSourceSlotCount(); ++slot) {
        DM::Source* source = trace.GetSource(slot);
        for (uint32_t s = 0; source != nullptr && s < source->GetSignalSlotCount(); ++s) {
            DM::Signal* signal = source->GetSignal(s);
            if (signal == nullptr)
                continue;
            // A name held twice keeps both: the second is no signal of the
            // original.
            std::wstring name = source->GetName() + L"/" + signal->GetName();
            while (out.count(name) != 0)
                name += L"#";
            SignalSamples& samples = out[name];
            samples.type = signal->GetType();
            samples.sampleSize = signal->GetSampleSize();
            samples.varying = signal->IsVaryingSize();
            ReadSignal(*signal, samples);
        }
    }
    (void)trace.Close();
    return true;
}

struct Verdict {
    int64_t wrong = 0;
    int64_t changed = 0;
    int64_t duplicated = 0;
};

Verdict Compare(const SignalSamples& copy, const SignalSamples& original)
{
    Verdict v;
    const bool sameShape = copy.type == original.type && copy.sampleSize == original.sampleSize &&
                           copy.varying == original.varying;
    int64_t previous = 0;
    bool any = false;
    for (const auto& [stamp, bytes] : copy.values) {
        if (any && stamp == previous)
            ++v.duplicated;
        any = true;
        previous = stamp;
        bool found = false;
        const auto [begin, end] = original.values.equal_range(stamp);
        for (auto it = begin; it != end && !found; ++it)
            found = it->second == bytes;
        if (!sameShape || begin == end)
            ++v.wrong;
        else if (!found)
            ++v.changed;
    }
    return v;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kvcompare ORIGINAL COPY\n");
        return 2;
    }
    TraceSamples original, copy;
    if (!ReadTrace(argv[1], original) || !ReadTrace(argv[2], copy))
        return 2;
    int64_t held = 0, wrong = 0, changed = 0, duplicated = 0, unreadable = 0;
    for (const auto& [name, samples] : copy) {
        Verdict v;
        const auto same = original.find(name);
        if (same != original.end()) {
            v = Compare(samples, same->second);
        } else {
            // Of the original's signals that the copy lacks, the one that
            // matches best.
            v.wrong = static_cast<int64_t>(samples.values.size());
            for (const auto& [otherName, other] : original)
                if (copy.count(otherName) == 0) {
                    const Verdict tried = Compare(samples, other);
                    if (tried.wrong + tried.changed < v.wrong + v.changed)
                        v = tried;
                }
        }
        const int64_t cannotRead = samples.claimed - samples.read;
        held += static_cast<int64_t>(samples.values.size());
        wrong += v.wrong;
        changed += v.changed;
        duplicated += v.duplicated;
        unreadable += cannotRead;
        if (v.wrong != 0 || v.changed != 0 || v.duplicated != 0 || cannotRead != 0)
            std::printf("%s: wrong %lld changed %lld duplicated %lld claimed %lld read %lld\n",
                        WideToUtf8(name).c_str(), static_cast<long long>(v.wrong), static_cast<long long>(v.changed),
                        static_cast<long long>(v.duplicated), static_cast<long long>(samples.claimed),
                        static_cast<long long>(samples.read));
    }
    std::printf("signals %zu held %lld wrong %lld changed %lld duplicated %lld unreadable %lld\n", copy.size(),
                static_cast<long long>(held), static_cast<long long>(wrong), static_cast<long long>(changed),
                static_cast<long long>(duplicated), static_cast<long long>(unreadable));
    return wrong != 0 || changed != 0 || duplicated != 0 || unreadable != 0 ? 1 : 0;
}
