/*
 * Builds and reads XML text through one class that acts as a writer or a reader, depending on its
 * constructor. A writer appends markup to a shared string and tracks the names of open elements
 * and whether a start tag still waits for its ">", so BeginElement, AddAttribute, AddText and
 * EndElement must come in document order. A reader parses the text with rapidxml without changing
 * it and walks the result through scope, current-element and current-attribute pointers.
 * FindElement or NextElement must pick a current element before calls that read attributes or
 * text, or call EnterElement. Child readers share the text, source view and document, and pass
 * error counts up the m_parent chain.
 */
#include "core/CXmlArchive.h"

#include "core/TextCodec.h"
#include "core/Windows1252.h"
#include "core/XmlNesting.h"
#include "core/XmlNumbers.h"
#include "core/XmlTagEnd.h"

#include <rapidxml/rapidxml.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// Written at the head of a writer's text on request; AppendArchive skips such a declaration when
// it embeds another archive's text.
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>";

// Names and values stay ranges into the text; nothing is translated, so the
// parser never writes into the text it is given.
constexpr int kParseFlags = rapidxml::parse_non_destructive | rapidxml::parse_declaration_node;

// Only ASCII letters, ':' and '_' count, so IsValidXmlName rejects any name with non-ASCII bytes.
bool IsNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ':' || c == '_';
}

// A null or empty name fails because its first character (null or the terminator) is no name
// start; "a-1.b" passes, "1a" and "a b" fail.
bool IsValidXmlName(const char* name)
{
    if (name == nullptr || !IsNameStart(name[0]))
        return false;
    for (const char* p = name + 1; *p != 0; ++p)
        if (!IsNameStart(*p) && !(*p >= '0' && *p <= '9') && *p != '-' && *p != '.')
            return false;
    return true;
}

template <typename T>
std::string FormatNumber(const char* format, T value)
{
    // With a null buffer snprintf answers the length it needs, e.g. 3 for "%lli" of -42; the
    // second call writes that many bytes plus a terminator into the string's own terminator slot.
    const int length = std::snprintf(nullptr, 0, format, value);
    if (length <= 0)
        return {};
    std::string text(static_cast<size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, format, value);
    return text;
}

std::string_view NameOf(const rapidxml::xml_base<char>* item)
{
    return {item->name(), item->name_size()};
}

std::string_view ValueOf(const rapidxml::xml_base<char>* item)
{
    return {item->value(), item->value_size()};
}

// Entities of element text: the writer's five, everything else kept as written
// (also a "&" that no ";" closes before the next "&").
std::string DecodeEntities(std::string_view raw, bool dropTabs, bool withQuot)
{
    std::string out;
    out.reserve(raw.size());
    for (size_t pos = 0; pos < raw.size(); ++pos) {
        const char c = raw[pos];
        // In element text a literal tab is the writer's indentation and is dropped; a real tab
        // comes back from "&x9;", which AddText writes for it.
        if (c == '\t' && dropTabs)
            continue;
        if (c != '&') {
            out += c;
            continue;
        }
        const size_t semi = raw.find(';', pos + 1);
        const size_t nextAmp = raw.find('&', pos + 1);
        // Example: in "x&y&lt;" the first "&" has its ";" only after the next "&", so it is copied
        // as is; the "&lt;" after it becomes "<".
        if (semi == std::string_view::npos || nextAmp < semi) {
            out += c;
            continue;
        }
        // An unknown entity such as "&#65;" is copied whole, and pos jumps to its ";" so that none
        // of its characters is looked at again.
        const std::string_view entity = raw.substr(pos, semi - pos + 1);
        if (entity == "&gt;")
            out += '>';
        else if (entity == "&lt;")
            out += '<';
        else if (entity == "&amp;")
            out += '&';
        else if (entity == "&x9;" && dropTabs)
            out += '\t';
        else if (entity == "&quot;" && withQuot)
            out += '"';
        else
            out += entity;
        pos = semi;
    }
    return out;
}

