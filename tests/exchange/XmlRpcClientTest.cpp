/*
 * Runs CXmlRpcClient against the scripted Python server over loopback and checks what it sends,
 * how answers map to XmlRpcResult, and how it behaves on broken, slow or overlapping calls. The
 * fixture builds the server before the client, because the client's initialiser needs the server's
 * port. In every failing case shown, the result is not ok with an int32 zero, and the client stays
 * usable for the next call. A request is sent a second time only when the first attempt reports it
 * was not sent at all; one the server received is never repeated.
 */
#include "XmlRpcTestServer.h"

#include "exchange/CXmlRpcClient.h"
#include "exchange/XmlRpcAnswer.h"
#include "exchange/XmlRpcRequest.h"

#include <gtest/gtest.h>

#include <future>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

using namespace std::chrono_literals;

// Generous where the test waits for the server; short only where a time-out
// is what the test is about.
constexpr plat::HttpTimeouts kPatient{30s, 30s};
// The 1 s second value is what lets a late or hanging answer fail well inside the 8 s the time-out
// test allows.
constexpr plat::HttpTimeouts kImpatient{30s, 1s};

class XmlRpcClientTest : public ::testing::Test {
protected:
    XmlRpcTestServer server;
    // Declared after server so that server.Port() is ready when this initialiser runs; members are
    // destroyed in reverse, so the client goes before the server.
    CXmlRpcClient client{"Kelvora", "127.0.0.1", server.Port(), 1, kPatient};

    // Resets the server to its default answers, under which GetAllBusKeys returns the two keys
    // below, and checks that a plain call still succeeds.
    void ExpectUsable(CXmlRpcClient& c)
    {
        server.SetConfig("{}");
        const XmlRpcResult result = c.Call("GetAllBusKeys", {});
        EXPECT_TRUE(result.ok);
        EXPECT_EQ(result.value, XmlRpcValue(std::vector<std::string>{"CAN_A", "LIN_B"}));
    }
};

TEST_F(XmlRpcClientTest, PostsTheBodyWithItsOwnHeadersOnly)
{
    const XmlRpcParams params = {2.5, std::string("a&b<c>d"), std::vector<std::int32_t>{1, 2}};
    EXPECT_TRUE(client.Call("OpenTestConfiguration", params).ok);
    EXPECT_TRUE(client.Call("Stop", {}).ok);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const RecordedRequest& first = requests[0];
    EXPECT_EQ(first.path, "/");
    // The client posts exactly what BuildXmlRpcRequest makes, to the path /, leaving escaping to
    // the builder.
    EXPECT_EQ(first.body, BuildXmlRpcRequest("OpenTestConfiguration", params));
    // With no parameters the body has no params element.
    EXPECT_EQ(requests[1].body,
              "<?xml version=\"1.0\"?>\n<methodCall>\n<methodName>Stop</methodName>\n</methodCall>\n");
    ASSERT_TRUE(first.Header("User-Agent"));
    EXPECT_EQ(*first.Header("User-Agent"), "Kelvora");
    ASSERT_TRUE(first.Header("Accept"));
    EXPECT_EQ(*first.Header("Accept"), "text/xml");
    ASSERT_TRUE(first.Header("Content-Length"));
    EXPECT_EQ(*first.Header("Content-Length"), std::to_string(first.body.size()));
    // Only User-Agent, Accept and Content-Length are required; the client sends neither
    // Content-Type nor Expect.
    EXPECT_FALSE(first.Header("Content-Type"));
    EXPECT_FALSE(first.Header("Expect"));
    // The connection was kept for the second call.
    EXPECT_EQ(requests[1].clientPort, first.clientPort);
}

