#pragma once
// The three bases of the numeric plug-ins: integers (plain and packed BCD),
// floating point and Boolean. Each adds its own items at the end of
// construction.

#include "signals/plugins/BcdConversion.h"
#include "signals/plugins/CValuePluginBase.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace plugins {

template <class T, class Conversion>
class CIntegerPluginBase : public CValuePluginBase {
public:
    static constexpr bool IsBcd = std::is_same_v<Conversion, plotting::BcdConversion<T>>;

    // The limits of the stored type; for BCD codes ±0.1 × 100^n (signed) or
    // 0 to 100^n (unsigned), n being the byte size.
    static double TypeMin()
    {
        if constexpr (IsBcd)
            return std::is_signed_v<T> ? -BcdBound() : 0.0;
        else
            return static_cast<double>(std::numeric_limits<T>::min());
    }
    static double TypeMax()
    {
        if constexpr (IsBcd)
            return BcdBound();
        else
            return static_cast<double>(std::numeric_limits<T>::max());
    }

protected:
    explicit CIntegerPluginBase(const PluginCreationContext* context)
        : CValuePluginBase(IsBcd ? NumericKind::BcdInteger : NumericKind::PlainInteger, context)
    {
    }

    void CreateValueProperties()
    {
        CreateValueRange(TypeMin(), TypeMax(), !IsBcd);
        if constexpr (!IsBcd)
            CreateHexadecimal();
        ResetDataRange();
    }

private:
    static double BcdBound()
    {
        const double full = std::pow(100.0, static_cast<double>(sizeof(T)));
        return static_cast<double>(static_cast<T>(std::is_signed_v<T> ? 0.1 * full : full));
    }
};

template <class T, class Conversion>
class CFloatPluginBase : public CValuePluginBase {
protected:
    explicit CFloatPluginBase(const PluginCreationContext* context) : CValuePluginBase(NumericKind::Float, context) {}

    void CreateValueProperties()
    {
        CreateValueRange(-10.0, 10.0, false);
        CreateAccuracy(sizeof(T) == 4 ? 7 : 16);
        ResetDataRange();
    }
};

class CBoolPluginBase : public CValuePluginBase {
protected:
    explicit CBoolPluginBase(const PluginCreationContext* context) : CValuePluginBase(NumericKind::Bool, context) {}

    void CreateValueProperties() { CreateFill(); }
};

} // namespace plugins
