#pragma once

#include "signals/EnumTypeDefinition.h"
#include "signals/IEnumTypeDefinitionProvider.h"

#include <vector>

class CXmlArchive;

// The enumeration value tables of one document, kept in the trace as the
// element "EnumTypeDefinitionStore".
class EnumTypeDefinitionStore : public IEnumTypeDefinitionProvider
{
public:
    const std::vector<EnumTypeDefinition>& GetEnumTypeDefinitions() const override { return m_definitions; }

    // Reads the "EnumTypeDefinitionStore" child of the archive's scope. The
    // tables before the first faulty child are kept; true without errors.
    bool Load(CXmlArchive& archive);
    void Save(CXmlArchive& archive) const;

private:
    std::vector<EnumTypeDefinition> m_definitions;
};
