/*
 * Reads and writes the document's list of enumeration value tables and serves them by position.
 * Load clears the list and walks the children of the "EnumTypeDefinitionStore" element in order,
 * reading each "EnumTypeDefinition" child into a fresh table and appending it. Save writes the
 * list back in the same order through each table's Write, and GetTable and GetTableName check the
 * index against the list.
 */
#include "signals/EnumTypeDefinitionStore.h"

#include "core/CXmlArchive.h"

bool EnumTypeDefinitionStore::Load(CXmlArchive& archive)
{
    const unsigned errorsBefore = archive.GetErrorCount();
    m_definitions.clear();
    // When the element is missing, the list stays empty.
    if (!archive.FindElement("EnumTypeDefinitionStore", false, true))
        return false;
    CXmlArchive store = archive.GetElementArchive(true);
    std::string name;
    for (bool found = store.NextElement(name, false); found; found = store.NextElement(name, true)) {
        EnumTypeDefinition definition;
        if (name == "EnumTypeDefinition") {
            CXmlArchive table = store.GetElementArchive(true);
            definition.Read(table);
        } else {
            store.CountError();
        }
        // A faulty table ends the list; the ones before it stay.
        if (store.GetErrorCount() != 0)
            break;
        // The table is appended only after the error check, so the faulty table itself is dropped.
        m_definitions.push_back(std::move(definition));
    }
    return archive.GetErrorCount() == errorsBefore;
}

void EnumTypeDefinitionStore::Save(CXmlArchive& archive) const
{
    archive.BeginElement("EnumTypeDefinitionStore", true);
    for (const EnumTypeDefinition& definition : m_definitions)
        definition.Write(archive);
    archive.EndElement(true);
}

std::int32_t EnumTypeDefinitionStore::GetTableCount() const
{
    return static_cast<std::int32_t>(m_definitions.size());
}

const EnumTypeDefinition* EnumTypeDefinitionStore::GetTable(std::int32_t index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_definitions.size())
        return nullptr;
    return &m_definitions[static_cast<size_t>(index)];
}

std::wstring EnumTypeDefinitionStore::GetTableName(std::int32_t index) const
{
    const EnumTypeDefinition* table = GetTable(index);
    // An index outside the list and a table with an empty name both answer an empty string.
    return table != nullptr ? table->Name : std::wstring();
}
