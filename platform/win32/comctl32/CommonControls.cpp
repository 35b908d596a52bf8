/*
 * Loads nothing; the call only checks the structure's size field.
 */
#include "win32/comctl32/CommonControls.h"

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* picce) {
    return picce != nullptr && picce->dwSize == sizeof(INITCOMMONCONTROLSEX) ? TRUE : FALSE;
}
