// A frame of a scripted page: the main frame (one for the browser's life) or an iframe
// (one per document). Its browser keeps it; it knows its browser only while attached.
#pragma once

#include <string>

#include "cef/CefFrame.h"
#include "cef/CefRefCounted.h"

namespace lumeno::cef::scripted {

class ScriptedBrowser;

class ScriptedFrame final : public CefFrame, public CefRefCounted {
public:
    ScriptedFrame(ScriptedBrowser& browser, bool isMain, std::u16string url = {});

    bool IsMain() const { return isMain_; }
    const std::u16string& Url() const { return url_; }
    void SetUrl(std::u16string url) { url_ = std::move(url); }
    bool IsAttached() const { return browser_ != nullptr; }
    // The browser closed or the document holding this iframe went away.
    void Detach() { browser_ = nullptr; }

    // CefFrame methods:
    void LoadURL(const CefString& url) override;
    void ExecuteJavaScript(const CefString& code, const CefString& script_url,
                           int start_line) override;
    CefString GetURL() override { return url_; }

private:
    ScriptedBrowser* browser_;
    bool isMain_;
    std::u16string url_;
};

}  // namespace lumeno::cef::scripted
