/*
 * Turns one alert record into a popup window and answers its messages from that record. Create
 * copies the record first, because placement, WM_CREATE and the later paints, timers and clicks
 * all read the copy. OnCreate builds the button, icon and font and arms the start timer, whose
 * tick makes BeginEntry hand over to CPopupEntry. Draw paints the popup and records the click area
 * that OnLButtonDown tests before OpenRoom messages the main window. The object ends itself in
 * PostNcDestroy.
 */
#include "notify/CNotiWnd.h"

#include <iterator>
#include <string>

#include "app/PointerLoan.h"
#include "app/UserMessages.h"
#include "notify/CMemoryDC.h"

namespace {

constexpr UINT kStartDelayMs = 10;
constexpr DWORD kWindowStyle = WS_POPUP | WS_SYSMENU;
constexpr int kPictureSize = 29;
constexpr int kTitleLeft = 30;
constexpr int kTitleTop = 3;
constexpr int kMessageMargin = 10;
constexpr int kMessageTop = 40;
constexpr UINT kTitleFormat = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
constexpr UINT kMessageFormat = DT_WORDBREAK | DT_EXPANDTABS | DT_EXTERNALLEADING | DT_END_ELLIPSIS;

struct AlertKind {
    const char16_t* name;  // null: every other kind
    UINT icon;
    UINT closeButton;
    COLORREF header;
};

constexpr AlertKind kKinds[] = {
    {u"buy", 316, 315, RGB(250, 225, 237)},
    {u"sell", 322, 321, RGB(212, 223, 242)},
    {u"evt", 319, 318, RGB(255, 237, 212)},
    {nullptr, 320, 317, RGB(212, 233, 242)},
};

// The first match wins and the row with the null name matches everything, so that row must stay
// last. The comparison is exact: "Buy" gets the last row, not the first.
const AlertKind& KindOf(const std::u16string& kind) {
    for (const AlertKind& entry : kKinds) {
        if (entry.name == nullptr || kind == entry.name) return entry;
    }
    return kKinds[std::size(kKinds) - 1];
}

}  // namespace

CNotiWnd::CNotiWnd() = default;

CNotiWnd::~CNotiWnd() = default;

BOOL CNotiWnd::Create(const PacketText& record, CWnd* parent) {
    const LPCWSTR className = CPopupEntry::RegisterWindowClass();
    // The popup outlives this call, so it keeps its own copy. It must be set before CreateEx,
    // which sends WM_CREATE before it returns, and OnCreate reads the record.
    m_pRecord = std::make_unique<PacketText>(record.GetText());
    m_entry.SetFinalRect(CPopupEntry::FinalRectFrom(*m_pRecord, kDefaultHeight));
    // The creation rectangle is worked out from the final one, so the final one is set first.
    const RECT creation = CPopupEntry::CreationRect(m_entry.FinalRect(), *m_pRecord);
    return CreateEx(WS_EX_LAYERED, className, m_pRecord->GetValue(u"DLGTIT", u"Vamoro").c_str(),
                    kWindowStyle, creation.left, creation.top, creation.right - creation.left,
                    creation.bottom - creation.top,
                    parent != nullptr ? parent->GetSafeHwnd() : nullptr, nullptr);
}

const MessageMap& CNotiWnd::ClassMessageMap() {
    static const MessageMap map(&CWnd::ClassMessageMap,
                                {
                                    MapMessage<WM_CREATE, &CNotiWnd::OnCreate>(),
                                    MapMessage<WM_TIMER, &CNotiWnd::OnTimer>(),
                                    MapMessage<WM_PAINT, &CNotiWnd::OnPaint>(),
                                    MapMessage<WM_ERASEBKGND, &CNotiWnd::OnEraseBkgnd>(),
                                    MapMessage<WM_SETCURSOR, &CNotiWnd::OnSetCursor>(),
                                    MapMessage<WM_LBUTTONDOWN, &CNotiWnd::OnLButtonDown>(),
                                    MapCommand<kCloseButtonId, &CNotiWnd::OnCloseButton>(),
                                });
    return map;
}

const MessageMap& CNotiWnd::GetMessageMap() const { return ClassMessageMap(); }

// The object must come from new, and nothing may touch it once its window is gone.
void CNotiWnd::PostNcDestroy() { delete this; }

int CNotiWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
    if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
    const AlertKind& kind = KindOf(m_pRecord->GetValue(u"KIND"));
    RECT window{};
    GetWindowRect(&window);
    // The window style has no frame, so the window's width is also the client width.
    const int width = window.right - window.left;
    // At a width of 220 the button spans x 191 to 220; loading its bitmap then resizes it to the
    // picture.
    m_btnClose.Create(u"닫기", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                      RECT{width - kPictureSize, 0, width, kPictureSize}, this, kCloseButtonId);
    m_btnClose.LoadButtonBitmap(kind.closeButton);
    m_bmpIcon.LoadBitmap(kind.icon);
    m_crHeader = kind.header;
    // The size is in tenths of a point: 90 is 9 points.
    m_font.CreatePointFont(90, u"Malgun Gothic");
    SetTimer(CPopupEntry::kStartTimer, kStartDelayMs);
    return 0;
}

