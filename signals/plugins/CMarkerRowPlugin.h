#pragma once
// What the event (ALARM) and BLOB plug-ins share: a fixed 20-pixel row with
// a mark on its middle line per pixel column that holds a marked sample,
// the three marker properties, their settings, and a feature at every
// sample whose value is 1. Which samples are marked, and their texts, are
// the members' own.

#include "signals/CSignalTypePlugin.h"
#include "signals/plugins/CDrawSettingsSlot.h"

class CColorProperty;
class CFloatProperty;
class CImageChoiceProperty;
class CMarkerRowContext;
class CPropertyGroup;

namespace plotting::renderer {
class Renderer;
}

namespace plugins {

class CMarkerRowPlugin : public CSignalTypePlugin {
public:
    static constexpr std::int32_t RowHeight = 20;

    std::int32_t GetMinHeight() override;
    std::int32_t GetMaxHeight() override;
    void* CreateDrawContext(plat::DC& dc, const RECT& row, double xOrigin, std::int64_t originTime, double scale,
                            bool compact, int rowIndex, const std::wstring& documentPath,
                            CXmlArchive* extraSettings) override;
    int DrawChunk(plat::DC& dc, void* context, int pass, const void* data, std::size_t dataSize,
                  const std::int64_t* times, int count) override;
    void FreeDrawContext(void* context) override;
    void UpdateStates() override;
    void SaveSettings(CXmlArchive& writer) override;
    void LoadSettings(CXmlArchive& reader) override;
    bool FindValueChange(double value0, std::int64_t time0, double value1, std::int64_t time1, double value2,
                         std::int64_t time2, std::int64_t* featureTime) override;

    CImageChoiceProperty* GetMarkerStyleProperty() const { return m_markerStyle; }
    CColorProperty* GetMarkerColorProperty() const { return m_markerColor; }
    CFloatProperty* GetMarkerSizeProperty() const { return m_markerSize; }

protected:
    CMarkerRowPlugin();

    // Enters the chunk's marks; false when it stopped at the right edge.
    virtual bool MarkChunk(CMarkerRowContext& context, plotting::renderer::Renderer& renderer, const void* data,
                           const std::int64_t* times, int count, bool printing) = 0;

private:
    void PublishDrawSettings();

    CImageChoiceProperty* m_markerStyle;
    CColorProperty* m_markerColor;
    CFloatProperty* m_markerSize;
    CPropertyGroup* m_displayGroup;
    CDrawSettingsSlot m_drawSettings;
};

} // namespace plugins
