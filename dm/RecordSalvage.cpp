#include "dm/RecordSalvage.h"

#include <algorithm>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "core/CXmlArchive.h"
#include "core/TextCodec.h"
#include "core/XmlTagEnd.h"

namespace DM {

namespace {

// Deeper nesting than any record has is taken as damage: such a tag opens
// an element that holds nothing.
constexpr size_t MaxDepth = 64;

// XML allows no control character but tab and line breaks: one in the white
// space between tags is a damaged byte of it, as a line break whose bit
// flipped becomes a vertical tab.
bool IsStrayControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || IsStrayControl(c);
}

bool IsBlank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return IsBlank(c); });
}

struct Element {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string rawText;
    std::vector<std::unique_ptr<Element>> children;

    bool HoldsText() const { return !IsBlank(rawText); }
    // Text on the line of its start tag, as a value is written: such an
    // element holds no elements. Elements that do begin their text with a
    // line break (or what damage left of it).
    bool HoldsValue() const
    {
        return HoldsText() && std::none_of(rawText.begin(), rawText.end(), [](char c) {
                   return c == '\n' || IsStrayControl(c);
               });
    }
};

// A start tag's name and attributes, when the tag parses on its own and the
// writer would write them again.
bool ParseStartTag(std::string_view inner, Element& element)
{
    element.name = std::string(inner.substr(0, inner.find_first_of(" \t\r\n")));
    CXmlArchive probe;
    if (!probe.BeginElement(element.name.c_str(), false))
        return false;
    std::string tag;
    tag.reserve(inner.size() + 3);
    tag.append("<").append(inner).append("/>");
    CXmlArchive reader = CXmlArchive::FromText(tag.c_str(), false);
    std::string name;
    if (!reader.NextElement(name, false) || reader.GetErrorCount() != 0 || name != element.name)
        return false;
    std::string attribute, value;
    for (bool more = reader.NextAttribute(attribute, value, false); more;
         more = reader.NextAttribute(attribute, value, true)) {
        for (const auto& [seen, unused] : element.attributes)
            if (seen == attribute)
                return false;
        if (!probe.AddAttribute(attribute.c_str(), value.c_str()))
            return false;
        element.attributes.emplace_back(attribute, value);
    }
    return true;
}

bool DecodeText(const std::string& raw, std::string& text)
{
    std::string wrapped;
    wrapped.reserve(raw.size() + 7);
    wrapped.append("<t>").append(raw).append("</t>");
    CXmlArchive reader = CXmlArchive::FromText(wrapped.c_str(), false);
    return reader.FindElement("t", false, false) && reader.GetErrorCount() == 0 && reader.GetText(text);
}

// Text as the record is read: UTF-8, bytes that damage left out of step
// each a replacement character.
std::string AsUtf8(const std::string& text)
{
    std::wstring wide;
    (void)textcodec::DecodeUtf8(text, wide, true);
    return textcodec::EncodeUtf8(wide, true);
}

void Write(const Element& element, CXmlArchive& writer)
{
    writer.BeginElement(element.name.c_str(), true);
    for (const auto& [name, value] : element.attributes)
        writer.AddAttribute(name.c_str(), AsUtf8(value).c_str());
    if (!element.children.empty()) {
        for (const auto& child : element.children)
            Write(*child, writer);
        writer.EndElement(true);
        return;
    }
    std::string text;
    if (!element.rawText.empty() && DecodeText(element.rawText, text))
        writer.AddText(AsUtf8(text).c_str(), false);
    writer.EndElement(false);
}

// The tabs that indent a tag on a line of its own: the writer's nesting
// depth; -1 when the tag does not start its line.
int IndentBefore(std::string_view text, size_t tagStart)
{
    size_t at = tagStart;
    while (at > 0 && text[at - 1] == '\t')
        --at;
    return at > 0 && text[at - 1] == '\n' ? static_cast<int>(tagStart - at) : -1;
}

class Salvage {
public:
    explicit Salvage(bool followIndent) : m_followIndent(followIndent) {}

    void Text(std::string_view raw)
    {
        if (m_skipText || m_open.empty()) {
            Mend(!IsBlank(raw) && m_root != nullptr);
            return;
        }
        m_open.back()->rawText += raw;
        // A stray byte is mended away: text beside elements is not written,
        // and a value that holds one is no longer what was stored.
        Mend(std::any_of(raw.begin(), raw.end(), IsStrayControl));
    }

