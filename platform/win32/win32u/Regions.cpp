/*
 * Gives a window its region and copies that region back out on request. Both calls take the
 * UserLock and then the GdiLock, since they use the window table and the GDI object table
 * together. The window stores just a handle, so a read looks the region up again and copies its
 * contents into the caller's region.
 */
#include "win32/win32u/Regions.h"

#include <algorithm>

#include "win32/gdi32/GdiLock.h"
#include "win32/gdi32/GdiObjects.h"
#include "win32/kernel32/WinError.h"
#include "win32/user32/UserErrors.h"
#include "win32/win32u/PaintState.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/Window.h"
#include "win32/win32u/WindowTable.h"

using namespace lumeno::win32;

int GetWindowRgn(HWND hWnd, HRGN region) {
    UserLock lock;
    GdiLock gdi;
    Window* w = WindowTable::Instance().Find(hWnd);
    Region* target = GdiObjects::Instance().FindRegion(region);
    if (w == nullptr || target == nullptr || w->region == nullptr) return ERROR_REGION;
    *target = *GdiObjects::Instance().FindRegion(w->region);
    if (target->rects.empty()) return NULLREGION;
    return target->rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int SetWindowRgn(HWND hWnd, HRGN region, BOOL redraw) {
    UserLock lock;
    GdiLock gdi;
    Window* w = WindowTable::Instance().Find(hWnd);
    if (w == nullptr || w->thread != std::this_thread::get_id()) {
        SetLastError(w == nullptr ? ERROR_INVALID_WINDOW_HANDLE : ERROR_ACCESS_DENIED);
        return 0;
    }
    if (region != nullptr && GdiObjects::Instance().FindRegion(region) == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Runs after all checks, so a failed call leaves the old region in place; passing the handle
    // already held must not delete it.
    if (w->region != nullptr && w->region != region) GdiObjects::Instance().Delete(w->region);
    w->region = region;
    if (redraw && w->IsShown()) InvalidateArea(w, nullptr, true, true, true);
    return 1;
}
