// Activation, focus and capture changes with their messages (see Activation.h).
// Callers hold the UserLock; windows may be destroyed by the messages sent.
#pragma once

#include "win32/WinTypes.h"

namespace lumeno::win32 {

// Makes the top-level window active; with `raise` it is first brought to the front of its
// band (SetWindowPos HWND_TOP).
void Activate(HWND topLevel, bool raise);
// Hands the activation on when the active window goes away or is hidden or minimised.
void ActivateNext(HWND leaving);
// Whether implicit activation (showing, clicking, hand-over) may pick this window.
bool TakesImplicitActivation(HWND hwnd);
HWND ChangeFocus(HWND hwnd);
HWND ChangeCapture(HWND hwnd);

}  // namespace lumeno::win32
