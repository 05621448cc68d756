/*
 * Property page of the import options dialog that picks which buses of a bus logging are converted
 * and which device each uses. Refresh takes the bus keys and device names from a server program
 * over XML-RPC; checking a row makes OnNotify add a bus signal page to the dialog, unchecking
 * removes it. A one-second timer polls whether the server runs, by a named lock, and whether its
 * test configuration matches the one attached to the target document. OnOK writes the rows back
 * into the shared settings, whose stored state OnInitPage shows again without asking the server.
 */
#include "kelvora-app/importui/CBusLoggingPage.h"

#include "kelvora-app/importui/BusLoggingImages.h"
#include "kelvora-app/importui/COptionDlg.h"
#include "kelvora-app/document/IKelvoraDocument.h"
#include "exchange/CXmlRpcClient.h"
#include "exchange/mdfimport/BusLoggingSettings.h"
#include "exchange/mdfimport/CMdfImportFilter.h"
#include "exchange/mdfimport/FormatDetails.h"
#include "core/InstallationContext.h"
#include "core/OutsideText.h"
#include "core/PathHelpers.h"
#include "core/TextHelpers.h"
#include "ui/FileDialogs.h"
#include "ui/ListTreeNotify.h"
#include "ui/ShellOpen.h"
#include "ui/gfx/GraphEx.h"
#include "platform/NamedLock.h"
#include "platform/Resources.h"
#include "platform/Shell.h"

#include <algorithm>
#include <cwctype>
#include <set>

