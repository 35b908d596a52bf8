/*
 * Translates a mouse command into a non-client hit-test code; the codes run in another order than
 * the commands, so a switch and not an offset does it.
 */
#include "browser/MouseCommands.h"

#include "win32/Windows.h"

int MouseCommandHitTest(int command) {
    switch (command) {
        case 10:
            return HTCAPTION;
        case 11:
            return HTTOP;
        case 12:
            return HTBOTTOM;
        case 13:
            return HTTOPLEFT;
        case 14:
            return HTBOTTOMRIGHT;
        case 15:
            return HTTOPRIGHT;
        case 16:
            return HTBOTTOMLEFT;
        case 17:
            return HTLEFT;
        case 18:
            return HTRIGHT;
        default:
            // 0 equals HTNOWHERE, so it cannot be confused with the caption or a border.
            return 0;
    }
}
