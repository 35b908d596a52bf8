// The script context of the frame whose page called a native function, current while the
// function's handler runs; the same for every backend.
#pragma once

#include "cef/CefBrowser.h"
#include "cef/CefFrame.h"
#include "cef/CefRefCounted.h"
#include "cef/CefV8Context.h"

namespace lumeno::cef {

class FrameV8Context final : public CefV8Context, public CefRefCounted {
public:
    FrameV8Context(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame)
        : browser_(std::move(browser)), frame_(std::move(frame)) {}

    // CefV8Context methods:
    CefRefPtr<CefBrowser> GetBrowser() override { return browser_; }
    CefRefPtr<CefFrame> GetFrame() override { return frame_; }

private:
    CefRefPtr<CefBrowser> browser_;
    CefRefPtr<CefFrame> frame_;
};

}  // namespace lumeno::cef
