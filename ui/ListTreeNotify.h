#pragma once
// Notification codes, states and structures of the list and tree controls,
// with the values the original platform gives them.

#include "core/WinTypes.h"
#include "platform/WinMessages.h"

#include <string>

constexpr UINT NM_CLICK = UINT(-2);
constexpr UINT NM_DBLCLK = UINT(-3);
constexpr UINT NM_RCLICK = UINT(-5);

// List view.
constexpr UINT LVN_ITEMCHANGING = UINT(-100);
constexpr UINT LVN_ITEMCHANGED = UINT(-101);
constexpr UINT LVN_COLUMNCLICK = UINT(-108);
constexpr UINT LVN_BEGINLABELEDIT = UINT(-175);
constexpr UINT LVN_ENDLABELEDIT = UINT(-176);
constexpr UINT LVN_GETDISPINFO = UINT(-177);
constexpr UINT HDN_DIVIDERDBLCLICK = UINT(-325);
constexpr UINT HDN_ENDTRACK = UINT(-327);

constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
// Bits 12-15 of an item's state: its state image (INDEXTOSTATEIMAGEMASK);
// with check boxes 1 is unchecked and 2 checked.
constexpr UINT LVIS_STATEIMAGEMASK = 0xF000;
constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;
constexpr UINT LVIF_PARAM = 0x0004;
constexpr UINT LVIF_STATE = 0x0008;
constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;

constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_EDITLABELS = 0x0200;
constexpr DWORD LVS_OWNERDRAWFIXED = 0x0400;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;

// Extended list styles.
constexpr DWORD LVS_EX_CHECKBOXES = 0x0004;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020;

// Image lists of a list view.
constexpr int LVSIL_SMALL = 1;
constexpr int LVSIL_STATE = 2;

struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    POINT ptAction{0, 0};
    LPARAM lParam = 0;
};

struct LVITEM {
    UINT mask = 0;
    int iItem = 0;
    int iSubItem = 0;
    UINT state = 0;
    UINT stateMask = 0;
    std::wstring text;
    int iImage = -1;
    LPARAM lParam = 0;
};

// LVN_GETDISPINFO: the parent fills in the asked parts; LVN_BEGINLABELEDIT
// and LVN_ENDLABELEDIT carry the item and, at the end, the edited text.
struct NMLVDISPINFO {
    NMHDR hdr;
    LVITEM item;
    bool cancelled = false;
};

// Header notifications: the column and, after a drag, its new width.
struct NMHEADER {
    NMHDR hdr;
    int iItem = 0;
    int width = 0;
};

// Tree view.
constexpr UINT TVN_ITEMCHANGING = UINT(-416);
constexpr UINT TVN_ITEMCHANGED = UINT(-419);
constexpr UINT TVN_SELCHANGED = UINT(-451);
constexpr UINT TVN_GETDISPINFO = UINT(-452);
constexpr UINT TVN_ITEMEXPANDING = UINT(-454);
constexpr UINT TVN_ITEMEXPANDED = UINT(-455);

constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_EXPANDED = 0x0020;
constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;
constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
constexpr UINT TVE_TOGGLE = 0x0003;

constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;

constexpr int TVSIL_NORMAL = 0;
constexpr int TVSIL_STATE = 2;

constexpr DWORD TVS_CHECKBOXES = 0x0100;

constexpr inline UINT INDEXTOSTATEIMAGEMASK(UINT index) { return index << 12; }

struct TreeItem;
using HTREEITEM = TreeItem*;

struct NMTREEVIEW {
    NMHDR hdr;
    UINT action = 0;
    HTREEITEM itemOld = nullptr;
    HTREEITEM itemNew = nullptr;
    POINT ptDrag{0, 0};
};

// TVN_ITEMCHANGING/CHANGED: the item and its state before and after.
struct NMTVITEMCHANGE {
    NMHDR hdr;
    HTREEITEM hItem = nullptr;
    UINT uStateNew = 0;
    UINT uStateOld = 0;
    LPARAM lParam = 0;
};

// TVN_GETDISPINFO: the parent gives the text of an item inserted without one.
struct NMTVDISPINFO {
    NMHDR hdr;
    HTREEITEM hItem = nullptr;
    LPARAM lParam = 0;
    std::wstring text;
};
