#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dm/ResultCodes.h"

class CXmlArchive;

namespace DM {

class ISignalListChangeListener;
class SignalRef;
struct SampleColumn;
class Source;

// The handle through which importers and data sources create signals of one
// source; it caches one SignalRef per used slot. Not locked: one thread at a
// time uses a source handle.
class SourceRef {
public:
    explicit SourceRef(Source* source);
    ~SourceRef();
    SourceRef(const SourceRef&) = delete;
    SourceRef& operator=(const SourceRef&) = delete;

    // sampleSize −1 makes a signal of varying sample size. out must be empty.
    [[nodiscard]] ResultCode AddSignal(SignalRef*& out, const std::wstring& name, uint32_t type, int64_t sampleSize,
                         bool isEventStream);
    // Appends rows to signals of fixed sample size, one time per row (strictly
    // increasing), storing what AddSample row by row in column order would;
    // a time base goes before the signals that share it. On failure the rows
    // of the runs before stay stored.
    [[nodiscard]] ResultCode AddSampleRows(std::span<const SampleColumn> columns, const int64_t* times, uint32_t rows);
    // The cached handle of an occupied slot; none for a free slot.
    SignalRef* GetSignal(uint32_t slot);
    uint32_t GetSignalSlotCount() const;
    std::wstring GetName() const;
    int32_t GetTypeIndex() const;
    void SetDescription(const std::wstring& text);
    void AddListener(ISignalListChangeListener* listener);
    [[nodiscard]] ResultCode ReadMetaData(uint32_t key, std::string& text) const;
    [[nodiscard]] ResultCode WriteMetaData(uint32_t key, const CXmlArchive& archive);
    void ClearSignalRefs();

    Source* GetSource() const { return source; }

private:
    Source* source;
    std::vector<std::unique_ptr<SignalRef>> signalRefs;
};

} // namespace DM