namespace {

constexpr UINT IDS_MDF4_IMPORT = 23001;
constexpr UINT IDS_COLUMNS = 23060;
constexpr UINT IDS_RUNNING = 23061;
constexpr UINT IDS_NOT_RUNNING = 23062;
constexpr UINT IDS_ORIGINAL_CONFIG = 23063;
constexpr UINT IDS_NO_CONFIG = 23064;
constexpr UINT IDS_OTHER_CONFIG = 23065;
constexpr UINT IDS_SOME_CONFIG = 23066;
constexpr UINT IDS_LOAD_TITLE = 23067;
constexpr UINT IDS_LOAD_FILTER = 23068;
constexpr int kLoadDialogRow = 2;
// The WM_SIZE types sent when another window is maximized or restored; the page's own size is
// unchanged then, so OnSize leaves the layout alone.
constexpr UINT kSizeMaxShow = 3;
constexpr UINT kSizeMaxHide = 4;
// List-view state image indexes of the check box: 1 unchecked, 2 checked, showing images 0 and 1
// of the check strip.
constexpr UINT kUnchecked = 1;
constexpr UINT kChecked = 2;
// Where the list and the icons sit, in dialog units.
constexpr RECT kListUnits{7, 86, 290, 277};
constexpr RECT kServerIconUnits{7, 38, 18, 48};
constexpr RECT kConfigIconUnits{7, 56, 18, 66};

// An installation context of 2 switches the lock name and program file to the other server
// program.
bool InServerSuite()
{
    return GetInstallationContext() == 2;
}

UINT StateImageOf(UINT state)
{
    // The state image index sits in bits 12 to 15: 0x2000 gives 2, checked.
    return (state & LVIS_STATEIMAGEMASK) >> 12;
}

// Separators as the other platform writes them, so that both paths compare.
std::wstring BackslashPath(std::wstring path)
{
    // Example: c:/tests/a.tcf becomes c:\tests\a.tcf.
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

std::wstring Lower(std::wstring text)
{
    // Used to find a .tcf attachment whatever the case of its extension.
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return text;
}

} // namespace

// The page keeps references to the dialog, settings and filter, so they must outlive it; the
// client is the one the filter answers.
CBusLoggingPage::CBusLoggingPage(COptionDlg& dialog, BusLoggingSettings& settings, CMdfImportFilter& filter)
    : m_dialog(dialog), m_settings(settings), m_filter(filter), m_client(filter.GetXmlRpcClient())
{
}

CBusLoggingPage::~CBusLoggingPage() = default;

bool CBusLoggingPage::LoadTemplate(CDialogTemplate& layout) const
{
    using Kind = DialogControlKind;
    // Only the static texts and buttons come from the template, in dialog units; the list and both
    // icons are made in OnInitPage at kListUnits, kServerIconUnits and kConfigIconUnits.
    layout.Load(L"Bus Logging", SIZE{297, 284},
                {
                    {static_cast<UINT>(-1), Kind::Static,
                     L"For reading bus loggings Kelvora uses VARDELIX. There the required bus databases must be "
                     L"specified in the active test configuration.",
                     7, 7, 283, 24, false},
                    {IdServerText, Kind::Static, L"...", 22, 39, 160, 8, false},
                    {IdStart, Kind::Button, L"Start VARDELIX", 186, 36, 104, 14, false},
                    {IdConfigText, Kind::Static, L"...", 22, 57, 160, 8, false},
                    {IdLoad, Kind::Button, L"Load Test Configuration...", 186, 54, 104, 14, false},
                    {IdUpdate, Kind::Button, L"&Update", 240, 70, 50, 14, false},
                });
    return true;
}

bool CBusLoggingPage::IsServerRunning()
{
    // Running means the global named lock exists; the server itself is not asked.
    return plat::NamedLock::Exists(InServerSuite() ? L"Global\\ZANTREVOLIS Hauptprogramm"
                                                   : L"Global\\VARDELIX Hauptprogramm");
}

void CBusLoggingPage::OnInitPage()
{
    // The resizer must know the page before controls get flags; the buttons keep their place while
    // the list stretches.
    m_resizer.Init(*this);
    for (UINT id : {IdStart, IdLoad, IdUpdate}) {
        if (plat::Wnd* button = GetDlgItem(id))
            m_resizer.SetControlFlags(*button, CResizer::kFixedX | CResizer::kFixedY);
    }
    m_statusIcons.Add(MakeBusStatusIcons());
    m_serverIcon.Create(this, IdServerIcon, DialogUnitsToPixels(kServerIconUnits));
    m_configIcon.Create(this, IdConfigIcon, DialogUnitsToPixels(kConfigIconUnits));
    CreateList();

    // Rows come from the settings an earlier OK stored; keys with a stored signal tree start
    // checked.
    for (const std::wstring& key : m_settings.busKeys) {
        const int row = m_list.InsertItem(m_list.GetItemCount(), key);
        const auto device = m_settings.deviceMap.find(key);
        if (device != m_settings.deviceMap.end())
            m_list.SetItemText(row, 1, device->second);
        // Checking adds the bus's page.
        if (m_settings.signalTrees.count(key) != 0)
            m_list.SetCheck(row, true);
    }
    for (const std::wstring& name : m_settings.deviceNames)
        m_dropDown.AddChoice(name);
    // The server is asked only when nothing is stored, so reopening the page keeps the last OK's
    // list.
    if (m_settings.busKeys.empty())
        Refresh();
    // The first status is shown now rather than after the first one-second tick.
    SetTimer(StatusTimer, 1000);
    UpdateStatus();
}

void CBusLoggingPage::CreateList()
{
    m_list.SetFont(&GetPageFont());
    if (!m_list.Create(this, IdList, DialogUnitsToPixels(kListUnits)))
        return;
    // One row at a time can be selected; both column titles are fields 0 and 1 of one string.
    m_list.ModifyListStyle(0, LVS_SINGLESEL);
    m_list.InsertColumn(0, LoadStringField(IDS_COLUMNS, 0), ScaleForDpi(240));
    m_list.InsertColumn(1, LoadStringField(IDS_COLUMNS, 1), ScaleForDpi(200));
    m_list.SetOwner(this);
    // LVS_EX_CHECKBOXES brings its own state images, so it is set first and the drawn strip
    // replaces them afterwards.
    m_list.SetExtendedStyle(LVS_EX_CHECKBOXES);
    m_checkImages.Add(MakeBusCheckImages());
    m_list.SetImageList(&m_checkImages, LVSIL_STATE);
    m_resizer.SetControlFlags(m_list, CResizer::kStretchX | CResizer::kStretchY);
}

bool CBusLoggingPage::Refresh()
{
    // While the server is down nothing is cleared, so the rows stay.
    if (!IsServerRunning())
        return false;
    std::map<std::wstring, std::wstring> rememberedDevices;
    std::set<std::wstring> checked;
    // Device texts and checks are kept by key, so a key still offered after the refresh gets them
    // back.
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
        const std::wstring key = m_list.GetItemText(row, 0);
        const std::wstring device = m_list.GetItemText(row, 1);
        if (!device.empty())
            rememberedDevices[key] = device;
        if (m_list.GetCheck(row))
            checked.insert(key);
    }
    m_list.DeleteAllItems();
    m_dropDown.ClearChoices();
    // Every bus signal page goes with the rows; rows checked again below add their pages back
    // through OnNotify.
    m_dialog.RemoveAllBusSignalPages();
    // Asked again after clearing: if the server stopped meanwhile, the answer is false with an
    // empty list.
    if (!IsServerRunning())
        return false;

