// A frame of a Chromium page as the engine interface shows it: the browser's main frame
// (one for the browser's life, acting on the page through its browser) or an iframe that
// called a native function or was right-clicked, known by its address only: its calls do
// nothing.
//
// Thread: UI thread.
#pragma once

#include <string>

#include "cef/CefFrame.h"
#include "cef/CefRefCounted.h"

namespace lumeno::cef::chromium {

class ChromiumCefBrowser;

class ChromiumCefFrame final : public CefFrame, public CefRefCounted {
public:
    // The main frame of `browser`.
    explicit ChromiumCefFrame(ChromiumCefBrowser& browser) : browser_(&browser) {}
    // An iframe showing `url`.
    explicit ChromiumCefFrame(std::u16string url) : url_(std::move(url)) {}

    // The browser closed; the frame keeps its last address.
    void Detach();

    // `code` as it is run: named `scriptUrl` in the page's error reports (a source-name
    // comment, with line breaks in the name taken out so that it cannot end the comment)
    // and starting on line `startLine` (1 and 0 both mean the first line).
    static std::string NamedScript(const CefString& code, const CefString& scriptUrl,
                                   int startLine);

    // CefFrame methods:
    void LoadURL(const CefString& url) override;
    void ExecuteJavaScript(const CefString& code, const CefString& script_url,
                           int start_line) override;
    CefString GetURL() override;

private:
    ChromiumCefBrowser* browser_ = nullptr;  // the main frame's, while it is open
    std::u16string url_;                     // an iframe's, or a closed main frame's
};

}  // namespace lumeno::cef::chromium
