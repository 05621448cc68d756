#pragma once
// This test program started again as a child process that runs the current
// test only, so that a test can watch a whole process from outside: how it
// ends, what it says. The child learns its part from its environment, which
// is this process's own with some variables replaced. Its stderr comes back
// through a pipe, and so does its stdout (googletest's report) when asked
// for; otherwise that is dropped.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace app_test {

struct RerunChild {
    pid_t pid = -1;   // -1 when it could not be started
    int errors = -1;  // the read end of its stderr, for the caller to close
};

// Every variable of this process is passed on except those whose text begins
// with one of dropped ("NAME=" or a prefix of names); added ("NAME=value")
// come on top.
inline RerunChild RerunCurrentTest(const std::vector<std::string>& dropped, std::vector<std::string> added,
                                   bool withReport = false)
{
    RerunChild child;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + "." + test->name();
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        bool passed = true;
        for (const std::string& prefix : dropped)
            passed = passed && std::strncmp(*variable, prefix.c_str(), prefix.size()) != 0;
        if (passed)
            variables.emplace_back(*variable);
    }
    variables.insert(variables.end(), added.begin(), added.end());
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    std::string program = "/proc/self/exe";
    char* arguments[] = {program.data(), const_cast<char*>(filter.c_str()), nullptr};

    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
        return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (withReport)
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    if (::posix_spawn(&child.pid, program.c_str(), &actions, nullptr, arguments, environment.data()) != 0)
        child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    child.errors = pipeEnds[0];
    return child;
}

} // namespace app_test
