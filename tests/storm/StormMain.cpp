// The input storm: a seeded stream of clicks, drags, wheel turns and keys
// sent to the real program, which runs as this program's child.
//
//   kelvora-storm [--seed N] [--seconds N] [--folder DIR] [--replay FILE]
//
// The folder (by default storm/seed-N beside the build's tools) is emptied
// and becomes the program's home, temporary and settings folder.

#include "StormInjector.h"
#include "StormSupervisor.h"

#include "core/TextHelpers.h"
#include "kelvora-app/shell/ProgramEntry.h"
#include "platform/MessageLoop.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

int Usage()
{
    std::cerr << "usage: kelvora-storm [--seed N] [--seconds N] [--folder DIR] [--replay FILE]\n";
    return 2;
}

std::optional<std::vector<storm::Event>> ReadEvents(const std::filesystem::path& file)
{
    std::ifstream in(file);
    if (!in)
        return std::nullopt;
    std::vector<storm::Event> events;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        // Lines as the storm printed them, with or without "event ".
        if (line.rfind("event ", 0) == 0)
            line.erase(0, 6);
        std::optional<storm::Event> event = storm::FromText(line);
        if (!event) {
            std::cerr << file << ": not an event: " << line << "\n";
            return std::nullopt;
        }
        events.push_back(*event);
    }
    return events;
}

// The program's side: the application on the trace, fed by the injector.
int RunChild(int argc, char** argv, storm::InjectorOptions options, const std::string& trace)
{
    plat::InitUi(argc, argv);
    storm::Injector injector(std::move(options));
    injector.Start();
    return RunProgram({Utf8ToWide(trace)});
}

} // namespace

int main(int argc, char** argv)
{
    bool child = false;
    storm::SupervisorOptions supervisor;
    storm::InjectorOptions injector;
    std::string trace;
    const std::filesystem::path program = std::filesystem::canonical("/proc/self/exe");
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--child") {
            child = true;
        } else if (argument == "--seed" && hasValue) {
            supervisor.seed = injector.seed = std::stoull(argv[++i]);
        } else if (argument == "--seconds" && hasValue) {
            supervisor.seconds = std::stoi(argv[++i]);
        } else if (argument == "--first" && hasValue) {
            injector.firstIndex = std::stoull(argv[++i]);
        } else if (argument == "--folder" && hasValue) {
            supervisor.folder = injector.folder = std::filesystem::absolute(argv[++i]);
        } else if (argument == "--replay" && hasValue) {
            supervisor.replay = std::filesystem::absolute(argv[++i]);
            injector.replay = ReadEvents(*supervisor.replay);
            if (!injector.replay)
                return Usage();
        } else if (child && argument[0] != '-') {
            trace = argument;
        } else {
            return Usage();
        }
    }
    if (child) {
        // Qt takes its own arguments from the command line; the child's are ours.
        int qtArgc = 1;
        return RunChild(qtArgc, argv, std::move(injector), trace);
    }
    if (supervisor.folder.empty())
        supervisor.folder = program.parent_path() / ("seed-" + std::to_string(supervisor.seed));
    supervisor.program = program;
    supervisor.sampleTool = KV_STORM_SAMPLE_TOOL;
    return storm::RunSupervisor(supervisor);
}
