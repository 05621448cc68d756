/*
 * Stores a signal-name shortening rule as a compact JSON object through rapidjson and applies the
 * rule to names. ReadJson updates only the fields whose keys hold numbers, while WriteJson always
 * writes all four keys. Char travels as one UTF-16 code unit, so only its first character survives
 * a round trip. ShortenSignalName first cuts the name with CutSignalName, then fits it to a pixel
 * width when a device context is given.
 */
#include "signals/SignalNameShortening.h"

#include "ui/DCTextExtent.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

void SignalNameShortening::ReadJson(const std::string& text)
{
    rapidjson::Document document;
    // Iterative: the profile text may nest arrays deeper than any stack holds.
    document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (document.HasParseError() || !document.IsObject())
        return;
    // Accepts any JSON number and narrows it with casts, so 3.9 reads as 3; an absent key or a
    // non-number answers false and leaves the field unchanged.
    const auto readInt = [&document](const char* key, std::int32_t& field) {
        // Const iterators on both sides: clang finds the mixed comparison ambiguous.
        const rapidjson::Value& object = document;
        const auto it = object.FindMember(key);
        if (it == object.MemberEnd())
            return false;
        if (it->value.IsInt())
            field = it->value.GetInt();
        else if (it->value.IsInt64())
            field = static_cast<std::int32_t>(it->value.GetInt64());
        else if (it->value.IsUint64())
            field = static_cast<std::int32_t>(it->value.GetUint64());
        else if (it->value.IsNumber())
            field = static_cast<std::int32_t>(it->value.GetDouble());
        else
            return false;
        return true;
    };
    readInt("Split", Split);
    std::int32_t code = 0;
    if (readInt("Char", code)) {
        // Only the low 16 bits count; code 0 empties Char, which turns cutting off.
        const wchar_t unit = static_cast<wchar_t>(static_cast<std::uint32_t>(code) & 0xFFFF);
        Char = unit == 0 ? std::wstring() : std::wstring(1, unit);
    }
    readInt("Mode", Mode);
    readInt("Ellipsize", Ellipsize);
}

std::string SignalNameShortening::WriteJson() const
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("Split");
    writer.Int(Split);
    writer.Key("Char");
    // An empty Char is written as 0, which ReadJson turns back into an empty Char.
    writer.Uint(Char.empty() ? 0u : static_cast<unsigned>(Char[0]) & 0xFFFFu);
    writer.Key("Mode");
    writer.Int(Mode);
    writer.Key("Ellipsize");
    writer.Int(Ellipsize);
    writer.EndObject();
    return buffer.GetString();
}

std::wstring_view CutSignalName(std::wstring_view name, const SignalNameShortening& rule)
{
    // An empty separator occurs nowhere.
    if (rule.Split == 0 || rule.Char.empty())
        return name;
    // Mode 1 searches for the whole Char string, the other modes only for its first character.
    // Example: "Motor_Speed_Act" with "_" gives "Motor" in mode 1 and "Act" otherwise.
    if (rule.Mode == 1) {
        const std::size_t at = name.find(rule.Char);
        return at != std::wstring_view::npos ? name.substr(0, at) : name;
    }
    const std::size_t at = name.rfind(rule.Char[0]);
    return at != std::wstring_view::npos ? name.substr(at + 1) : name;
}

std::wstring ShortenSignalName(const std::wstring& name, const SignalNameShortening& rule, const plat::DC* dc,
                               int width)
{
    // The cut is copied first because the returned view points into name.
    std::wstring text(CutSignalName(name, rule));
    if (dc)
        CompactPathToWidth(text, *dc, width, false, rule.Ellipsize == 0);
    return text;
}
