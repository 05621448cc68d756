// The input storm: a seeded stream of clicks, drags, wheel turns and keys
// sent to the real program, which runs as this program's child.
//
//   kelvora-storm [--seed N] (--events N | --seconds N) [--limit SECONDS] [--folder DIR] [--stall-at N]
//   kelvora-storm --replay FILE [--limit SECONDS] [--folder DIR]
//
// --events sends the seed's first N events, the same on every machine;
// --seconds sends as many as the time allows; --replay sends every event of
// the list, and fails on one it cannot send and on a list without events. A
// run that has not ended after --limit seconds (600 by default) fails. The
// folder, which must be empty or new, becomes the program's home, temporary
// and settings folder; without one the storm makes a scratch folder in the
// temporary folder and removes it when the storm passed. --stall-at N tests
// the storm itself: before event N the program shows a window that takes no
// input over its disabled main window, and the stream can go no further.

#include "StormInjector.h"
#include "StormSupervisor.h"

#include "core/TextHelpers.h"
#include "kelvora-app/shell/ProgramEntry.h"
#include "platform/MessageLoop.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

int Usage()
{
    std::cerr << "usage: kelvora-storm [--seed N] (--events N | --seconds N) [--limit SECONDS] [--folder DIR] "
                 "[--stall-at N]\n"
                 "       kelvora-storm --replay FILE [--limit SECONDS] [--folder DIR]\n";
    return 2;
}

// A new folder below the temporary folder, named after the stream.
std::filesystem::path MakeScratchFolder(const storm::SupervisorOptions& options)
{
    const std::string name = options.replay ? options.replay->stem().string() : "seed-" + std::to_string(options.seed);
    std::error_code error;
    const std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    std::string pattern = ((error ? std::filesystem::path("/tmp") : temporary) / ("kvstorm-" + name + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::cerr << "storm: no scratch folder " << pattern << ": " << std::strerror(errno) << "\n";
        return {};
    }
    return pattern;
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
        } else if (argument == "--events" && hasValue) {
            supervisor.events = injector.endIndex = std::stoull(argv[++i]);
        } else if (argument == "--seconds" && hasValue) {
            supervisor.seconds = std::stoi(argv[++i]);
        } else if (argument == "--limit" && hasValue) {
            supervisor.limitSeconds = std::stoi(argv[++i]);
        } else if (argument == "--stall-at" && hasValue) {
            supervisor.stallAt = injector.stallAt = std::stoull(argv[++i]);
        } else if (argument == "--first" && hasValue) {
            injector.firstIndex = std::stoull(argv[++i]);
        } else if (argument == "--folder" && hasValue) {
            supervisor.folder = injector.folder = std::filesystem::absolute(argv[++i]);
        } else if (argument == "--replay" && hasValue) {
            supervisor.replay = std::filesystem::absolute(argv[++i]);
            injector.replay = ReadEvents(*supervisor.replay);
            if (!injector.replay)
                return Usage();
            // A list that sends nothing would pass having tested nothing.
            if (injector.replay->empty()) {
                std::cerr << "storm: " << supervisor.replay->string() << " holds no events\n";
                return 2;
            }
            supervisor.replayed = *injector.replay;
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
    // One stream: a count, a time or a list.
    if (int(supervisor.events.has_value()) + int(supervisor.seconds.has_value()) + int(supervisor.replay.has_value()) != 1)
        return Usage();
    if (supervisor.seconds)
        supervisor.limitSeconds = std::max(supervisor.limitSeconds, *supervisor.seconds + 120);
    if (supervisor.folder.empty()) {
        supervisor.folder = MakeScratchFolder(supervisor);
        if (supervisor.folder.empty())
            return 2;
        supervisor.removeFolderWhenPassed = true;
    }
    supervisor.program = program;
    supervisor.sampleTool = KV_STORM_SAMPLE_TOOL;
    return storm::RunSupervisor(supervisor);
}
