#pragma once
// An array channel: one child per element. Its name is not a path component,
// since every element carries the array's name and its index suffix.

#include "exchange/mdfimport/CStructuredChannel.h"

class CArrayChannel : public CStructuredChannel {
public:
    using CStructuredChannel::CStructuredChannel;

    bool IsPathComponent() const override { return false; }
};
