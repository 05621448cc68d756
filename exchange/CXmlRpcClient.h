#pragma once
// The synchronous XML-RPC client through which the program talks to the
// test-automation server on this machine. Each call builds the request,
// posts it, reads the whole answer and converts it (XmlRpcAnswer.h); it
// blocks the calling thread for the whole exchange.
//
// One thread uses the client at a time; a call made while another is under
// way fails at once, without traffic. A call is tried once more only when no
// byte of its request went out, so the server never receives it twice.

#include "exchange/XmlRpcValue.h"
#include "platform/HttpPost.h"

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

class CXmlRpcClient {
public:
    CXmlRpcClient(std::string userAgent, std::string host, int port, int retryCount,
                  plat::HttpTimeouts timeouts = {});
    // Posts through the given transport instead of a connection of its own.
    CXmlRpcClient(std::unique_ptr<plat::IHttpPost> transport, int retryCount);

    XmlRpcResult Call(std::string_view method, const XmlRpcParams& params);

    int GetPort() const { return m_port; }

private:
    std::unique_ptr<plat::IHttpPost> m_transport;
    int m_port = 0;
    int m_retryCount;
    std::atomic<bool> m_busy{false};
};

// The process-wide client: agent "Kelvora", the loopback address, port 8000
// (8001 inside the other product's installation), one retry.
CXmlRpcClient& GetXmlRpcClient();