TEST_F(XmlRpcClientTest, AnswersOfTheServer)
{
    // Answers can be scripted as a value, a raw body, or a fault with a code. Methods left out get
    // the server's default answer, which reads as int 1 for IsConfigStarted.
    server.SetConfig(R"({"answers": {
        "Start": {"value": -7},
        "Stop": {"raw": {"body": "<methodResponse><params><param><value><i4>-7</i4></value></param></params></methodResponse>"}},
        "GetInitialFormatDetails": {"value": "plain"},
        "OpenTestConfiguration": {"value": []},
        "OpenTestbenchConfiguration": {"raw": {"body": "<methodResponse><params><param><value>text</value></param></params></methodResponse>"}},
        "GetBusNamespace": {"fault": "no such bus", "code": 4},
        "CurrentTestConfiguration.GetFilename": {"raw": {"body": "<methodResponse><fault><value><struct><member><name>faultCode</name><value><int>1</int></value></member></struct></value></fault></methodResponse>"}}
    }})");
    // An empty array and an untyped text value both read as int 0 with ok set; a fault without
    // faultString fails with int 0.
    struct Case {
        const char* method;
        bool ok;
        XmlRpcValue value;
    } cases[] = {
        {"IsConfigStarted", true, std::int32_t{1}},
        {"Start", true, std::int32_t{-7}},
        {"Stop", true, std::int32_t{-7}},
        {"GetInitialFormatDetails", true, std::string("plain")},
        {"OpenTestConfiguration", true, std::int32_t{0}},
        {"OpenTestbenchConfiguration", true, std::int32_t{0}},
        {"GetBusNamespace", false, std::string("no such bus")},
        {"CurrentTestConfiguration.GetFilename", false, std::int32_t{0}},
    };
    for (const Case& c : cases) {
        // Every method gets the same one string parameter, so the answer depends only on the
        // method's scripted entry.
        const XmlRpcResult result = client.Call(c.method, {std::string("x")});
        EXPECT_EQ(result.ok, c.ok) << c.method;
        EXPECT_EQ(result.value, c.value) << c.method;
    }
}

TEST_F(XmlRpcClientTest, HostileAnswersFailOnceAndLeaveTheClientUsable)
{
    // Opens 100000 value elements and closes none, far past the nesting bound.
    const std::string deep = [] {
        std::string text = "<methodResponse><params><param><value>";
        for (int i = 0; i < 100000; ++i)
            text += "<value>";
        return text;
    }();
    // A pad one byte past kMaxXmlRpcAnswerBytes, so the answer exceeds the size bound whatever its
    // body.
    const std::string huge = std::to_string(kMaxXmlRpcAnswerBytes + 1);
    // In order: an unfinished document, the wrong root, a Content-Length of 5000 that the short
    // body never fills, an oversized answer, the deep answer, and a connection closed with no
    // answer.
    const std::string answers[] = {
        R"({"body": "<methodResponse><params>"})",
        R"({"body": "<methodCall><params/></methodCall>"})",
        R"({"body": "<methodResponse><params><param><value><int>1</int></value></param></params></methodResponse>", "content_length": 5000})",
        R"({"body": "<methodResponse><params/></methodResponse>", "pad": )" + huge + "}",
        R"({"body": ")" + deep + R"("})",
        R"({"close": true})",
    };
    for (const std::string& raw : answers) {
        server.SetConfig(R"({"answers": {"Start": {"raw": )" + raw + "}}}");
        const std::size_t before = server.Requests().size();
        const XmlRpcResult result = client.Call("Start", {});
        EXPECT_FALSE(result.ok) << raw.substr(0, 60);
        EXPECT_EQ(result.value, XmlRpcValue(std::int32_t{0}));
        // Exactly one new request per call: a hostile answer is never a reason to send again.
        EXPECT_EQ(server.Requests().size(), before + 1) << "sent again: " << raw.substr(0, 60);
        // ExpectUsable switches to default answers, so each loop turn sets its own config first.
        ExpectUsable(client);
    }
}

TEST_F(XmlRpcClientTest, AConnectionTheServerClosesAfterItsAnswerIsNotUsedAgain)
{
    // The server closes the connection after this answer, a while after it
    // sent it: a call sent on it meanwhile would be cut off unanswered.
    server.SetConfig(
        R"({"answers": {"Start": {"raw": {"body": "<methodResponse><params/></methodResponse>", "linger": 1}}}})");
    EXPECT_TRUE(client.Call("Start", {}).ok);
    ExpectUsable(client);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // A different client port shows the second call opened a new connection rather than reusing
    // the one the server was about to close.
    EXPECT_NE(requests[1].clientPort, requests[0].clientPort);
}

TEST_F(XmlRpcClientTest, AnAnswerLaterThanTheTimeOutFailsWithoutResending)
{
    CXmlRpcClient impatient("Kelvora", "127.0.0.1", server.Port(), 1, kImpatient);
    for (const char* raw : {R"({"delay": 10, "body": "<methodResponse><params/></methodResponse>"})",
                            R"({"hang": true})"}) {
        server.SetConfig(std::string(R"({"answers": {"Start": {"raw": )") + raw + "}}}");
        const std::size_t before = server.Requests().size();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(impatient.Call("Start", {}).ok) << raw;
        // Well under the 10 s delay, so the client gave up on its own time-out instead of waiting
        // for the answer.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 8s) << raw;
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), before + 1) << raw;
        // Releases the timed-out request, by its recorded seq, before the client is checked again.
        server.Release(requests.back().seq);
        ExpectUsable(impatient);
    }
}

