#include "dm/Block.h"

#include "dm/StorageSettings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace DM {

namespace {

std::uint8_t* AllocateBuffer(std::uint32_t capacity)
{
    auto* data = static_cast<std::uint8_t*>(std::malloc(capacity ? capacity : 1));
    if (!data)
        throw std::bad_alloc();
    return data;
}

// A loaded block is written whole at once. On a fresh buffer that costs one
// page fault per page, and on a virtual machine the faults alone can take as
// long as inflating the block; one call maps all pages of the range instead.
// Pages already mapped are left as they are; a kernel without the call
// faults them in as before.
void PrefaultForWrite(std::uint8_t* data, std::uint32_t length)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    // Below this a block takes a few page faults at most, cheaper than the calls.
    constexpr std::uint32_t PrefaultMinimum = 65536;
    if (length < PrefaultMinimum)
        return;
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto address = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t begin = (address + page - 1) / page * page;
    const std::uintptr_t end = (address + length) / page * page;
    if (end <= begin)
        return;
    // A buffer the allocator hands out again is mapped already, and walking
    // its pages would cost more than it saves: its first page tells.
    unsigned char resident = 0;
    if (mincore(reinterpret_cast<void*>(begin), page, &resident) == 0 && (resident & 1) != 0)
        return;
    (void)madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)length;
#endif
}

} // namespace

bool Block::UnlockedOrder::operator()(const Block* a, const Block* b) const
{
    if (a->m_orderPriority != b->m_orderPriority)
        return a->m_orderPriority < b->m_orderPriority;
    return a->m_lastAccess < b->m_lastAccess;
}

Block::Block(std::uint32_t id, std::uint8_t kind, std::uint8_t compressorId)
    : m_id(id)
    , m_kind(kind)
    , m_compressorId(compressorId)
{
}

Block::~Block()
{
    FreeRetiredBuffers();
    std::free(m_data.load());
}

std::int32_t Block::AddUser()
{
    // Under the buffer lock, so that growth either sees this user and
    // retires the old buffer, or finishes before the user takes the data.
    ScopedLock guard(m_bufferLock);
    return m_users.fetch_add(1);
}

void Block::Reserve(std::uint32_t length, std::uint32_t minimumCapacity)
{
    const std::uint64_t needed = std::max(length, minimumCapacity);
    const std::uint64_t granule = BlockGranule;
    const std::uint64_t capacity = (needed + granule - 1) / granule * granule;
    std::uint8_t* old = m_data.load(std::memory_order_relaxed);
    if (capacity <= m_capacity && old)
        return;
    if (capacity > 0xFFFFFFFFull)
        throw std::bad_alloc();
    const auto newCapacity = static_cast<std::uint32_t>(capacity);
    ScopedLock guard(m_bufferLock);
    if (m_users.load() > 1 && old) {
        // Readers hold pointers into the old buffer: keep it until they go.
        std::uint8_t* fresh = AllocateBuffer(newCapacity);
        std::memcpy(fresh, old, m_length.load(std::memory_order_relaxed));
        m_retired.push_back(old);
        m_data.store(fresh, std::memory_order_release);
    } else {
        auto* moved = static_cast<std::uint8_t*>(std::realloc(old, newCapacity ? newCapacity : 1));
        if (!moved)
            throw std::bad_alloc();
        m_data.store(moved, std::memory_order_release);
    }
    m_capacity = newCapacity;
}

std::uint8_t* Block::Resize(std::uint32_t length, std::uint32_t minimumCapacity)
{
    MarkModified();
    Reserve(length, minimumCapacity);
    m_length.store(length, std::memory_order_release);
    return GetData();
}

std::uint8_t* Block::Append(std::uint32_t count, std::uint32_t minimumCapacity)
{
    m_modified.store(true, std::memory_order_relaxed);
    const std::uint32_t at = GetLength();
    if (count > 0xFFFFFFFFu - at)
        throw std::bad_alloc();
    Reserve(at + count, minimumCapacity);
    m_length.store(at + count, std::memory_order_release);
    return GetData() + at;
}

std::uint8_t* Block::Load(std::uint32_t length)
{
    m_stampsInOrder.store(0, std::memory_order_release);
    const std::uint32_t capacityBefore = m_capacity;
    Reserve(length, 0);
    if (m_capacity != capacityBefore)
        PrefaultForWrite(GetData(), length);
    m_length.store(length, std::memory_order_release);
    return GetData();
}

void Block::SetKind(std::uint8_t kind)
{
    m_kind = kind;
    m_modified.store(true, std::memory_order_relaxed);
}

void Block::SetCompressorId(std::uint8_t compressorId)
{
    m_compressorId = compressorId;
    m_modified.store(true, std::memory_order_relaxed);
}

void Block::FreeRetiredBuffers()
{
    ScopedLock guard(m_bufferLock);
    for (std::uint8_t* buffer : m_retired)
        std::free(buffer);
    m_retired.clear();
}

} // namespace DM