// Element text decodes "&x9;" but not "&quot;", matching what AddText escapes; attribute values
// keep tabs and decode "&quot;", which AddAttribute writes.
std::string DecodeElementText(std::string_view raw) { return DecodeEntities(raw, true, false); }
std::string DecodeAttribute(std::string_view raw) { return DecodeEntities(raw, false, true); }

// The 64-bit value of the element text narrowed to T: the low bits, or for
// bool whether it is not 0.
template <typename T>
bool GetLowBits(CXmlArchive& archive, T& value)
{
    int64_t wide;
    if (!archive.GetInt64(wide))
        return false;
    // Example: an element text of 65537 read through GetUInt16 gives 1.
    value = static_cast<T>(wide);
    return true;
}

} // namespace

// m_state starts as Content, so the first BeginElement writes no ">" before its tag; the text is
// shared with child archives through the shared pointer.
CXmlArchive::CXmlArchive(bool withDeclaration)
    : m_text(std::make_shared<std::string>(withDeclaration ? kDeclaration : ""))
{
}

// With copy, m_text owns the copy and m_source views it; without copy m_text stays null, so
// GetOutput answers empty and m_source views the caller's zero-terminated text.
CXmlArchive::CXmlArchive(const char* text, bool copy) : m_state(Reader)
{
    if (text == nullptr)
        text = "";
    if (copy) {
        m_text = std::make_shared<std::string>(text);
        m_source = *m_text;
    } else {
        m_source = text;
    }
    Parse(m_source.data());
}

// When the origin has no current element, the origin counts the error and this archive stays a
// reader with no scope, so each later search counts one more error.
CXmlArchive::CXmlArchive(CXmlArchive& origin, bool reportErrors) : m_state(Reader)
{
    origin.EnterElement(*this, reportErrors);
}

CXmlArchive::~CXmlArchive() = default;

CXmlArchive CXmlArchive::FromText(const char* text, bool copy)
{
    return CXmlArchive(text, copy);
}

// Example: an error in a grandchild entered with reportErrors raises the counts of all three
// archives; an archive entered without reportErrors has no parent and counts alone.
void CXmlArchive::CountError()
{
    for (CXmlArchive* archive = this; archive != nullptr; archive = archive->m_parent)
        ++archive->m_errorCount;
}

// A child shares its origin's m_text, so it answers the origin's whole text, not its own element.
std::string CXmlArchive::GetOutput() const
{
    return m_text ? *m_text : std::string();
}

const char* CXmlArchive::GetOutputText() const
{
    return m_text ? m_text->c_str() : "";
}

// ---- writer ----

void CXmlArchive::AppendIndent(size_t depth)
{
    *m_text += '\n';
    m_text->append(depth, '\t');
}

// Any content first closes a pending start tag with ">"; the indent depth is the number of open
// elements, so BeginElement("b", true) inside <a> writes "\n\t<b".
bool CXmlArchive::BeginContent(bool newline)
{
    if (m_state == Reader) {
        CountError();
        return false;
    }
    if (m_state == StartTagOpen) {
        *m_text += '>';
        m_state = Content;
    }
    if (newline)
        AppendIndent(m_openElements.size());
    return true;
}

// The name is checked before anything is written, so a bad name leaves the text unchanged; the
// stored name later supplies the closing tag.
bool CXmlArchive::BeginElement(const char* name, bool newline)
{
    if (!IsValidXmlName(name)) {
        CountError();
        return false;
    }
    if (!BeginContent(newline))
        return false;
    *m_text += '<';
    *m_text += name;
    m_openElements.emplace_back(name);
    m_state = StartTagOpen;
    return true;
}

bool CXmlArchive::AddAttribute(const char* name, const char* value)
{
    // Attributes are accepted only while the start tag is still open; after text or a child
    // element the state is Content and the call counts an error.
    if (m_state != StartTagOpen || !IsValidXmlName(name) || value == nullptr) {
        CountError();
        return false;
    }
    std::string& out = *m_text;
    out += ' ';
    out += name;
    out += "=\"";
    for (const char* p = value; *p != 0; ++p) {
        switch (*p) {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        default: out += *p; break;
        }
    }
    out += '"';
    return true;
}

