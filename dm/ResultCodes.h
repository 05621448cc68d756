#pragma once
// Result codes answered by every operation of the storage engine. They are a
// plain unsigned number so that they travel unchanged through the record and
// signal layers; 0 is success.

namespace DM {

using ResultCode = unsigned;

namespace Result {
inline constexpr ResultCode Success = 0;
inline constexpr ResultCode FileError = 1;        // system text kept by the block manager
inline constexpr ResultCode BadHeader = 2;        // short header, wrong checksum, unknown magic
inline constexpr ResultCode Corrupt = 3;          // not closed properly, damaged directory or block
inline constexpr ResultCode NewerVersion = 4;
inline constexpr ResultCode BadCompressor = 5;    // unknown compressor id or compression failed
inline constexpr ResultCode NoSuchBlock = 6;
inline constexpr ResultCode LimitReached = 7;
inline constexpr ResultCode EarlierError = 8;     // an error is stored; the operation was refused
inline constexpr ResultCode NoFreeSlot = 9;
inline constexpr ResultCode ThreadNotStarted = 10;
inline constexpr ResultCode WrongState = 11;      // wrong state or arguments
inline constexpr ResultCode BlockBusy = 12;
inline constexpr ResultCode TimeStampOrder = 13;  // not after the previous one, or out of range
inline constexpr ResultCode WrongSampleSize = 14;
inline constexpr ResultCode BadLink = 15;         // bad link or shared time base
inline constexpr ResultCode RepairReadFailed = 17;
inline constexpr ResultCode RepairFinished = 18;
} // namespace Result

} // namespace DM
