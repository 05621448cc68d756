#pragma once
// Test support: plays the user while a long print job lays out its pages.
// Every few milliseconds it dirties a window behind the job; once the job's
// progress window has been up for a few ticks (and the window behind, when
// its paints are counted, has been painted under it) it presses Esc where
// the keys are. A preview that shows is noted and closed, so that a job
// that cannot be cancelled still ends.

#include "platform/Wnd.h"
#include "platform/qt/PrintProgress.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

class EscapeOnProgress {
public:
    EscapeOnProgress(plat::Wnd* behind, const int* paintsBehind = nullptr)
        : m_behind(behind), m_paintsBehind(paintsBehind)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start(5);
    }

    bool progressShown = false;
    bool escapePressed = false;
    bool previewShown = false;
    // Ticks of the timer while the progress window was up.
    int ticksUnderProgress = 0;

private:
    static constexpr int kTicksBeforeEscape = 3;

    void Tick()
    {
        if (m_behind != nullptr)
            m_behind->Invalidate();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->inherits("QPrintPreviewDialog") && window->isVisible() &&
                !window->testAttribute(Qt::WA_DontShowOnScreen)) {
                previewShown = true;
                window->close();
            }
        QWidget* progress = QApplication::activeModalWidget();
        if (progress == nullptr || progress->objectName() != QLatin1String(plat::PrintProgress::WindowName))
            return;
        if (!progressShown && m_paintsBehind != nullptr)
            m_paintsAtShow = *m_paintsBehind;
        progressShown = true;
        ++ticksUnderProgress;
        const bool painted = m_paintsBehind == nullptr || *m_paintsBehind > m_paintsAtShow;
        if (escapePressed || ticksUnderProgress < kTicksBeforeEscape || !painted)
            return;
        QWidget* keys = progress->focusWidget() != nullptr ? progress->focusWidget() : progress;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(keys, &press);
        QApplication::sendEvent(keys, &release);
        escapePressed = true;
    }

    plat::Wnd* m_behind;
    const int* m_paintsBehind;
    QTimer m_timer;
    int m_paintsAtShow = 0;
};
