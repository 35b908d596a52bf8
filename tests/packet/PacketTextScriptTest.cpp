/*
 * Checks that a record's text survives being placed inside a double-quoted script string, first
 * against expected escapes and then by letting a real script engine evaluate the result. For the
 * second check the test writes one script per case, a JSON manifest of the expected texts and a
 * runner into a temporary folder, then starts node on them. The runner leaves a verdict per case
 * in a file, which the test reads back in case order. The engine check is skipped when no node is
 * found on PATH.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "packet/PacketText.h"
#include "win32/Windows.h"

extern char** environ;

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

TEST(PacketTextScript, EscapesForADoubleQuotedString) {
    struct Case {
        std::u16string text;
        std::u16string script;
    };
    const Case cases[] = {
        {u"a\nb 'c' \"d\"", u"a\\nb 'c' \\\"d\\\""},
        {u"C:\\dir\\", u"C:\\\\dir\\\\"},
        {u"\\\"", u"\\\\\\\""},
        {u"\r\t", u"\\r\\t"},
        {u"\0\x01\x1F\x7F"s, u"\\u0000\\u0001\\u001F\\u007F"},
        {u"\u2028\u2029", u"\\u2028\\u2029"},
        {u"\xD800|\xDBFF|\xDC00|\xD83Dz", u"\\uD800|\\uDBFF|\\uDC00|\\uD83Dz"},
        {u"\U0001F600 \uD55C </script> \uFF05", u"\U0001F600 \uD55C </script> \uFF05"},
    };
    // The text constructor turns an ASCII percent sign full width, so the inputs hold none and
    // reach GetScriptText unchanged.
    for (const auto& c : cases) EXPECT_EQ(PacketText(c.text).GetScriptText(), c.script);
}

std::string Utf8(const std::u16string& s) {
    if (s.empty()) return {};
    const int count = static_cast<int>(s.size());
    // The first call measures and the second writes. Passing the unit count keeps embedded zeros
    // and adds no terminator. An empty string returns earlier because the conversion rejects a
    // length of zero.
    const int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), count, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.data(), count, out.data(), n, nullptr, nullptr);
    return out;
}

std::string FindNode() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    // Directories are tried in PATH order, "node" before "nodejs" in each, and the first
    // executable match wins. Empty PATH entries are skipped.
    for (std::string dir; std::getline(dirs, dir, ':');) {
        for (const char* name : {"node", "nodejs"}) {
            const std::string candidate = dir + "/" + name;
            if (!dir.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
        }
    }
    return {};
}

// Runs the script engine on `script` with `argument`; true when it exits with 0 in time.
bool RunNode(const std::string& node, const fs::path& script, const fs::path& argument,
             const fs::path& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions run in the order they were added, so stdout already points at the log when
    // stderr is copied from it. Both streams then end up in that file.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<std::string> args = {node, script.string(), argument.string()};
    // These pointers lead into the strings of args, so args must stay alive and unchanged until
    // the spawn call has returned. The null pointer marks the end of the array.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, so any value but 0 means that there is no child
    // to wait for.
    const int spawned = posix_spawn(&pid, node.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    // With WNOHANG a result of 0 means the child is still running, so the loop polls every 10 ms
    // for up to 30 seconds. After the kill a blocking wait collects the child, which leaves no
    // zombie behind.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs each case's delivery script in a fresh script context whose JSRecv records what
// it receives, and writes one verdict a line.
constexpr const char* kRunner = R"js(
const fs = require('fs');
const path = require('path');
const vm = require('vm');
const dir = path.dirname(process.argv[2]);
const cases = JSON.parse(fs.readFileSync(process.argv[2], 'utf8'));
const verdicts = cases.map((c) => {
  const expected = c.expected.map((u) => String.fromCharCode(u)).join('');
  const received = [];
  const context = vm.createContext({ JSRecv: (s) => received.push(s) });
  try {
    vm.runInContext(fs.readFileSync(path.join(dir, c.file), 'utf8'), context, { timeout: 2000 });
  } catch (e) {
    return 'threw ' + e.name;
  }
  if (received.length !== 1) return 'JSRecv called ' + received.length + ' times';
  return received[0] === expected ? 'ok' : 'received other text';
});
fs.writeFileSync(path.join(dir, 'verdicts.txt'), verdicts.join('\n') + '\n');
)js";

// Owns a fresh folder for the lifetime of the object. The path stays empty if the folder could not
// be created, so users must check it before writing.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "lumeno-script-XXXXXX").string();
        // mkdtemp replaces the six X characters inside the buffer itself, so pattern holds the
        // real name only after the call succeeds.
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempDir() {
        // The error_code overload reports failure without a filesystem exception, which must not
        // escape from a destructor.
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The delivery script "JSRecv(\"%s\")" must hand the page exactly the record's text.
TEST(PacketTextScript, ScriptEngineReceivesExactlyTheText) {
    const std::string node = FindNode();
    if (node.empty()) GTEST_SKIP() << "no node on PATH";

    struct Case {
        const char* name;
        std::u16string value;
    };
    const Case cases[] = {
        {"backslash", u"\\"},
        {"trailing backslash", u"abc\\"},
        {"backslash quote", u"\\\""},
        {"breakout", u"\");alert(1);//"},
        {"breakout after a backslash", u"\\\");JSRecv(\"x"},
        {"line ends", u"a\r\nb\nc\rd"},
        {"line separators", u"a\u2028b\u2029c"},
        {"control characters", u"\0\x01\x08\t\x0B\x0C\x1B\x1F\x7F"s},
        {"lone surrogates", u"\xD800 \xDFFF \xD83Dz \xDE00"},
        {"surrogate pair", u"\U0001F600"},
        {"markup", u"</script><script>alert(1)</script>"},
        {"apostrophes and template marks", u"it's `${1}`"},
        {"chat text", u"\uD55C\uAE00 \"quoted\" C:\\path\\"},
    };

    TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    std::ostringstream manifest;
    manifest << "[";
    std::vector<std::string> names;
    for (size_t i = 0; i < std::size(cases); ++i) {
        PacketText packet(9000);
        packet.AddValue(u"MSG", cases[i].value);
        const std::string file = "case" + std::to_string(i) + ".js";
        // The stream is a temporary and closes at the end of the statement, so the script is fully
        // on disk before node starts.
        std::ofstream(dir.path() / file, std::ios::binary)
            << Utf8(u"JSRecv(\"" + packet.GetScriptText() + u"\")");
        manifest << (i ? "," : "") << "{\"file\":\"" << file << "\",\"expected\":[";
        const std::u16string text = packet.GetText();
        // The expected text is written as unit numbers because unpaired surrogates would not
        // survive a UTF-8 file. A backslash, for example, goes out as 92. The conversion to
        // unsigned makes the stream print a number.
        for (size_t k = 0; k < text.size(); ++k) manifest << (k ? "," : "") << unsigned{text[k]};
        manifest << "]}";
        names.push_back(cases[i].name);
    }
    manifest << "]";
    std::ofstream(dir.path() / "cases.json") << manifest.str();
    std::ofstream(dir.path() / "runner.js") << kRunner;

    const fs::path log = dir.path() / "node.log";
    ASSERT_TRUE(RunNode(node, dir.path() / "runner.js", dir.path() / "cases.json", log))
        << std::ifstream(log).rdbuf();
    std::ifstream verdicts(dir.path() / "verdicts.txt");
    // Verdict lines carry no names, so line i belongs to case i. A missing line stops the test at
    // the case it should have covered.
    for (const auto& name : names) {
        std::string verdict;
        ASSERT_TRUE(std::getline(verdicts, verdict)) << name;
        EXPECT_EQ(verdict, "ok") << name;
    }
}

}  // namespace
