// The auto-start entry (page command 30): a value under the machine-wide Run key
// HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Run, whose name and command
// the caller gives (the dispatcher uses "LUMENO" and the program's quoted path). Windows
// starts the command at logon; here the platform mirrors the value as an autostart entry
// of the user's desktop session.
//
// enable: writes the command as a REG_SZ value; false when the name or the command is
// empty or the key cannot be written. Windows always has the Run key; a new prefix may
// not have it yet, so it is made when missing.
// disable: deletes the value; false when the key cannot be opened or there is no such
// value (nothing changes then).
// Registry failures are reported only through the result.
//
// Thread: the UI thread (any thread would do: it keeps no state).
#pragma once

#include <string>

bool SetAutoStart(bool enable, const std::u16string& valueName, const std::u16string& command);
