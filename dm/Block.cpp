#include "dm/Block.h"

#include "dm/StorageSettings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace DM {

namespace {

std::uint8_t* AllocateBuffer(std::uint32_t capacity)
{
    auto* data = static_cast<std::uint8_t*>(std::malloc(capacity ? capacity : 1));
    if (!data)
        throw std::bad_alloc();
    return data;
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
    std::free(m_data);
}

void Block::Reserve(std::uint32_t length, std::uint32_t minimumCapacity)
{
    const std::uint64_t needed = std::max(length, minimumCapacity);
    const std::uint64_t granule = BlockGranule;
    const std::uint64_t capacity = (needed + granule - 1) / granule * granule;
    if (capacity <= m_capacity && m_data)
        return;
    if (capacity > 0xFFFFFFFFull)
        throw std::bad_alloc();
    const auto newCapacity = static_cast<std::uint32_t>(capacity);
    if (m_users.load(std::memory_order_relaxed) > 1 && m_data) {
        // Readers hold pointers into the old buffer: keep it until they go.
        std::uint8_t* fresh = AllocateBuffer(newCapacity);
        std::memcpy(fresh, m_data, m_length);
        ScopedLock guard(m_bufferLock);
        m_retired.push_back(m_data);
        m_data = fresh;
    } else {
        auto* moved = static_cast<std::uint8_t*>(std::realloc(m_data, newCapacity ? newCapacity : 1));
        if (!moved)
            throw std::bad_alloc();
        m_data = moved;
    }
    m_capacity = newCapacity;
}

std::uint8_t* Block::Resize(std::uint32_t length, std::uint32_t minimumCapacity)
{
    MarkModified();
    Reserve(length, minimumCapacity);
    m_length = length;
    return m_data;
}

std::uint8_t* Block::Append(std::uint32_t count, std::uint32_t minimumCapacity)
{
    MarkModified();
    if (count > 0xFFFFFFFFu - m_length)
        throw std::bad_alloc();
    const std::uint32_t at = m_length;
    Reserve(at + count, minimumCapacity);
    m_length = at + count;
    return m_data + at;
}

std::uint8_t* Block::Load(std::uint32_t length)
{
    Reserve(length, 0);
    m_length = length;
    return m_data;
}

void Block::SetKind(std::uint8_t kind)
{
    m_kind = kind;
    MarkModified();
}

void Block::SetCompressorId(std::uint8_t compressorId)
{
    m_compressorId = compressorId;
    MarkModified();
}

void Block::FreeRetiredBuffers()
{
    ScopedLock guard(m_bufferLock);
    for (std::uint8_t* buffer : m_retired)
        std::free(buffer);
    m_retired.clear();
}

} // namespace DM
