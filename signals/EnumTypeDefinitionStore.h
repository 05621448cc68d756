#pragma once

#include "ui/IEnumTypeTableSource.h"
#include "signals/EnumTypeDefinition.h"
#include "signals/IEnumTypeDefinitionProvider.h"

#include <vector>

class CXmlArchive;

// The enumeration value tables of one document, kept in the trace as the
// element "EnumTypeDefinitionStore". The enumeration property item, which
// lives below this layer, sees it as a table source.
class EnumTypeDefinitionStore : public IEnumTypeDefinitionProvider, public IEnumTypeTableSource
{
public:
    const std::vector<EnumTypeDefinition>& GetEnumTypeDefinitions() const override { return m_definitions; }

    std::int32_t GetTableCount() const override;
    // Null outside the list.
    const EnumTypeDefinition* GetTable(std::int32_t index) const override;
    std::wstring GetTableName(std::int32_t index) const override;

    // Reads the "EnumTypeDefinitionStore" child of the archive's scope. The
    // tables before the first faulty child are kept; true without errors.
    bool Load(CXmlArchive& archive);
    void Save(CXmlArchive& archive) const;

private:
    std::vector<EnumTypeDefinition> m_definitions;
};
