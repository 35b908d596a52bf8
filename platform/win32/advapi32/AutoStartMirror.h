// Mirrors the machine's Run key (HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Run) as
// freedesktop autostart entries, so the user's desktop session starts at login what
// Windows would start at logon. The Run values are the truth; the entries follow them:
//
// - each REG_SZ value with a name gets "<folder>/<name>.desktop" (AutoStartEntry.h; the
//   name escaped as mutex file names are, MutexName.h, so it stays one file name), written
//   atomically (AtomicFileSaver) when it is missing or differs;
// - an entry this prefix wrote (its owner line, AutoStartEntry::OwnerLine) whose value is
//   gone, or whose command has no entry any more, is removed;
// - a file of that name that this prefix did not write (the user's own, another prefix's)
//   is left alone, and the value then has no entry.
// The folder is $XDG_CONFIG_HOME/autostart when XDG_CONFIG_HOME is an absolute path, else
// $HOME/.config/autostart (made when an entry is written).
//
// Thread: called by the registry after each change of a value of the machine hive,
// under the hive's lock (HiveStore::Modify), so processes changing the key at the same
// time leave the entries of the last change.
#pragma once

#include <string>

#include "win32/advapi32/Hive.h"

namespace lumeno::win32 {

class AutoStartMirror {
public:
    static void Follow(const Hive& machine);
    // The autostart folder as above; empty when neither variable gives one.
    static std::string Folder();
};

}  // namespace lumeno::win32
