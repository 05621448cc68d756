#pragma once
// The analysis-script settings a document keeps in its trace: the script,
// what it analyses, where its results go and its named parameter values.
// The program runs no scripts; it keeps the record so that stored values
// survive every save.

#include "kelvora-app/document/CScriptParamValue.h"

#include <cstdint>
#include <map>
#include <string>

class CXmlArchive;

class CScriptSettings {
public:
    virtual ~CScriptSettings() = default;

    // Reads the "ScriptSettings" child of the archive's scope; a missing
    // element or child counts an error and keeps the field. Answers whether
    // the archive (earlier reads included) is free of errors.
    bool ReadXml(CXmlArchive& archive);
    void WriteXml(CXmlArchive& archive) const;

    std::wstring script;
    std::wstring resultFile;
    uint32_t flagColor = 0;
    bool analyzeWholeDoc = true;
    bool resultsToList = true;
    bool resultsToFlags = false;
    bool resultsToFile = false;
    // By name, case-sensitive; written in name order.
    std::map<std::wstring, CScriptParamValue> parameters;
};
