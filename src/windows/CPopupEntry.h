// What the popup browser window (CMyBrowser) and the notification popup (CNotiWnd) share:
// their window class "VAMOROBROWSER", their placement from a record and the work area, and
// their entry — shown at 20 % opacity below or right of its final place (or in it),
// brought in over ANIM_TIME steps of 100 ms while the opacity rises to full, the alert
// sound at the start, and the close timer once the entry is over.
//
// The owning window keeps one CPopupEntry, starts its own start timer (kStartTimer) with
// its own delay, and on expiry calls Begin; it hands every timer to OnTimer. Record fields read:
// ANIM (1), ANIM_TIME (10), SOUND ("ON"), CLOSESEC (3), and for the placement WW (220), HH (the
// owner's default), XX, YY (the work area's bottom-right corner less the size).
//
// An ANIM_TIME of 0 or less ends the entry at the first step, at full opacity in the final
// place, with no division by the step count.
//
// Thread: the UI thread; embedded in its window object and used only while its window
// exists.
#pragma once

#include "afx/Afx.h"
#include "packet/PacketText.h"
#include "windows/CLayeredWindowHelperST.h"

class CPopupEntry {
public:
    static constexpr UINT_PTR kStartTimer = 10000;
    static constexpr UINT_PTR kStepTimer = 10002;
    static constexpr UINT_PTR kCloseTimer = 10003;
    static constexpr UINT kStepMs = 100;
    static constexpr int kDefaultWidth = 220;
    static constexpr WORD kAlertSound = 313;
    static constexpr WORD kProgramIcon = 128;
    static inline const char16_t* const kClassName = u"VAMOROBROWSER";

    // Registers the shared window class (CS_OWNDC | CS_HREDRAW | CS_VREDRAW, the default
    // window procedure, icon 128, the window colour, no cursor, no menu); a class that is
    // there already counts as registered. Returns the class name.
    static LPCWSTR RegisterWindowClass();

    // The final rectangle from the record's WW, HH, XX, YY over the work area, `height`
    // being the default of HH.
    static RECT FinalRectFrom(const PacketText& record, int defaultHeight);
    // Where the window is created: the final rectangle for ANIM 1, else moved down by its
    // height.
    static RECT CreationRect(const RECT& finalRect, const PacketText& record);

    void SetFinalRect(const RECT& finalRect) { m_rcFinal = finalRect; }
    const RECT& FinalRect() const { return m_rcFinal; }
    int StepCount() const { return m_nStep; }

    // The start of the entry: 20 % opacity (the window shown opaque and no longer layered
    // when that fails), the window moved beside its final place for ANIM 2 and 3, the
    // alert sound when SOUND is exactly "ON", and the step timer.
    void Begin(CWnd& window, const PacketText& record);
    // The entry's own timers: kStepTimer is one step (see the header comment; the last
    // starts the close timer when CLOSESEC > 0), kCloseTimer posts WM_CLOSE once. Other
    // timers are left alone.
    void OnTimer(CWnd& window, const PacketText& record, UINT_PTR nIDEvent);

private:
    void Step(CWnd& window, const PacketText& record);
    void MoveTo(CWnd& window, int x, int y) const;
    static void StartCloseTimer(CWnd& window, const PacketText& record);

    int m_nStep = 0;
    RECT m_rcFinal{};
    CLayeredWindowHelperST m_layered;
};
