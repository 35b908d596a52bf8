/*
 * Runs a popup's entry as a small state machine driven by the owner's timers. The owner stores the
 * final rectangle with SetFinalRect, then calls Begin, which puts the window at its starting place
 * and sets the step timer. Each tick counts m_nStep up, and Step derives opacity and position from
 * that count and m_rcFinal, not from where the window is now. The last step swaps the step timer
 * for the close timer. The record is read again at every step, so it must outlive the entry.
 */
#include "windows/CPopupEntry.h"

#include <algorithm>
#include <cstdint>

#include "windows/WorkArea.h"

namespace {

constexpr UINT kFullRedraw = RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE;
constexpr int kAppearInPlace = 1;
constexpr int kSlideUp = 2;
constexpr int kSlideFromRight = 3;
// The longest interval a timer takes; a record's CLOSESEC beyond it waits this long.
constexpr std::int64_t kLongestTimerMs = 0x7FFFFFFF;

// Records come from other programs: sums of their numbers are kept inside int.
int ClampToInt(std::int64_t value) {
    // The bounds are tested in 64 bits before narrowing: 2147483647 + 220 stays 2147483647 instead
    // of wrapping to a negative edge.
    return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// from − length × step / steps, for the slides.
int Slid(int from, std::int64_t length, int step, int steps) {
    // Multiplying before dividing keeps the fraction: from 1000 with length 200, step 3 of 10
    // gives 1000 - 600 / 10 = 940. At step == steps the whole length is taken off, so the slide
    // lands exactly.
    return ClampToInt(from - length * step / steps);
}

}  // namespace

LPCWSTR CPopupEntry::RegisterWindowClass() {
    WNDCLASSW windowClass{};
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = ::DefWindowProcW;
    windowClass.hInstance = AfxGetInstanceHandle();
    windowClass.hIcon = ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(kProgramIcon));
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = kClassName;
    AfxRegisterClass(&windowClass);
    return kClassName;
}

RECT CPopupEntry::FinalRectFrom(const PacketText& record, int defaultHeight) {
    RECT area{};
    GetWorkArea(&area);
    const int width = record.GetNumber(u"WW", kDefaultWidth);
    const int height = record.GetNumber(u"HH", defaultHeight);
    // The defaults put the window in the corner: with a work area ending at 1920 and WW 220, x is
    // 1700.
    const int x = record.GetNumber(u"XX", area.right - width);
    const int y = record.GetNumber(u"YY", area.bottom - height);
    return {x, y, ClampToInt(std::int64_t{x} + width), ClampToInt(std::int64_t{y} + height)};
}

RECT CPopupEntry::CreationRect(const RECT& finalRect, const PacketText& record) {
    if (record.GetNumber(u"ANIM", kAppearInPlace) == kAppearInPlace) return finalRect;
    // bottom * 2 - top is bottom plus the height: top 800 and bottom 1000 give a window from 1000
    // to 1200.
    return {finalRect.left, finalRect.bottom, finalRect.right,
            ClampToInt(std::int64_t{finalRect.bottom} * 2 - finalRect.top)};
}

void CPopupEntry::Begin(CWnd& window, const PacketText& record) {
    if (!m_layered.ApplyOpacityPercent(window.GetSafeHwnd(), 1)) {
        // A layered window whose attributes were never set is not drawn, so the style is dropped
        // and the whole window repainted.
        window.ModifyStyleEx(WS_EX_LAYERED, 0);
        window.RedrawWindow(nullptr, nullptr, kFullRedraw);
    }
    const int anim = record.GetNumber(u"ANIM", kAppearInPlace);
    if (anim == kSlideUp) MoveTo(window, m_rcFinal.left, m_rcFinal.bottom);
    if (anim == kSlideFromRight) MoveTo(window, m_rcFinal.right, m_rcFinal.top);
    if (record.GetValue(u"SOUND", u"ON") == u"ON") {
        ::PlaySoundW(MAKEINTRESOURCEW(kAlertSound), AfxGetInstanceHandle(),
                     SND_RESOURCE | SND_ASYNC);
    }
    window.SetTimer(kStepTimer, kStepMs);
}

void CPopupEntry::OnTimer(CWnd& window, const PacketText& record, UINT_PTR nIDEvent) {
    if (nIDEvent == kStepTimer) {
        Step(window, record);
    } else if (nIDEvent == kCloseTimer) {
        // Timers repeat until killed; otherwise WM_CLOSE would be posted again at each interval
        // while the window lives.
        window.KillTimer(kCloseTimer);
        window.PostMessage(WM_CLOSE);
    }
}

void CPopupEntry::Step(CWnd& window, const PacketText& record) {
    ++m_nStep;
    const int steps = record.GetNumber(u"ANIM_TIME", 10);
    const int anim = record.GetNumber(u"ANIM", kAppearInPlace);
    if (m_nStep >= steps) {
        window.KillTimer(kStepTimer);
        m_layered.ApplyOpacityPercent(window.GetSafeHwnd(), 100);
        if (anim == kSlideUp || anim == kSlideFromRight) {
            MoveTo(window, m_rcFinal.left, m_rcFinal.top);
        }
        StartCloseTimer(window, record);
    }
    // Only a positive count gets past here. Its last step runs on harmlessly: step 10 of 10 gives
    // 100 percent and the final place again.
    if (steps <= 0) return;
    const int percent = static_cast<int>(static_cast<double>(m_nStep) * 100.0 / steps);
    m_layered.ApplyOpacityPercent(window.GetSafeHwnd(), percent);
    const std::int64_t width = std::int64_t{m_rcFinal.right} - m_rcFinal.left;
    const std::int64_t height = std::int64_t{m_rcFinal.bottom} - m_rcFinal.top;
    if (anim == kSlideUp) {
        MoveTo(window, m_rcFinal.left, Slid(m_rcFinal.bottom, height, m_nStep, steps));
    } else if (anim == kSlideFromRight) {
        MoveTo(window, Slid(m_rcFinal.right, width, m_nStep, steps), m_rcFinal.top);
    }
}

void CPopupEntry::MoveTo(CWnd& window, int x, int y) const {
    // SWP_NOSIZE makes the zero sizes ignored; SWP_NOACTIVATE leaves the keyboard focus where the
    // user has it.
    window.SetWindowPos(&CWnd::wndTop, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void CPopupEntry::StartCloseTimer(CWnd& window, const PacketText& record) {
    const int seconds = record.GetNumber(u"CLOSESEC", 3);
    // With CLOSESEC at zero or below no timer is set, so the popup stays until something else
    // closes it.
    if (seconds <= 0) return;
    const std::int64_t ms = std::min<std::int64_t>(std::int64_t{seconds} * 1000, kLongestTimerMs);
    window.SetTimer(kCloseTimer, static_cast<UINT>(ms));
}
