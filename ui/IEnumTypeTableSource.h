#pragma once

#include <cstdint>
#include <string>

class EnumTypeDefinition;

// A document's store of enumeration value tables as the enumeration property
// sees it. The tables belong to the signal layer above this one, which
// implements this face for its store.
class IEnumTypeTableSource {
public:
    virtual std::int32_t GetTableCount() const = 0;
    virtual const EnumTypeDefinition* GetTable(std::int32_t index) const = 0;
    virtual std::wstring GetTableName(std::int32_t index) const = 0;

protected:
    ~IEnumTypeTableSource() = default;
};
