#pragma once
// The value axis of one signal: its "Axis" and "Unit" properties and the
// value range it spans (the attached enumeration table's, else the plug-in's
// "Min" and "Max").

#include "ui/CBooleanProperty.h"
#include "ui/CStringProperty.h"
#include "signals/AxisLabels.h"

#include <string>
#include <vector>

class CPropertyGroup;
class CSignal;
class EnumTypeDefinition;

namespace plat {
class DC;
}

class CSignalAxis {
public:
    explicit CSignalAxis(CSignal& signal);
    CSignalAxis(const CSignalAxis&) = delete;
    CSignalAxis& operator=(const CSignalAxis&) = delete;

    // Puts "Axis", then "Unit" (read-only) into the group; the group does not
    // own them. Nothing for a null group.
    void AddProperties(CPropertyGroup* group);
    // Empty, or exactly {min, max}.
    std::vector<double> GetRange() const;
    // mode 1 widens to whole numbers, 2 narrows to them, other modes keep the
    // values; only a range with min < max is taken, "Min" first.
    void SetRange(const std::vector<double>& range, int mode);
    bool HasRange() const;
    bool IsVisible() const;
    void SetVisible(bool visible);
    std::wstring GetUnit() const { return m_unit.GetValue(); }
    void SetUnit(const std::wstring& unit) { m_unit.SetValue(unit); }
    bool IsSameAxis(const CSignalAxis& other) const;

    // Tick labels of a range {min, max}; none for any other list.
    static AxisLabels ComputeTicks(int textHeight, const RECT& rect, const std::vector<double>& range,
                                   bool integer, bool hex);
    static AxisLabels ComputeEnumLabels(const EnumTypeDefinition& definition);
    // Draws the axis of the signals that share it at the right edge of the
    // rectangle, labels to its left. several: the row holds more than one
    // axis (a selected signal's axis is then highlighted); integer: no signal
    // of the group is a floating-point one. Needs a range.
    void Draw(plat::DC& dc, const RECT& rect, const std::vector<CSignal*>& signals, bool several, bool integer);

    CBooleanProperty& GetAxisProperty() { return m_axis; }
    CStringProperty& GetUnitProperty() { return m_unit; }

private:
    CSignal& m_signal;
    CStringProperty m_unit;
    CBooleanProperty m_axis;
};
