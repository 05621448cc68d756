/*
 * Reads and writes the "ScriptSettings" element of the document record. ReadXml finds the element
 * in the caller's scope and reads each field through a child archive. It then rebuilds the
 * parameter map from the "Parameter" children, working out each parameter's kind from which value
 * element it holds. WriteXml writes every field, then each parameter in map order, with only the
 * elements its kind needs. A parameter read back therefore gets the same kind it was written with.
 */
#include "kelvora-app/document/CScriptSettings.h"

#include "core/CXmlArchive.h"

namespace {

// Booleans are stored as integer text; anything but 0 is true.
void ReadFlag(CXmlArchive& scope, const char* name, bool& value)
{
    int64_t number = 0;
    if (scope.FindElement(name, false, true) && scope.GetInt64(number))
        value = number != 0;
}

// A missing element leaves the value as it was.
void ReadText(CXmlArchive& scope, const char* name, std::wstring& value)
{
    if (scope.FindElement(name, false, true))
        scope.GetWString(value);
}

// A parameter without a readable name is skipped. DoubleValue is probed before StringValue,
// without counting an error when either is absent. A parameter with neither is read as a signal,
// which is also the default kind.
void ReadParameter(CXmlArchive& element, std::map<std::wstring, CScriptParamValue>& parameters)
{
    std::wstring name;
    if (!element.FindElement("Name", false, true) || !element.GetWString(name))
        return;
    CScriptParamValue value;
    if (element.FindElement("DoubleValue", false, false)) {
        value.SetKind(CScriptParamValue::Number);
        element.GetDouble(value.number);
    } else if (element.FindElement("StringValue", false, false)) {
        value.SetKind(CScriptParamValue::Text);
        element.GetWString(value.text);
    } else {
        ReadText(element, "SignalId", value.signalId);
        ReadFlag(element, "ShowSymbol", value.showSymbol);
    }
    // A duplicate name keeps the parameter read last.
    parameters[name] = value;
}

} // namespace

bool CScriptSettings::ReadXml(CXmlArchive& archive)
{
    // When the element is missing, every field keeps its value, the parameter map included.
    if (archive.FindElement("ScriptSettings", false, true)) {
        CXmlArchive scope = archive.GetElementArchive(true);
        ReadText(scope, "Script", script);
        ReadFlag(scope, "AnalyzeWholeDoc", analyzeWholeDoc);
        ReadFlag(scope, "ResultsToFile", resultsToFile);
        ReadText(scope, "ResultFile", resultFile);
        ReadFlag(scope, "ResultsToFlags", resultsToFlags);
        int32_t color = 0;
        // The colour is stored as its signed 32-bit value and cast back here, so its bits come
        // through the text unchanged.
        if (scope.FindElement("FlagColor", false, true) && scope.GetInt32(color))
            flagColor = static_cast<uint32_t>(color);
        ReadFlag(scope, "ResultsToList", resultsToList);
        // The map is replaced rather than merged, so a parameter missing from the trace
        // disappears.
        parameters.clear();
        for (bool found = scope.FindElement("Parameter", false, false); found;
             found = scope.FindElement("Parameter", true, false)) {
            CXmlArchive element = scope.GetElementArchive(true);
            ReadParameter(element, parameters);
        }
    }
    return archive.GetErrorCount() == 0;
}

void CScriptSettings::WriteXml(CXmlArchive& archive) const
{
    archive.BeginElement("ScriptSettings", true);
    archive.AddElementWide("Script", script.c_str());
    archive.AddElementInt64("AnalyzeWholeDoc", analyzeWholeDoc ? 1 : 0);
    archive.AddElementInt64("ResultsToFile", resultsToFile ? 1 : 0);
    archive.AddElementWide("ResultFile", resultFile.c_str());
    archive.AddElementInt64("ResultsToFlags", resultsToFlags ? 1 : 0);
    archive.AddElementInt64("FlagColor", static_cast<int32_t>(flagColor));
    archive.AddElementInt64("ResultsToList", resultsToList ? 1 : 0);
    for (const auto& [name, value] : parameters) {
        archive.BeginElement("Parameter", true);
        archive.AddElementWide("Name", name.c_str());
        // A kind outside the three writes a Parameter holding only its Name, and ReadParameter
        // reads that back as a signal.
        switch (value.kind) {
        case CScriptParamValue::Signal:
            archive.AddElementWide("SignalId", value.signalId.c_str());
            archive.AddElementInt64("ShowSymbol", value.showSymbol ? 1 : 0);
            break;
        case CScriptParamValue::Number:
            archive.AddElementDouble("DoubleValue", value.number);
            break;
        case CScriptParamValue::Text:
            archive.AddElementWide("StringValue", value.text.c_str());
            break;
        default:
            break;
        }
        archive.EndElement(true);
    }
    archive.EndElement(true);
}