bool CXmlArchive::AddAttributeInt64(const char* name, int64_t value)
{
    return AddAttribute(name, FormatNumber("%lli", static_cast<long long>(value)).c_str());
}

bool CXmlArchive::AddText(const char* text, bool indent)
{
    if (text == nullptr)
        return false;
    if (m_state == Reader) {
        CountError();
        return false;
    }
    // Returning before BeginContent keeps the start tag open, so an element given only empty text
    // still closes as "<a />".
    if (*text == 0)
        return true;
    BeginContent(indent);
    for (const char* p = text; *p != 0; ++p) {
        switch (*p) {
        case '\t': *m_text += "&x9;"; break;
        case '&': *m_text += "&amp;"; break;
        case '<': *m_text += "&lt;"; break;
        case '>': *m_text += "&gt;"; break;
        // Example: AddText("x\ny", true) in <a> at depth 1 writes ">\n\tx\n\ty", and
        // EndElement(true) adds "\n</a>"; GetText reads this back as "x\ny".
        case '\n':
            if (indent)
                AppendIndent(m_openElements.size());
            else
                *m_text += '\n';
            break;
        default: *m_text += *p; break;
        }
    }
    m_state = Content;
    return true;
}

bool CXmlArchive::AddTextInt64(int64_t value, bool indent)
{
    return AddText(FormatNumber("%lli", static_cast<long long>(value)).c_str(), indent);
}

bool CXmlArchive::EndElement(bool newline)
{
    if (m_state == Reader || m_openElements.empty()) {
        CountError();
        return false;
    }
    // An element with nothing after its start tag is closed in place; otherwise the closing tag
    // goes on its own line at the parent's depth when newline is set.
    if (m_state == StartTagOpen) {
        *m_text += " />";
    } else {
        if (newline)
            AppendIndent(m_openElements.size() - 1);
        *m_text += "</";
        *m_text += m_openElements.back();
        *m_text += '>';
    }
    m_openElements.pop_back();
    // Content here makes a following AddAttribute fail even though the parent's tag is closed.
    m_state = Content;
    return true;
}

bool CXmlArchive::AddElementText(const char* name, const char* text)
{
    // Gives "\n\t<name>text</name>" at depth 1 (the text stays on the tag's line), or "<name />"
    // for empty text; the chain stops at the first step that fails.
    return BeginElement(name, true) && AddText(text, false) && EndElement(false);
}

bool CXmlArchive::AddElementInt64(const char* name, int64_t value)
{
    return AddElementText(name, FormatNumber("%lli", static_cast<long long>(value)).c_str());
}

bool CXmlArchive::AddElementDouble(const char* name, double value)
{
    // Seventeen significant digits are enough to read every double back unchanged, e.g. 0.1 is
    // written "0.10000000000000001".
    return AddElementText(name, FormatNumber("%.17g", value).c_str());
}

bool CXmlArchive::AddElementUtf8(const char* name, const char* text)
{
    return AddElementText(name, text);
}

bool CXmlArchive::AddElementWide(const char* name, const wchar_t* text)
{
    if (text == nullptr)
        return AddElementText(name, nullptr);
    return AddElementText(name, textcodec::EncodeUtf8(text, false).c_str());
}

// Writer: its whole text; reader without scope: empty; reader scoped at an element: that element's
// content; reader scoped at the document: the whole source.
std::string_view CXmlArchive::SourceRange() const
{
    if (m_state != Reader)
        return *m_text;
    if (m_scope == nullptr)
        return {};
    if (m_scope->type() == rapidxml::node_element)
        return ElementRange();
    return m_source;
}

