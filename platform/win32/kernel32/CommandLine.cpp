/*
 * Builds the Windows command line on first request and keeps it. The arguments come from
 * SetArguments or, failing that, from /proc, and are cached in the shared State; the joined line
 * is made from them and cached too. SetArguments drops the cached line so that the next request
 * rebuilds it. All access to the state goes through its lock.
 */
#include "win32/kernel32/CommandLine.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <vector>

#include "win32/kernel32/ModuleFileName.h"
#include "win32/kernel32/Utf8Convert.h"

namespace lumeno::win32 {
namespace {

struct State {
    std::mutex lock;
    std::optional<std::vector<std::string>> arguments;  // after argv[0]
    std::optional<std::u16string> line;
};

State& TheState() {
    static auto* state = new State;  // never destroyed: the text must outlive every caller
    return *state;
}

// Each round starts at the NUL before an argument and ends at the next one. "app", "a" and "" are
// stored as app\0a\0\0 and give {"a", ""}, so empty arguments survive. An unreadable file gives no
// arguments.
std::vector<std::string> ArgumentsFromProc() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::size_t start = all.find('\0');  // skip argv[0]
    while (start != std::string::npos && start + 1 < all.size()) {
        const std::size_t end = all.find('\0', start + 1);
        arguments.push_back(
            all.substr(start + 1, end == std::string::npos ? end : end - start - 1));
        start = end;
    }
    return arguments;
}

bool NeedsQuotes(std::u16string_view argument) {
    return argument.empty() || argument.find_first_of(u" \t\n\v\"") != std::u16string_view::npos;
}

}  // namespace

void ProcessCommandLine::SetArguments(int argc, const char* const* argv) {
    State& state = TheState();
    std::lock_guard guard(state.lock);
    // Sets the list even when argc is 0 or 1, so an empty list counts as known and /proc is not
    // consulted.
    state.arguments.emplace();
    for (int i = 1; i < argc; ++i) state.arguments->emplace_back(argv[i]);
    state.line.reset();
}

std::vector<std::string> ProcessCommandLine::Arguments() {
    State& state = TheState();
    std::lock_guard guard(state.lock);
    if (!state.arguments) state.arguments = ArgumentsFromProc();
    return *state.arguments;
}

// Backslashes are counted in runs, because their meaning depends on what follows the run.
std::u16string ProcessCommandLine::QuoteArgument(std::u16string_view argument) {
    if (!NeedsQuotes(argument)) return std::u16string(argument);
    std::u16string quoted = u"\"";
    for (std::size_t i = 0;; ++i) {
        std::size_t backslashes = 0;
        while (i < argument.size() && argument[i] == u'\\') ++i, ++backslashes;
        if (i == argument.size()) {
            quoted.append(backslashes * 2, u'\\');
            break;
        }
        if (argument[i] == u'"') {
            // Doubles the run and adds one backslash for the mark itself: one backslash before a
            // mark becomes three.
            quoted.append(backslashes * 2 + 1, u'\\');
        } else {
            quoted.append(backslashes, u'\\');
        }
        quoted.push_back(argument[i]);
    }
    quoted.push_back(u'"');
    return quoted;
}

}  // namespace lumeno::win32

LPWSTR GetCommandLineW() {
    using namespace lumeno::win32;
    State& state = TheState();
    std::lock_guard guard(state.lock);
    if (!state.line) {
        // Repeats the step from Arguments() instead of calling it, since the lock is already held
        // and std::mutex is not recursive.
        if (!state.arguments) state.arguments = ArgumentsFromProc();
        std::u16string line = u"\"" + ExecutablePath() + u"\"";
        for (const std::string& argument : *state.arguments) {
            line += u" " + ProcessCommandLine::QuoteArgument(Utf16FromUtf8(argument));
        }
        state.line = std::move(line);
    }
    // Points into the cached string itself, so a caller that writes to the text changes what later
    // calls return.
    return state.line->data();
}
