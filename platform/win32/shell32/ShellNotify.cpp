/*
 * Keeps the tray's icons, each known by its window and id, and adds a balloon to a list when a
 * message brings one. The user lock is held for the whole call, since the icon pointer found at
 * the start leads into a shared vector.
 */
#include "win32/shell32/ShellNotify.h"

#include <algorithm>

#include "win32/base/Clock.h"
#include "win32/kernel32/WinError.h"
#include "win32/win32u/TrayArea.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/WindowTable.h"

using namespace lumeno::win32;

namespace {

// A field filled to its last character has no terminator; the search then stops at N and the whole
// array is taken.
template <std::size_t N>
std::u16string Text(const WCHAR (&field)[N]) {
    return std::u16string(field, std::find(field, field + N, u'\0'));
}

// Fields without their flag keep their old value, so a modify can change the tip alone.
void Apply(TrayIcon& icon, const NOTIFYICONDATAW& d) {
    if (d.uFlags & NIF_MESSAGE) icon.callbackMessage = d.uCallbackMessage;
    if (d.uFlags & NIF_ICON) icon.icon = d.hIcon;
    if (d.uFlags & NIF_TIP) icon.tip = Text(d.szTip);
    // An empty text adds no balloon.
    if ((d.uFlags & NIF_INFO) && d.szInfo[0] != 0) {
        TrayArea::Instance().balloons.push_back({icon.owner, icon.id, Text(d.szInfoTitle),
                                                 Text(d.szInfo), d.dwInfoFlags, Clock::Now()});
    }
}

}  // namespace

BOOL Shell_NotifyIconW(DWORD message, PNOTIFYICONDATAW data) {
    UserLock lock;
    if (data == nullptr || data->cbSize != sizeof(NOTIFYICONDATAW) ||
        WindowTable::Instance().Find(data->hWnd) == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    TrayArea& area = TrayArea::Instance();
    TrayIcon* icon = area.Find(data->hWnd, data->uID);
    switch (message) {
        case NIM_ADD: {
            if (icon != nullptr) return FALSE;
            TrayIcon added;
            added.owner = data->hWnd;
            added.id = data->uID;
            area.icons.push_back(added);
            // Applied after the owner and id are set, because a balloon copies both.
            Apply(area.icons.back(), *data);
            return TRUE;
        }
        case NIM_MODIFY:
            if (icon == nullptr) return FALSE;
            Apply(*icon, *data);
            return TRUE;
        case NIM_DELETE:
            if (icon == nullptr) return FALSE;
            // The pointer's distance from the vector's start gives the index to erase.
            area.icons.erase(area.icons.begin() + (icon - area.icons.data()));
            return TRUE;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
    }
}
