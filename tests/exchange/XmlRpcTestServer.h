/*
 * The constructor makes a scratch folder, spawns the server with that folder as its argument, and
 * reads the port from the first line the server prints to a pipe. After that, all traffic with the
 * server goes through files in the folder. config.json steers the answers, release-<seq> files let
 * held requests go, and requests.jsonl holds one JSON line per received request. The destructor
 * terminates and reaps the process and deletes the folder.
 */
#pragma once
// Runs tests/exchange/xmlrpc_server.py on 127.0.0.1 for one test: starts it
// on a free port, steers its answers through its config file, reads the
// requests it recorded, and stops it.

#include <rapidjson/document.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>
#include "TestPaths.h"

// The current environment, passed on so the server runs with the test's variables.
extern char** environ;

struct RecordedRequest {
    int seq = 0;
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int clientPort = 0;

    // The value of the first header of that name (any case), or nothing.
    const std::string* Header(const std::string& name) const
    {
        // Lengths are compared first, so strncasecmp over name.size() matches whole names only:
        // Content does not match Content-Length.
        for (const auto& [key, value] : headers)
            if (key.size() == name.size() && strncasecmp(key.c_str(), name.c_str(), name.size()) == 0)
                return &value;
        return nullptr;
    }
};

class XmlRpcTestServer {
public:
    // Waits are generous: a loaded machine may be slow to start Python.
    static constexpr std::chrono::seconds kPatience{60};

    XmlRpcTestServer()
    {
        std::string pattern = (kvtest::ScratchDir() / "xmlrpc-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern then holds the folder's name.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("no folder for the server");
        m_dir = pattern;
        int out[2];
        if (pipe(out) != 0)
            throw std::runtime_error("no pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the pipe's write end, and the child closes the read
        // end.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string script = std::string(kvtest::SourceDir()) + "/tests/exchange/xmlrpc_server.py";
        const std::string dir = m_dir.string();
        char* argv[] = {const_cast<char*>(KV_PYTHON3), const_cast<char*>(script.c_str()), const_cast<char*>(dir.c_str()),
                        nullptr};
        const int spawned = posix_spawn(&m_pid, KV_PYTHON3, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent closes its copy of the write end, so a read sees end of file once the child's
        // output closes.
        close(out[1]);
        if (spawned != 0) {
            close(out[0]);
            throw std::runtime_error("python3 did not start");
        }
        m_port = ReadPort(out[0]);
        close(out[0]);
        // ReadPort returns 0 when no PORT line came in time.
        if (m_port <= 0)
            throw std::runtime_error("the server printed no port");
    }

    ~XmlRpcTestServer()
    {
        // m_pid stays -1 unless posix_spawn set it.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            // Reaping the child keeps it from lingering as a zombie after the test.
            waitpid(m_pid, nullptr, 0);
        }
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(m_dir, ignored);
    }

    int Port() const { return m_port; }
    const std::filesystem::path& Dir() const { return m_dir; }

    // Takes effect with the next request.
    void SetConfig(const std::string& json) const
    {
        // Writing a separate file and renaming it over config.json means the server reads the old
        // file or the new one, never a half-written one.
        const auto temporary = m_dir / "config.json.new";
        std::ofstream(temporary) << json;
        std::filesystem::rename(temporary, m_dir / "config.json");
    }

    // The seq is carried by the file's name; the content does not matter.
    void Release(int seq) const { std::ofstream(m_dir / ("release-" + std::to_string(seq))) << "go"; }

    std::vector<RecordedRequest> Requests() const
    {
        std::vector<RecordedRequest> requests;
        std::ifstream in(m_dir / "requests.jsonl");
        std::string line;
        while (std::getline(in, line)) {
            rapidjson::Document entry;
            // Each call rereads the whole log, so the result holds every request recorded so far.
            entry.Parse(line.c_str());
            if (entry.HasParseError() || !entry.IsObject())
                continue; // a line still being written
            RecordedRequest request;
            request.seq = entry["seq"].GetInt();
            request.method = entry["method"].IsString() ? entry["method"].GetString() : "";
            request.path = entry["path"].GetString();
            for (const auto& header : entry["headers"].GetArray())
                request.headers.emplace_back(header[0].GetString(), header[1].GetString());
            // Taking the length keeps bodies that contain zero bytes whole.
            request.body = std::string(entry["body"].GetString(), entry["body"].GetStringLength());
            request.clientPort = entry["client_port"].GetInt();
            requests.push_back(std::move(request));
        }
        return requests;
    }

    bool WaitForRequests(std::size_t count) const
    {
        // Polls every 10 ms until count requests are logged or kPatience runs out.
        const auto end = std::chrono::steady_clock::now() + kPatience;
        while (Requests().size() < count) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }

private:
    static int ReadPort(int fd)
    {
        std::string text;
        const auto end = std::chrono::steady_clock::now() + kPatience;
        // Reads in pieces of up to 64 bytes, polling 100 ms at a time, until a newline arrives,
        // the deadline passes, or the pipe reports end or error.
        while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char buffer[64];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        // Expects a line "PORT <number>"; anything else yields 0, and atoi also yields 0 when no
        // digits follow.
        return text.starts_with("PORT ") ? std::atoi(text.c_str() + 5) : 0;
    }

    std::filesystem::path m_dir;
    pid_t m_pid = -1;
    int m_port = 0;
};
