#pragma once
// The application's printer: the printer (or PDF file) and page set-up last
// chosen, kept for the whole process so that the preview and the next print
// dialog start from it. It hands out contexts that only measure (for page
// counting) and runs print jobs and previews page by page on a printer
// context whose output is the printer's page.

#include "core/WinTypes.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class DC;
class Wnd;

// The steps of one job: begin once, one call per page (1-based) on the same
// context, end once. The page count is asked after begin.
struct PrintJobSteps {
    std::function<void(DC&)> begin;
    std::function<int()> pageCount;
    std::function<void(DC&, int page)> page;
    std::function<void(DC&)> end;
};

// How a print job ended.
enum class PrintResult {
    Printed,
    NoPages,
    // The printer or the PDF file could not be opened or written.
    OutputFailed,
    // The user stopped the job: no PDF file is left of it.
    Cancelled,
};

class Printer {
public:
    // The process-wide printer.
    static Printer& GetApplicationPrinter();

    Printer();
    ~Printer();
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;

    // The printers the system offers; a PDF file is always possible besides.
    static std::vector<std::wstring> GetSystemPrinterNames();

    // Empty: output into the PDF file.
    std::wstring GetPrinterName() const;
    void SetPrinterName(const std::wstring& name);
    bool IsPdfOutput() const { return GetPrinterName().empty(); }
    std::filesystem::path GetOutputFile() const;
    void SetOutputFile(const std::filesystem::path& file);
    bool IsPortrait() const;
    void SetPortrait(bool portrait);
    // The paper as a size in millimetres (portrait) and the resolution in
    // dots per inch; A4 and 600 dpi until changed.
    void SetPaperSize(double widthMm, double heightMm);
    void SetResolution(int dotsPerInch);
    // The platform's page set-up (paper, orientation, margins) for this
    // printer; true when accepted.
    bool ShowPageSetup(Wnd* parent);

    // A context with this printer's page capabilities and text metrics that
    // draws nothing.
    std::unique_ptr<DC> CreateInformationContext() const;
    // Prints the job's pages. A job that runs long shows its progress, can
    // be cancelled, and lets every window paint meanwhile. The window the
    // job was started from (when given) has the keys again when it ends.
    PrintResult Print(const PrintJobSteps& steps, Wnd* owner = nullptr);
    // Shows the pages in the platform's print preview (modal); the pages are
    // laid out as a print lays them out, and a cancel ends the preview
    // before it is shown.
    void Preview(Wnd* parent, const PrintJobSteps& steps);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace plat
