#pragma once
// One cached block of a trace file. Its users reach it through the block
// manager (AccessBlock/CreateBlock ... ReleaseBlock) and change it only while
// they hold it. When a block held by several users grows, its old buffer is
// retired rather than moved, so readers keep valid (older) bytes until they
// release it.

#include "dm/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

namespace DM {

class BlockManager;

// Access modes of AccessBlock, CreateBlock and ReleaseBlock.
namespace AccessMode {
inline constexpr int Read = 0;
inline constexpr int Update = 1;  // update while others may read
inline constexpr int Exclusive = 2;
} // namespace AccessMode

// Block kinds; the file layer itself looks only at the directory kind.
namespace BlockKind {
inline constexpr std::uint8_t Directory = 1;
inline constexpr std::uint8_t Xml = 2;
inline constexpr std::uint8_t SignalIndex = 3;
inline constexpr std::uint8_t SignalData = 4;
inline constexpr std::uint8_t SignalTime = 5;
inline constexpr std::uint8_t SharedTime = 6;
inline constexpr std::uint8_t SharedTimeList = 7;
} // namespace BlockKind

class Block {
public:
    Block(std::uint32_t id, std::uint8_t kind, std::uint8_t compressorId);
    ~Block();
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    // Sets the length (marking the block modified) and answers the data,
    // growing the buffer to at least max(length, minimumCapacity). The
    // caller may then write any of the bytes: what a reader found out about
    // them is dropped.
    std::uint8_t* Resize(std::uint32_t length, std::uint32_t minimumCapacity = 0);
    // Grows the length by count and answers a pointer to the appended bytes.
    // What a reader found out about the stamps before them stays: a time
    // block's writer overwrites only its trailing word, which is no stamp.
    std::uint8_t* Append(std::uint32_t count, std::uint32_t minimumCapacity = 0);
    // Neither changes the bytes: what a reader found out about them stays.
    void SetKind(std::uint8_t kind);
    void SetCompressorId(std::uint8_t compressorId);
    // Bytes changed in place mark the block modified, which also drops what
    // a reader found out about them.
    void MarkModified()
    {
        m_modified.store(true, std::memory_order_relaxed);
        m_stampsInOrder.store(0, std::memory_order_release);
    }
    // 0, 1 or 2; lower priorities are evicted first. Does not mark modified.
    void SetPriority(std::int32_t priority) { m_priority = priority; }

    std::uint32_t GetId() const { return m_id; }
    std::uint8_t GetKind() const { return m_kind; }
    std::uint8_t GetCompressorId() const { return m_compressorId; }
    std::uint8_t* GetData() const { return m_data.load(std::memory_order_acquire); }
    std::uint32_t GetLength() const { return m_length.load(std::memory_order_acquire); }
    std::uint32_t GetCapacity() const { return m_capacity; }
    std::int32_t GetPriority() const { return m_priority; }
    bool IsModified() const { return m_modified.load(std::memory_order_relaxed); }
    // How many leading stamps of a time block a reader found in order: a
    // cached block's stamps are checked once, not on every lookup, until
    // bytes among them change; appended stamps are checked when first read.
    std::uint32_t GetStampsInOrder() const { return m_stampsInOrder.load(std::memory_order_acquire); }
    void NoteStampsInOrder(std::uint32_t count) { m_stampsInOrder.store(count, std::memory_order_release); }

private:
    friend class BlockManager;

    // Key of the unlocked set, frozen while the block sits in it.
    struct UnlockedOrder {
        bool operator()(const Block* a, const Block* b) const;
    };
    using UnlockedSet = std::multiset<Block*, UnlockedOrder>;

    void Reserve(std::uint32_t length, std::uint32_t minimumCapacity);
    // Sets length and contents without marking the block modified.
    std::uint8_t* Load(std::uint32_t length);
    void FreeRetiredBuffers();
    // Counts one more user; answers the count before.
    std::int32_t AddUser();

    // Readers may look at data and length while a writer of the same block
    // grows it; the buffer lock orders growth against new users.
    std::atomic<std::uint8_t*> m_data{nullptr};
    std::atomic<std::uint32_t> m_length{0};
    std::vector<std::uint8_t*> m_retired;
    CriticalSection m_bufferLock;
    std::uint32_t m_capacity = 0;

    std::uint32_t m_id;
    std::uint8_t m_kind;
    std::uint8_t m_compressorId;

    std::atomic<bool> m_modified{false};
    std::atomic<std::uint32_t> m_stampsInOrder{0};
    bool m_deletePending = false;
    bool m_exclusive = false;
    std::atomic<std::int32_t> m_users{0};
    std::int64_t m_lastAccess = 0;
    std::unique_ptr<Block> m_saveCopy;
    std::int32_t m_priority = 1;

    // Bookkeeping of the manager, under its cache lock.
    std::int32_t m_orderPriority = 0;  // priority when entered into the unlocked set
    bool m_unlocked = false;
    UnlockedSet::iterator m_unlockedPos;
    bool m_detached = false;  // dropped from the cache by Close while still held
};

} // namespace DM
