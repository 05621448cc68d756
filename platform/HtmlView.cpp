/*
 * Puts a QTextBrowser into the window's widget when the window is created and does all page work
 * through it: sizing, HTML, plain text and scroll position. The browser opens no link itself; each
 * clicked anchor goes to FollowLink, which asks the link handler first and scrolls only for '#'
 * targets. A QPointer holds the browser, so every method checks it for null, as it is before
 * OnCreate runs.
 */
#include "platform/HtmlView.h"

#include "platform/qt/WndImpl.h"

#include <QPointer>
#include <QScrollBar>
#include <QTextBrowser>

namespace plat {

struct HtmlView::Browser {
    QPointer<QTextBrowser> widget;
};

HtmlView::HtmlView() : m_browser(std::make_unique<Browser>()) {}

HtmlView::~HtmlView() = default;

int HtmlView::OnCreate()
{
    auto* browser = new QTextBrowser(GetImpl()->widget);
    // With link opening off, a click only emits anchorClicked, which the connection below routes
    // to FollowLink.
    browser->setOpenLinks(false);
    browser->setOpenExternalLinks(false);
    browser->setFrameShape(QFrame::NoFrame);
    // The page offers no context menu.
    browser->setContextMenuPolicy(Qt::NoContextMenu);
    QObject::connect(browser, &QTextBrowser::anchorClicked,
                     [this](const QUrl& url) { FollowLink(url.toString().toStdWString()); });
    browser->show();
    m_browser->widget = browser;
    return 0;
}

void HtmlView::OnSize(UINT, int cx, int cy)
{
    if (m_browser->widget != nullptr)
        m_browser->widget->setGeometry(0, 0, cx, cy);
}

void HtmlView::OnChar(UINT character, UINT, UINT)
{
    // Escape belongs to the dialog around the page.
    if (character == 27 && GetParent() != nullptr)
        GetParent()->SendMessage(WM_CHAR, character, 0);
}

void HtmlView::SetHtml(const std::wstring& html)
{
    if (m_browser->widget != nullptr)
        m_browser->widget->setHtml(QString::fromStdWString(html));
}

std::wstring HtmlView::GetPlainText() const
{
    return m_browser->widget != nullptr ? m_browser->widget->toPlainText().toStdWString() : std::wstring();
}

void HtmlView::FollowLink(const std::wstring& target)
{
    // Having no handler counts as true. With target "#intro" the view then scrolls to the anchor
    // named intro; any other target does nothing more here.
    if (m_handler && !m_handler(target))
        return;
    if (m_browser->widget != nullptr && !target.empty() && target.front() == L'#')
        m_browser->widget->scrollToAnchor(QString::fromStdWString(target.substr(1)));
}

int HtmlView::GetScrollPosition() const
{
    return m_browser->widget != nullptr ? m_browser->widget->verticalScrollBar()->value() : 0;
}

} // namespace plat
