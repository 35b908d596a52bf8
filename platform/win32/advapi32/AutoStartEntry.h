// The freedesktop autostart entry (Desktop Entry format) that mirrors one value of the
// machine's Run key, so that the user's desktop session starts at login what Windows
// would start at logon.
//
// The value's command is a Windows command line: a program with an absolute path (drive
// or rooted; WinPath.h maps it to its Linux file) and arguments, split by the Windows
// rules (CommandLineSplitter.h). The entry's Exec line starts it through env with
// LUMENO_SESSION_DIR and LUMENO_PREFIX set to the desktop session and prefix the registry
// belongs to, so it joins the same emulated desktop:
//
//   Exec=env LUMENO_SESSION_DIR=/run/user/1000/lumeno-session "LUMENO_PREFIX=/home/a b/.lumeno"
//   /opt/lumeno/Lumeno.exe
//
// Each argument is quoted by the Desktop Entry rules: one holding a reserved character
// (blank, tab, line break, quotes, backslash, > < ~ | & ; $ * ? # ( ) `) or nothing is put
// in double quotation marks with " ` $ \ escaped by a backslash; every % is written %%;
// then the whole line gets the string escapes (\\ \n \t \r), so a literal backslash in a
// quoted argument is four backslashes in the file.
//
// A command has no entry when its program has no absolute Linux path (a bare or relative
// name, another drive), when that path holds '=' (env would take it for a variable), or
// when the command holds a control character other than tab, line feed or carriage return.
//
// Thread: pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumeno::win32 {

class AutoStartEntry {
public:
    // The entry's text for the Run value `name` holding `command`; `session` and `prefix`
    // are absolute Linux folders (an empty session is left out of the Exec line).
    static std::optional<std::string> Compose(std::u16string_view name, std::u16string_view command,
                                              const std::string& session,
                                              const std::string& prefix);
    // The line that marks an entry as the mirror of a Run value of `prefix`'s registry.
    static std::string OwnerLine(const std::string& prefix);
    // One argument of an Exec line, quoted and escaped as above.
    static std::string ExecArgument(std::string_view argument);
};

}  // namespace lumeno::win32
