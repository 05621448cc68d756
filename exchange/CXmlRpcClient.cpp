/*
 * Sends one XML-RPC call through an HTTP-post transport. The request body is built before the busy
 * flag is taken. The post is repeated only while the transport reports the request as not sent,
 * and only a received answer is converted into a result. A function-local static serves as the
 * shared client.
 */
#include "exchange/CXmlRpcClient.h"

#include "core/InstallationContext.h"
#include "exchange/XmlRpcAnswer.h"
#include "exchange/XmlRpcRequest.h"

CXmlRpcClient::CXmlRpcClient(std::string userAgent, std::string host, int port, int retryCount,
                             plat::HttpTimeouts timeouts)
    : m_transport(std::make_unique<plat::HttpPostConnection>(std::move(userAgent), std::move(host), port, timeouts)),
      m_port(port),
      m_retryCount(retryCount)
{
}

CXmlRpcClient::CXmlRpcClient(std::unique_ptr<plat::IHttpPost> transport, int retryCount)
    : m_transport(std::move(transport)), m_retryCount(retryCount)
{
}

XmlRpcResult CXmlRpcClient::Call(std::string_view method, const XmlRpcParams& params)
{
    const std::string body = BuildXmlRpcRequest(method, params);
    // exchange returns the previous value, so a concurrent caller sees true and gets an empty
    // result without posting. Only the caller that set the flag clears it after the loop.
    if (m_busy.exchange(true))
        return {};
    std::string answer;
    plat::HttpPostOutcome outcome = plat::HttpPostOutcome::NotSent;
    // With retryCount 1, attempts 0 and 1 run, so there are at most two posts. Any outcome other
    // than NotSent ends the loop.
    for (int attempt = 0; attempt <= m_retryCount && outcome == plat::HttpPostOutcome::NotSent; ++attempt) {
        outcome = m_transport->Post(body, answer, kMaxXmlRpcAnswerBytes);
        // The transport is disconnected after every failed attempt, so a retry or a later call
        // does not reuse it as it was.
        if (outcome != plat::HttpPostOutcome::Received)
            m_transport->Disconnect();
    }
    m_busy = false;
    if (outcome != plat::HttpPostOutcome::Received)
        return {};
    return ConvertXmlRpcAnswer(std::move(answer));
}

CXmlRpcClient& GetXmlRpcClient()
{
    // Built on the first call and shared by all later callers; 8000 | 1 is 8001.
    static CXmlRpcClient client("Kelvora", "127.0.0.1", GetInstallationContext() == 2 ? 8000 | 1 : 8000, 1);
    return client;
}