void CNotiWnd::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == CPopupEntry::kStartTimer) BeginEntry();
    // CPopupEntry is passed every timer, the start timer included, after BeginEntry has run for
    // it.
    m_entry.OnTimer(*this, *m_pRecord, nIDEvent);
    CWnd::OnTimer(nIDEvent);
}

void CNotiWnd::BeginEntry() {
    // A window timer repeats until killed, so without this the entry would begin again on each
    // tick.
    KillTimer(CPopupEntry::kStartTimer);
    m_entry.Begin(*this, *m_pRecord);
    SetForegroundWindow();
}

void CNotiWnd::OnPaint() {
    CPaintDC dc(this);
    Draw(dc);
}

void CNotiWnd::Draw(CDC& target) {
    RECT client{};
    GetClientRect(&client);
    // Its destructor copies the finished picture to the target when Draw returns, so everything
    // selected into it is put back before then.
    CMemoryDC dc(&target, &client);
    const int width = client.right;
    const int height = client.bottom;
    dc.FillSolidRect(0, 0, width, kHeaderHeight, m_crHeader);

    CDC pictures;
    pictures.CreateCompatibleDC(&dc);
    CBitmap* previous = pictures.SelectObject(&m_bmpIcon);
    dc.BitBlt(0, 0, kPictureSize, kPictureSize, &pictures, 0, 0, SRCCOPY);
    // Frees the icon bitmap for the next paint, as it can be selected into only one DC at a time.
    pictures.SelectObject(previous);

    CFont* previousFont = dc.SelectObject(&m_font);
    dc.SetBkMode(TRANSPARENT);
    // At a width of 220 the title runs from x 30 to 190, ending just short of the close button at
    // 191.
    RECT title{kTitleLeft, kTitleTop, width - kTitleLeft, kHeaderHeight};
    dc.DrawText(m_pRecord->GetValue(u"ROOMNM"), &title, kTitleFormat);
    // Worked out again at each paint, so the click area follows the client size: 220 by 160 gives
    // 10, 40, 210, 150.
    m_rcClick = {kMessageMargin, kMessageTop, width - kMessageMargin, height - kMessageMargin};
    // DrawText gets a copy, which leaves the click area as it was set.
    RECT message = m_rcClick;
    dc.DrawText(m_pRecord->GetValue(u"NMSG"), &message, kMessageFormat);
    dc.SelectObject(previousFont);
}

BOOL CNotiWnd::OnEraseBkgnd(HDC hDC) {
    RECT client{};
    GetClientRect(&client);
    CDC::FromHandle(hDC)->FillSolidRect(&client, kBackground);
    return TRUE;
}

BOOL CNotiWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    // pWnd is the window under the mouse, which can be a child; such a case goes to the base
    // class.
    if (pWnd != this) return CWnd::OnSetCursor(pWnd, nHitTest, message);
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    return TRUE;
}

void CNotiWnd::OnLButtonDown(UINT nFlags, POINT point) {
    CWnd::OnLButtonDown(nFlags, point);
    // Before the first paint the rectangle is empty and contains no point, so a press does
    // nothing.
    if (::PtInRect(&m_rcClick, point)) OpenRoom();
}

// Posted, not sent: the button's own click handling finishes before the window, and with it this
// object and its button, is destroyed.
void CNotiWnd::OnCloseButton() { PostMessage(WM_CLOSE); }

void CNotiWnd::OpenRoom() const {
    const std::u16string room = m_pRecord->GetValue(u"ROOMNM");
    PacketText open(9000);
    open.SetNumber(u"CMD", 20);
    open.SetValue(u"TIT", room);
    open.SetValue(u"DLGTIT", room);
    open.SetNumber(u"TP", 2);
    const std::string number = std::to_string(m_pRecord->GetNumber(u"ROOMNO", 0));
    // The digits and sign are ASCII, so widening each char is enough; room 42 gives "chat?seq=42".
    open.SetValue(u"URL", u"chat?seq=" + std::u16string(number.begin(), number.end()));
    const PointerLoan loan(&open);
    CWnd* main = AfxGetMainWnd();
    // SendMessage returns only after the main window has handled the message, so a pointer to this
    // local record holds long enough.
    if (main != nullptr) main->SendMessage(UWM_PACKET, reinterpret_cast<WPARAM>(&open), 0);
}
