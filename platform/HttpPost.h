#pragma once
// HTTP POST to the root path of a server on this machine, over libcurl. The
// connection is kept between posts. No proxy is used, whatever the
// environment says.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace plat {

struct HttpTimeouts {
    std::chrono::milliseconds connect{60000};
    // Sending or receiving ends when no byte moved for this long.
    std::chrono::milliseconds idle{30000};
};

enum class HttpPostOutcome {
    NotSent,  // no byte of the request went out: it may be tried again
    Failed,   // the server may have received the request
    Received, // a whole answer arrived, whatever its status
};

class IHttpPost {
public:
    virtual ~IHttpPost() = default;
    // answer receives the body; an answer above maxAnswerBytes fails.
    virtual HttpPostOutcome Post(const std::string& body, std::string& answer, std::size_t maxAnswerBytes) = 0;
    // Drops the kept connection; the next post connects anew.
    virtual void Disconnect() = 0;
};

class HttpPostConnection : public IHttpPost {
public:
    // Sends "User-Agent: agent" and "Accept: text/xml", no content type.
    HttpPostConnection(std::string agent, std::string host, int port, HttpTimeouts timeouts = {});
    ~HttpPostConnection() override;
    HttpPostConnection(const HttpPostConnection&) = delete;
    HttpPostConnection& operator=(const HttpPostConnection&) = delete;

    HttpPostOutcome Post(const std::string& body, std::string& answer, std::size_t maxAnswerBytes) override;
    void Disconnect() override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace plat
