#pragma once
// What the document windows ask of the application around them: the
// process-wide view settings, the main window's menus and tool boxes. The
// application installs its host when it is created; without one (tools,
// tests of a lone window) the views keep their defaults and tell nobody.

#include "core/WinTypes.h"

#include <vector>

class CDocFrame;
class CKelvoraDoc;
class CFlag;
class CSignal;
namespace plat {
class Menu;
class Wnd;
} // namespace plat

class IViewHost {
public:
    virtual int GetInitialTabBarWidth() = 0;
    virtual void SetInitialTabBarWidth(int width) = 0;
    // The "ValueColumn" setting: whether graphs show the value column.
    virtual bool GetValueColumn() = 0;
    virtual void SetValueColumn(bool shown) = 0;
    // The process-wide "FlagAlignment" bits (signal features, flags, samples).
    virtual int GetFlagAlignment() = 0;
    virtual void SetFlagAlignment(int bits) = 0;
    // "RightClickBehaviour" as read at start: 0 a right click sets "B", 1 it
    // opens the menu.
    virtual int GetRightClickBehaviour() = 0;
    virtual void UpdateMenuBar() = 0;
    virtual CDocFrame* GetActiveChildFrame() = 0;
    // The menu whose "&Signal" popup the signal context menu copies.
    virtual const plat::Menu* GetDocumentMenu() = 0;
    // The main window: owner of pop-up menus and receiver of posted commands.
    virtual plat::Wnd* GetMainWindow() = 0;
    // Tells the tool boxes of a change by id, the sender excepted.
    virtual void UpdateToolBoxes(unsigned kind, const void* sender, bool noDocument) = 0;
    // The tool-box letters of the main window; true when the key was one.
    virtual bool HandleToolBoxHotKey(bool shiftDown, bool ctrlDown, UINT key) = 0;
    // The Properties tool box, when it exists and can show objects: the
    // window whose selection it shows (null: none), and showing signals on
    // behalf of an owner (a null owner with no signals clears it).
    virtual bool HasPropertiesToolBox() = 0;
    virtual const void* GetPropertiesOwner() = 0;
    virtual void SetPropertyObjects(const void* owner, const std::vector<CSignal*>& signals) = 0;
    // The Signals tool box follows the document's selection (when it exists).
    virtual void SyncSignals(bool noDocument, bool keepSelection) = 0;
    // A view changed the document's selection: the Signals tool box shows it.
    virtual void ShowSignalSelection(CKelvoraDoc& document) = 0;
    virtual void ShowToolBox(unsigned id) = 0;
    // Every open document's views get the update hint.
    virtual void UpdateAllDocuments(LPARAM hint) = 0;
    // The flag boxes: select the flag in the Flags tool box and show it; pop
    // the Measure tool box up above a screen point; give the flag to the
    // description editor and pop it up there; a flag about to be deleted is
    // shown by the description editor no longer.
    virtual void ShowInFlagList(CFlag* flag) = 0;
    virtual void PopUpMeasureToolBox(POINT screen) = 0;
    virtual void EditFlagDescription(CFlag* flag, POINT screen) = 0;
    virtual void ForgetFlag(const CFlag* flag) = 0;

protected:
    ~IViewHost() = default;
};

// Answers the previous host; null removes it.
IViewHost* SetViewHost(IViewHost* host);
IViewHost* GetViewHost();
