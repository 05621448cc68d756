#pragma once
// The selection page of one bus: the bus's signal tree as the test-automation
// server describes it ("GetBusNamespace"), whose checked signals the server
// is later asked to write into a trace file. Trees are cached per bus key
// while the options dialog is open; OK stores the page's tree in the
// bus-logging settings, where later openings of the dialog find it.

#include "exchange/CBusNamespaceNode.h"
#include "kelvora-app/importui/CNamespacePage.h"

#include <string>

struct BusLoggingSettings;
class CXmlRpcClient;
namespace DM {
class SourceRef;
}

class CBusSignalPage : public CNamespacePage {
public:
    enum LoadMode {
        Show = 0,    // a tree from the cache or the settings, else from the server
        Restore = 1, // a tree from the cache or the settings only
        Reload = 2,  // from the server, keeping the checks of the previous tree
    };

    // target: the data source an earlier import of the file made, or null.
    CBusSignalPage(INamespacePageOwner* owner, BusLoggingSettings& settings, DM::SourceRef* target,
                   std::wstring busKey, CXmlRpcClient* client);

    std::wstring GetTitle() const override { return m_busKey; }
    CNamespaceNode* GetRoot() const override { return m_root.get(); }
    int GetImage(HTREEITEM parent, const CNamespaceNode* node) const override;

    // Does nothing when the page has a tree, unless reloading. A failed call
    // or an answer without a tree keeps the previous tree.
    void LoadTree(LoadMode mode);
    // The page becomes the visible one.
    void OnSetActive() override;
    void OnOK() override;

    const std::wstring& GetBusKey() const { return m_busKey; }

private:
    // Commits the tree and marks the signals the target already holds.
    void PrepareRoot();

    BusLoggingSettings& m_settings;
    DM::SourceRef* m_target;
    CXmlRpcClient* m_client;
    std::wstring m_busKey;
    CBusNamespaceNode::BusPtr m_root;
};
