// The controller window: the hidden frame that start-up makes the application's main
// window. A second start of the program finds it by its window class "LumenoNetClass"
// and sends it UWM_SHOW_MAIN and its command packet (WM_COPYDATA of kind
// COPYDATA_PACKET). Closing it destroys it, which ends the message loop.
//
// Until the command dispatcher acts on them, the frame keeps what second starts asked for
// (ReceivedRequests).
//
// Thread: the UI thread. Made with new; deletes itself when its window is destroyed.
#pragma once

#include <string>
#include <vector>

#include "afx/Afx.h"
#include "app/UserMessages.h"
#include "windows/CChildView.h"

class CMainFrame : public CFrameWnd {
public:
    static constexpr const char16_t* kClassName = kControllerClassName;

    // What second starts of the program asked for, in arrival order.
    struct Requests {
        int showMain = 0;                     // UWM_SHOW_MAIN messages
        std::vector<std::u16string> packets;  // command packets' texts
    };

    CMainFrame();
    ~CMainFrame() override;

    const Requests& ReceivedRequests() const { return m_requests; }

    // Offers every command to the view first, then to the frame.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // A 100 by 100 tool window, topmost, centred on the desktop, named "LumenoNet", of class
    // "LumenoNetClass" with the program's icon (see the class preparation in CFrameWnd.h).
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    static const MessageMap& ClassMessageMap();
    const MessageMap& GetMessageMap() const override;

protected:
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSetFocus(CWnd* pOldWnd);
    BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);

private:
    bool m_bFirstRegistration = true;
    CChildView m_wndView;
    Requests m_requests;
};
