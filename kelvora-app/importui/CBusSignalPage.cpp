/*
 * Loads and prepares the signal tree of one bus for its selection page. LoadTree looks for a tree
 * in the per-bus cache, then in the bus-logging settings, and otherwise asks the server with
 * "GetBusNamespace". A tree from the server takes over the checked leaves of the previous tree.
 * PrepareRoot then marks the signals the target source already holds, and the tree is cached again
 * under the bus key.
 */
#include "kelvora-app/importui/CBusSignalPage.h"

#include "core/TextHelpers.h"
#include "dm/SignalRef.h"
#include "dm/SourceRef.h"
#include "exchange/BusNamespaceJson.h"
#include "exchange/BusTreeCache.h"
#include "exchange/CXmlRpcClient.h"
#include "exchange/mdfimport/BusLoggingSettings.h"
#include "platform/Shell.h"

namespace {

// A signal's path below the bus root: the name without its first component.
// A name without one lies below the root as it stands.
std::wstring BelowRoot(const std::wstring& path)
{
    // Strips the first component: "Bus1/Engine/Rpm" becomes "Engine/Rpm", and "Rpm" stays "Rpm".
    const std::size_t slash = path.find(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

} // namespace

CBusSignalPage::CBusSignalPage(INamespacePageOwner* owner, BusLoggingSettings& settings, DM::SourceRef* target,
                               std::wstring busKey, CXmlRpcClient* client)
    : CNamespacePage(owner), m_settings(settings), m_target(target), m_client(client), m_busKey(std::move(busKey))
{
}

int CBusSignalPage::GetImage(HTREEITEM, const CNamespaceNode* node) const
{
    const auto* busNode = dynamic_cast<const CBusNamespaceNode*>(node);
    // A node that is not a bus node gets the root's image.
    return busNode ? busNode->GetType() : bus_node_kind::Root;
}

void CBusSignalPage::LoadTree(LoadMode mode)
{
    if (m_root && mode != Reload)
        return;
    StopFilter();
    if (IsCreated())
        SetFilterText(L"");

    CBusNamespaceNode::BusPtr previous = FindCachedBusTree(m_busKey);
    if (!previous) {
        const auto stored = m_settings.signalTrees.find(m_busKey);
        if (stored != m_settings.signalTrees.end())
            previous = stored->second;
    }
    // Restore never calls the server and keeps m_root unchanged when nothing is stored. Show calls
    // the server only when neither the cache nor the settings have a tree for this bus.
    if (mode == Restore || (mode == Show && previous)) {
        if (previous)
            m_root = previous;
    } else {
        plat::WaitCursor wait;
        const XmlRpcResult answer = m_client->Call("GetBusNamespace", {WideToUtf8(m_busKey)});
        const auto* json = answer.ok ? std::get_if<std::string>(&answer.value) : nullptr;
        if (CBusNamespaceNode::BusPtr tree = json ? BuildBusTree(*json) : nullptr) {
            m_root = std::move(tree);
            // The old leaf paths are UTF-8 and start with the root component. They are stripped of
            // it, as PrepareRoot does with signal names, before being selected in the new tree.
            if (previous) {
                for (const std::string& path : previous->CollectSelectedLeafPaths())
                    m_root->SelectPath(BelowRoot(Utf8ToWide(path)), false);
            }
        }
    }
    if (m_root) {
        PrepareRoot();
        // The prepared tree is cached, so a later Show for this bus key finds it without asking
        // the server.
        CacheBusTree(m_busKey, m_root);
    }
}

void CBusSignalPage::PrepareRoot()
{
    m_root->ClearPresent(0);
    m_root->Commit();
    if (!m_target)
        return;
    // Empty slots of the target are skipped. Every signal it holds is selected by its name, less
    // the first component.
    for (std::uint32_t slot = 0; slot < m_target->GetSignalSlotCount(); ++slot) {
        if (DM::SignalRef* signal = m_target->GetSignal(slot))
            m_root->SelectPath(BelowRoot(signal->GetName()), true);
    }
}

void CBusSignalPage::OnSetActive()
{
    LoadTree(Show);
    FillTree();
}

void CBusSignalPage::OnOK()
{
    CNamespacePage::OnOK();
    // Stored after the base class's OnOK. LoadTree reads this entry for a bus missing from the
    // cache.
    m_settings.signalTrees[m_busKey] = m_root;
}
