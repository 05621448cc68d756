#pragma once
// What start-up does with an opened trace beyond opening it: the "delete"
// switch marks it temporary, and further arguments naming a report
// database ask for a report import into it.

class CDocument;
class CKelvoraApp;
class CKelvoraCommandLineInfo;

void HandOverCommandLine(CKelvoraApp& app, CDocument& document, const CKelvoraCommandLineInfo& commandLine);
