/*
 * A view host for tests that stands in for the main window. While it lives it is the installed
 * host, and it puts the previous one back when it goes. Its getters answer from public fields that
 * a test can preset. Each request a document window makes is appended to a vector or added to a
 * counter, so a test can check afterwards what was asked.
 */
#pragma once
// A view host that keeps the application's process-wide view values and
// records what the document windows ask of the main window.

#include "kelvora-app/views/IViewHost.h"

#include <vector>

namespace app_test {

class ViewHostStub : public IViewHost {
public:
    // Hosts that overlap in life must end in the reverse order of their start, or a host that has
    // gone stays installed.
    ViewHostStub() : m_previous(SetViewHost(this)) {}
    ~ViewHostStub() { SetViewHost(m_previous); }
    // A copy would hold the same previous host and restore it a second time.
    ViewHostStub(const ViewHostStub&) = delete;
    ViewHostStub& operator=(const ViewHostStub&) = delete;

    // The width always reads 200, because the setter drops what it is given.
    int GetInitialTabBarWidth() override { return 200; }
    void SetInitialTabBarWidth(int) override {}
    // These getter and setter pairs go through the public fields below, so a view's change shows
    // up there and a test's preset reaches the view.
    bool GetValueColumn() override { return valueColumn; }
    void SetValueColumn(bool shown) override { valueColumn = shown; }
    int GetFlagAlignment() override { return flagAlignment; }
    void SetFlagAlignment(int bits) override { flagAlignment = bits; }
    int GetRightClickBehaviour() override { return rightClickBehaviour; }
    void UpdateMenuBar() override {}
    CDocFrame* GetActiveChildFrame() override { return activeFrame; }
    const plat::Menu* GetDocumentMenu() override { return nullptr; }
    plat::Wnd* GetMainWindow() override { return nullptr; }
    // Only the kind is kept; the object and the flag are ignored.
    void UpdateToolBoxes(unsigned kind, const void*, bool) override { toolBoxUpdates.push_back(kind); }
    bool HasPropertiesToolBox() override { return false; }
    const void* GetPropertiesOwner() override { return nullptr; }
    void SetPropertyObjects(const void*, const std::vector<CSignal*>&) override {}
    void SyncSignals(bool, bool) override {}
    void ShowSignalSelection(CKelvoraDoc&) override { ++signalSelectionsShown; }
    void ShowToolBox(unsigned id) override { shownToolBoxes.push_back(id); }
    void UpdateAllDocuments(LPARAM hint) override { allDocumentHints.push_back(hint); }
    // Each key is recorded and reported as not handled.
    bool HandleToolBoxHotKey(bool, bool, unsigned key) override
    {
        hotKeys.push_back(key);
        return false;
    }
    void ShowInFlagList(CFlag* flag) override { shownInList.push_back(flag); }
    void PopUpMeasureToolBox(POINT) override { ++measurePopUps; }
    void EditFlagDescription(CFlag* flag, POINT) override { describedFlags.push_back(flag); }
    void ForgetFlag(const CFlag* flag) override { forgottenFlags.push_back(flag); }

    // Null until a test sets it, so GetActiveChildFrame answers no frame by default.
    CDocFrame* activeFrame = nullptr;
    bool valueColumn = true;
    // No snapping unless a test asks for it.
    int flagAlignment = 0;
    int rightClickBehaviour = 0;
    // The vectors keep the calls in the order they came; the int fields below count calls.
    std::vector<unsigned> toolBoxUpdates;
    std::vector<unsigned> shownToolBoxes;
    std::vector<LPARAM> allDocumentHints;
    std::vector<unsigned> hotKeys;
    std::vector<CFlag*> shownInList;
    int measurePopUps = 0;
    int signalSelectionsShown = 0;
    std::vector<CFlag*> describedFlags;
    std::vector<const CFlag*> forgottenFlags;

private:
    IViewHost* m_previous;
};

} // namespace app_test
