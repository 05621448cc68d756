#include "platform/qt/PrintProgress.h"

#include "platform/MessageLoop.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace plat {

// The window stays up until the job ends: a cancel only marks it, since the
// page being laid out finishes first.
class PrintProgress::Window : public QDialog {
public:
    Window(QWidget* owner, const QString& caption, int pages) : QDialog(owner)
    {
        setObjectName(QString::fromLatin1(WindowName));
        setWindowTitle(caption);
        setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(this);
        m_label = new QLabel(this);
        m_bar = new QProgressBar(this);
        m_bar->setRange(0, pages);
        m_bar->setTextVisible(false);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
        connect(buttons, &QDialogButtonBox::rejected, this, &Window::reject);
        layout->addWidget(m_label);
        layout->addWidget(m_bar);
        layout->addWidget(buttons);
        setMinimumWidth(320);
    }

    void SetPage(int page, int pages)
    {
        m_label->setText(QStringLiteral("Page %1 of %2").arg(page).arg(pages));
        m_bar->setValue(page - 1);
    }
    bool IsCancelled() const { return m_cancelled; }

    // Esc, the Cancel button and closing the window.
    void reject() override { m_cancelled = true; }

private:
    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
    bool m_cancelled = false;
};

PrintProgress::PrintProgress(const QString& caption, int pages, QWidget* owner)
    : m_caption(caption), m_pages(pages), m_owner(owner)
{
    m_running.start();
}

PrintProgress::~PrintProgress() = default;

bool PrintProgress::Continue(int page)
{
    if (m_window == nullptr) {
        if (m_running.elapsed() < ShowAfterMs)
            return !IsQuitPending();
        // A job started as its dialog closed may find no window active yet:
        // the owner's window stands in.
        QWidget* behind = QApplication::activeWindow();
        if (behind == nullptr && m_owner != nullptr)
            behind = m_owner->window();
        m_back.emplace(behind);
        m_window = std::make_unique<Window>(behind, m_caption, m_pages);
        m_window->SetPage(page, m_pages);
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    } else if (m_sincePump.isValid() && m_sincePump.elapsed() < PumpEveryMs) {
        return !m_window->IsCancelled();
    } else {
        m_window->SetPage(page, m_pages);
    }
    PumpMessages();
    m_sincePump.start();
    return !m_window->IsCancelled() && !IsQuitPending();
}

} // namespace plat
