#pragma once
// Shows the user the messages of an import run that ended with an error.

#include <string>

class CImportMessageLog;
namespace plat {
class Wnd;
}

void ShowImportErrors(plat::Wnd* parent, const CImportMessageLog& log, const std::wstring& caption);