// The content of the scope element: from behind its start tag to the end of
// its last child, without its closing tag and the white space before it.
std::string_view CXmlArchive::ElementRange() const
{
    // No child node at all means neither text nor elements, as in "<a/>", so the range is empty.
    if (m_scope->first_node() == nullptr)
        return {};
    const std::string_view text = m_source;
    const auto offsetOf = [&](const char* p) { return static_cast<size_t>(p - text.data()); };
    const size_t begin = PastXmlTagEnd(text, offsetOf(m_scope->name() + m_scope->name_size()));

    // Find the deepest last descendant; every element met on the way still
    // has its closing ">" ahead.
    const Node* node = m_scope;
    // Example: for <s><a><b>x</b></a></s> the walk passes a, b and the text "x"; pending ends at
    // 2, and two steps after "x" pass "</b>" and "</a>", stopping before "</s>".
    size_t pending = 0;
    while (node->first_node() != nullptr) {
        node = node->last_node();
        if (node->type() == rapidxml::node_element)
            ++pending;
    }
    size_t end;
    // The deepest node is an element that opens no further nodes; its own count is taken off
    // pending, and only a start tag not ending in "/>" has a closing tag to pass as well.
    if (node->type() == rapidxml::node_element) {
        end = PastXmlTagEnd(text, offsetOf(node->name() + node->name_size()));
        --pending;
        // An element without children written as a start and an end tag
        // ("<a></a>", "<a> </a>") has its own closing tag still ahead.
        if (end >= 2 && text[end - 2] != '/')
            end = PastXmlTagEnd(text, end);
    } else {
        // A text or CDATA node ends where its value ends; a CDATA value excludes its "]]>", so
        // three characters are added, limited to the text's end.
        end = offsetOf(node->value() + node->value_size());
        if (node->type() == rapidxml::node_cdata)
            end = std::min(end + 3, text.size());  // "]]>"
    }
    for (; pending > 0; --pending)
        end = PastXmlTagEnd(text, end);
    return text.substr(begin, end - begin);
}

bool CXmlArchive::AppendArchive(const CXmlArchive& other, bool newline)
{
    if (!BeginContent(newline))
        return false;
    // A copy: the other archive may be this one.
    std::string source(other.SourceRange());
    size_t pos = 0;
    // A UTF-8 byte order mark, then a declaration, then leading line feeds are skipped, so the
    // embedded markup never brings a second declaration.
    if (source.starts_with("\xEF\xBB\xBF"))
        pos = 3;
    if (source.compare(pos, 5, "<?xml") == 0)
        pos = PastXmlTagEnd(source, pos);
    while (pos < source.size() && source[pos] == '\n')
        ++pos;
    // Every tab is dropped and each line after a line feed is indented to this archive's depth, so
    // all embedded lines get the same indent and several line feeds in a row give one indent.
    bool newLine = false;
    for (; pos < source.size(); ++pos) {
        const char c = source[pos];
        if (c == '\n') {
            newLine = true;
        } else if (c != '\t') {
            if (newLine)
                AppendIndent(m_openElements.size());
            newLine = false;
            *m_text += c;
        }
    }
    // Content lets a later EndElement write a closing tag after the embedded markup instead of "
    // />".
    m_state = Content;
    return true;
}

// ---- reader ----

void CXmlArchive::Parse(const char* text)
{
    // Each parse gets a new document; children that still hold the old one keep it alive through
    // their shared pointers.
    m_document = std::make_shared<Document>();
    if (MeasureXmlNesting(text, MaxXmlNesting) > MaxXmlNesting) {
        // Refused before the parser could run out of stack: an empty document.
        CountError();
    } else {
        try {
            m_document->parse<kParseFlags>(const_cast<char*>(text));
        } catch (const rapidxml::parse_error&) {
            // The document keeps the top-level nodes completed before the error.
            CountError();
        }
    }
    // The scope goes back to the document, so the next search looks at the top-level nodes.
    m_scope = m_document.get();
    m_current = nullptr;
    m_attribute = nullptr;
}

void CXmlArchive::Reparse()
{
    m_state = Reader;
    m_openElements.clear();
    if (m_text)
        m_source = *m_text;
    // m_source views m_text's contents, so the reader stays valid only while that text is not
    // changed; an empty source passes a literal "" so the parser always gets a terminated text.
    Parse(m_source.empty() ? "" : m_source.data());
}

