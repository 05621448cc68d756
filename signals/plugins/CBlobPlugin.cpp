/*
 * Gives the BLOB plug-in its behaviour: every sample that has a value is marked whatever its
 * bytes, and its text is made from the byte range that the lengths and offsets tables give it.
 */
#include "signals/plugins/CBlobPlugin.h"

#include "signals/plugins/CMarkerRowContext.h"

namespace plugins {

bool CBlobPlugin::MarkChunk(CMarkerRowContext& context, plotting::renderer::Renderer& renderer, const void*,
                            const std::int64_t* times, int count, bool printing)
{
    // The data is not needed; only the times decide the marks.
    return context.MarkEverySample(renderer, times, count, printing);
}

void CBlobPlugin::FormatValue(std::wstring& out, const void* data, int index, bool, const std::uint32_t* lengths,
                              const std::uint32_t* offsets)
{
    out.clear();
    // Without both tables there is no byte range, and the text stays empty.
    if (lengths == nullptr || offsets == nullptr)
        return;
    static constexpr wchar_t kDigits[] = L"0123456789abcdef";
    // The sample's bytes start at its offset in data, and its length counts them.
    const auto* bytes = static_cast<const std::uint8_t*>(data) + offsets[index];
    const std::uint32_t length = lengths[index];
    // Up to three characters per byte: two digits and a separating space.
    out.reserve(length * 3);
    for (std::uint32_t i = 0; i < length; ++i) {
        // A space goes before every byte but the first: bytes 0x00 and 0xAB give "00 ab", and
        // length 0 gives an empty text.
        if (!out.empty())
            out.push_back(L' ');
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 0x0F]);
    }
}

double CBlobPlugin::GetValue(const void*, int)
{
    // A constant 1 lets FindValueChange report a feature at every sample.
    return 1.0;
}

CSignalTypePlugin* CreateBlobPlugin(const PluginCreationContext*)
{
    return new CBlobPlugin();
}

} // namespace plugins
