#pragma once
// The plug-ins of the character types CHAR and WCHAR and the string types
// STR8, STR16 and STR32, and their factories for the built-in container.

#include "signals/plugins/CStringPluginBase.h"

#include <string>

class CSignalTypePlugin;
struct PluginCreationContext;

namespace plugins {

class CCharPlugin : public CStringPluginBase<char, false> {
public:
    using CStringPluginBase::CStringPluginBase;
};

class CWcharPlugin : public CStringPluginBase<char16_t, false> {
public:
    using CStringPluginBase::CStringPluginBase;
};

class CStr8Plugin : public CStringPluginBase<std::string, true> {
public:
    using CStringPluginBase::CStringPluginBase;
};

class CStr16Plugin : public CStringPluginBase<std::u16string, true> {
public:
    using CStringPluginBase::CStringPluginBase;
};

class CStr32Plugin : public CStringPluginBase<std::u32string, true> {
public:
    using CStringPluginBase::CStringPluginBase;
};

CSignalTypePlugin* CreateCharPlugin(const PluginCreationContext* context);
CSignalTypePlugin* CreateWcharPlugin(const PluginCreationContext* context);
CSignalTypePlugin* CreateStr8Plugin(const PluginCreationContext* context);
CSignalTypePlugin* CreateStr16Plugin(const PluginCreationContext* context);
CSignalTypePlugin* CreateStr32Plugin(const PluginCreationContext* context);

} // namespace plugins
