#pragma once
// Turns the bytes of an XML-RPC answer into a result. Any local process can
// listen on the server's port, so the answer is untrusted: an answer above
// kMaxXmlRpcAnswerBytes, nested deeper than kMaxXmlRpcAnswerDepth (the XML
// parser recurses once per level) or making the parser allocate more nodes
// than MaxXmlRpcAnswerNodes (each takes up to 96 bytes) is not ok without
// being parsed.

#include "exchange/XmlRpcValue.h"

#include <cstddef>
#include <string>

inline constexpr std::size_t kMaxXmlRpcAnswerBytes = 64u << 20;
inline constexpr int kMaxXmlRpcAnswerDepth = 256;

// One node per 8 bytes, and some to spare for short answers: the parsed
// answer costs at most about twelve times its size.
std::size_t MaxXmlRpcAnswerNodes(std::size_t bytes);

// Whether the answer lies within the three bounds above.
bool IsXmlRpcAnswerWithinBounds(const std::string& bytes);

// Takes the bytes by value: the answer is parsed in place in them. Array
// elements of another kind than the first element are passed over.
XmlRpcResult ConvertXmlRpcAnswer(std::string bytes);
