// The program: the application object over the trace documents.

#include "core/TextHelpers.h"
#include "kelvora-app/shell/ProgramEntry.h"
#include "platform/MessageLoop.h"

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    plat::InitUi(argc, argv);
    std::vector<std::wstring> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(Utf8ToWide(argv[i]));
    return RunProgram(arguments);
}
