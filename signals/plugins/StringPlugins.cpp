/*
 * Factories for the five character and string plug-ins; each builds a new plug-in from the
 * creation context and returns it as a raw CSignalTypePlugin pointer.
 */
#include "signals/plugins/StringPlugins.h"

namespace plugins {

CSignalTypePlugin* CreateCharPlugin(const PluginCreationContext* context)
{
    return new CCharPlugin(context);
}

// WCHAR samples are 16-bit units, held as char16_t.
CSignalTypePlugin* CreateWcharPlugin(const PluginCreationContext* context)
{
    return new CWcharPlugin(context);
}

CSignalTypePlugin* CreateStr8Plugin(const PluginCreationContext* context)
{
    return new CStr8Plugin(context);
}

CSignalTypePlugin* CreateStr16Plugin(const PluginCreationContext* context)
{
    return new CStr16Plugin(context);
}

CSignalTypePlugin* CreateStr32Plugin(const PluginCreationContext* context)
{
    return new CStr32Plugin(context);
}

} // namespace plugins
