/*
 * Lets a test install and start peer programs, wait for them to end, and read windows and message
 * boxes from the desktop tool's text listing. The lookups each run the tool afresh and parse its
 * lines, so a result describes the desktop at the moment of that call.
 */
#include "PeerFixture.h"

#include <sys/wait.h>

#include "support/ProgramFiles.h"
#include "win32/kernel32/Utf8Convert.h"

namespace lumeno::peers::testing {

namespace fs = std::filesystem;
using win32::testing::ChildProcess;

namespace {

// The value of `key=word` in a line of `lumeno-desktop list`.
std::string Word(const std::string& line, const std::string& key) {
    // The leading space keeps a key from matching the tail of a longer one. The same space and the
    // equals sign are the 2 added below.
    const std::size_t start = line.find(" " + key + "=");
    if (start == std::string::npos) return {};
    const std::size_t value = start + key.size() + 2;
    return line.substr(value, line.find(' ', value) - value);
}

// A code point as UTF-8.
std::string Utf8(char32_t c) {
    std::u16string units;
    if (c < 0x10000) {
        units += static_cast<char16_t>(c);
    } else {
        // A code point above 0xFFFF is split into a surrogate pair: U+1F600 leaves 0xF600, which
        // gives 0xD83D and 0xDE00.
        c -= 0x10000;
        units += static_cast<char16_t>(0xD800 + (c >> 10));
        units += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
    return win32::Utf8FromUtf16(units);
}

}  // namespace

std::optional<std::string> PeerFixture::ListedText(const std::string& line,
                                                   const std::string& key) {
    const std::string opening = " " + key + "=\"";
    std::size_t i = line.find(opening);
    if (i == std::string::npos) return std::nullopt;
    std::string value;
    for (i += opening.size(); i < line.size() && line[i] != '"'; ++i) {
        // A backslash that ends the line has nothing to escape and is kept as it stands.
        if (line[i] != '\\' || i + 1 >= line.size()) {
            value += line[i];
            continue;
        }
        const char escaped = line[++i];
        const std::size_t close = line.find('}', i);
        if (escaped == 'u' && i + 1 < line.size() && line[i + 1] == '{' &&
            close != std::string::npos) {
            // \u{XXXX}: a control or format character, as the tool prints one.
            value += Utf8(
                static_cast<char32_t>(std::stoul(line.substr(i + 2, close - i - 2), nullptr, 16)));
            // Moves to the closing brace, and the loop's own step then passes it. Other escapes
            // just lose their backslash, so \" gives a quote.
            i = close;
        } else {
            value += escaped;
        }
    }
    return value;
}

fs::path PeerFixture::Install(const std::string& program, const std::string& path) {
    const fs::path target = temp() / path;
    testing_files::PlaceProgram(program, target);
    return target;
}

std::unique_ptr<ChildProcess> PeerFixture::Start(const fs::path& program,
                                                 const std::vector<std::string>& arguments) {
    return std::make_unique<ChildProcess>(program.string(), arguments);
}

std::optional<int> PeerFixture::AwaitExit(ChildProcess& process,
                                          std::chrono::milliseconds timeout) {
    std::optional<int> status;
    // Waiting 0 ms at a time lets this process go on handling messages, so a child that sends it
    // one is not left hanging.
    PumpUntil(
        [&] {
            status = process.Wait(0ms);
            return status.has_value();
        },
        timeout);
    // A process ended by a signal has no exit status and gives nullopt, just like a timeout.
    if (!status || !WIFEXITED(*status)) return std::nullopt;
    return WEXITSTATUS(*status);
}

std::optional<std::string> PeerFixture::WindowText(const std::string& className, HWND parent) {
    for (const std::string& line : RunTool({"list"}).lines) {
        if (ListedText(line, "class") != className) continue;
        if (parent != nullptr && Word(line, "parent") != Hex(parent)) continue;
        return ListedText(line, "text");
    }
    return std::nullopt;
}

HWND PeerFixture::ListedWindow(const std::string& className) {
    for (const std::string& line : RunTool({"list"}).lines) {
        // The handle is the first word of the line, so the text up to the first space is
        // converted.
        if (ListedText(line, "class") == className)
            return HandleFrom(line.substr(0, line.find(' ')));
    }
    return nullptr;
}

std::optional<std::string> PeerFixture::OpenMessageBox() {
    for (const std::string& line : RunTool({"list"}).lines) {
        if (line.rfind("msgbox ", 0) == 0) return ListedText(line, "text");
    }
    return std::nullopt;
}

std::string PeerFixture::Unique(const std::string& stem) const {
    // The name of the case's own temporary folder serves as the distinguishing part.
    return stem + "-" + temp().filename().string();
}

}  // namespace lumeno::peers::testing
