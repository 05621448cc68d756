/*
 * Compiles the fifteen numeric plug-in classes once and gives each value data type a factory. Each
 * explicit instantiation below matches an extern declaration in the header, so files that include
 * the header link against these copies instead of instantiating the templates themselves. A
 * plug-in is a CNumericPlugin over the stored type, a conversion that reads samples, and a base
 * that adds the type's settings items; each factory picks one such combination.
 */
#include "signals/plugins/NumericPlugins.h"

namespace plugins {

// Boolean rows use their own conversion and base, and that base adds only the fill item.
template class CNumericPlugin<bool, plotting::BoolConversion<bool>, CBoolPluginBase>;
// Plain integers read samples unchanged; their base takes the full limits of the type as the value
// range (-128 to 127 here) and adds the hexadecimal item.
template class CNumericPlugin<std::int8_t, plotting::NoopConversion<std::int8_t>,
                              CIntegerPluginBase<std::int8_t, plotting::NoopConversion<std::int8_t>>>;
template class CNumericPlugin<std::uint8_t, plotting::NoopConversion<std::uint8_t>,
                              CIntegerPluginBase<std::uint8_t, plotting::NoopConversion<std::uint8_t>>>;
template class CNumericPlugin<std::int16_t, plotting::NoopConversion<std::int16_t>,
                              CIntegerPluginBase<std::int16_t, plotting::NoopConversion<std::int16_t>>>;
template class CNumericPlugin<std::uint16_t, plotting::NoopConversion<std::uint16_t>,
                              CIntegerPluginBase<std::uint16_t, plotting::NoopConversion<std::uint16_t>>>;
template class CNumericPlugin<std::int32_t, plotting::NoopConversion<std::int32_t>,
                              CIntegerPluginBase<std::int32_t, plotting::NoopConversion<std::int32_t>>>;
template class CNumericPlugin<std::uint32_t, plotting::NoopConversion<std::uint32_t>,
                              CIntegerPluginBase<std::uint32_t, plotting::NoopConversion<std::uint32_t>>>;
// The 64-bit limits are converted to double, so the range ends are rounded: 2^63 - 1 becomes 2^63,
// and 2^64 - 1 becomes 2^64.
template class CNumericPlugin<std::int64_t, plotting::NoopConversion<std::int64_t>,
                              CIntegerPluginBase<std::int64_t, plotting::NoopConversion<std::int64_t>>>;
template class CNumericPlugin<std::uint64_t, plotting::NoopConversion<std::uint64_t>,
                              CIntegerPluginBase<std::uint64_t, plotting::NoopConversion<std::uint64_t>>>;
// Packed BCD exists only for the 16- and 32-bit types, and these get no hexadecimal item. Their
// range is 100^n for n bytes, times 0.1 when signed: 0 to 10000 for uint16_t, -1000 to 1000 for
// int16_t, and 10^8 and 10^7 for the 32-bit types.
template class CNumericPlugin<std::int16_t, plotting::BcdConversion<std::int16_t>,
                              CIntegerPluginBase<std::int16_t, plotting::BcdConversion<std::int16_t>>>;
template class CNumericPlugin<std::uint16_t, plotting::BcdConversion<std::uint16_t>,
                              CIntegerPluginBase<std::uint16_t, plotting::BcdConversion<std::uint16_t>>>;
template class CNumericPlugin<std::int32_t, plotting::BcdConversion<std::int32_t>,
                              CIntegerPluginBase<std::int32_t, plotting::BcdConversion<std::int32_t>>>;
template class CNumericPlugin<std::uint32_t, plotting::BcdConversion<std::uint32_t>,
                              CIntegerPluginBase<std::uint32_t, plotting::BcdConversion<std::uint32_t>>>;
// Floating point starts with a value range of -10 to 10 and an accuracy of 7 significant digits
// for float or 16 for double.
template class CNumericPlugin<float, plotting::NoopConversion<float>,
                              CFloatPluginBase<float, plotting::NoopConversion<float>>>;
template class CNumericPlugin<double, plotting::NoopConversion<double>,
                              CFloatPluginBase<double, plotting::NoopConversion<double>>>;

CSignalTypePlugin* CreateBoolPlugin(const PluginCreationContext* context)
{
    // Each factory allocates with new and keeps no reference, so the returned pointer is the only
    // one to the object.
    return new CBoolPlugin(context);
}
CSignalTypePlugin* CreateBytePlugin(const PluginCreationContext* context)
{
    return new CPlainIntegerPlugin<std::uint8_t>(context);
}
CSignalTypePlugin* CreateWordBcdPlugin(const PluginCreationContext* context)
{
    // WORD (BCD) and WORD share the stored type uint16_t and differ only in the conversion and
    // base.
    return new CBcdIntegerPlugin<std::uint16_t>(context);
}
CSignalTypePlugin* CreateWordPlugin(const PluginCreationContext* context)
{
    return new CPlainIntegerPlugin<std::uint16_t>(context);
}
CSignalTypePlugin* CreateDwordBcdPlugin(const PluginCreationContext* context)
{
    return new CBcdIntegerPlugin<std::uint32_t>(context);
}
CSignalTypePlugin* CreateDwordPlugin(const PluginCreationContext* context)
{
    return new CPlainIntegerPlugin<std::uint32_t>(context);
}
CSignalTypePlugin* CreateIntBcdPlugin(const PluginCreationContext* context)
{
    return new CBcdIntegerPlugin<std::int16_t>(context);
}
CSignalTypePlugin* CreateIntPlugin(const PluginCreationContext* context)
{
    return new CPlainIntegerPlugin<std::int16_t>(context);
}
CSignalTypePlugin* CreateDintBcdPlugin(const PluginCreationContext* context)
{
    return new CBcdIntegerPlugin<std::int32_t>(context);
}
CSignalTypePlugin* CreateDintPlugin(const PluginCreationContext* context)
{
    // DINT alone creates the named subclass, so its object has the CDintPlugin type and not just
    // the alias.
    return new CDintPlugin(context);
}
CSignalTypePlugin* CreateRealPlugin(const PluginCreationContext* context)
{
    return new CFloatingPointPlugin<float>(context);
}
CSignalTypePlugin* CreateDoublePlugin(const PluginCreationContext* context)
{
    return new CFloatingPointPlugin<double>(context);
}
CSignalTypePlugin* CreateQwordPlugin(const PluginCreationContext* context)
{
    return new CPlainIntegerPlugin<std::uint64_t>(context);
}
CSignalTypePlugin* CreateQintPlugin(const PluginCreationContext* context)
{
    return new CPlainIntegerPlugin<std::int64_t>(context);
}
CSignalTypePlugin* CreateSignedBytePlugin(const PluginCreationContext* context)
{
    // SIGNED BYTE is the signed 8-bit type; BYTE above is unsigned.
    return new CPlainIntegerPlugin<std::int8_t>(context);
}

} // namespace plugins
