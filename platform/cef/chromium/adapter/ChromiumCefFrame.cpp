/*
 * Passes calls on a frame to the browser that owns the page while browser_ is set, and otherwise
 * does nothing but report the stored address. Detach moves a main frame from the first state to
 * the second.
 */
#include "cef/chromium/adapter/ChromiumCefFrame.h"

#include <algorithm>

#include "cef/chromium/adapter/ChromiumCefBrowser.h"

namespace lumeno::cef::chromium {
namespace {

// Far more lines than any page's script; keeps a wild start line from making a huge text.
constexpr int kMaxLineOffset = 100000;

// The four characters that end a line, and so a // comment, in JavaScript.
bool IsLineBreak(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029; }

}  // namespace

std::string ChromiumCefFrame::NamedScript(const CefString& code, const CefString& scriptUrl,
                                          int startLine) {
    std::u16string name = scriptUrl.ToString16();
    std::replace_if(name.begin(), name.end(), IsLineBreak, u' ');
    std::string named(static_cast<std::size_t>(std::clamp(startLine - 1, 0, kMaxLineOffset)), '\n');
    named += code.ToString();
    // The leading newline keeps the name apart from code whose last line is itself a comment.
    if (!name.empty()) named += "\n//# sourceURL=" + CefString(name).ToString();
    return named;
}

void ChromiumCefFrame::Detach() {
    // The address has to be read before browser_ is cleared; a second Detach leaves url_ as it
    // was.
    if (browser_) url_ = browser_->MainFrameUrl().ToString16();
    browser_ = nullptr;
}

void ChromiumCefFrame::LoadURL(const CefString& url) {
    if (browser_) browser_->Navigate(url.ToString());
}

void ChromiumCefFrame::ExecuteJavaScript(const CefString& code, const CefString& script_url,
                                         int start_line) {
    if (browser_) browser_->RunScript(NamedScript(code, script_url, start_line));
}

CefString ChromiumCefFrame::GetURL() {
    return browser_ ? browser_->MainFrameUrl() : CefString(url_);
}

}  // namespace lumeno::cef::chromium
