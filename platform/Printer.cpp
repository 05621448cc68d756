/*
 * Wraps a lazily made QPrinter behind the Printer settings: Impl keeps the name, output file,
 * orientation, paper and resolution, and Get pushes them onto the QPrinter before each use. Print
 * and Preview both drive RunPages, which opens a painter on the device, hands a DC wired to it to
 * the job's begin, page and end steps, and checks a progress window before every page. Page set-up
 * and preview copy the orientation and paper the user picked back into Impl.
 */
#include "platform/Printer.h"

#include "platform/DC.h"
#include "platform/MessageLoop.h"
#include "platform/qt/ActivationReturn.h"
#include "platform/qt/Convert.h"
#include "platform/qt/DCImpl.h"
#include "platform/qt/PrintProgress.h"
#include "platform/qt/WndImpl.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace plat {

struct Printer::Impl {
    std::wstring printerName;
    std::filesystem::path outputFile;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QPageSize pageSize{QPageSize::A4};
    int resolution = 600;
    // Made on first use: a printer needs the user interface running.
    std::unique_ptr<QPrinter> printer;

    QPrinter& Get()
    {
        InitUi();
        if (!printer)
            printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // Every call reapplies all settings, so setter changes take effect on the next use, and
        // anything a dialog changed on the QPrinter is lost unless Adopt copied it first. An empty
        // name selects PDF output into outputFile.
        if (printerName.empty()) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(QString::fromStdWString(outputFile.wstring()));
            // A file has no unprintable edge.
            printer->setFullPage(true);
        } else {
            printer->setOutputFormat(QPrinter::NativeFormat);
            printer->setPrinterName(ToQString(printerName));
            printer->setFullPage(false);
        }
        printer->setResolution(resolution);
        printer->setPageSize(pageSize);
        printer->setPageOrientation(orientation);
        return *printer;
    }

    // Takes over what the platform's dialogs changed.
    void Adopt(const QPrinter& changed)
    {
        orientation = changed.pageLayout().orientation();
        pageSize = changed.pageLayout().pageSize();
    }
};

namespace {

PrinterCaps CapsOf(const QPrinter& printer)
{
    PrinterCaps caps;
    caps.logPixelsX = printer.resolution();
    caps.logPixelsY = printer.resolution();
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
    caps.physicalWidth = paper.width();
    caps.physicalHeight = paper.height();
    caps.horzRes = page.width();
    caps.vertRes = page.height();
    // The offsets are the unprintable margin: with a page rect starting at x 100 and the paper at
    // 0, physicalOffsetX is 100 device pixels.
    caps.physicalOffsetX = page.left() - paper.left();
    caps.physicalOffsetY = page.top() - paper.top();
    caps.portrait = printer.pageLayout().orientation() == QPageLayout::Portrait;
    return caps;
}

// Runs the job on the printer, or into the pages of a preview (whose
// printer draws into pictures instead of its output).
PrintResult RunPages(QPrinter& printer, const PrintJobSteps& steps, QWidget* owner)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return PrintResult::OutputFailed;
    // A preview's printer paints through a picture engine. Such a run is never aborted and no file
    // is removed for it.
    const bool preview = printer.paintEngine() != nullptr && printer.paintEngine()->type() == QPaintEngine::Picture;
    DC dc;
    dc.SetPrinterCaps(CapsOf(printer));
    dc.GetImpl()->devicePainter = &painter;
    if (steps.begin)
        steps.begin(dc);
    // Asked after begin so that begin may lay out the document. A missing callback or 0 pages
    // skips the loop and ends as NoPages.
    const int pages = steps.pageCount ? steps.pageCount() : 0;
    PrintProgress progress(preview ? QStringLiteral("Print Preview") : QStringLiteral("Printing"), pages, owner);
    bool cancelled = false;
    for (int page = 1; page <= pages; ++page) {
        if (!progress.Continue(page)) {
            cancelled = true;
            break;
        }
        // newPage goes only between pages, so the first page uses the page that painter.begin
        // opened.
        if (page > 1)
            printer.newPage();
        // Each page starts from the context's own state.
        dc.GetImpl()->dirty = true;
        if (steps.page)
            steps.page(dc, page);
    }
    if (steps.end)
        steps.end(dc);
    // The DC must not keep the painter pointer, because the painter is a local that ends with this
    // function.
    dc.GetImpl()->devicePainter = nullptr;
    if (cancelled) {
        if (!preview)
            printer.abort();
        painter.end();
        // Half a document is no print: the file goes (a printer keeps what
        // it was sent where it cannot take the job back).
        if (!preview && printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
            QFile::remove(printer.outputFileName());
        return PrintResult::Cancelled;
    }
    // Both the painter's end and the printer's error state are checked, and either one failing
    // gives OutputFailed.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return PrintResult::OutputFailed;
    return pages > 0 ? PrintResult::Printed : PrintResult::NoPages;
}

QWidget* OwnerOf(Wnd* parent)
{
    return parent != nullptr && ImplOf(*parent) != nullptr ? ImplOf(*parent)->widget.data() : nullptr;
}

} // namespace

