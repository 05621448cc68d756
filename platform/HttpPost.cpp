/*
 * Implements the kept POST connection over a single libcurl easy handle, which Impl::Open creates
 * on first use and reuses until Disconnect or destruction. Post points the Impl at the caller's
 * body and answer, and curl_easy_perform then drives the static callbacks: Read streams the body,
 * Write appends to the answer within the size bound, Trace counts request bytes that went out, and
 * Progress enforces the idle time-out. That byte count picks the outcome, which separates a post
 * that may be retried from one the server may already have.
 */
#include "platform/HttpPost.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace plat {

struct HttpPostConnection::Impl {
    std::string agent;
    std::string url;
    HttpTimeouts timeouts;
    CURL* curl = nullptr;
    curl_slist* headers = nullptr;

    // State of the post under way.
    const std::string* body = nullptr;
    std::size_t bodyOffset = 0;
    // Header and body bytes libcurl reported as sent; nonzero means the server may have the
    // request.
    std::size_t requestBytesSent = 0;
    std::string* answer = nullptr;
    std::size_t maxAnswerBytes = 0;
    // No real total equals -1, so the first progress call after sending begins counts as activity.
    curl_off_t lastMoved = -1;
    std::chrono::steady_clock::time_point lastActivity;

    ~Impl()
    {
        Close();
        curl_slist_free_all(headers);
    }

    void Close()
    {
        if (curl)
            curl_easy_cleanup(curl);
        curl = nullptr;
    }

    static std::size_t Read(char* buffer, std::size_t size, std::size_t count, void* user)
    {
        auto* self = static_cast<Impl*>(user);
        // Copies at most size*count bytes of the unsent rest. A 10-byte body read through a 4-byte
        // buffer takes calls of 4, 4 and 2, then 0, which tells libcurl the body is complete.
        const std::size_t n = std::min(size * count, self->body->size() - self->bodyOffset);
        self->body->copy(buffer, n, self->bodyOffset);
        self->bodyOffset += n;
        return n;
    }

    // libcurl rewinds the body to send it again, for example on a kept
    // connection that died; once a byte went out that could repeat a request
    // the server received, so it is refused and the post fails instead.
    static int Seek(void* user, curl_off_t offset, int origin)
    {
        auto* self = static_cast<Impl*>(user);
        if (self->requestBytesSent != 0 || origin != SEEK_SET || offset != 0)
            return CURL_SEEKFUNC_FAIL;
        self->bodyOffset = 0;
        return CURL_SEEKFUNC_OK;
    }

    static std::size_t Write(char* data, std::size_t size, std::size_t count, void* user)
    {
        auto* self = static_cast<Impl*>(user);
        const std::size_t n = size * count;
        std::string& answer = *self->answer;
        // Returning fewer bytes than given makes libcurl abort with a write error, so Post reports
        // the post as failed.
        if (answer.size() + n > self->maxAnswerBytes)
            return 0;
        // Grown by doubling, but never past the bound (reserve itself would
        // double past it).
        if (answer.size() + n > answer.capacity() && 2 * answer.capacity() > self->maxAnswerBytes) {
            std::string bounded;
            bounded.reserve(self->maxAnswerBytes);
            bounded = answer;
            answer.swap(bounded);
        }
        answer.append(data, n);
        return n;
    }

    static int Trace(CURL*, curl_infotype type, char*, std::size_t size, void* user)
    {
        // Only outgoing header and body bytes count; informational text and incoming data are
        // ignored.
        if (type == CURLINFO_HEADER_OUT || type == CURLINFO_DATA_OUT)
            static_cast<Impl*>(user)->requestBytesSent += size;
        return 0;
    }

    // Ends the transfer when no byte moved for the idle time. Until the
    // request starts to go out the connect time-out applies instead.
    static int Progress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent)
    {
        auto* self = static_cast<Impl*>(user);
        const auto now = std::chrono::steady_clock::now();
        // The clock restarts before any byte went out and whenever the total moves. With idle at
        // 30000 ms and the total stuck at 512 bytes for more than 30 s, the call returns 1, and a
        // nonzero return aborts the transfer.
        if (self->requestBytesSent == 0 || received + sent != self->lastMoved) {
            self->lastMoved = received + sent;
            self->lastActivity = now;
            return 0;
        }
        return now - self->lastActivity > self->timeouts.idle ? 1 : 0;
    }

    bool Open()
    {
        // Reusing the handle is what keeps the connection open between posts.
        if (curl)
            return true;
        static std::once_flag global;
        // Global initialisation has to come before the first easy handle and runs once per
        // process.
        std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        curl = curl_easy_init();
        if (!curl)
            return false;
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, &Read);
        curl_easy_setopt(curl, CURLOPT_READDATA, this);
        curl_easy_setopt(curl, CURLOPT_SEEKFUNCTION, &Seek);
        curl_easy_setopt(curl, CURLOPT_SEEKDATA, this);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Write);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
        curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L); // feeds Trace only
        curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &Trace);
        curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
        // An empty proxy and a no-proxy list of "*" keep libcurl from taking a proxy from the
        // environment.
        curl_easy_setopt(curl, CURLOPT_PROXY, "");
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
        // libcurl then uses no signals to time out name lookups.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // Only the connect phase has a libcurl time-out; the idle limit is enforced by Progress.
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count()));
        return true;
    }
};

HttpPostConnection::HttpPostConnection(std::string agent, std::string host, int port, HttpTimeouts timeouts)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->agent = std::move(agent);
    m_impl->url = "http://" + host + ":" + std::to_string(port) + "/";
    m_impl->timeouts = timeouts;
    // An empty value removes the header libcurl would add.
    for (const char* header : {"Accept: text/xml", "Content-Type:", "Expect:"})
        m_impl->headers = curl_slist_append(m_impl->headers, header);
}

HttpPostConnection::~HttpPostConnection() = default;

HttpPostOutcome HttpPostConnection::Post(const std::string& body, std::string& answer, std::size_t maxAnswerBytes)
{
    // Cleared first, so the answer never still holds text from an earlier post.
    answer.clear();
    Impl& impl = *m_impl;
    if (!impl.Open())
        return HttpPostOutcome::NotSent;
    // These pointers are valid only during the perform call and are cleared right after it; the
    // callbacks run only inside that call.
    impl.body = &body;
    impl.bodyOffset = 0;
    impl.requestBytesSent = 0;
    impl.answer = &answer;
    impl.maxAnswerBytes = maxAnswerBytes;
    impl.lastMoved = -1;
    impl.lastActivity = std::chrono::steady_clock::now();
    // Set on every post because the reused handle sends bodies of different lengths; a known size
    // also lets libcurl send a Content-Length.
    curl_easy_setopt(impl.curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    const CURLcode result = curl_easy_perform(impl.curl);
    impl.body = nullptr;
    impl.answer = nullptr;
    if (result == CURLE_OK)
        return HttpPostOutcome::Received;
    // A failed transfer leaves no partial answer behind.
    answer.clear();
    // A refused connection sent nothing and returns NotSent; a time-out after the headers went out
    // returns Failed.
    return impl.requestBytesSent == 0 ? HttpPostOutcome::NotSent : HttpPostOutcome::Failed;
}

void HttpPostConnection::Disconnect()
{
    m_impl->Close();
}

} // namespace plat
