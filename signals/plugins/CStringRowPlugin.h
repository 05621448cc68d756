#pragma once
// What the character and string plug-ins share: the "Display" group
// (Autoformat, Fill Color, Height and the type's own switch), settings,
// automatic formatting, value changes and the row of value boxes with their
// sample triangles. A box runs from the sample where a value begins to the
// sample where it changes and holds the value's text when there is room.
// The typed members (CStringPluginBase) say how a sample becomes a text.

#include "signals/CSignalTypePlugin.h"

#include <atomic>
#include <cstdint>
#include <string>

class CColorProperty;
struct PluginCreationContext;

namespace plugins {

class CStringRowPlugin : public CSignalTypePlugin {
public:
    static constexpr std::int32_t MinHeight = 20;
    static constexpr std::int32_t MaxHeight = 50;
    static constexpr COLORREF DefaultFillColor = 0xF0F0F0;
    // Triangles take the lowest pixel rows of the row.
    static constexpr std::int32_t TriangleHeight = 6;

    CIntProperty* GetHeightProperty() override;
    std::int32_t GetMinHeight() override;
    std::int32_t GetMaxHeight() override;
    CBooleanProperty* GetAutoFormatProperty() override;
    void* CreateDrawContext(plat::DC& dc, const RECT& row, double xOrigin, std::int64_t originTime, double scale,
                            bool compact, int rowIndex, const std::wstring& documentPath,
                            CXmlArchive* extraSettings) override;
    int DrawChunk(plat::DC& dc, void* context, int pass, const void* data, std::size_t dataSize,
                  const std::int64_t* times, int count) override;
    void FreeDrawContext(void* context) override;
    void FormatValue(std::wstring& out, const void* data, int index, bool showControlCharacters,
                     const std::uint32_t* lengths, const std::uint32_t* offsets) override;
    bool FindValueChange(double value0, std::int64_t time0, double value1, std::int64_t time1, double value2,
                         std::int64_t time2, std::int64_t* featureTime) override;
    void UpdateStates() override;
    void SaveSettings(CXmlArchive& writer) override;
    void LoadSettings(CXmlArchive& reader) override;
    void ApplyAutoFormat(int* styleIndex, IKelvoraDocument* document) override;

    CColorProperty* GetFillColorProperty() const { return m_fillColor; }
    // "Show Characters" of the single characters, "UTF-8" of STR8, else null.
    CBooleanProperty* GetOwnSwitchProperty() const { return m_ownSwitch; }

protected:
    // ownSwitchName: the string-table entry of the type's own switch, 0 for
    // none; savedKey: its settings key, null when it is not saved.
    CStringRowPlugin(const PluginCreationContext* context, bool varying, unsigned ownSwitchName,
                     const char* savedKey);

    // The text of sample index; lengths and offsets are those of a
    // varying-size block (never null for such types). ownSwitch: the value
    // of the type's own switch to use. Any thread.
    virtual std::wstring SampleText(const void* data, int index, const std::uint32_t* lengths,
                                    const std::uint32_t* offsets, bool ownSwitch) const = 0;

private:
    BYTE GetAutoFormatSetting() const;
    // Copies what drawing jobs read; UI thread.
    void PublishDrawValues();

    const PluginCreationContext* m_context;
    const bool m_varying;
    const char* m_savedKey;
    CBooleanProperty* m_autoFormat;
    CColorProperty* m_fillColor;
    CIntProperty* m_height;
    CBooleanProperty* m_ownSwitch = nullptr;
    std::atomic<COLORREF> m_drawFillColor{DefaultFillColor};
    std::atomic<bool> m_drawOwnSwitch{true};
};

} // namespace plugins
