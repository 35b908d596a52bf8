// The client view of the controller window: a bordered child that can host a browser,
// laid over the browser's whole client area when it is resized. The program creates no
// browser in it, so it stays an empty child of the hidden controller.
//
// Thread: the UI thread. Embedded in its frame; holds a counted reference to the browser
// it was told about (UWM_BROWSER_CREATED) until it is destroyed or told about another.
#pragma once

#include "afx/Afx.h"
#include "cef/Cef.h"

class CChildView : public CWnd {
public:
    CChildView();
    ~CChildView() override;

    // A class with double clicks, redraw on resize, the arrow cursor and the window colour;
    // a client edge instead of the border.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Keeps the browser of UWM_BROWSER_CREATED; every other message has default handling.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CefRefPtr<CefBrowser> Browser() const { return m_browser; }

    static const MessageMap& ClassMessageMap();
    const MessageMap& GetMessageMap() const override;

protected:
    void OnPaint();
    void OnSize(UINT nType, int cx, int cy);
    BOOL OnEraseBkgnd(HDC hDC);

private:
    CefRefPtr<CefBrowser> m_browser;
};
