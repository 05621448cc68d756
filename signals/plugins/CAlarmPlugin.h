#pragma once
// The plug-in of event signals (ALARM): one byte per sample, not 0 when the
// event occurred. Each occurrence is marked on the middle line of a fixed
// 20-pixel row; there is no line, no value axis and no scaling.

#include "signals/CSignalTypePlugin.h"
#include "signals/plugins/CDrawSettingsSlot.h"

class CColorProperty;
class CFloatProperty;
class CImageChoiceProperty;
class CPropertyGroup;
struct PluginCreationContext;

namespace plugins {

class CAlarmPlugin : public CSignalTypePlugin {
public:
    static constexpr std::int32_t RowHeight = 20;

    CAlarmPlugin();

    std::int32_t GetMinHeight() override;
    std::int32_t GetMaxHeight() override;
    void* CreateDrawContext(plat::DC& dc, const RECT& row, double xOrigin, std::int64_t originTime, double scale,
                            bool compact, int rowIndex, const std::wstring& documentPath,
                            CXmlArchive* extraSettings) override;
    int DrawChunk(plat::DC& dc, void* context, int pass, const void* data, const std::int64_t* times,
                  int count) override;
    void FreeDrawContext(void* context) override;
    void FormatValue(std::wstring& out, const void* data, int index, bool showControlCharacters,
                     const std::uint32_t* lengths, const std::uint32_t* offsets) override;
    double GetValue(const void* data, int index) override;
    void UpdateStates() override;
    void SaveSettings(CXmlArchive& writer) override;
    void LoadSettings(CXmlArchive& reader) override;
    bool FindValueChange(double value0, std::int64_t time0, double value1, std::int64_t time1, double value2,
                         std::int64_t time2, std::int64_t* featureTime) override;

    CImageChoiceProperty* GetMarkerStyleProperty() const { return m_markerStyle; }
    CColorProperty* GetMarkerColorProperty() const { return m_markerColor; }
    CFloatProperty* GetMarkerSizeProperty() const { return m_markerSize; }

private:
    void PublishDrawSettings();

    CImageChoiceProperty* m_markerStyle;
    CColorProperty* m_markerColor;
    CFloatProperty* m_markerSize;
    CPropertyGroup* m_displayGroup;
    CDrawSettingsSlot m_drawSettings;
};

// The factory of the built-in container; the context is not used.
CSignalTypePlugin* CreateAlarmPlugin(const PluginCreationContext* context);

} // namespace plugins
