// The "FlagList" element of a document's settings: one child per flag in
// time order, named by its kind, with the fields as whole elements.

#include "core/CXmlArchive.h"
#include "kelvora-app/flags/CFlagList.h"
#include "kelvora-app/flags/FlagTexts.h"
#include "kelvora-app/flags/ISignalContainer.h"
#include "platform/Resources.h"
#include "signals/CSignal.h"

#include <map>
#include <utility>
#include <vector>

namespace {

const char* const kFlagListElement = "FlagList";

const char* ElementName(FlagKind kind)
{
    switch (kind) {
    case FlagKind::TimeMeasurement:
        return "TimeMeasurement";
    case FlagKind::BinaryMeasurement:
        return "BinaryMeasurement";
    case FlagKind::Shading:
        return "Shading";
    default:
        return "Flag";
    }
}

FlagKind KindOfElement(const std::string& name)
{
    if (name == "TimeMeasurement")
        return FlagKind::TimeMeasurement;
    if (name == "BinaryMeasurement")
        return FlagKind::BinaryMeasurement;
    if (name == "Shading")
        return FlagKind::Shading;
    return FlagKind::Flag;
}

bool ReadText(CXmlArchive& element, const char* name, bool required, std::wstring& value)
{
    return element.FindElement(name, false, required) && element.GetCString(value);
}

bool ReadInt64(CXmlArchive& element, const char* name, bool required, std::int64_t& value)
{
    return element.FindElement(name, false, required) && element.GetInt64(value);
}

bool ReadBool(CXmlArchive& element, const char* name, bool required, bool& value)
{
    return element.FindElement(name, false, required) && element.GetBool(value);
}

} // namespace

void CFlag::Save(CXmlArchive& archive, std::int64_t groupId) const
{
    archive.BeginElement(ElementName(m_kind), true);
    archive.AddElementWide("Name", m_name.c_str());
    archive.AddElementWide("Description", GetDescription().c_str());
    archive.AddElementInt64("Color", static_cast<std::int64_t>(m_color));
    archive.AddElementInt64("Time", m_time);
    archive.AddElementInt64("Visible", m_visible ? 1 : 0);
    if (m_kind == FlagKind::BinaryMeasurement) {
        archive.AddElementInt64("Diff", m_diff);
        if (m_signal != nullptr)
            archive.AddElementWide("SignalId", m_signal->GetLinkIdText().c_str());
        archive.AddElementInt64("BkColored", m_bkColored ? 1 : 0);
    } else if (m_kind == FlagKind::Shading) {
        archive.AddElementInt64("Diff", m_diff);
        archive.AddElementInt64("RightOpen", m_rightOpen ? 1 : 0);
    }
    if (m_group != nullptr && groupId != 0) {
        if (IsFirstInGroup()) {
            archive.AddElementWide("GroupName", m_group->GetStoredName().c_str());
            archive.AddElementWide("GroupDescription", m_group->GetDescription().c_str());
            archive.AddElementInt64("GroupId", groupId);
        } else {
            archive.AddElementInt64("GroupMembership", groupId);
        }
    }
    archive.EndElement(true);
}

void CFlag::Load(ISignalContainer* signals, const std::string& elementName, CXmlArchive& element,
                 std::int64_t& groupId, std::int64_t& membershipId)
{
    groupId = 0;
    membershipId = 0;
    m_kind = KindOfElement(elementName);
    std::wstring description;
    ReadText(element, "Name", true, m_name);
    // A name that is a cursor's once its trailing white space is gone is that
    // cursor's name, as the name rule would store it: the list then takes the
    // flag as that cursor, or refuses it as a second one.
    if (IsReservedFlagName(m_name))
        m_name = TrimFlagName(m_name, false);
    if (ReadText(element, "Description", true, description))
        SetDescription(description);
    std::int64_t colour = 0;
    if (ReadInt64(element, "Color", true, colour))
        m_color = static_cast<COLORREF>(colour);
    ReadInt64(element, "Time", true, m_time);
    ReadBool(element, "Visible", true, m_visible);
    if (m_kind == FlagKind::BinaryMeasurement) {
        ReadInt64(element, "Diff", true, m_diff);
        // A signal dimension without a bound signal is written without an
        // id, so a missing id reads back as unbound, not as an error.
        std::wstring signalId;
        ReadText(element, "SignalId", false, signalId);
        m_signal = signals != nullptr && !signalId.empty() ? signals->GetSignalByLinkId(signalId) : nullptr;
        ReadBool(element, "BkColored", true, m_bkColored);
    } else if (m_kind == FlagKind::Shading) {
        ReadInt64(element, "Diff", true, m_diff);
        ReadBool(element, "RightOpen", false, m_rightOpen);
    }
    if (element.FindElement("GroupId", false, false)) {
        auto* group = new CFlagGroup;
        JoinGroup(group);
        element.GetInt64(groupId);
        std::wstring text;
        if (ReadText(element, "GroupName", true, text))
            group->SetName(text);
        text.clear();
        if (ReadText(element, "GroupDescription", true, text))
            group->SetDescription(text);
    } else if (element.FindElement("GroupMembership", false, false)) {
        element.GetInt64(membershipId);
    }
    if (m_kind != FlagKind::Flag && m_name == GetDimensionText())
        m_name.clear();
}

bool CFlagList::Save(CXmlArchive& archive) const
{
    archive.BeginElement(kFlagListElement, true);
    // Ids number the groups in the order they are met; any nonzero id that
    // differs between groups matches members to their group.
    std::map<const CFlagGroup*, std::int64_t> groupIds;
    for (const CFlag* flag : m_flags) {
        if (flag->IsTransient())
            continue;
        std::int64_t id = 0;
        if (const CFlagGroup* group = flag->GetGroup())
            id = groupIds.try_emplace(group, static_cast<std::int64_t>(groupIds.size() + 1)).first->second;
        flag->Save(archive, id);
    }
    return archive.EndElement(true);
}

bool CFlagList::Load(ISignalContainer* signals, CXmlArchive& archive)
{
    if (!archive.FindElement(kFlagListElement, false, false))
        return false;
    CXmlArchive list;
    archive.EnterElement(list, true);
    std::map<std::int64_t, CFlagGroup*> groups;
    // Members are matched once the whole element is read: a member of equal
    // time may come before the flag that carries its group.
    std::vector<std::pair<CFlag*, std::int64_t>> members;
    std::string name;
    for (bool found = list.NextElement(name, false); found; found = list.NextElement(name, true)) {
        CXmlArchive element;
        list.EnterElement(element, true);
        auto* flag = new CFlag;
        std::int64_t groupId = 0;
        std::int64_t membershipId = 0;
        flag->Load(signals, name, element, groupId, membershipId);
        const std::wstring shown = flag->GetName();
        if (!AddFlag(flag))
            continue;
        if (groupId != 0)
            groups[groupId] = flag->GetGroup();
        else if (membershipId != 0)
            members.emplace_back(flag, membershipId);
        if (shown == kRedCursorName)
            flag->SetDescription(plat::LoadString(kRedCursorTextId));
        else if (shown == kBlueCursorName)
            flag->SetDescription(plat::LoadString(kBlueCursorTextId));
    }
    for (const auto& [flag, id] : members) {
        const auto it = groups.find(id);
        if (it != groups.end())
            flag->JoinGroup(it->second);
    }
    UpdateChainLevels();
    return archive.GetErrorCount() == 0;
}
