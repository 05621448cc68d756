// An answer on the loopback port as the XML-RPC client converts it; a text
// result also goes through the bus-signal tree builder, as the bus answers
// of the test-automation server do.

#include "exchange/BusNamespaceJson.h"
#include "exchange/XmlRpcAnswer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const XmlRpcResult result = ConvertXmlRpcAnswer(std::string(reinterpret_cast<const char*>(data), size));
    if (const auto* text = std::get_if<std::string>(&result.value))
        (void)BuildBusTree(*text);
    return 0;
}