TEST_F(XmlRpcClientTest, ACallWhileAnotherIsUnderWayFailsAtOnce)
{
    // The hold entry keeps IsConfigStarted unanswered until Release(1), the seq the first recorded
    // request gets here.
    server.SetConfig(R"({"hold": ["IsConfigStarted"]})");
    auto first = std::async(std::launch::async, [this] { return client.Call("IsConfigStarted", {}); });
    ASSERT_TRUE(server.WaitForRequests(1));
    // Sent while the first call still waits: it fails at once without reaching the server, which
    // still has a single request afterwards.
    const XmlRpcResult second = client.Call("GetAllBusKeys", {});
    EXPECT_FALSE(second.ok);
    EXPECT_EQ(second.value, XmlRpcValue(std::int32_t{0}));
    server.Release(1);
    const XmlRpcResult firstResult = first.get();
    EXPECT_TRUE(firstResult.ok);
    EXPECT_EQ(firstResult.value, XmlRpcValue(std::int32_t{1}));
    EXPECT_EQ(server.Requests().size(), 1u);
    server.SetConfig("{}");
    ExpectUsable(client);
}

// Counts the posts a client makes through a real connection.
class CountingPost : public plat::IHttpPost {
public:
    // Forwards to a real HttpPostConnection with the patient time-outs. posts and outcomes refer
    // to the test's locals, which must outlive the client that owns this object.
    CountingPost(int port, int& posts, std::vector<plat::HttpPostOutcome>& outcomes)
        : m_connection("Kelvora", "127.0.0.1", port, kPatient), m_posts(posts), m_outcomes(outcomes)
    {
    }
    plat::HttpPostOutcome Post(const std::string& body, std::string& answer, std::size_t max) override
    {
        ++m_posts;
        // Every outcome is kept, so a test can tell NotSent, where nothing reached the server,
        // from Failed.
        m_outcomes.push_back(m_connection.Post(body, answer, max));
        return m_outcomes.back();
    }
    void Disconnect() override { m_connection.Disconnect(); }

private:
    plat::HttpPostConnection m_connection;
    int& m_posts;
    std::vector<plat::HttpPostOutcome>& m_outcomes;
};

// A port that nothing listens on: bound, never listening.
class ClosedPort {
public:
    // Binding to port 0 lets the system pick a free loopback port, which getsockname then reports.
    // With no listen, connects there are refused, and the open socket keeps the port from being
    // taken by another socket meanwhile.
    ClosedPort()
    {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~ClosedPort() { close(m_socket); }
    int Port() const { return m_port; }

private:
    int m_socket;
    int m_port;
};

TEST(XmlRpcClientAlone, TriesTwiceWhenNothingListens)
{
    ClosedPort closed;
    int posts = 0;
    std::vector<plat::HttpPostOutcome> outcomes;
    CXmlRpcClient client(std::make_unique<CountingPost>(closed.Port(), posts, outcomes), 1);
    const XmlRpcResult result = client.Call("IsConfigStarted", {});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.value, XmlRpcValue(std::int32_t{0}));
    // Two posts, both NotSent: a request that never left is tried once more, then given up.
    EXPECT_EQ(posts, 2);
    EXPECT_EQ(outcomes, (std::vector<plat::HttpPostOutcome>(2, plat::HttpPostOutcome::NotSent)));
}

TEST_F(XmlRpcClientTest, ARequestTheServerReceivedIsNotTriedAgain)
{
    int posts = 0;
    std::vector<plat::HttpPostOutcome> outcomes;
    CXmlRpcClient counted(std::make_unique<CountingPost>(server.Port(), posts, outcomes), 1);
    server.SetConfig(R"({"answers": {"Start": {"raw": {"close": true}}}})");
    // The server closes after receiving Start, so the outcome is Failed rather than NotSent, and
    // no second post follows.
    EXPECT_FALSE(counted.Call("Start", {}).ok);
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(outcomes, (std::vector<plat::HttpPostOutcome>{plat::HttpPostOutcome::Failed}));
    EXPECT_EQ(server.Requests().size(), 1u);
}

} // namespace
