#pragma once
// The flag context menu of the graph and the table: the entries a flag
// allows, with "&Rename" as the default entry of a plain flag, and what its
// rename editor commits.

#include <string>

namespace plat {
class Menu;
class Wnd;
}
class CFlag;
class CKelvoraDoc;

// Cursors keep their names, colours and descriptions but can be measured
// with; other flags the other way round; a chain point keeps its colour.
void PrepareFlagContextMenu(plat::Menu& popup, const CFlag& flag);

// The flag takes the editor's text, unless the text would name a cursor once
// trimmed (the message then says so over the owner); the document's views
// and the Flags tool box are told.
void RenameFlagInPlace(plat::Wnd& owner, CKelvoraDoc& document, CFlag* flag, const std::wstring& text);
