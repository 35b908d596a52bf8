// The script context of one frame of a scripted page, current while the page calls a
// native function.
#pragma once

#include "cef/CefBrowser.h"
#include "cef/CefFrame.h"
#include "cef/CefRefCounted.h"
#include "cef/CefV8Context.h"

namespace lumeno::cef::scripted {

class ScriptedV8Context final : public CefV8Context, public CefRefCounted {
public:
    ScriptedV8Context(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame)
        : browser_(std::move(browser)), frame_(std::move(frame)) {}

    // CefV8Context methods:
    CefRefPtr<CefBrowser> GetBrowser() override { return browser_; }
    CefRefPtr<CefFrame> GetFrame() override { return frame_; }

private:
    CefRefPtr<CefBrowser> browser_;
    CefRefPtr<CefFrame> frame_;
};

}  // namespace lumeno::cef::scripted
