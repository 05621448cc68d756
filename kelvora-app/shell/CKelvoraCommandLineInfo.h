#pragma once
// The program's command line: a trace to open, the switches "delete" (the
// file is temporary) and "noTimeMerge", and the further plain arguments that
// name a report database to import into the opened trace.

#include "kelvora-app/shell/CCommandLineInfo.h"

#include <string>
#include <vector>

class CKelvoraCommandLineInfo : public CCommandLineInfo {
public:
    void ParseParam(const std::wstring& param, bool isSwitch, bool isLast) override;

    bool m_bDelete = false;
    bool m_bNoTimeMerge = false;
    std::vector<std::wstring> m_extraArguments;
};

// What the extra arguments ask of the report import.
struct ReportImportRequest {
    std::wstring reportPath;
    bool byReportItem = false; // "RIID:" prefix: a report item, else a plot entity
    std::wstring id;
    bool hasSourceIndex = false;
    int sourceIndex = -1;
};

// False when fewer than two extra arguments are given (no import).
bool GetReportImportRequest(const std::vector<std::wstring>& extraArguments, ReportImportRequest& request);
