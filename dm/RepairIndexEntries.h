#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "dm/IndexEntry.h"
#include "dm/RepairBlockShape.h"

namespace DM {

// What the index blocks of a damaged file say of its data blocks, for the
// repair. Of each index block only the entries that can be right are kept:
// one that does not start after the one before it, or names a block its
// index named already, is damage; one naming a block the file does not hold
// as a data block serves nothing; and a data block that more than a few
// indexes name is named by damage. An entry that is dropped takes nothing
// with it: the entries kept around it span only what they hold themselves,
// at most the stamps of their own time block.
class RepairIndexEntries {
public:
    // A data block is named by at most this many index blocks.
    static constexpr size_t MaxIndexesPerData = 4;

    struct Index {
        // Those kept, at most one for each data block the file holds, in
        // the order read.
        std::vector<IndexEntry> kept;
        // Whether any entry stood in order, where the first starts, and
        // the data block that the last one in order names.
        bool any = false;
        int64_t firstStart = 0;
        uint32_t lastData = 0;
    };
    // The kept entries that name one data block, each with its index block.
    using Naming = std::vector<std::pair<uint32_t, IndexEntry>>;

    explicit RepairIndexEntries(const RepairBlockShapes& shapes) : m_shapes(shapes) {}

    void Clear();
    // Reads the entries of an index block; the shapes of every block the
    // file holds must be known by then.
    void Enter(uint32_t indexId, const uint8_t* entries, uint32_t length);

    // nullptr for an index block not entered.
    const Index* Of(uint32_t indexId) const;
    // nullptr where no kept entry names the data block.
    const Naming* NamingOf(uint32_t dataId) const;
    const std::map<uint32_t, Naming>& AllNaming() const { return m_naming; }
    // The entry of an index that names a data block; nullptr for none.
    const IndexEntry* EntryOf(uint32_t dataId, uint32_t indexId) const;
    // The time block an index entry pairs a data block with; 0 for none.
    uint32_t EntryTimeOf(uint32_t dataId, uint32_t indexId) const;
    // Whether an entry of any index pairs the data block with the time block.
    bool Pairs(uint32_t dataId, uint32_t timeBlockId) const;

    // Whether a kept entry of the index whose own blocks agree with it
    // already holds the sample number for another data block: the entry
    // that starts at or before it (or the one before that, where that one
    // names this very block) holds it where the sample lies within its span.
    bool SlotTaken(uint32_t indexId, uint32_t dataId, int64_t firstSample) const;

private:
    struct Entered {
        Index index;
        // The kept entries by first sample, built when a block first asks.
        mutable std::map<int64_t, size_t> byFirstSample;
    };

    const RepairBlockShapes& m_shapes;
    std::map<uint32_t, Entered> m_indexes;
    std::map<uint32_t, Naming> m_naming;
};

} // namespace DM
