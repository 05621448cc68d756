#pragma once
// Turns the bytes of an XML-RPC answer into a result. Any local process can
// listen on the server's port, so the answer is untrusted: an answer above
// kMaxXmlRpcAnswerBytes or nested deeper than kMaxXmlRpcAnswerDepth is not
// ok without being parsed (the XML parser recurses once per level).

#include "exchange/XmlRpcValue.h"

#include <cstddef>
#include <string>

inline constexpr std::size_t kMaxXmlRpcAnswerBytes = 64u << 20;
inline constexpr int kMaxXmlRpcAnswerDepth = 256;

// Takes the bytes by value: the answer is parsed in place in them. Array
// elements of another kind than the first element are passed over.
XmlRpcResult ConvertXmlRpcAnswer(std::string bytes);
