/*
 * Builds the text of a desktop entry from a Windows command line. Compose refuses commands that
 * cannot be expressed, splits the rest, maps the program to its Linux path and joins the Exec line
 * from arguments passed one by one through ExecArgument. Two layers of escaping apply there, in
 * this order: the quoting of the argument, then StringValue for the file format. OwnerLine has an
 * encoding of its own, because it is compared as a whole line and not read by the desktop.
 */
#include "win32/advapi32/AutoStartEntry.h"

#include "win32/kernel32/CommandLineSplitter.h"
#include "win32/kernel32/Utf8Convert.h"
#include "win32/kernel32/WinPath.h"

namespace lumeno::win32 {
namespace {

constexpr std::string_view kReserved = " \t\n\r\"'\\><~|&;$*?#()`";
constexpr std::string_view kEscapedInQuotes = "\"`$\\";

bool IsControl(char16_t c) { return c < 0x20 || c == 0x7F; }

bool HasForbiddenControl(std::u16string_view text) {
    for (char16_t c : text) {
        if (IsControl(c) && c != u'\t' && c != u'\n' && c != u'\r') return true;
    }
    return false;
}

bool IsAbsoluteWindowsPath(std::u16string_view path) {
    // Tests the shape only: "C:\a" and "\a" pass, "C:a" does not, since it depends on the drive's
    // current folder. Whether the path has a Linux file is settled by LinuxPathFromWindows.
    return (path.size() >= 3 && path[1] == u':' && (path[2] == u'\\' || path[2] == u'/')) ||
           (!path.empty() && (path[0] == u'\\' || path[0] == u'/'));
}

// The Desktop Entry string escapes, and a leading blank kept as \s.
std::string StringValue(std::string_view text) {
    std::string value;
    for (char c : text) {
        switch (c) {
            case '\\':
                value += "\\\\";
                break;
            case '\n':
                value += "\\n";
                break;
            case '\t':
                value += "\\t";
                break;
            case '\r':
                value += "\\r";
                break;
            default:
                value += c;
        }
    }
    // Blanks after the '=' of an entry line are not part of the value, so a plain leading one
    // would be lost.
    if (!value.empty() && value.front() == ' ') value.replace(0, 1, "\\s");
    return value;
}

// A name for people: control characters become '?'.
std::string ReadableName(std::u16string_view name) {
    std::u16string readable(name);
    for (char16_t& c : readable) {
        // Line breaks and tabs are replaced as well, before StringValue sees them, so a name shows
        // no escapes for them.
        if (IsControl(c)) c = u'?';
    }
    return StringValue(Utf8FromUtf16(readable));
}

// The prefix as an exact, plain value: '%', '\' and control bytes as %XX.
std::string Encoded(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : text) {
        // '%' is encoded too, so that two different prefixes never give the same text: "/a%b"
        // becomes "/a%25b". Line breaks must go because the owner line is searched for line by
        // line. Bytes from 0x80 up stay as they are.
        if (c < 0x20 || c == 0x7F || c == '%' || c == '\\') {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0xF];
        } else {
            encoded += static_cast<char>(c);
        }
    }
    return encoded;
}

}  // namespace

std::string AutoStartEntry::ExecArgument(std::string_view argument) {
    // An empty argument needs the quotes, or it would vanish between two blanks.
    const bool quote = argument.empty() || argument.find_first_of(kReserved) != std::string::npos;
    std::string quoted = quote ? "\"" : "";
    for (char c : argument) {
        // The argument 50% $x becomes "50%% \$x" here, and StringValue then doubles the backslash:
        // "50%% \\$x". A '%' alone does not call for quotes.
        if (quote && kEscapedInQuotes.find(c) != std::string_view::npos) quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    if (quote) quoted += '"';
    return StringValue(quoted);
}

std::string AutoStartEntry::OwnerLine(const std::string& prefix) {
    return "X-Lumeno-Prefix=" + Encoded(prefix);
}

std::optional<std::string> AutoStartEntry::Compose(std::u16string_view name,
                                                   std::u16string_view command,
                                                   const std::string& session,
                                                   const std::string& prefix) {
    if (HasForbiddenControl(command)) return std::nullopt;
    const SplitCommandLine split = CommandLineSplitter::Split(command);
    if (!IsAbsoluteWindowsPath(split.program)) return std::nullopt;
    const std::optional<std::string> program = LinuxPathFromWindows(split.program);
    if (!program || program->empty() || program->find('=') != std::string::npos)
        return std::nullopt;
    // env reads assignments up to the first argument without '=', so both variables must come
    // before the program. The program's own arguments may hold '=' freely.
    std::string exec = "env";
    if (!session.empty()) exec += " " + ExecArgument("LUMENO_SESSION_DIR=" + session);
    exec += " " + ExecArgument("LUMENO_PREFIX=" + prefix);
    exec += " " + ExecArgument(*program);
    for (const std::u16string& argument : split.arguments)
        exec += " " + ExecArgument(Utf8FromUtf16(argument));
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           ReadableName(name) +
           "\n"
           "Exec=" +
           exec + "\n" + OwnerLine(prefix) + "\n";
}

}  // namespace lumeno::win32
