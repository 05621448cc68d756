#pragma once
// The values exchanged with the test-automation server over XML-RPC. The
// alternatives' indices are the tags callers test: 0 integer, 1 double,
// 2 text, 3 integers, 4 doubles, 5 texts. Texts are UTF-8 bytes as the caller
// encoded them. A default value holds the integer 0; there is no structure,
// date, binary or nil alternative, and a Boolean is read as 0 or 1.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

using XmlRpcValue = std::variant<std::int32_t, double, std::string, std::vector<std::int32_t>, std::vector<double>,
                                 std::vector<std::string>>;

namespace xmlrpc_tag {
inline constexpr std::size_t Int = 0;
inline constexpr std::size_t Double = 1;
inline constexpr std::size_t Text = 2;
inline constexpr std::size_t IntArray = 3;
inline constexpr std::size_t DoubleArray = 4;
inline constexpr std::size_t TextArray = 5;
} // namespace xmlrpc_tag

// The parameters of one call, in the order they are sent.
using XmlRpcParams = std::vector<XmlRpcValue>;

// ok only when the server answered with a methodResponse whose first child is
// params. When not ok, value holds the fault text if the server sent one,
// else the integer 0.
struct XmlRpcResult {
    bool ok = false;
    XmlRpcValue value;
};
