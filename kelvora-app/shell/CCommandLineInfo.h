#pragma once
// The command line as the document/view framework reads it: a shell request
// (new, open, print, print to) with its file name and printer fields. Each
// argument is handed to ParseParam in order; a switch is one that starts
// with "-", or with "/" followed by letters only, passed without that
// character. An absolute path such as "/data/run.kvtrace" is therefore a
// plain argument, while "/delete" or "/p" stay switches.

#include <string>
#include <vector>

class CCommandLineInfo {
public:
    enum ShellCommand { FileNew, FileOpen, FilePrint, FilePrintTo, FileNothing };

    virtual ~CCommandLineInfo() = default;
    virtual void ParseParam(const std::wstring& param, bool isSwitch, bool isLast);

    ShellCommand m_nShellCommand = FileNew;
    std::wstring m_strFileName;
    std::wstring m_strPrinterName;
    std::wstring m_strDriverName;
    std::wstring m_strPortName;

protected:
    // The framework's rule for a plain argument: it fills the file name, or
    // for a print-to request the printer, driver and port names in turn.
    void ParseParamNotFlag(const std::wstring& param);
    void ParseLast(bool isLast);
};

// Runs the parser over the program's arguments (without the program name).
void ParseCommandLine(CCommandLineInfo& info, const std::vector<std::wstring>& arguments);
