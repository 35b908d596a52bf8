// Text of other processes (window titles and class names, tray tips, menu items, message
// box texts) as the control tool prints it on a terminal: in double quotes, with '"' and
// '\' after a backslash, and every control and format character — Unicode's Cc and Cf: the
// C0 and C1 controls and DEL, bidirectional embeddings, overrides and isolates (U+202E …),
// zero-width characters, the byte order mark —, the line and paragraph separators U+2028
// and U+2029 (which many readers take for line ends) and every unpaired surrogate written as
// \u{XXXX} (hexadecimal, at least four digits). So nothing a page puts in its title reaches
// the terminal but visible characters: no escape sequence, no reordering of the line, no
// line of its own making.
//
// Thread: pure functions.
#pragma once

#include <string>
#include <string_view>

namespace lumeno::win32 {

class TerminalText {
public:
    // UTF-8 for the terminal.
    static std::string Quoted(std::u16string_view text);
};

}  // namespace lumeno::win32