    // Device names come from the format details of the source file; each is bounded before it
    // reaches the drop-down.
    const XmlRpcResult details = m_client->Call("GetInitialFormatDetails", {WideToUtf8(m_filter.GetSourcePath())});
    if (const auto* text = details.ok ? std::get_if<std::string>(&details.value) : nullptr) {
        for (const auto& [name, value] : ParseFormatDetails(Utf8ToWide(*text)))
            m_dropDown.AddChoice(BoundOutsideText(name, kMaxOutsideNameLength, L"Bus device name"));
    }
    const XmlRpcResult keys = m_client->Call("GetAllBusKeys", {});
    const auto* busKeys = keys.ok ? std::get_if<std::vector<std::string>>(&keys.value) : nullptr;
    // Without a list of keys the page stays empty, yet true lets OnUpdate refresh the bus pages.
    if (busKeys == nullptr)
        return true;
    const std::map<std::wstring, std::wstring> fallback = ParseFormatDetails(m_filter.GetAttachmentFormatDetails());
    for (const std::string& utf8Key : *busKeys) {
        const std::wstring key = BoundOutsideText(std::string_view(utf8Key), kMaxOutsideNameLength, L"Bus key");
        const int row = m_list.InsertItem(m_list.GetItemCount(), key);
        if (checked.count(key) != 0)
            m_list.SetCheck(row, true);
        std::wstring device;
        // A device set in the list beats the one in the attachment's format details; empty devices
        // were not remembered, so those keys use the fallback.
        if (const auto found = rememberedDevices.find(key); found != rememberedDevices.end())
            device = found->second;
        else if (const auto stored = fallback.find(key); stored != fallback.end())
            device = stored->second;
        if (!device.empty()) {
            // The device passes through FindBestMatch before it is shown, as edited text does in
            // ValidateValue.
            m_dropDown.FindBestMatch(device);
            m_list.SetItemText(row, 1, device);
        }
    }
    return true;
}

void CBusLoggingPage::SetStatus(UINT iconId, UINT textId, int image, UINT stringId)
{
    // A missing control or one of another class leaves the icon unchanged.
    if (auto* icon = dynamic_cast<CStaticIcon*>(GetDlgItem(iconId)))
        icon->SetIcon(&m_statusIcons, image);
    if (plat::Wnd* text = GetDlgItem(textId)) {
        text->SetWindowText(plat::LoadString(stringId));
        text->Invalidate();
    }
}