    void Start(std::unique_ptr<Element> element, bool empty, int indent)
    {
        m_skipText = false;
        // A tag on a line of its own shows its depth, and an element that
        // holds a value holds no elements: what stays open above is closed.
        while (!m_open.empty() &&
               ((m_followIndent && indent >= 0 && m_open.size() > static_cast<size_t>(indent)) ||
                (m_open.back()->children.empty() && m_open.back()->HoldsValue()))) {
            m_open.pop_back();
            Mend(true);
        }
        Element* raw = element.get();
        if (!m_root) {
            m_root = std::move(element);
        } else {
            if (m_open.empty()) {
                m_open.push_back(m_root.get());
                Mend(true);
            }
            m_open.back()->children.push_back(std::move(element));
        }
        if (!empty && m_open.size() < MaxDepth)
            m_open.push_back(raw);
        else
            Mend(!empty);
    }

    void End(std::string_view name)
    {
        m_skipText = false;
        Mend(m_open.empty() || m_open.back()->name != name);
        for (size_t i = m_open.size(); i-- > 0;) {
            if (m_open[i]->name == name) {
                m_open.resize(i);
                return;
            }
        }
        if (!m_open.empty() && m_open.back()->children.empty() && m_open.back()->HoldsText())
            m_open.pop_back();
    }

    void Dropped()
    {
        m_skipText = true;
        Mend(true);
    }

    // Steps taken to mend the record; none for a record that reads whole.
    unsigned Mends() const { return m_mends + static_cast<unsigned>(m_open.size()); }

    std::string Result(bool* whole) const
    {
        if (whole != nullptr)
            *whole = m_root != nullptr && Mends() == 0;
        if (!m_root)
            return {};
        CXmlArchive writer(true);
        Write(*m_root, writer);
        return writer.GetOutput();
    }

private:
    std::unique_ptr<Element> m_root;
    std::vector<Element*> m_open;
    void Mend(bool mended) { m_mends += mended ? 1 : 0; }

    // Whether a tag on a line of its own closes what its indent puts it
    // outside of; damage to the white space can mislead it.
    const bool m_followIndent;
    // The text after a tag that was left out belongs to it.
    bool m_skipText = false;
    unsigned m_mends = 0;
};

// Where the tag that starts at pos ends: its ">" outside quotes (attribute
// values may hold ">" but never "<"), or the first ">" when damage left a
// quote open; npos when the next tag starts first.
size_t TagEnd(std::string_view text, size_t pos)
{
    const size_t limit = std::min(text.find('<', pos + 1), text.size());
    const std::string_view tag = text.substr(0, limit);
    const size_t quoted = PastXmlTagEnd(tag, pos + 1);
    if (quoted > pos + 1 && tag[quoted - 1] == '>')
        return quoted - 1;
    return tag.find('>', pos + 1);
}

// Position past the end marker, or the end of the text.
size_t Past(std::string_view text, size_t from, std::string_view marker)
{
    const size_t at = text.find(marker, from);
    return at == std::string_view::npos ? text.size() : at + marker.size();
}

void Read(std::string_view text, Salvage& salvage)
{
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] != '<') {
            const size_t next = std::min(text.find('<', pos), text.size());
            salvage.Text(text.substr(pos, next - pos));
            pos = next;
            continue;
        }
        const std::string_view rest = text.substr(pos);
        if (rest.starts_with("<!--")) {
            pos = Past(text, pos + 4, "-->");
            continue;
        }
        if (rest.starts_with("<?")) {
            pos = Past(text, pos + 2, "?>");
            continue;
        }
        if (rest.starts_with("<!")) {
            salvage.Dropped();
            pos = Past(text, pos + 2, ">");
            continue;
        }
        // A tag cut short by damage runs into the next one.
        const size_t close = TagEnd(text, pos);
        if (close == std::string_view::npos) {
            salvage.Dropped();
            pos = std::min(text.find('<', pos + 1), text.size());
            continue;
        }
        std::string_view inner = text.substr(pos + 1, close - pos - 1);
        const int indent = IndentBefore(text, pos);
        pos = close + 1;
        if (inner.starts_with('/')) {
            inner.remove_prefix(1);
            salvage.End(inner.substr(0, inner.find_last_not_of(" \t\r\n") + 1));
            continue;
        }
        const bool empty = inner.ends_with('/');
        if (empty)
            inner.remove_suffix(1);
        auto element = std::make_unique<Element>();
        if (ParseStartTag(inner, *element))
            salvage.Start(std::move(element), empty, indent);
        else
            salvage.Dropped();
    }
}

} // namespace

std::string SalvageXmlRecord(const std::string& record, bool* whole)
{
    // Read once trusting the indent and once not; the reading that needed
    // fewer mends is the likelier record.
    const std::string_view text(record.c_str());
    Salvage byIndent(true), byTags(false);
    Read(text, byIndent);
    Read(text, byTags);
    return (byTags.Mends() < byIndent.Mends() ? byTags : byIndent).Result(whole);
}

} // namespace DM
