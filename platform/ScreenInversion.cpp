#include "platform/ScreenInversion.h"

#include "platform/MessageLoop.h"
#include "platform/qt/Convert.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <QWidget>

namespace plat {

namespace {

// Qt cannot draw on the desktop itself. A transparent window over all
// screens shows the inverted parts instead: the halftone pattern in black,
// which is what inverting light window surfaces through it looks like.
class InversionWidget : public QWidget {
public:
    InversionWidget()
    {
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                       Qt::WindowTransparentForInput);
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_ShowWithoutActivating);
        if (QScreen* screen = QGuiApplication::primaryScreen())
            setGeometry(screen->virtualGeometry());
    }
    QRegion inverted;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setClipRegion(inverted.translated(-geometry().topLeft()));
        painter.fillRect(rect(), QBrush(Qt::black, Qt::Dense4Pattern));
    }
};

} // namespace

struct ScreenInversion::Impl {
    InversionWidget widget;
};

ScreenInversion::ScreenInversion()
{
    InitUi();
    m_impl = std::make_unique<Impl>();
    m_impl->widget.show();
}

ScreenInversion::~ScreenInversion() = default;

void ScreenInversion::InvertHalftone(const RECT& rect)
{
    const QRect area = ToQRect(rect).normalized();
    m_impl->widget.inverted = m_impl->widget.inverted.xored(QRegion(area));
    m_impl->widget.update(area.translated(-m_impl->widget.geometry().topLeft()));
}

} // namespace plat