void CBusLoggingPage::UpdateStatus()
{
    const bool running = IsServerRunning();
    // Start is enabled only while the server is down, Load only while it runs.
    if (plat::Wnd* start = GetDlgItem(IdStart))
        start->EnableWindow(!running);
    if (plat::Wnd* load = GetDlgItem(IdLoad))
        load->EnableWindow(running);
    if (!running) {
        // Without a server no configuration can be loaded, so both lines show the bad icon.
        SetStatus(IdServerIcon, IdServerText, BusStatusBad, IDS_NOT_RUNNING);
        SetStatus(IdConfigIcon, IdConfigText, BusStatusBad, IDS_NO_CONFIG);
        return;
    }
    SetStatus(IdServerIcon, IdServerText, BusStatusGood, IDS_RUNNING);
    ShowConfigurationStatus();
}

void CBusLoggingPage::ShowConfigurationStatus()
{
    std::wstring recorded;
    if (IKelvoraDocument* document = m_filter.GetTargetDocument()) {
        // The first attachment whose lowered path ends in .tcf is the configuration recorded with
        // the document; without a target document none is recorded.
        for (const DM::TraceAttachment& attachment : document->GetAttachments()) {
            const std::wstring path = Lower(attachment.path);
            if (path.ends_with(L".tcf")) {
                recorded = path;
                break;
            }
        }
    }
    const XmlRpcResult started = m_client->Call("IsConfigStarted", {});
    const auto* flag = started.ok ? std::get_if<std::int32_t>(&started.value) : nullptr;
    // A failed call, an answer that is not an int32, or 0 counts as no configuration started.
    if (flag == nullptr || *flag == 0) {
        SetStatus(IdConfigIcon, IdConfigText, BusStatusBad, IDS_NO_CONFIG);
        return;
    }
    std::wstring current;
    const XmlRpcResult name = m_client->Call("CurrentTestConfiguration.GetFilename", {});
    if (const auto* text = name.ok ? std::get_if<std::string>(&name.value) : nullptr)
        current = Utf8ToWide(*text);
    // Example: recorded c:/tests/a.tcf and current C:\Tests\A.tcf match once both use backslashes
    // and case is ignored. A failed filename call leaves current empty, which shows as another
    // configuration when one is recorded.
    if (recorded.empty())
        SetStatus(IdConfigIcon, IdConfigText, BusStatusGood, IDS_SOME_CONFIG);
    else if (EqualsNoCase(BackslashPath(recorded), BackslashPath(current)))
        SetStatus(IdConfigIcon, IdConfigText, BusStatusGood, IDS_ORIGINAL_CONFIG);
    else
        SetStatus(IdConfigIcon, IdConfigText, BusStatusBad, IDS_OTHER_CONFIG);
}

void CBusLoggingPage::OnOK()
{
    // The settings are rebuilt from the rows in list order; a row without a device maps its key to
    // an empty text.
    m_settings.busKeys.clear();
    m_settings.deviceMap.clear();
    std::set<std::wstring> checked;
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
        const std::wstring key = m_list.GetItemText(row, 0);
        m_settings.busKeys.push_back(key);
        m_settings.deviceMap[key] = m_list.GetItemText(row, 1);
        if (m_list.GetCheck(row))
            checked.insert(key);
    }
    m_settings.deviceNames = m_dropDown.GetChoices();
    // An unchecked bus would otherwise keep the tree an earlier OK stored
    // and still be converted.
    std::erase_if(m_settings.signalTrees, [&checked](const auto& entry) { return checked.count(entry.first) == 0; });
}

int CBusLoggingPage::GetEditorKind(int, int column)
{
    // Only the device column is edited, as text with a drop-down of device names.
    return column == 1 ? TextWithDropDown : NotEditable;
}

bool CBusLoggingPage::ValidateValue(int, int, std::wstring& text, CParamDropDownList*)
{
    // Every text is accepted after FindBestMatch has seen it.
    m_dropDown.FindBestMatch(text);
    return true;
}

void CBusLoggingPage::OnButton(int row, int column, plat::Wnd*)
{
    std::wstring text = m_list.GetItemText(row, column);
    // The drop-down opens with the choice that best matches the cell's current text selected.
    m_dropDown.SetCurSel(m_dropDown.FindBestMatch(text));
    m_dropDown.ShowDropDown(m_list, row, column);
}

