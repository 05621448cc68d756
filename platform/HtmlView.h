#pragma once
// A read-only HTML page inside a window: rich text, in-page anchors and
// links, no scripts and no network. Every link the user follows goes to the
// link handler first.

#include "platform/Wnd.h"

#include <functional>
#include <memory>
#include <string>

namespace plat {

class HtmlView : public Wnd {
public:
    // true: the view follows the link itself (in-page anchors scroll);
    // false: the view stays where it is.
    using LinkHandler = std::function<bool(const std::wstring& target)>;

    HtmlView();
    ~HtmlView() override;

    void SetLinkHandler(LinkHandler handler) { m_handler = std::move(handler); }
    void SetHtml(const std::wstring& html);
    // The page's text without markup.
    std::wstring GetPlainText() const;
    // What a click on a link with that target does.
    void FollowLink(const std::wstring& target);
    // Vertical scroll position in pixels.
    int GetScrollPosition() const;

protected:
    int OnCreate() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnChar(UINT character, UINT repeatCount, UINT flags) override;

private:
    struct Browser;
    std::unique_ptr<Browser> m_browser;
    LinkHandler m_handler;
};

} // namespace plat