Printer& Printer::GetApplicationPrinter()
{
    // A function-local static, made on the first call and shared by every later one.
    static Printer printer;
    return printer;
}

Printer::Printer() : m_impl(std::make_unique<Impl>()) {}
Printer::~Printer() = default;

std::vector<std::wstring> Printer::GetSystemPrinterNames()
{
    // The Qt printer query needs the user interface set up first.
    InitUi();
    std::vector<std::wstring> names;
    for (const QString& name : QPrinterInfo::availablePrinterNames())
        names.push_back(name.toStdWString());
    return names;
}

std::wstring Printer::GetPrinterName() const { return m_impl->printerName; }
void Printer::SetPrinterName(const std::wstring& name) { m_impl->printerName = name; }
std::filesystem::path Printer::GetOutputFile() const { return m_impl->outputFile; }
void Printer::SetOutputFile(const std::filesystem::path& file) { m_impl->outputFile = file; }
bool Printer::IsPortrait() const { return m_impl->orientation == QPageLayout::Portrait; }

void Printer::SetPortrait(bool portrait)
{
    m_impl->orientation = portrait ? QPageLayout::Portrait : QPageLayout::Landscape;
}

void Printer::SetPaperSize(double widthMm, double heightMm)
{
    m_impl->pageSize = QPageSize(QSizeF(widthMm, heightMm), QPageSize::Millimeter);
}

void Printer::SetResolution(int dotsPerInch) { m_impl->resolution = dotsPerInch; }

bool Printer::ShowPageSetup(Wnd* parent)
{
    QPrinter& printer = m_impl->Get();
    QPageSetupDialog dialog(&printer, OwnerOf(parent));
    const ActivationReturn back(OwnerOf(parent));
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Only on acceptance do the new orientation and paper size reach Impl.
    m_impl->Adopt(printer);
    return true;
}

std::unique_ptr<DC> Printer::CreateInformationContext() const
{
    auto dc = std::make_unique<DC>();
    // No painter is attached, so the context measures with the printer's caps but draws nothing.
    dc->SetPrinterCaps(CapsOf(m_impl->Get()));
    return dc;
}

PrintResult Printer::Print(const PrintJobSteps& steps, Wnd* owner)
{
    return RunPages(m_impl->Get(), steps, OwnerOf(owner));
}

void Printer::Preview(Wnd* parent, const PrintJobSteps& steps)
{
    QPrinter& printer = m_impl->Get();
    QPrintPreviewDialog preview(&printer, OwnerOf(parent));
    const ActivationReturn back(OwnerOf(parent));
    // Each layout request of the preview runs the whole job on the preview's own printer, with the
    // preview as the owner of the progress window.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, [&preview, &steps](QPrinter* target) {
        if (RunPages(*target, steps, &preview) != PrintResult::Cancelled)
            return;
        // The first layout runs while the preview is about to show: it ends
        // unseen once its loop runs.
        preview.setAttribute(Qt::WA_DontShowOnScreen);
        // Queued, so the reject runs once exec has entered its loop. The preview is hidden
        // meanwhile so it never appears.
        QMetaObject::invokeMethod(&preview, &QDialog::reject, Qt::QueuedConnection);
    });
    preview.exec();
    // Adopted whether the preview was accepted or rejected.
    m_impl->Adopt(printer);
}

} // namespace plat
