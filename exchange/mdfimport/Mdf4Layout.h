#pragma once
// Field offsets inside the data sections of the blocks the channel scan and
// the signal import read, and the links they follow.

#include <cstdint>

namespace MDF4 {

namespace dg {
inline constexpr unsigned kLinkNext = 0, kLinkFirstCg = 1, kLinkData = 2;
inline constexpr unsigned kMinLinks = 4;
inline constexpr std::uint64_t kMinData = 8;
inline constexpr unsigned kRecordIdSize = 0;
} // namespace dg

namespace cg {
inline constexpr unsigned kLinkNext = 0, kLinkFirstCn = 1, kLinkAcquisitionName = 2, kLinkMaster = 6;
inline constexpr unsigned kMinLinks = 6;
inline constexpr std::uint64_t kMinData = 32;
inline constexpr unsigned kRecordId = 0, kCycleCount = 8, kFlags = 16, kPathSeparator = 18, kDataBytes = 24,
                          kInvalidationBytes = 28;
inline constexpr std::uint16_t kFlagVlsd = 0x1, kFlagRemoteMaster = 0x8;
} // namespace cg

namespace cn {
inline constexpr unsigned kLinkNext = 0, kLinkComposition = 1, kLinkName = 2, kLinkSource = 3,
                          kLinkConversion = 4, kLinkComment = 7;
inline constexpr unsigned kMinLinks = 8;
inline constexpr std::uint64_t kMinData = 72;
inline constexpr unsigned kChannelType = 0, kSyncType = 1, kDataType = 2, kBitOffset = 3, kByteOffset = 4,
                          kBitCount = 8, kFlags = 12, kInvalidationBit = 16;
inline constexpr std::uint32_t kFlagAllInvalid = 0x1, kFlagInvalidationBit = 0x2;
} // namespace cn

namespace ca {
inline constexpr std::uint64_t kMinData = 16;
inline constexpr unsigned kArrayType = 0, kStorage = 1, kDimensions = 2, kFlags = 4, kByteOffsetBase = 8,
                          kInvalidationBitBase = 12, kSizes = 16;
inline constexpr std::uint32_t kFlagInverseLayout = 0x40;
} // namespace ca

namespace cc {
inline constexpr unsigned kMinLinks = 4;
inline constexpr std::uint64_t kMinData = 24;
inline constexpr unsigned kType = 0, kValueCount = 6;
} // namespace cc

namespace si {
inline constexpr unsigned kLinkName = 0, kLinkPath = 1;
} // namespace si

} // namespace MDF4
