#pragma once
// The "Display" group of a numeric plug-in: row height, line and marker look,
// automatic formatting, interpolation and reference lines, with the parts of
// state update, settings and automatic formatting that concern them. The
// items belong to the group, the group to the plug-in's property tree.

#include "core/WinTypes.h"

#include <cstdint>

class CBooleanProperty;
class CColorProperty;
class CFloatListProperty;
class CFloatProperty;
class CImageChoiceProperty;
class CIntProperty;
class CProperty;
class CPropertyGroup;
class CPropertyTree;
class CXmlArchive;
class IPropertyChangeListener;
struct PluginCreationContext;

namespace plugins {

struct NumericDrawSettings;

class CNumericDisplayProperties {
public:
    static constexpr std::int32_t MinHeight = 15;
    static constexpr std::int32_t MaxHeight = 500;

    // Appends "Display" to the tree; Boolean signals get neither Interpolate
    // nor Reference Lines and lower default heights. The listener is told of
    // Line Color changes.
    CNumericDisplayProperties(CPropertyTree& tree, const PluginCreationContext* context, bool boolean,
                              IPropertyChangeListener* listener);
    CNumericDisplayProperties(const CNumericDisplayProperties&) = delete;
    CNumericDisplayProperties& operator=(const CNumericDisplayProperties&) = delete;

    // The AutoFormat setting of the creation context (0 without one).
    BYTE GetAutoFormatSetting() const;
    bool IsCompact() const;

    // Clamps, read-only states and the marker colour that follows the line.
    // fill and fillColor: the Boolean plug-in's items, else null.
    void UpdateStates(bool enumerationSelected, CBooleanProperty* fill, CColorProperty* fillColor);

    void Save(CXmlArchive& writer) const;
    void Load(CXmlArchive& reader, bool boolean);

    // Colours and styles of the style index; fillColor only for Boolean
    // signals. The Autoformat item must be on.
    void ApplyStyle(std::uint32_t styleIndex, CColorProperty* fillColor);

    // The Line Color rule of the plug-in's listener.
    void OnLineColorChanged(COLORREF oldColor);

    // Copies the drawing values into a snapshot.
    void Fill(NumericDrawSettings& settings) const;

    const PluginCreationContext* context;
    CBooleanProperty* autoFormat;
    CIntProperty* height;
    CImageChoiceProperty* lineStyle;
    CColorProperty* lineColor;
    CFloatProperty* lineWidth;
    CImageChoiceProperty* markerStyle;
    CColorProperty* markerColor;
    CFloatProperty* markerSize;
    CBooleanProperty* interpolate = nullptr;
    CFloatListProperty* referenceLines = nullptr;
    CPropertyGroup* group;
    bool markerColorFollows = false;
};

} // namespace plugins
