#pragma once
// The depth and the node count of the tree the parser builds from a text,
// for comparing the measure with the parser itself (tests and fuzzing).

#include "core/XmlNesting.h"

#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Nothing when the parser stops at an error; walked without recursion.
template <int Flags>
std::optional<XmlShape> ParsedXmlShape(std::string text)
{
    rapidxml::xml_document<char> document;
    try {
        document.parse<Flags>(text.data());
    } catch (const rapidxml::parse_error&) {
        return std::nullopt;
    }
    XmlShape shape;
    std::vector<std::pair<const rapidxml::xml_node<char>*, std::size_t>> pending{{&document, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        for (const auto* child = node->first_node(); child; child = child->next_sibling()) {
            ++shape.nodes;
            for (const auto* attribute = child->first_attribute(); attribute; attribute = attribute->next_attribute())
                ++shape.nodes;
            if (child->type() == rapidxml::node_element) {
                shape.depth = std::max(shape.depth, depth + 1);
                pending.emplace_back(child, depth + 1);
            }
        }
    }
    return shape;
}