const CXmlArchive::Node* CXmlArchive::StartOfSearch(bool next) const
{
    // With next and a current element the search goes on after it; otherwise, including after a
    // miss, it starts again at the scope's first child.
    return next && m_current != nullptr ? m_current->next_sibling() : m_scope->first_node();
}

// Only element nodes with exactly the same name match; a miss clears the current element and
// counts only when required is set.
bool CXmlArchive::FindElement(const char* name, bool next, bool required)
{
    if (m_state != Reader || name == nullptr || *name == 0) {
        CountError();
        return false;
    }
    m_attribute = nullptr;
    if (m_scope == nullptr) {
        CountError();
    } else {
        const std::string_view wanted(name);
        for (const Node* node = StartOfSearch(next); node != nullptr; node = node->next_sibling()) {
            if (node->type() == rapidxml::node_element && NameOf(node) == wanted) {
                m_current = const_cast<Node*>(node);
                return true;
            }
        }
    }
    m_current = nullptr;
    if (required)
        CountError();
    return false;
}

// Takes the next element of any name; reaching the end clears the current element but is not
// counted as an error.
bool CXmlArchive::NextElement(std::string& name, bool next)
{
    m_attribute = nullptr;
    if (m_state != Reader || m_scope == nullptr) {
        CountError();
        name.clear();
        return false;
    }
    for (const Node* node = StartOfSearch(next); node != nullptr; node = node->next_sibling()) {
        if (node->type() == rapidxml::node_element) {
            m_current = const_cast<Node*>(node);
            name.assign(NameOf(node));
            return true;
        }
    }
    m_current = nullptr;
    name.clear();
    return false;
}

bool CXmlArchive::NextAttribute(std::string& name, std::string& value, bool next)
{
    if (m_current == nullptr) {
        CountError();
        return false;
    }
    // next goes on after the last attribute returned, including one that GetAttribute found;
    // otherwise the walk starts at the first attribute.
    m_attribute = next && m_attribute != nullptr ? m_attribute->next_attribute() : m_current->first_attribute();
    if (m_attribute == nullptr) {
        name.clear();
        value.clear();
        return false;
    }
    name.assign(NameOf(m_attribute));
    value = DecodeAttribute(ValueOf(m_attribute));
    return true;
}

bool CXmlArchive::HasContent() const
{
    // The element's value is its text as rapidxml records it, so "<a>1</a>" has content and "<a/>"
    // has none.
    return m_current != nullptr && (m_current->value_size() > 0 || m_current->first_node() != nullptr);
}

bool CXmlArchive::EnterElement(CXmlArchive& target, bool reportErrors)
{
    if (m_current == nullptr) {
        CountError();
        return false;
    }
    // When the target is this archive, it keeps its own parent, since pointing at itself would
    // make CountError loop forever.
    CXmlArchive* parent = reportErrors ? (&target == this ? m_parent : this) : nullptr;
    // The current element is saved first because, when the target is this archive, the assignments
    // below clear m_current.
    Node* scope = m_current;
    target.m_text = m_text;
    target.m_document = m_document;
    target.m_source = m_source;
    target.m_scope = scope;
    target.m_current = nullptr;
    target.m_attribute = nullptr;
    target.m_openElements.clear();
    target.m_errorCount = 0;
    target.m_state = Reader;
    target.m_parent = parent;
    return true;
}

CXmlArchive CXmlArchive::GetElementArchive(bool reportErrors)
{
    return CXmlArchive(*this, reportErrors);
}

void CXmlArchive::CopyAttributesTo(CXmlArchive& writer)
{
    if (m_current == nullptr) {
        CountError();
        return;
    }
    // Each value is decoded and then escaped again by AddAttribute, so it is copied unchanged; the
    // writer must still have a start tag open or each call counts an error.
    for (const Attribute* a = m_current->first_attribute(); a != nullptr; a = a->next_attribute())
        writer.AddAttribute(std::string(NameOf(a)).c_str(), DecodeAttribute(ValueOf(a)).c_str());
}

