/*
 * Declares the numeric plug-in types as aliases of CNumericPlugin, together with the factories
 * that create them. Each alias template fixes the conversion and base for a stored type, so one
 * type argument selects a whole plug-in; CBoolPlugin and CDintPlugin name single members. The
 * extern template declarations stop every including file from instantiating these classes. Each
 * combination declared extern here must also be instantiated explicitly in NumericPlugins.cpp, or
 * the link finds no definition.
 */
#pragma once
// The fifteen numeric plug-ins, one per numeric value data type, and their
// factories for the built-in plug-in container.

#include "signals/plugins/CNumericPlugin.h"

#include <cstdint>

// Only pointers to these types are used here, so forward declarations at global scope are enough.
class CSignalTypePlugin;
struct PluginCreationContext;

namespace plugins {

// Plain integers: samples are read unchanged, and the integer base gives the full type range and
// the hexadecimal item.
template <class T>
using CPlainIntegerPlugin =
    CNumericPlugin<T, plotting::NoopConversion<T>, CIntegerPluginBase<T, plotting::NoopConversion<T>>>;
// Same stored type as the plain alias, but BcdConversion decodes each sample and makes IsBcd true
// in the base, which selects the BCD limits.
template <class T>
using CBcdIntegerPlugin =
    CNumericPlugin<T, plotting::BcdConversion<T>, CIntegerPluginBase<T, plotting::BcdConversion<T>>>;
// Floating point shares NoopConversion with the plain integers; only the base differs.
template <class T>
using CFloatingPointPlugin =
    CNumericPlugin<T, plotting::NoopConversion<T>, CFloatPluginBase<T, plotting::NoopConversion<T>>>;
using CBoolPlugin = CNumericPlugin<bool, plotting::BoolConversion<bool>, CBoolPluginBase>;

// The signed 32-bit member under its own name; the time plug-in builds on it.
class CDintPlugin : public CPlainIntegerPlugin<std::int32_t> {
public:
    using CPlainIntegerPlugin<std::int32_t>::CPlainIntegerPlugin;
};

// Declares the instantiation that NumericPlugins.cpp provides, so including files use it without
// instantiating the class themselves.
extern template class CNumericPlugin<bool, plotting::BoolConversion<bool>, CBoolPluginBase>;
extern template class CNumericPlugin<std::int8_t, plotting::NoopConversion<std::int8_t>,
                                     CIntegerPluginBase<std::int8_t, plotting::NoopConversion<std::int8_t>>>;
extern template class CNumericPlugin<std::uint8_t, plotting::NoopConversion<std::uint8_t>,
                                     CIntegerPluginBase<std::uint8_t, plotting::NoopConversion<std::uint8_t>>>;
extern template class CNumericPlugin<std::int16_t, plotting::NoopConversion<std::int16_t>,
                                     CIntegerPluginBase<std::int16_t, plotting::NoopConversion<std::int16_t>>>;
extern template class CNumericPlugin<std::uint16_t, plotting::NoopConversion<std::uint16_t>,
                                     CIntegerPluginBase<std::uint16_t, plotting::NoopConversion<std::uint16_t>>>;
extern template class CNumericPlugin<std::int32_t, plotting::NoopConversion<std::int32_t>,
                                     CIntegerPluginBase<std::int32_t, plotting::NoopConversion<std::int32_t>>>;
extern template class CNumericPlugin<std::uint32_t, plotting::NoopConversion<std::uint32_t>,
                                     CIntegerPluginBase<std::uint32_t, plotting::NoopConversion<std::uint32_t>>>;
extern template class CNumericPlugin<std::int64_t, plotting::NoopConversion<std::int64_t>,
                                     CIntegerPluginBase<std::int64_t, plotting::NoopConversion<std::int64_t>>>;
extern template class CNumericPlugin<std::uint64_t, plotting::NoopConversion<std::uint64_t>,
                                     CIntegerPluginBase<std::uint64_t, plotting::NoopConversion<std::uint64_t>>>;
// The four BCD combinations; the conversion argument keeps them distinct from the plain ones over
// the same 16- and 32-bit types.
extern template class CNumericPlugin<std::int16_t, plotting::BcdConversion<std::int16_t>,
                                     CIntegerPluginBase<std::int16_t, plotting::BcdConversion<std::int16_t>>>;
extern template class CNumericPlugin<std::uint16_t, plotting::BcdConversion<std::uint16_t>,
                                     CIntegerPluginBase<std::uint16_t, plotting::BcdConversion<std::uint16_t>>>;
extern template class CNumericPlugin<std::int32_t, plotting::BcdConversion<std::int32_t>,
                                     CIntegerPluginBase<std::int32_t, plotting::BcdConversion<std::int32_t>>>;
extern template class CNumericPlugin<std::uint32_t, plotting::BcdConversion<std::uint32_t>,
                                     CIntegerPluginBase<std::uint32_t, plotting::BcdConversion<std::uint32_t>>>;
// float and double are the only stored types used with CFloatPluginBase.
extern template class CNumericPlugin<float, plotting::NoopConversion<float>,
                                     CFloatPluginBase<float, plotting::NoopConversion<float>>>;
extern template class CNumericPlugin<double, plotting::NoopConversion<double>,
                                     CFloatPluginBase<double, plotting::NoopConversion<double>>>;

// Factories by data type: BOOL, BYTE, WORD (BCD), WORD, DWORD (BCD), DWORD,
// INT (BCD), INT, DINT (BCD), DINT, REAL, DOUBLE, QWORD, QINT, SIGNED BYTE.
CSignalTypePlugin* CreateBoolPlugin(const PluginCreationContext* context);
CSignalTypePlugin* CreateBytePlugin(const PluginCreationContext* context);
// BCD factories exist only for the 16- and 32-bit types, both signed and unsigned.
CSignalTypePlugin* CreateWordBcdPlugin(const PluginCreationContext* context);
CSignalTypePlugin* CreateWordPlugin(const PluginCreationContext* context);
CSignalTypePlugin* CreateDwordBcdPlugin(const PluginCreationContext* context);
CSignalTypePlugin* CreateDwordPlugin(const PluginCreationContext* context);
CSignalTypePlugin* CreateIntBcdPlugin(const PluginCreationContext* context);
CSignalTypePlugin* CreateIntPlugin(const PluginCreationContext* context);
CSignalTypePlugin* CreateDintBcdPlugin(const PluginCreationContext* context);
// Returns a CDintPlugin, the only factory here whose object type is a named class rather than an
// alias.
CSignalTypePlugin* CreateDintPlugin(const PluginCreationContext* context);
CSignalTypePlugin* CreateRealPlugin(const PluginCreationContext* context);
CSignalTypePlugin* CreateDoublePlugin(const PluginCreationContext* context);
CSignalTypePlugin* CreateQwordPlugin(const PluginCreationContext* context);
CSignalTypePlugin* CreateQintPlugin(const PluginCreationContext* context);
// All factories share one signature, so the same function pointer type can hold any of them.
CSignalTypePlugin* CreateSignedBytePlugin(const PluginCreationContext* context);

} // namespace plugins
