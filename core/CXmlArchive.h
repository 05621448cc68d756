#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace rapidxml {
template <class Ch> class xml_document;
template <class Ch> class xml_node;
template <class Ch> class xml_attribute;
} // namespace rapidxml

// Writer or reader of one UTF-8 XML text. Operations answer a success flag
// instead of throwing; every failure adds one to the error count of this
// archive and of every parent archive, so a caller handles a whole record and
// asks once at the end whether anything went wrong.
//
// A writer appends to its own text: one element per line, indented by tabs.
// A reader walks a parsed document with a scope (the node whose children are
// searched), a current element and a current attribute. Child archives share
// text and document with their origin; the parent pointer does not own, so a
// child that reports errors must not outlive its parent.
//
// Archives are neither copied nor moved (children point at their parent);
// FromText and GetElementArchive construct their result in place.
class CXmlArchive
{
public:
    // A writer; its text starts with the XML declaration when asked.
    explicit CXmlArchive(bool withDeclaration = false);
    ~CXmlArchive();
    CXmlArchive(const CXmlArchive&) = delete;
    CXmlArchive& operator=(const CXmlArchive&) = delete;

    // A reader of a zero-terminated UTF-8 text. Without copy the caller's
    // text must stay alive and unchanged while this archive or any child is
    // used. A parse error counts one; the nodes complete before it stay.
    static CXmlArchive FromText(const char* text, bool copy);

    unsigned GetErrorCount() const { return m_errorCount; }
    void CountError();
    std::string GetOutput() const;
    // The text itself, zero-terminated; valid until the archive changes.
    const char* GetOutputText() const;

    // Writer.
    bool BeginElement(const char* name, bool newline);
    // Only directly after BeginElement. The value is UTF-8; "&", "<" and '"'
    // are escaped so that it reads back unchanged.
    bool AddAttribute(const char* name, const char* value);
    bool AddAttributeInt64(const char* name, int64_t value);
    // An empty text changes nothing (the element stays empty); a null text
    // answers false without counting.
    bool AddText(const char* text, bool indent);
    bool AddTextInt64(int64_t value, bool indent);
    bool EndElement(bool newline);
    bool AddElementInt64(const char* name, int64_t value);
    // "%.17g" in the current C locale.
    bool AddElementDouble(const char* name, double value);
    bool AddElementUtf8(const char* name, const char* text);
    // Throws std::range_error for a text holding a lone surrogate.
    bool AddElementWide(const char* name, const wchar_t* text);
    // Embeds the markup of a writer, or of a reader that holds its text (for
    // a reader scoped at an element: that element's content), re-indented to
    // this archive's depth.
    bool AppendArchive(const CXmlArchive& other, bool newline);

    // Reader.
    bool FindElement(const char* name, bool next, bool required);
    bool NextElement(std::string& name, bool next);
    bool NextAttribute(std::string& name, std::string& value, bool next);
    bool HasContent() const;
    // Makes target (which may be this archive) a reader scoped at the
    // current element; with reportErrors its errors also count here.
    bool EnterElement(CXmlArchive& target, bool reportErrors);
    CXmlArchive GetElementArchive(bool reportErrors);
    void CopyAttributesTo(CXmlArchive& writer);
    // Parses this archive's own text (typically a writer's output) afresh.
    void Reparse();
    bool GetAttribute(const char* name, std::string& value, bool required);
    bool GetAttributeUInt64(const char* name, uint64_t& value, bool required);
    bool GetAttributeUInt32(const char* name, uint32_t& value, bool required);
    bool GetText(std::string& text);
    bool GetInt64(int64_t& value);
    bool GetInt32(int32_t& value);
    bool GetUInt16(uint16_t& value);
    bool GetBool(bool& value);
    bool GetDouble(double& value);
    bool GetWString(std::wstring& value);
    // The program's CString is its wide string: the same as GetWString.
    bool GetCString(std::wstring& value) { return GetWString(value); }
    // Converts element text by the document's declared encoding (UTF-8, or
    // windows-1252 when declared so).
    bool DecodeText(std::string_view bytes, std::wstring& text);

private:
    using Document = rapidxml::xml_document<char>;
    using Node = rapidxml::xml_node<char>;
    using Attribute = rapidxml::xml_attribute<char>;

    CXmlArchive(const char* text, bool copy);
    CXmlArchive(CXmlArchive& origin, bool reportErrors);

    bool BeginContent(bool newline);
    bool AddElementText(const char* name, const char* text);
    void AppendIndent(size_t depth);
    void Parse(const char* text);
    void ResetReader();
    const Node* StartOfSearch(bool next) const;
    std::string_view SourceRange() const;
    std::string_view ElementRange() const;

    enum State { Reader = 0, Content = 1, StartTagOpen = 2 };

    std::shared_ptr<std::string> m_text;
    unsigned m_errorCount = 0;
    CXmlArchive* m_parent = nullptr;
    State m_state = Content;
    std::shared_ptr<Document> m_document;
    Node* m_scope = nullptr;
    Node* m_current = nullptr;
    Attribute* m_attribute = nullptr;
    std::deque<std::string> m_openElements;
    // A reader's whole text: its private copy or the caller's text.
    std::string_view m_source;
};