bool CBusLoggingPage::OnNotify(WPARAM id, NMHDR* header, LRESULT* result)
{
    // Only item changes of the bus list are handled here; everything else goes to the base page.
    if (id != IdList || header->code != LVN_ITEMCHANGED)
        return CPropertySheetPage::OnNotify(id, header, result);
    const auto* change = reinterpret_cast<const NMLISTVIEW*>(header);
    // An iItem of -1 stands for all items and is ignored. Only a change of state image counts,
    // which selection and focus leave alone. Example: old 0x1000, new 0x2000 gives 1 to 2, and the
    // bus's page is added.
    if ((change->uChanged & LVIF_STATE) != 0 && change->iItem >= 0) {
        const UINT before = StateImageOf(change->uOldState);
        const UINT after = StateImageOf(change->uNewState);
        const std::wstring key = m_list.GetItemText(change->iItem, 0);
        if (before == kUnchecked && after == kChecked)
            m_dialog.AddBusSignalPage(key);
        else if (before == kChecked && after == kUnchecked)
            m_dialog.RemoveBusSignalPage(key);
    }
    *result = 0;
    // Every item change of the list is answered as handled with result 0, check change or not.
    return true;
}

void CBusLoggingPage::OnPageCommand(UINT id, UINT)
{
    switch (id) {
    case IdUpdate: OnUpdate(); break;
    case IdStart: OnStart(); break;
    case IdLoad: OnLoad(); break;
    default: break;
    }
}

void CBusLoggingPage::OnUpdate()
{
    // The wait cursor stays for the XML-RPC calls; bus pages are refreshed only when Refresh
    // rebuilt the list.
    plat::WaitCursor wait;
    if (Refresh())
        m_dialog.RefreshBusSignalPages();
}

void CBusLoggingPage::OnStart()
{
    // The server's program lies one folder above ours.
    const std::filesystem::path program =
        (GetModuleFolder() / ".." / (InServerSuite() ? L"zantrevolis.exe" : L"vardelix.exe")).lexically_normal();
    ShellOpenFile(this, plat::LoadString(IDS_MDF4_IMPORT), program.wstring(), plat::SW_SHOWNORMAL, {}, L"", false);
}

void CBusLoggingPage::OnLoad()
{
    std::filesystem::path chosen;
    // A cancelled dialog leaves the server as it is.
    if (!ShowFileOpenDialog(kLoadDialogRow, this, plat::LoadString(IDS_LOAD_TITLE), TextOrId(IDS_LOAD_FILTER), L"tcf",
                            chosen, false))
        return;
    // The answers do not matter: the status lines follow with the next tick.
    m_client->Call("Stop", {});
    // The server is stopped before the chosen configuration is opened, and started again after the
    // test bench configuration is set.
    m_client->Call("OpenTestConfiguration", {WideToUtf8(chosen.wstring())});
    m_client->Call("OpenTestbenchConfiguration", {std::string("~None~")});
    m_client->Call("Start", {});
}

void CBusLoggingPage::OnTimer(UINT id)
{
    // Other timer ids go to the base page.
    if (id == StatusTimer)
        UpdateStatus();
    else
        CPropertySheetPage::OnTimer(id);
}

void CBusLoggingPage::OnSize(UINT type, int cx, int cy)
{
    CPropertySheetPage::OnSize(type, cx, cy);
    // IsValid guards sizes sent before OnInitPage has set up the resizer.
    if (m_resizer.IsValid() && type != kSizeMaxShow && type != kSizeMaxHide)
        m_resizer.OnSize(*this, cx, cy);
}

void CBusLoggingPage::OnDestroy()
{
    // The timer is killed first so that no tick calls UpdateStatus while the page's controls are
    // destroyed.
    KillTimer(StatusTimer);
    CPropertySheetPage::OnDestroy();
}
