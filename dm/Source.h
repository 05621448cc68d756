#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dm/MetaDataContainer.h"
#include "dm/ResultCodes.h"

class CXmlArchive;

namespace DM {

class ISignalListChangeListener;
class Signal;

// One data source of a trace: a named group of signals in numbered slots,
// recorded or imported together, with its record in an XML block of its own.
// Every member is guarded by the trace lock.
class Source : public MetaDataContainer {
public:
    Source(const std::wstring& name, const std::wstring& typeName, int32_t typeIndex, ITraceContext* trace,
           int32_t slot);
    ~Source() override;

    // sampleSize −1 makes a signal of varying sample size. out must be empty.
    [[nodiscard]] ResultCode AddSignal(Signal*& out, const std::wstring& name, uint32_t type, int64_t sampleSize,
                         bool isEventStream);
    Signal* GetSignal(uint32_t slot) const;
    uint32_t GetSignalSlotCount() const;
    int32_t GetSignalCount() const;

    std::wstring GetName() const;
    std::wstring GetTypeName() const;
    std::wstring GetDescription() const;
    void SetDescription(const std::wstring& text);
    int32_t GetIndex() const { return slot; }
    int32_t GetTypeIndex() const { return typeIndex; }
    uint32_t GetBlockId() const { return blockId; }

    void AddListener(ISignalListChangeListener* listener);
    // A listener that goes away before the trace must leave, or a signal added
    // later by another holder of the shared trace would reach freed memory.
    void RemoveListener(ISignalListChangeListener* listener);

    // Reads the "Source" record of the XML block; none for any fault of it.
    static std::unique_ptr<Source> Load(uint32_t blockId, ITraceContext* trace, int32_t slot);
    // The same from the record's text.
    static std::unique_ptr<Source> LoadRecord(const std::string& text, uint32_t blockId, ITraceContext* trace,
                                              int32_t slot);
    // Writes the record into the source's XML block, creating it on first save.
    [[nodiscard]] ResultCode Save();
    // The "Source" element into a writer.
    void WriteRecord(CXmlArchive& archive) const;

    // Time-block merging: one attempt on a random signal.
    void TimeMergeStep();
    Signal* PickRandomSignal(const Signal* exclude) const;

private:
    Signal* NthSignal(int32_t n, const Signal* exclude) const;

    std::vector<ISignalListChangeListener*> listeners;
    std::wstring name, description, typeName;
    int32_t typeIndex;
    uint32_t blockId = 0;
    std::vector<std::unique_ptr<Signal>> signalSlots;
    int32_t nextSlotHint = 0;
    int32_t signalCount = 0;
    // Signals the stored copy kept for a file cut short names: a record
    // naming more is kept again, so that each signal's first record stays.
    int32_t keptSignalCount = 0;
    int32_t slot;
};

} // namespace DM
