#include "controller/CMainFrame.h"

#include "app/UserMessages.h"
#include "packet/PacketText.h"

namespace {

constexpr int kSize = 100;

}  // namespace

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    if (m_wndView.OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
    return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
    RECT desktop{};
    ::GetWindowRect(::GetDesktopWindow(), &desktop);
    cs.cx = kSize;
    cs.cy = kSize;
    cs.x = (desktop.right - kSize) / 2;
    cs.y = (desktop.bottom - kSize) / 2;
    cs.style = static_cast<LONG>(WS_POPUP | WS_VISIBLE | WS_SYSMENU);
    cs.dwExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_WINDOWEDGE;
    cs.lpszName = u"LumenoNet";

    // The class library asks twice: first for a class to derive its icon class from, then
    // for the creation itself with that icon class, which is copied under our own name.
    if (m_bFirstRegistration) {
        cs.lpszClass = AfxRegisterWndClass(0);
        m_bFirstRegistration = false;
    } else {
        WNDCLASSW iconClass{};
        if (!::GetClassInfoW(AfxGetInstanceHandle(), cs.lpszClass, &iconClass)) return FALSE;
        iconClass.lpszClassName = kClassName;
        if (!AfxRegisterClass(&iconClass)) return FALSE;
        cs.lpszClass = kClassName;
    }
    return TRUE;
}

LRESULT CMainFrame::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == UWM_SHOW_MAIN) {
        ++m_requests.showMain;
        return 0;
    }
    return CFrameWnd::DefWindowProc(message, wParam, lParam);
}

const MessageMap& CMainFrame::ClassMessageMap() {
    static const MessageMap map(&CFrameWnd::ClassMessageMap,
                                {
                                    MapMessage<WM_CREATE, &CMainFrame::OnCreate>(),
                                    MapMessage<WM_SETFOCUS, &CMainFrame::OnSetFocus>(),
                                    MapMessage<WM_COPYDATA, &CMainFrame::OnCopyData>(),
                                });
    return map;
}

const MessageMap& CMainFrame::GetMessageMap() const { return ClassMessageMap(); }

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
    if (!m_wndView.Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, RECT{0, 0, 0, 0}, this,
                          AFX_IDW_PANE_FIRST, nullptr)) {
        return -1;
    }
    return 0;
}

void CMainFrame::OnSetFocus(CWnd*) { m_wndView.SetFocus(); }

BOOL CMainFrame::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct) {
    if (pCopyDataStruct != nullptr && pCopyDataStruct->dwData == COPYDATA_PACKET) {
        const PacketText packet(static_cast<const char*>(pCopyDataStruct->lpData),
                                pCopyDataStruct->cbData);
        m_requests.packets.push_back(packet.GetText());
    }
    return CFrameWnd::OnCopyData(pWnd, pCopyDataStruct);
}
