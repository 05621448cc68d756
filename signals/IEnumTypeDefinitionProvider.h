#pragma once

#include <vector>

class EnumTypeDefinition;

// Anything that offers enumeration value tables, in its own order.
class IEnumTypeDefinitionProvider
{
public:
    virtual const std::vector<EnumTypeDefinition>& GetEnumTypeDefinitions() const = 0;

protected:
    ~IEnumTypeDefinitionProvider() = default;
};
