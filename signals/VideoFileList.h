#pragma once
// The "VideoFileList" record of a VIDEO signal: which video file a sample's
// file number names. The Video tool box and the video plug-in look files up
// the same way.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class CXmlArchive;

struct VideoFileEntry {
    // Empty for a file that is still being written.
    std::wstring path;
    // Video time of the file's first frame in seconds; NaN without one.
    double firstFrameTime;
};

// The file of number n (counted from 1) in the list, its path completed
// against the folder of the trace file. Nothing for no list, number 0, a
// number beyond the list, an empty path text or a "firstFrameTime" that is
// not a number. The archive's reading position changes.
std::optional<VideoFileEntry> FindVideoFile(CXmlArchive* list, std::uint16_t number,
                                            const std::filesystem::path& tracePath);

// Seconds of a VIDEO sample or a "firstFrameTime" as 100-ns units; false
// for a time that is not finite or does not fit in 64 bits (no frame).
bool VideoSecondsToHundredNanoseconds(double seconds, std::int64_t* units);

// Recorded paths may come from Windows: "D:\rec\a.mp4" and "\\host\s\a.mp4"
// are absolute, and the bare name follows the last "\" or "/".
bool IsAbsoluteVideoPath(const std::wstring& path);
std::wstring BareVideoFileName(const std::wstring& path);
