/*
 * Writes an XML-RPC methodCall as text, one param per value. AppendValue dispatches on the
 * variant's alternative: vectors go to AppendArray, which wraps each element in its own value
 * element, and scalars to the AppendScalar overloads, which tag the number or escaped text with
 * its type.
 */
#include "exchange/XmlRpcRequest.h"

#include <charconv>
#include <type_traits>

namespace {

// to_chars never consults the locale; six decimals is printf's "%f".
void AppendNumber(std::string& out, std::int32_t value)
{
    // 16 characters hold the longest 32-bit value, "-2147483648", which takes 11.
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void AppendNumber(std::string& out, double value)
{
    // 0.1 is written "0.100000"; 1.5e-7 rounds to "0.000000".
    char digits[400]; // the longest finite double in fixed form with six decimals
    const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6).ptr;
    out.append(digits, end);
}

void AppendText(std::string& out, const std::string& text)
{
    // Bytes are copied one by one, so UTF-8 sequences pass through unchanged.
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else
            out += c;
    }
}

void AppendScalar(std::string& out, std::int32_t value)
{
    out += "<int>";
    AppendNumber(out, value);
    out += "</int>";
}

void AppendScalar(std::string& out, double value)
{
    out += "<double>";
    AppendNumber(out, value);
    out += "</double>";
}

void AppendScalar(std::string& out, const std::string& value)
{
    out += "<string>";
    AppendText(out, value);
    out += "</string>";
}

template <typename Element>
void AppendArray(std::string& out, const std::vector<Element>& elements)
{
    // An empty vector still gives an array and data element with no value inside.
    out += "<array>\n<data>\n";
    for (const Element& element : elements) {
        out += "<value>";
        AppendScalar(out, element);
        out += "</value>\n";
    }
    out += "</data>\n</array>\n";
}

void AppendValue(std::string& out, const XmlRpcValue& value)
{
    std::visit(
        [&out](const auto& alternative) {
            using T = std::decay_t<decltype(alternative)>;
            // std::string also has begin and value_type, so it is excluded by name and written as
            // a scalar; a scalar gets its line feed here because AppendArray ends its own lines.
            if constexpr (requires { alternative.begin(); typename T::value_type; } && !std::is_same_v<T, std::string>) {
                AppendArray(out, alternative);
            } else {
                AppendScalar(out, alternative);
                out += '\n';
            }
        },
        value);
}

} // namespace

std::string BuildXmlRpcRequest(std::string_view method, const XmlRpcParams& params)
{
    std::string body = "<?xml version=\"1.0\"?>\n<methodCall>\n<methodName>";
    body += method;
    body += "</methodName>\n";
    if (!params.empty()) {
        body += "<params>\n";
        for (const XmlRpcValue& value : params) {
            body += "<param>\n<value>\n";
            AppendValue(body, value);
            body += "</value>\n</param>\n";
        }
        body += "</params>\n";
    }
    body += "</methodCall>\n";
    return body;
}
