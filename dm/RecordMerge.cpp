#include "dm/RecordMerge.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <set>
#include <string_view>

#include "core/CXmlArchive.h"
#include "dm/TypeSampleSize.h"

namespace DM {

namespace {

constexpr const char* SignalElement = "Signal";
// What a signal is known by, as its record gives it.
constexpr const char* IdentityElements[] = {"Name", "Type", "SampleSize", "IsVaryingSize", "IsEventStream"};

// Whether the salvage had to mend the element's text: bytes of it that were
// no UTF-8 became replacement characters, so damage reached into it.
bool HoldsMendedText(CXmlArchive& element)
{
    static constexpr std::string_view ReplacementCharacter = "\xEF\xBF\xBD";
    std::string text;
    return element.GetText(text) && text.find(ReplacementCharacter) != std::string::npos;
}

// Whether the signal's element of that name reads as its value must.
bool Reads(CXmlArchive& signal, std::string_view name)
{
    const std::string element(name);
    if (name == "Name") {
        std::wstring text;
        return signal.FindElement(element.c_str(), false, false) && signal.GetWString(text) && !HoldsMendedText(signal);
    }
    int64_t value = 0;
    if (!ReadWholeNumber(signal, element.c_str(), value))
        return false;
    if (name == "Type")
        return value <= UINT16_MAX;
    if (name == "IsVaryingSize" || name == "IsEventStream")
        return value == 0 || value == 1;
    return value >= 0;
}

// Whether the signal's type stores its samples as its record says: one
// flipped bit can turn one type into another that reads as well.
bool TypeAgrees(CXmlArchive& signal)
{
    const int64_t type = ReadSignalType(signal);
    int64_t varying = 0, size = -1;
    if (!ReadWholeNumber(signal, "IsVaryingSize", varying) || varying != 1)
        varying = 0;
    if (!ReadWholeNumber(signal, "SampleSize", size))
        size = -1;
    const int32_t typeSize = type >= 0 ? SampleSizeOfType(static_cast<uint32_t>(type)) : -1;
    return typeSize >= 0 && (typeSize == 0 ? varying == 1 : varying == 0 && typeSize == size);
}

bool Described(CXmlArchive& signal)
{
    int64_t varying = 0;
    const bool varies = ReadWholeNumber(signal, "IsVaryingSize", varying) && varying == 1;
    return Reads(signal, "Name") && TypeAgrees(signal) && (varies || Reads(signal, "SampleSize"));
}

std::string TextOf(CXmlArchive& signal, const char* name)
{
    std::string text;
    return signal.FindElement(name, false, false) && signal.GetText(text) ? text : std::string();
}

// Finds the older entry of the same signal: of the same slot, when it names
// the same index block, or for an entry whose slot damage took, the one that
// names its index block (or, naming none, has its name). The older root then
// stands at it, and mark receives the older entry's mark.
bool FindOlderSignal(CXmlArchive& olderRoot, CXmlArchive& signal, const std::string& baseMark, std::string& mark)
{
    const std::string index = TextOf(signal, "DirBlockId");
    const std::string signalName = TextOf(signal, "Name");
    std::string name;
    for (bool more = olderRoot.NextElement(name, false); more; more = olderRoot.NextElement(name, true)) {
        if (name != SignalElement)
            continue;
        const std::string olderMark = EntryMark(olderRoot, name);
        if (!baseMark.empty() && olderMark != baseMark)
            continue;
        CXmlArchive candidate = olderRoot.GetElementArchive(false);
        const std::string olderIndex = TextOf(candidate, "DirBlockId");
        const bool same = !index.empty() ? olderIndex == index : olderIndex.empty() && !signalName.empty() &&
                                                                   TextOf(candidate, "Name") == signalName;
        if (same) {
            mark = olderMark;
            return true;
        }
        if (!baseMark.empty())
            return false;
    }
    return false;
}

// The base's signal entry, with the elements it lost, or holds damaged,
// taken from the older entry of the same signal: in their place, or at the
// end, and a slot it lost with them. Answers the older entry's mark, so that
// it is not added again; empty when none is the same signal.
std::string MergeSignal(CXmlArchive& baseRoot, CXmlArchive& olderRoot, const std::string& baseMark, CXmlArchive& writer)
{
    CXmlArchive signal = baseRoot.GetElementArchive(false);
    std::string mark;
    const bool found = FindOlderSignal(olderRoot, signal, baseMark, mark);
    if (!found || (Described(signal) && !baseMark.empty())) {
        CopyElement(baseRoot, SignalElement, writer);
        return mark;
    }
    CXmlArchive older = olderRoot.GetElementArchive(false);
    // Decided before the walk below: reading an element moves the reader.
    const bool typeDisagrees = !TypeAgrees(signal) && TypeAgrees(older);
    std::set<std::string> fromOlder;
    for (const char* element : IdentityElements)
        if (Reads(older, element) && (!Reads(signal, element) || (element == std::string_view("Type") && typeDisagrees)))
            fromOlder.insert(element);
    const auto mended = [&](const std::string& name) { return fromOlder.count(name) != 0; };
    writer.BeginElement(SignalElement, true);
    baseRoot.CopyAttributesTo(writer);
    std::string slot;
    if (baseMark.empty() && olderRoot.GetAttribute("index", slot, false))
        writer.AddAttribute("index", slot.c_str());
    std::set<std::string> taken;
    std::string name;
    for (bool more = signal.NextElement(name, false); more; more = signal.NextElement(name, true)) {
        if (!mended(name)) {
            CopyElement(signal, name, writer);
        } else if (taken.insert(name).second) {
            older.FindElement(name.c_str(), false, false);
            CopyElement(older, name, writer);
        }
    }
    for (const char* element : IdentityElements)
        if (taken.count(element) == 0 && mended(element)) {
            older.FindElement(element, false, false);
            CopyElement(older, element, writer);
        }
    writer.EndElement(true);
    return mark;
}

} // namespace

bool ReadWholeNumber(CXmlArchive& signal, const char* element, int64_t& value)
{
    std::string text;
    if (!signal.FindElement(element, false, false) || !signal.GetText(text))
        return false;
    const size_t begin = text.find_first_not_of(" \t\r\n");
    const size_t end = text.find_last_not_of(" \t\r\n");
    if (begin == std::string::npos)
        return false;
    const char* first = text.data() + begin;
    const char* last = text.data() + end + 1;
    const auto [stop, error] = std::from_chars(first, last, value);
    return error == std::errc() && stop == last;
}

int64_t ReadSignalType(CXmlArchive& signal)
{
    int64_t type = 0;
    return ReadWholeNumber(signal, "Type", type) && type >= 0 && type <= UINT16_MAX ? type : -1;
}

void CopyElement(CXmlArchive& reader, const std::string& name, CXmlArchive& writer)
{
    if (!writer.BeginElement(name.c_str(), true))
        return;
    reader.CopyAttributesTo(writer);
    if (reader.HasContent()) {
        CXmlArchive content = reader.GetElementArchive(false);
        std::string child;
        const bool nested = content.NextElement(child, false);
        writer.AppendArchive(content, nested);
        writer.EndElement(nested);
    } else {
        writer.EndElement(false);
    }
}

std::string EntryMark(CXmlArchive& element, const std::string& name)
{
    std::string value;
    if (element.GetAttribute("index", value, false))
        return name + " index " + value;
    if (element.GetAttribute("key", value, false))
        return name + " key " + value;
    return {};
}

bool SignalsDescribed(const std::string& record)
{
    CXmlArchive doc = CXmlArchive::FromText(record.c_str(), false);
    std::string name;
    if (!doc.NextElement(name, false))
        return false;
    CXmlArchive root = doc.GetElementArchive(false);
    for (bool more = root.NextElement(name, false); more; more = root.NextElement(name, true)) {
        if (name != SignalElement)
            continue;
        CXmlArchive signal = root.GetElementArchive(false);
        if (!Described(signal))
            return false;
    }
    return true;
}

std::string MergeRecords(const std::string& rebuilt, const std::string& older)
{
    CXmlArchive base = CXmlArchive::FromText(rebuilt.c_str(), false);
    CXmlArchive extra = CXmlArchive::FromText(older.c_str(), false);
    std::string root, extraRoot;
    if (!base.NextElement(root, false) || !extra.NextElement(extraRoot, false) || root != extraRoot)
        return rebuilt;
    CXmlArchive writer(true);
    writer.BeginElement(root.c_str(), true);
    base.CopyAttributesTo(writer);
    CXmlArchive extraRootArchive = extra.GetElementArchive(false);
    std::set<std::string> marks;
    std::set<std::string> described;
    std::string name;
    CXmlArchive baseRoot = base.GetElementArchive(false);
    for (bool more = baseRoot.NextElement(name, false); more; more = baseRoot.NextElement(name, true)) {
        const std::string mark = EntryMark(baseRoot, name);
        marks.insert(mark);
        if (name == SignalElement) {
            if (mark.empty())
                described.insert(name);
            marks.insert(MergeSignal(baseRoot, extraRootArchive, mark, writer));
            continue;
        }
        if (!mark.empty() || !described.insert(name).second) {
            CopyElement(baseRoot, name, writer);
            continue;
        }
        const bool fromOlder = HoldsMendedText(baseRoot) && extraRootArchive.FindElement(name.c_str(), false, false);
        CopyElement(fromOlder ? extraRootArchive : baseRoot, name, writer);
    }
    for (bool more = extraRootArchive.NextElement(name, false); more; more = extraRootArchive.NextElement(name, true)) {
        const std::string mark = EntryMark(extraRootArchive, name);
        if (mark.empty() ? described.insert(name).second : marks.insert(mark).second)
            CopyElement(extraRootArchive, name, writer);
    }
    writer.EndElement(true);
    return writer.GetOutput();
}

} // namespace DM
