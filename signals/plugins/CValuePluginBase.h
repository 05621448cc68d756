#pragma once
// What the numeric plug-ins of every value type share: the "Display" group,
// the value range with automatic scaling, the number format items, value and
// pixel mapping, state update, settings, snapping features and automatic
// formatting. The typed members (value texts, drawing) derive from it
// through the integer, floating-point and Boolean bases.

#include "ui/IPropertyChangeListener.h"
#include "signals/CSignalTypePlugin.h"
#include "signals/plugins/CDrawSettingsSlot.h"
#include "signals/plugins/CNumericDisplayProperties.h"
#include "signals/plugins/NumericDrawSettings.h"

#include <atomic>
#include <cstdint>
#include <memory>

class CColorProperty;
class EnumTypeDefinition;

namespace plugins {

enum class NumericKind { Bool, Float, PlainInteger, BcdInteger };

class CValuePluginBase : public CSignalTypePlugin, public IPropertyChangeListener {
public:
    ~CValuePluginBase() override;

    CIntProperty* GetHeightProperty() override;
    std::int32_t GetMinHeight() override;
    std::int32_t GetMaxHeight() override;
    COLORREF GetCurveColor() override;
    CPropertyGroup* GetValueRangeGroup() override;
    CFloatProperty* GetMinProperty() override;
    CFloatProperty* GetMaxProperty() override;
    CBooleanProperty* GetAutoScaleProperty() override;
    CBooleanProperty* GetFillProperty() override;
    CBooleanProperty* GetAutoFormatProperty() override;
    CEnumTypeProperty* GetEnumerationProperty() override;
    CBooleanProperty* GetHexadecimalProperty() override;
    bool ValueToPixel(const RECT& row, double value, int* y) override;
    bool PixelToValue(const RECT& row, int y, double* value) override;
    bool HasValueRange() override;
    void UpdateStates() override;
    void SaveSettings(CXmlArchive& writer) override;
    void LoadSettings(CXmlArchive& reader) override;
    bool FindValueChange(double value0, std::int64_t time0, double value1, std::int64_t time1, double value2,
                         std::int64_t time2, std::int64_t* featureTime) override;
    void SetDataRange(double min, double max) override;
    void ResetDataRange() override;
    void ApplyAutoFormat(int* styleIndex, IKelvoraDocument* document) override;

    void OnPropertyChanged(CProperty* property, const void* oldValue) override;

    // The value-range and format keys (the time plug-in writes them for its
    // own settings).
    void SaveValueSettings(CXmlArchive& writer);
    void LoadValueSettings(CXmlArchive& reader);

    NumericKind GetKind() const { return m_kind; }
    CIntProperty* GetAccuracyProperty() const { return m_accuracy; }
    CColorProperty* GetFillColorProperty() const { return m_fillColor; }
    const CNumericDisplayProperties& GetDisplay() const { return *m_display; }
    // Pixel rows kept free above and below the curve: 2 compact, else 4.
    std::int32_t GetRowMargin() const { return m_rowMargin.load(); }
    // The values as of the latest state update; any thread.
    std::shared_ptr<const NumericDrawSettings> GetDrawSettings() const;

protected:
    CValuePluginBase(NumericKind kind, const PluginCreationContext* context);

    // Construction steps, in this order: the display group, then the items
    // of the kind, then ResetDataRange and PublishDrawSettings.
    void CreateDisplayProperties();
    // typeMin and typeMax: the limits of the stored type, or the default
    // range of floating-point signals.
    void CreateValueRange(double typeMin, double typeMax, bool withEnumeration);
    void CreateHexadecimal();
    void CreateAccuracy(std::int32_t maxDigits);
    void CreateFill();
    // Takes the Hexadecimal item out of the "Format" group and deletes it, for
    // members that show their values in another form.
    void RemoveHexadecimal();

    // Copies the values drawing jobs read; UI thread.
    void PublishDrawSettings();

    // The selected enumeration table, or null; UI thread.
    const EnumTypeDefinition* GetSelectedEnumeration() const;
    // The range used for scaling: the table's with one selected, else Min
    // and Max.
    void GetEffectiveRange(double& lo, double& hi) const;
    std::int32_t GetAccuracy() const;
    bool ShowsHexadecimal() const;
    void SetRowMargin(bool compact) { m_rowMargin.store(compact ? 2 : 4); }

    const PluginCreationContext* m_context;

private:
    void RepairRange();

    NumericKind m_kind;
    std::unique_ptr<CNumericDisplayProperties> m_display;
    CBooleanProperty* m_hexadecimal = nullptr;
    CEnumTypeProperty* m_enumeration = nullptr;
    CBooleanProperty* m_autoScale = nullptr;
    CFloatProperty* m_max = nullptr;
    CFloatProperty* m_min = nullptr;
    CPropertyGroup* m_valueRange = nullptr;
    CIntProperty* m_accuracy = nullptr;
    std::int32_t m_accuracyMax = 16;
    CBooleanProperty* m_fill = nullptr;
    CColorProperty* m_fillColor = nullptr;
    double m_typeMin = 0.0;
    double m_typeMax = 0.0;
    double m_dataMin = 0.0;
    double m_dataMax = 0.0;
    bool m_minEditedByHand = false;
    std::atomic<std::int32_t> m_rowMargin{4};
    CDrawSettingsSlot m_drawSettings;
};

} // namespace plugins
