#pragma once
// The value axis of one signal: its "Axis" and "Unit" properties and the
// value range it spans (the attached enumeration table's, else the plug-in's
// "Min" and "Max").

#include "core/ui/CBooleanProperty.h"
#include "core/ui/CStringProperty.h"

#include <string>
#include <vector>

class CPropertyGroup;
class CSignal;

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

    CBooleanProperty& GetAxisProperty() { return m_axis; }
    CStringProperty& GetUnitProperty() { return m_unit; }

private:
    CSignal& m_signal;
    CStringProperty m_unit;
    CBooleanProperty m_axis;
};
