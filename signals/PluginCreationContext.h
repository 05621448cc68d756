#pragma once
// What a document hands to every signal-type plug-in it makes: the
// process-wide presentation settings that shape new plug-ins and the
// document's enumeration value tables. Plug-ins read it while they are made.

#include <cstdint>
#include <vector>

class AutoFormat;
class EnumTypeDefinitionStore;

struct PluginCreationContext {
    // Non-zero: compact graph view (smaller margins and default heights).
    const std::int32_t* CompactGraphView = nullptr;
    // Whether new plug-ins switch automatic formatting on, and what it sets.
    const AutoFormat* AutoFormatFlags = nullptr;
    // The document's own store; the numeric plug-ins offer its tables.
    std::vector<EnumTypeDefinitionStore*> EnumTypes;
};
