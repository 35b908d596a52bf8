/*
 * Passes a frame's navigations and scripts to its browser, along with the frame itself so the
 * browser knows which one asked. Once Detach has cleared the browser pointer, both calls do
 * nothing.
 */
#include "cef/scripted/ScriptedFrame.h"

#include "cef/scripted/ScriptedBrowser.h"

namespace lumeno::cef::scripted {

ScriptedFrame::ScriptedFrame(ScriptedBrowser& browser, bool isMain, std::u16string url)
    : browser_(&browser), isMain_(isMain), url_(std::move(url)) {}

void ScriptedFrame::LoadURL(const CefString& url) {
    if (browser_) browser_->NavigateFrame(*this, url.ToString16());
}

void ScriptedFrame::ExecuteJavaScript(const CefString& code, const CefString& script_url,
                                      int start_line) {
    if (browser_) {
        browser_->RecordScript(*this, code.ToString16(), script_url.ToString16(), start_line);
    }
}

}  // namespace lumeno::cef::scripted
