/*
 * Type-checked accessors over RapidJSON values. Member looks a name up only in objects, and the
 * typed variants filter its result by kind. Strings are copied with their stored length, so
 * embedded nulls are kept. HexColour and Parse turn report text into a colour or a document.
 */
#include "exchange/TrfJson.h"

namespace trf_json {

const rapidjson::Value* Member(const rapidjson::Value& value, const char* name)
{
    if (!value.IsObject())
        return nullptr;
    const auto found = value.FindMember(name);
    return found != value.MemberEnd() ? &found->value : nullptr;
}

const rapidjson::Value* ObjectMember(const rapidjson::Value& value, const char* name)
{
    const rapidjson::Value* member = Member(value, name);
    return member != nullptr && member->IsObject() ? member : nullptr;
}

const rapidjson::Value* ArrayMember(const rapidjson::Value& value, const char* name)
{
    const rapidjson::Value* member = Member(value, name);
    return member != nullptr && member->IsArray() ? member : nullptr;
}

std::optional<std::string> StringMember(const rapidjson::Value& value, const char* name)
{
    const rapidjson::Value* member = Member(value, name);
    if (member == nullptr || !member->IsString())
        return std::nullopt;
    return String(*member);
}

std::string String(const rapidjson::Value& value)
{
    return value.IsString() ? std::string(value.GetString(), value.GetStringLength()) : std::string();
}

std::optional<long long> Id(const rapidjson::Value& value)
{
    // IsInt64 rejects fractional numbers such as 1.5 and unsigned values above the signed range,
    // such as 2^63.
    if (!value.IsInt64())
        return std::nullopt;
    return value.GetInt64();
}

std::optional<COLORREF> HexColour(const std::string& text)
{
    if (text.empty() || text[0] != '#')
        return std::nullopt;
    unsigned long rgb = 0;
    // Reading stops at the first non-hex character, so "#12zz" gives 0x12 and a lone "#" gives 0.
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        // The mask drops the oldest digit once more than six are read: "#1234567" keeps 0x234567.
        rgb = ((rgb << 4) | static_cast<unsigned long>(digit)) & 0xFFFFFF;
    }
    // Swaps the bytes into COLORREF order: "#1A2B3C" gives rgb 0x1A2B3C and returns 0x3C2B1A.
    const COLORREF red = (rgb >> 16) & 0xFF, green = (rgb >> 8) & 0xFF, blue = rgb & 0xFF;
    return red | green << 8 | blue << 16;
}

bool Parse(const std::string& text, rapidjson::Document& document)
{
    document.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    return !document.HasParseError();
}

} // namespace trf_json
