#pragma once
// The trace of a benchmark that reads a document: written once through the
// storage API next to the benchmark program and reused by later runs. Its
// one source "Bench" holds double signals named "Value <i>".

#include "dm/CSharedTraceFile.h"
#include "dm/Source.h"
#include "dm/SourceRef.h"
#include "dm/SignalRef.h"
#include "dm/Trace.h"
#include "signals/SignalDataType.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace benchtrace {

inline std::filesystem::path ProgramFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path();
}

// Adds the samples of signal `index`; false when the storage refuses one.
using SignalSamples = std::function<bool(int index, DM::SignalRef& signal)>;

// Writes the trace under a temporary name and gives it its own name once it
// is closed, so that a run broken off leaves no half-written trace behind.
inline bool Write(const std::filesystem::path& path, int signals, const SignalSamples& addSamples)
{
    const std::filesystem::path partial = path.string() + ".partial";
    std::filesystem::remove(partial);
    DM::CSharedTraceFile file;
    if (file.Open(partial, true, false) != 0)
        return false;
    DM::Source* source = nullptr;
    if (file.GetTrace()->AddSource(source, L"Bench", L"Bench", 0) != 0)
        return false;
    DM::SourceRef ref(source);
    for (int index = 0; index < signals; ++index) {
        DM::SignalRef* signal = nullptr;
        if (ref.AddSignal(signal, L"Value " + std::to_wstring(index), SDT_DOUBLE, 8, false) != 0)
            return false;
        if (!addSamples(index, *signal))
            return false;
    }
    if (file.Close() != 0)
        return false;
    std::filesystem::rename(partial, path);
    return true;
}

// The copy of `original` that the documents open, fresh for this run: a run
// that ends without closing them leaves a trace to be repaired, and the next
// run starts again from the original. The original is written when missing;
// the program ends when it cannot be.
inline std::filesystem::path FreshCopy(const std::filesystem::path& original, int signals,
                                       const SignalSamples& addSamples)
{
    if (!std::filesystem::exists(original) && !Write(original, signals, addSamples)) {
        std::fprintf(stderr, "cannot write %s\n", original.c_str());
        std::exit(1);
    }
    std::filesystem::path copy = original;
    copy.replace_filename(original.stem().string() + "-open" + original.extension().string());
    std::filesystem::copy_file(original, copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
}

} // namespace benchtrace