bool CXmlArchive::GetAttribute(const char* name, std::string& value, bool required)
{
    if (m_current == nullptr || name == nullptr || *name == 0) {
        CountError();
        return false;
    }
    const std::string_view wanted(name);
    for (Attribute* a = m_current->first_attribute(); a != nullptr; a = a->next_attribute()) {
        // Only the first attribute with the name counts; m_attribute is set so NextAttribute with
        // next continues after it.
        if (NameOf(a) == wanted) {
            m_attribute = a;
            value = DecodeAttribute(ValueOf(a));
            return true;
        }
    }
    if (required)
        CountError();
    return false;
}

bool CXmlArchive::GetAttributeUInt64(const char* name, uint64_t& value, bool required)
{
    std::string text;
    if (!GetAttribute(name, text, required))
        return false;
    // A negative parse result wraps to the unsigned range, so -1 becomes 0xFFFFFFFFFFFFFFFF.
    value = static_cast<uint64_t>(ParseXmlInt64(text));
    return true;
}

bool CXmlArchive::GetAttributeUInt32(const char* name, uint32_t& value, bool required)
{
    uint64_t wide;
    if (!GetAttributeUInt64(name, wide, required))
        return false;
    value = static_cast<uint32_t>(wide);
    return true;
}

bool CXmlArchive::GetText(std::string& text)
{
    if (m_current == nullptr) {
        CountError();
        return false;
    }
    // Trace of the indented form "\n\tx\n\ty\n": the first line feed goes, then trailing tabs and
    // one final line feed, giving "\tx\n\ty", and decoding drops the tabs to give "x\ny".
    std::string_view raw = ValueOf(m_current);
    // The writer's indented form: a line feed and the tabs of each line.
    if (raw.size() > 1 && raw[0] == '\n' && raw[1] == '\t') {
        raw.remove_prefix(1);
        while (!raw.empty() && raw.back() == '\t')
            raw.remove_suffix(1);
        if (!raw.empty() && raw.back() == '\n')
            raw.remove_suffix(1);
    }
    text = DecodeElementText(raw);
    return true;
}

bool CXmlArchive::GetInt64(int64_t& value)
{
    std::string text;
    if (!GetText(text))
        return false;
    value = ParseXmlInt64(text);
    return true;
}

bool CXmlArchive::GetInt32(int32_t& value) { return GetLowBits(*this, value); }
bool CXmlArchive::GetUInt16(uint16_t& value) { return GetLowBits(*this, value); }
bool CXmlArchive::GetBool(bool& value) { return GetLowBits(*this, value); }

bool CXmlArchive::GetDouble(double& value)
{
    std::string text;
    if (!GetText(text))
        return false;
    value = ParseXmlDouble(text);
    return true;
}

bool CXmlArchive::GetWString(std::wstring& value)
{
    std::string text;
    return GetText(text) && DecodeText(text, value);
}

// Empty bytes give an empty text without looking at the encoding.
bool CXmlArchive::DecodeText(std::string_view bytes, std::wstring& text)
{
    if (bytes.empty()) {
        text.clear();
        return true;
    }
    std::string_view encoding = "utf-8";
    if (m_document) {
        encoding = {};
        // Only the first declaration is looked at; without one, or without its encoding attribute,
        // the encoding stays empty and UTF-8 is used.
        for (const Node* node = m_document->first_node(); node != nullptr; node = node->next_sibling()) {
            if (node->type() == rapidxml::node_declaration) {
                if (const Attribute* a = node->first_attribute("encoding", 8))
                    encoding = ValueOf(a);
                break;
            }
        }
    }
    constexpr std::string_view kAnsi = "windows-1252";
    // Only "windows-1252", in any letter case, selects that code page; any other name is decoded
    // as UTF-8, and bytes that are not valid UTF-8 count one error.
    if (encoding.size() == kAnsi.size() && strncasecmp(encoding.data(), kAnsi.data(), kAnsi.size()) == 0) {
        text = windows1252::Decode(bytes);
        return true;
    }
    if (!textcodec::DecodeUtf8(bytes, text, false)) {
        CountError();
        return false;
    }
    return true;
}
