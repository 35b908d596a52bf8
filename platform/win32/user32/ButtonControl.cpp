/*
 * Runs a push button whose only state of its own is a pressed flag in the window's extra bytes. A
 * left press sets the flag and takes the mouse capture; losing the capture, by release or to
 * another window, clears it and repaints. A release inside the client area is reported to the
 * parent, which also paints the button when it is owner-drawn.
 */
#include "win32/user32/ButtonControl.h"

#include "win32/user32/Buttons.h"
#include "win32/user32/WindowMessages.h"
#include "win32/user32/WindowStyles.h"
#include "win32/win32u/Activation.h"
#include "win32/win32u/DefaultProcedure.h"
#include "win32/win32u/Painting.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/WindowAttributes.h"
#include "win32/win32u/WindowClassRegistry.h"
#include "win32/win32u/WindowPlacement.h"
#include "win32/win32u/WindowRelations.h"

namespace lumeno::win32 {
namespace {

constexpr int kPressedSlot = 0;  // window extra bytes: whether the button is held down

bool Pressed(HWND h) { return GetWindowLongPtrW(h, kPressedSlot) != 0; }
void SetPressed(HWND h, bool pressed) { SetWindowLongPtrW(h, kPressedSlot, pressed ? 1 : 0); }

// The right and bottom edges are outside: in a client area 80 wide, x 79 is inside and x 80 is
// not. With the mouse captured, coordinates can also be negative.
bool CursorInside(HWND h, LPARAM l) {
    RECT r{};
    GetClientRect(h, &r);
    const int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void PaintOwnerDrawn(HWND h) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = Pressed(h) ? ODS_SELECTED : 0;
    item.hwndItem = h;
    item.hDC = dc;
    GetClientRect(h, &item.rcItem);
    SendMessageW(GetParent(h), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    EndPaint(h, &ps);
}

LRESULT ButtonProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    switch (m) {
        case WM_LBUTTONDOWN:
            SetPressed(h, true);
            SetCapture(h);
            InvalidateRect(h, nullptr, FALSE);
            return 0;
        case WM_LBUTTONUP: {
            // Read before the capture is released, because ReleaseCapture leads to
            // WM_CAPTURECHANGED, whose handler clears the pressed flag.
            const bool clicked = Pressed(h) && CursorInside(h, l);
            if (GetCapture() == h) ReleaseCapture();
            if (clicked) {
                // Sent last, with the capture already gone: the parent's handler may open a modal
                // box or destroy the button, and nothing here uses the window afterwards.
                SendMessageW(GetParent(h), WM_COMMAND,
                             MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(h)), BN_CLICKED),
                             reinterpret_cast<LPARAM>(h));
            }
            return 0;
        }
        case WM_CAPTURECHANGED:
            if (Pressed(h)) {
                SetPressed(h, false);
                InvalidateRect(h, nullptr, FALSE);
            }
            return 0;
        case WM_PAINT:
            // The low four style bits are one number for the kind of button, not separate flags,
            // so they are compared as a whole.
            if ((GetWindowLongW(h, GWL_STYLE) & 0x0F) == BS_OWNERDRAW) {
                PaintOwnerDrawn(h);
                return 0;
            }
            return DefWindowProcW(h, m, w, l);
        default:
            return DefWindowProcW(h, m, w, l);
    }
}

}  // namespace

void RegisterButtonClass() {
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS | CS_PARENTDC;
    wc.lpfnWndProc = ButtonProc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hCursor = reinterpret_cast<HCURSOR>(static_cast<ULONG_PTR>(32512));  // IDC_ARROW
    wc.lpszClassName = u"Button";
    WindowClassRegistry::Instance().Register(wc, true);
}

}  // namespace lumeno::win32
