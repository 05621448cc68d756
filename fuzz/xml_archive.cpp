// An XML text as the program's archive reads it: every element entered and
// every typed getter called on it; then the storage engine's record readers
// ("Trace", "Source", "Signal") over the same text.

#include "core/CXmlArchive.h"
#include "dm/BlockManager.h"
#include "dm/MetaDataContainer.h"
#include "dm/Signal.h"
#include "dm/Source.h"
#include "dm/StandaloneTraceContext.h"
#include "dm/TraceAttachments.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

void ReadCurrentElement(CXmlArchive& archive)
{
    // Names first: a lookup by name moves the archive's attribute cursor, so
    // it must not run inside the walk (a repeated name would loop forever).
    std::vector<std::string> names;
    std::string name, value;
    for (bool more = archive.NextAttribute(name, value, false); more; more = archive.NextAttribute(name, value, true))
        names.push_back(name);
    for (const std::string& attribute : names) {
        std::uint64_t wide = 0;
        std::uint32_t narrow = 0;
        archive.GetAttribute(attribute.c_str(), value, false);
        archive.GetAttributeUInt64(attribute.c_str(), wide, false);
        archive.GetAttributeUInt32(attribute.c_str(), narrow, false);
    }
    std::string text;
    std::int64_t i64 = 0;
    std::int32_t i32 = 0;
    std::uint16_t u16 = 0;
    bool flag = false;
    double number = 0;
    std::wstring wide;
    (void)archive.HasContent();
    archive.GetText(text);
    archive.GetInt64(i64);
    archive.GetInt32(i32);
    archive.GetUInt16(u16);
    archive.GetBool(flag);
    archive.GetDouble(number);
    archive.GetWString(wide);
}

void WalkElements(CXmlArchive& scope)
{
    std::string name;
    for (bool more = scope.NextElement(name, false); more; more = scope.NextElement(name, true)) {
        ReadCurrentElement(scope);
        CXmlArchive child(false);
        if (scope.EnterElement(child, true))
            WalkElements(child);
    }
}

// The records of the storage engine read from text, without a file behind
// them: every block they name is missing.
void ReadRecords(const std::string& text)
{
    DM::BlockManager blocks;
    DM::StandaloneTraceContext context(blocks);
    CXmlArchive document = CXmlArchive::FromText(text.c_str(), false);
    if (document.FindElement("Trace", false, false)) {
        CXmlArchive record = document.GetElementArchive(false);
        DM::MetaDataContainer trace(&context);
        trace.ReadMetaDataIds(record);
        std::vector<DM::TraceAttachment> attachments;
        DM::ReadTraceAttachments(attachments, record);
    }
    (void)DM::Source::LoadRecord(text, 1, &context, 0);
    DM::Source owner(L"fuzz", L"fuzz", 0, &context, 0);
    std::uint32_t slot = 0;
    for (bool found = document.FindElement("Signal", false, false); found;
         found = document.FindElement("Signal", true, false)) {
        CXmlArchive element = document.GetElementArchive(false);
        (void)DM::Signal::Load(element, &owner, &context, slot++);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CXmlArchive archive = CXmlArchive::FromText(text.c_str(), true);
    WalkElements(archive);
    ReadRecords(text);
    return 0;
}
