// An answer on the loopback port as the XML-RPC client converts it; a text
// result also goes through the bus-signal tree builder, as the bus answers
// of the test-automation server do.
//
// The bounds on depth and nodes exist because the parser recurses once per
// element level and allocates per node; an answer that slips past them does
// no visible harm in a process with megabytes of stack and memory. So the
// conversion runs on a thread with a small stack, which an answer a few
// hundred levels past the depth bound overflows, and every answer within the
// bounds is parsed again here: its tree must lie within them.

#include "exchange/BusNamespaceJson.h"
#include "exchange/XmlRpcAnswer.h"
#include "tests/core/ParsedXmlShape.h"

#include <pthread.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <variant>

namespace {

// A level of the instrumented parser takes about 250 bytes: this holds the
// 256 levels of the bound four times over, but not a thousand.
constexpr std::size_t kConversionStack = 256 * 1024;

// An answer within the client's bounds is handed to the parser: where the
// parser reads it whole (with the client's default flags), its tree must lie
// within the bounds that let it through.
void CheckAdmittedAnswer(const std::string& text)
{
    const auto shape = ParsedXmlShape<0>(text);
    if (shape && (shape->depth > static_cast<std::size_t>(kMaxXmlRpcAnswerDepth) ||
                  shape->nodes > MaxXmlRpcAnswerNodes(text.size())))
        std::abort();
}

// One thread with the small stack serves every input: making a thread per
// input would cost more than the conversion.
class SmallStackThread {
public:
    SmallStackThread()
    {
        pthread_attr_t attributes;
        if (pthread_attr_init(&attributes) != 0 || pthread_attr_setstacksize(&attributes, kConversionStack) != 0 ||
            pthread_create(&m_thread, &attributes, &Loop, this) != 0)
            std::abort();
        pthread_attr_destroy(&attributes);
    }

    void Run(const std::string& bytes)
    {
        std::unique_lock lock(m_lock);
        m_bytes = &bytes;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_bytes == nullptr; });
    }

private:
    static void* Loop(void* self)
    {
        auto& worker = *static_cast<SmallStackThread*>(self);
        std::unique_lock lock(worker.m_lock);
        for (;;) {
            worker.m_changed.wait(lock, [&worker] { return worker.m_bytes != nullptr; });
            Convert(*worker.m_bytes);
            worker.m_bytes = nullptr;
            worker.m_changed.notify_all();
        }
    }

    static void Convert(const std::string& bytes)
    {
        const XmlRpcResult result = ConvertXmlRpcAnswer(bytes);
        if (IsXmlRpcAnswerWithinBounds(bytes))
            CheckAdmittedAnswer(bytes);
        if (const auto* text = std::get_if<std::string>(&result.value))
            (void)BuildBusTree(*text);
    }

    pthread_t m_thread{};
    std::mutex m_lock;
    std::condition_variable m_changed;
    const std::string* m_bytes = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Never destroyed: its thread waits to the end of the process.
    static SmallStackThread& thread = *new SmallStackThread;
    thread.Run(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
