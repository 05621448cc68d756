/*
 * Runs the platform print dialog over the data in m_pd: flags and page limits go in before it
 * opens, and on acceptance the chosen range is written back into the flags and from/to pages. The
 * QPrinter lives in Impl and is kept across calls.
 */
#include "platform/PrintDialog.h"

#include "platform/MessageBox.h"
#include "platform/MessageLoop.h"
#include "platform/qt/ActivationReturn.h"
#include "platform/qt/WndImpl.h"

#include <QPrintDialog>
#include <QPrinter>

namespace plat {

struct PrintDialog::Impl {
    // Made when first shown: a printer needs the user interface running.
    std::unique_ptr<QPrinter> printer;
};

PrintDialog::PrintDialog() : m_impl(std::make_unique<Impl>()) {}

PrintDialog::~PrintDialog() = default;

int PrintDialog::DoModal(Wnd* parent)
{
    // When the application is ending unattended the dialog is not shown at all and the call
    // answers as a cancel.
    if (IsEndingUnattended())
        return IDCANCEL;
    InitUi();
    if (m_impl->printer == nullptr)
        m_impl->printer = std::make_unique<QPrinter>();
    QWidget* owner = parent != nullptr && ImplOf(*parent) != nullptr ? ImplOf(*parent)->widget.data() : nullptr;
    QPrintDialog dialog(m_impl->printer.get(), owner);
    const ActivationReturn back(owner);
    // The template's layout is this dialog's own; the flag only says that a
    // view asked for its dialog.
    dialog.setOption(QAbstractPrintDialog::PrintSelection, (m_pd.flags & PD_NOSELECTION) == 0);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, (m_pd.flags & PD_NOPAGENUMS) == 0);
    dialog.setMinMax(m_pd.minPage, m_pd.maxPage);
    // The default 0/0 leaves the dialog's own range, and a reversed range such as 5 to 3 is
    // ignored too.
    if (m_pd.fromPage != 0 && m_pd.fromPage <= m_pd.toPage)
        dialog.setFromTo(m_pd.fromPage, m_pd.toPage);
    // PD_PAGENUMS wins when both range flags are set.
    if ((m_pd.flags & PD_PAGENUMS) != 0)
        dialog.setPrintRange(QAbstractPrintDialog::PageRange);
    else if ((m_pd.flags & PD_SELECTION) != 0)
        dialog.setPrintRange(QAbstractPrintDialog::Selection);
    else
        dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    if (dialog.exec() != QDialog::Accepted)
        return IDCANCEL;
    // Both range flags are cleared first, so an all-pages choice leaves neither set.
    m_pd.flags &= ~(PD_PAGENUMS | PD_SELECTION);
    switch (dialog.printRange()) {
    case QAbstractPrintDialog::PageRange:
        m_pd.flags |= PD_PAGENUMS;
        m_pd.fromPage = static_cast<WORD>(dialog.fromPage());
        m_pd.toPage = static_cast<WORD>(dialog.toPage());
        break;
    case QAbstractPrintDialog::Selection: m_pd.flags |= PD_SELECTION; break;
    default: break;
    }
    return IDOK;
}

PrintInfo::PrintInfo() : dialog(std::make_unique<PrintDialog>()) {}

} // namespace plat
