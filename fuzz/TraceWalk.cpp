/*
 * Opens a trace and reads all of it, so that the sanitizer sees any read past what the reader
 * backs. WalkTrace goes from the trace to each source and then to each signal, skipping empty
 * slots and parsing the XML records of each. Every signal's blocks are read twice, once by sample
 * index and once by time. CheckBlock touches each block's bytes and stamps and traps when the
 * answered samples do not fit the block. The read blocks are released after each pass.
 */
#include "TraceWalk.h"

#include "core/CXmlArchive.h"
#include "dm/MetaDataContainer.h"
#include "dm/Signal.h"
#include "dm/SignalStoreValues.h"
#include "dm/Source.h"
#include "dm/StampView.h"
#include "dm/Trace.h"
#include "dm/TraceAttachments.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fuzz {

namespace {

// Touches every byte, so that the sanitizer sees a read past what backs it.
volatile std::uint8_t g_sink;

void Touch(const std::uint8_t* data, std::uint64_t length)
{
    // Storing the sum into the volatile sink keeps the loop and its reads from being dropped.
    std::uint8_t sum = 0;
    for (std::uint64_t i = 0; i < length; ++i)
        sum = static_cast<std::uint8_t>(sum + data[i]);
    g_sink = sum;
}

// The reader's promise: the data block holds every sample it answered, and
// the stamps reach one past the last of them.
void CheckBlock(const DM::Signal& signal, const std::uint8_t* data, std::uint32_t length, const DM::StampView& stamps,
                std::int64_t count)
{
    if (count <= 0)
        return;
    Touch(data, length);
    // Count samples need count + 1 stamps, so the loop includes count: three samples read stamps 0
    // to 3.
    for (std::int64_t i = 0; i <= count; ++i)
        g_sink = static_cast<std::uint8_t>(stamps[i]);
    if (signal.IsVaryingSize()) {
        std::vector<std::uint32_t> sizes, offsets;
        // Offsets are checked only when the split succeeds; widening to 64 bits keeps offset plus
        // size from wrapping.
        if (signal.SplitSamples(data, length, count, sizes, offsets) == 0) {
            for (std::size_t i = 0; i < sizes.size(); ++i) {
                if (std::uint64_t{offsets[i]} + sizes[i] > length)
                    __builtin_trap();
            }
        }
    } else if (static_cast<std::uint64_t>(count) * signal.GetSampleSize() > length) {
        __builtin_trap();
    }
}

void ReadBySample(DM::Signal& signal)
{
    const std::int64_t total = signal.GetSampleCount();
    std::int64_t next = 0;
    while (next < total) {
        std::int64_t first = next;
        const std::uint8_t* data = nullptr;
        std::uint32_t length = 0;
        DM::StampView stamps;
        std::int64_t count = 0;
        // first is passed by reference and may come back as the block's start, which the next
        // position is then counted from.
        if (signal.FindBlockBySample(first, data, length, stamps, count) != 0 || count <= 0)
            break;
        CheckBlock(signal, data, length, stamps, count);
        // Each lookup must move on, or a damaged index would loop here.
        if (first + count <= next)
            break;
        next = first + count;
    }
    (void)signal.ReleaseReadBlocks();
}

void ReadByTime(DM::Signal& signal)
{
    const std::int64_t total = signal.GetSampleCount();
    if (total <= 0)
        return;
    // Block after block: each lookup starts where the span of the last ended.
    std::int64_t time = signal.GetMinTime();
    const std::int64_t last = signal.GetMaxTime();
    // Every block holds at least one sample, so there are at most total lookups even if the times
    // keep rising.
    for (std::int64_t blocks = 0; blocks < total && time <= last; ++blocks) {
        std::int64_t start = time;
        const std::uint8_t* data = nullptr;
        std::uint32_t length = 0;
        DM::StampView stamps;
        std::int64_t first = -1;
        std::int64_t count = 0;
        if (signal.FindBlockByTime(start, data, length, stamps, first, count) != 0 || count <= 0)
            break;
        CheckBlock(signal, data, length, stamps, count);
        // The stamp one past the last sample, masked with DM::StampTimeMask, is where the next
        // lookup starts.
        const std::int64_t end = stamps[count] & DM::StampTimeMask;
        // An end that is not past the current time would repeat the same block.
        if (end <= time)
            break;
        time = end;
    }
    (void)signal.ReleaseReadBlocks();
}

// A settings record as the document reads it: its "Document" element with
// the attachment list.
void ReadRecords(DM::Trace& trace, const DM::MetaDataContainer& owner)
{
    std::vector<std::uint32_t> keys;
    // Only the keys are taken under the lock; the records are read after Unlock, from the copied
    // keys.
    trace.Lock();
    for (const auto& [key, block] : owner.GetMetaDataBlocks())
        keys.push_back(key);
    trace.Unlock();
    for (std::uint32_t key : keys) {
        std::string text;
        // A record that cannot be read is skipped, and the rest are still parsed.
        if (owner.ReadMetaData(key, text) != 0)
            continue;
        CXmlArchive archive = CXmlArchive::FromText(text.c_str(), true);
        CXmlArchive document(false);
        if (archive.FindElement("Document", false, false) && archive.EnterElement(document, true)) {
            std::vector<DM::TraceAttachment> attachments;
            // The attachments are parsed only to exercise the reader and are then discarded.
            DM::ReadTraceAttachments(attachments, document);
        }
    }
}

void WalkTrace(DM::Trace& trace)
{
    // The trace is both the object locked and the owner of its own records.
    ReadRecords(trace, trace);
    std::string text;
    (void)trace.ReadXmlBlock(trace.GetTraceBlockId(), text);
    for (std::uint32_t s = 0; s < trace.GetSourceSlotCount(); ++s) {
        DM::Source* source = trace.GetSource(s);
        if (source == nullptr)
            continue;
        ReadRecords(trace, *source);
        for (std::uint32_t i = 0; i < source->GetSignalSlotCount(); ++i) {
            DM::Signal* signal = source->GetSignal(i);
            if (signal == nullptr)
                continue;
            ReadRecords(trace, *signal);
            ReadBySample(*signal);
            ReadByTime(*signal);
        }
    }
}

} // namespace

bool OpenAndWalkTrace(const std::filesystem::path& path)
{
    DM::Trace trace;
    // A nonzero result means the file did not open, and nothing is walked.
    if (trace.Open(path, false, true) != 0)
        return false;
    WalkTrace(trace);
    (void)trace.Close();
    return true;
}

} // namespace fuzz
