#include "kelvora-app/document/CStoredSettingsElement.h"

#include "core/CXmlArchive.h"

bool CStoredSettingsElement::ReadXml(CXmlArchive& archive, bool required)
{
    if (!archive.FindElement(m_name, false, required))
        return false;
    CXmlArchive element = archive.GetElementArchive(true);
    CXmlArchive copy(false);
    copy.AppendArchive(element, false);
    m_content = copy.GetOutput();
    return true;
}

void CStoredSettingsElement::WriteXml(CXmlArchive& archive) const
{
    archive.BeginElement(m_name, true);
    if (!m_content.empty()) {
        CXmlArchive content = CXmlArchive::FromText(m_content.c_str(), true);
        archive.AppendArchive(content, true);
    }
    archive.EndElement(true);
}
