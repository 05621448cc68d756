#pragma once
// A part of the document settings that the document keeps exactly as the
// trace stored it: read as the element's markup and written back unchanged,
// so that settings this program does not edit survive every save. A part
// that the trace did not hold is written as an empty element.

#include <string>

class CXmlArchive;

class CStoredSettingsElement {
public:
    explicit CStoredSettingsElement(const char* name) : m_name(name) {}

    // Searches the element among the children of the archive's scope; a
    // missing one counts an error only when required. Answers whether it was found.
    bool ReadXml(CXmlArchive& archive, bool required);
    void WriteXml(CXmlArchive& archive) const;
    // The element's inner markup as read, empty when none.
    const std::string& GetContent() const { return m_content; }
    void SetContent(const std::string& content) { m_content = content; }

private:
    const char* m_name;
    std::string m_content;
};
