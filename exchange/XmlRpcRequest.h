#pragma once
// The body of an XML-RPC request. Numbers are written in the "C" form
// whatever the process locale is; in texts only "&" and "<" are escaped, and
// every line ends with a single line feed. A call without parameters has no
// params element at all.

#include "exchange/XmlRpcValue.h"

#include <string>
#include <string_view>

std::string BuildXmlRpcRequest(std::string_view method, const XmlRpcParams& params);
