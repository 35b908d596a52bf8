/*
 * Under the user lock, records a revoke only for a handle the window table knows, then reports it
 * as not registered.
 */
#include "win32/ole32/DragDrop.h"

#include "win32/win32u/Recorder.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/WindowTable.h"

using namespace lumeno::win32;

HRESULT RevokeDragDrop(HWND hwnd) {
    UserLock lock;
    if (WindowTable::Instance().Find(hwnd) == nullptr) return DRAGDROP_E_INVALIDHWND;
    Recorder::Instance().RecordRevokeDragDrop(hwnd);
    return DRAGDROP_E_NOTREGISTERED;
}
