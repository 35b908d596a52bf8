// A frame window: a top-level window made from a resource id (icon, menu and title of
// that id), whose client area is filled by its view — the child with pane id
// AFX_IDW_PANE_FIRST — and whose closing destroys it. Frame objects own themselves: they
// are made with new and delete themselves after their window is destroyed (PostNcDestroy),
// also when the creation fails.
//
// LoadFrame prepares the window class in two calls of PreCreateWindow:
//   1. with a CREATESTRUCT holding only the style asked for, to learn which class the
//      frame wants; from that class LoadFrame derives (AfxRegisterWndClass) a class that
//      carries icon nIDResource, keeping the class's style, cursor and background;
//   2. in the real creation (CWnd::CreateEx), where lpszClass is that icon class.
// A frame that names its class in the first call and renames it in the second thus gets
// a window of its own class carrying the icon. Without icon nIDResource the frame keeps
// the class it names.
//
// Thread: the UI thread.
#pragma once

#include <string>

#include "afx/AfxDefs.h"
#include "afx/CWnd.h"

class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // The default place: wherever the window manager puts new windows.
    static const RECT rectDefault;

    // Makes the frame from resource `nIDResource`: title from the string of that id (up to
    // the first line break), menu of that id (none without one), icon class as above.
    // `pContext` is passed to the creation as lpCreateParams. FALSE when it fails; the
    // object is then deleted.
    virtual BOOL LoadFrame(UINT nIDResource,
                           DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
    using CWnd::Create;
    // Makes the frame with the menu resource `lpszMenuName` (none when null or missing).
    virtual BOOL Create(LPCWSTR lpszClassName, LPCWSTR lpszWindowName,
                        DWORD dwStyle = WS_OVERLAPPEDWINDOW, const RECT& rect = rectDefault,
                        CWnd* pParentWnd = nullptr, LPCWSTR lpszMenuName = nullptr,
                        DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);

    // Places the view (pane AFX_IDW_PANE_FIRST) over the whole client area.
    virtual void RecalcLayout(BOOL bNotify = TRUE);

    // A null class becomes the frame class (double clicks, redraw on resize, arrow cursor,
    // window-colour background); the extended style gets WS_EX_CLIENTEDGE.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Offers the command to this frame's message map, then to the application object.
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    // Deletes the object.
    void PostNcDestroy() override;

    static const MessageMap& ClassMessageMap();
    const MessageMap& GetMessageMap() const override;

    // The menu LoadFrame loaded; the frame destroys it with its window unless the
    // window's current menu is another (then the window destroys its own).
    HMENU m_hMenuDefault = nullptr;

protected:
    // The class for LoadFrame's creation (step 1 above), or null for PreCreateWindow's choice.
    LPCWSTR GetIconWndClass(DWORD dwDefaultStyle, UINT nIDResource);

    // Resizing lays the view out again (except when minimised).
    void OnSize(UINT nType, int cx, int cy);
    // The focus given to the frame goes on to its view, so the keys typed reach the view
    // (the frame's activation gives it the focus); a frame without a view keeps it.
    void OnSetFocus(CWnd* pOldWnd);
    // Closing a frame destroys it.
    void OnClose();
    void OnNcDestroy();

    std::u16string m_strTitle;
};
