/*
 * Parses an XML-RPC answer with rapidxml, only after its size, depth and node count have passed
 * the bounds check, and turns it into an XmlRpcResult. The walk goes methodResponse, params,
 * param, value and then the type element, where ReadValue picks ReadArray or ReadScalar; a first
 * child other than params is read as a fault for its faultString. An array becomes a vector of the
 * kind of its first element, and any part that cannot be read yields the integer 0 rather than an
 * error.
 */
#include "exchange/XmlRpcAnswer.h"

#include "core/XmlNesting.h"

#include <rapidxml/rapidxml.hpp>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <string_view>

namespace {

using Node = rapidxml::xml_node<char>;

std::string_view NameOf(const Node* node)
{
    return node ? std::string_view(node->name(), node->name_size()) : std::string_view();
}

bool Named(const Node* node, std::string_view name)
{
    return node && NameOf(node) == name;
}

// The value of the element's first child; no child, no text.
std::string_view TextOf(const Node* element)
{
    const Node* child = element ? element->first_node() : nullptr;
    return child ? std::string_view(child->value(), child->value_size()) : std::string_view();
}

// The integer the text begins with, as atoi reads it, kept within 32 bits.
std::int32_t LeadingInteger(std::string_view text)
{
    std::size_t i = 0;
    // Leading white space and one sign are skipped and reading stops at the first non-digit: "
    // +12ab" gives 12 and "x" gives 0.
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long magnitude = 0;
    // limit is 2^31, so -2147483648 can be reached while positive values stop at 2147483647;
    // clamping at every digit keeps magnitude from overflowing however many digits follow, so
    // "99999999999" gives 2147483647 and "-99999999999" gives -2147483648.
    constexpr long long limit = static_cast<long long>(std::numeric_limits<std::int32_t>::max()) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        magnitude = std::min(limit, magnitude * 10 + (text[i] - '0'));
    const long long value = negative ? -magnitude : std::min(magnitude, limit - 1);
    return static_cast<std::int32_t>(value);
}

// The number the text begins with, read in the "C" form without touching the
// process locale, which the user-interface thread may be using meanwhile.
double LeadingDouble(std::string_view text)
{
    // The "C" locale object is made once, on first use, and kept for the life of the process.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // The copy supplies the terminating zero that strtod_l needs and a string_view does not
    // promise.
    const std::string terminated(text);
    return strtod_l(terminated.c_str(), nullptr, cLocale);
}

XmlRpcValue ReadScalar(const Node* type)
{
    const std::string_view name = NameOf(type);
    // A boolean is read like an integer, so "1" gives 1.
    if (name == "int" || name == "i4" || name == "boolean")
        return LeadingInteger(TextOf(type));
    if (name == "double")
        return LeadingDouble(TextOf(type));
    if (name == "string")
        return std::string(TextOf(type));
    // Any other type name, or no element at all, gives the integer 0.
    return std::int32_t{0};
}

template <typename Element>
XmlRpcValue CollectArray(const Node* first, Element firstElement)
{
    std::vector<Element> elements{std::move(firstElement)};
    // Siblings that are not value elements are passed over, as are values whose scalar has another
    // kind than the first, such as a double in an integer array.
    for (const Node* value = first->next_sibling(); value; value = value->next_sibling()) {
        if (!Named(value, "value"))
            continue;
        XmlRpcValue element = ReadScalar(value->first_node());
        if (auto* same = std::get_if<Element>(&element))
            elements.push_back(std::move(*same));
    }
    return elements;
}

XmlRpcValue ReadArray(const Node* array)
{
    const Node* data = array->first_node();
    const Node* first = Named(data, "data") ? data->first_node() : nullptr;
    // An array without data, or with no value in it, gives the integer 0 rather than an empty
    // vector.
    if (!Named(first, "value"))
        return std::int32_t{0};
    // The first element fixes the vector's kind; an unknown first type reads as the integer 0 and
    // so makes an integer array.
    XmlRpcValue head = ReadScalar(first->first_node());
    if (auto* number = std::get_if<std::int32_t>(&head))
        return CollectArray(first, *number);
    if (auto* number = std::get_if<double>(&head))
        return CollectArray(first, *number);
    return CollectArray(first, std::move(std::get<std::string>(head)));
}

XmlRpcValue ReadValue(const Node* type)
{
    return Named(type, "array") ? ReadArray(type) : ReadScalar(type);
}

// The "faultString" member of a fault, or the integer 0.
XmlRpcValue ReadFault(const Node* fault)
{
    const Node* value = Named(fault, "fault") ? fault->first_node() : nullptr;
    const Node* structure = Named(value, "value") ? value->first_node() : nullptr;
    if (!Named(structure, "struct"))
        return std::int32_t{0};
    // Members are read only while consecutive siblings are named member; the first faultString
    // found is read as a scalar, so a string gives its text, and faultCode is never read.
    for (const Node* member = structure->first_node(); Named(member, "member"); member = member->next_sibling()) {
        const Node* memberName = member->first_node("name");
        const Node* memberValue = member->first_node("value");
        if (memberName && memberValue && TextOf(memberName) == "faultString")
            return ReadScalar(memberValue->first_node());
    }
    return std::int32_t{0};
}

} // namespace

std::size_t MaxXmlRpcAnswerNodes(std::size_t bytes)
{
    // An 8000-byte answer, for example, may hold 1024 + 1000 = 2024 nodes.
    return 1024 + bytes / 8;
}

bool IsXmlRpcAnswerWithinBounds(const std::string& bytes)
{
    // An empty answer fails here too, so the parser never sees an empty buffer.
    if (bytes.empty() || bytes.size() > kMaxXmlRpcAnswerBytes)
        return false;
    // The parser's default flags pass over the declaration to its "?>".
    const XmlShape shape = MeasureXmlShape(bytes.c_str(), kMaxXmlRpcAnswerDepth, XmlDeclaration::SkippedToEnd);
    return shape.depth <= static_cast<std::size_t>(kMaxXmlRpcAnswerDepth) &&
           shape.nodes <= MaxXmlRpcAnswerNodes(bytes.size());
}

XmlRpcResult ConvertXmlRpcAnswer(std::string bytes)
{
    XmlRpcResult result;
    if (!IsXmlRpcAnswerWithinBounds(bytes))
        return result;
    // parse writes into bytes in place and the nodes point into it, so bytes must live until the
    // values are copied out below.
    rapidxml::xml_document<char> document;
    try {
        document.parse<0>(bytes.data());
    } catch (const rapidxml::parse_error&) {
        return result;
    }
    const Node* response = document.first_node();
    if (!Named(response, "methodResponse"))
        return result;
    const Node* first = response->first_node();
    if (!Named(first, "params")) {
        // A missing or other first child goes to ReadFault, which gives 0 unless it is a fault
        // element.
        result.value = ReadFault(first);
        return result;
    }
    // ok is set as soon as params is seen, even if no param or value follows, in which case value
    // stays 0.
    result.ok = true;
    const Node* param = first->first_node();
    const Node* value = Named(param, "param") ? param->first_node() : nullptr;
    if (Named(value, "value"))
        result.value = ReadValue(value->first_node());
    return result;
}
