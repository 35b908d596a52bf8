// The dependency rules of the source tree, checked on the files themselves:
//
//   1. src/ reaches the platform only through its umbrella headers ("win32/Windows.h",
//      "win32/WinTypes.h", "afx/Afx.h", "cef/Cef.h").
//   2. The window manager (platform/win32/win32u/) includes nothing of the cross-process
//      desktop (session/) or of its control tool (control/).
//   3. A host header — any <...> include that is not the C++ standard library: POSIX,
//      Linux, glibc, cairo, pango, c-ares, JSON … — appears only in the rooms that wrap a
//      host service and in the engine backend (kHostRooms), never in src/ or elsewhere in
//      platform/.
//   4. The module graph (a header and its source of the same name are one module; an
//      include is an edge) has no cycle of more than two modules: within a strongly
//      connected part every edge goes both ways and the pairs form a tree, as a class and
//      its owner calling each other do.
//
// Usage: dependency_rules <source tree>. Prints every violation and the largest parts of
// the module graph that hang together; exits 1 when a rule is broken, 2 when the tree
// cannot be read.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <queue>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::set<std::string> kUmbrellas = {"win32/Windows.h", "win32/WinTypes.h", "afx/Afx.h",
                                          "cef/Cef.h"};

// Folders (below the tree) whose files may include host headers.
const std::vector<std::string> kHostRooms = {
    "platform/win32/base/",    "platform/win32/kernel32/", "platform/win32/advapi32/",
    "platform/win32/session/", "platform/win32/control/",  "platform/win32/gdi32/",
    "platform/win32/ws2_32/",  "platform/win32/iphlpapi/", "platform/win32/winmm/",
    "platform/win32/shell32/", "platform/cef/chromium/",
};

const std::set<std::string> kStandardHeaders = {
    "algorithm",
    "any",
    "array",
    "atomic",
    "barrier",
    "bit",
    "bitset",
    "cassert",
    "cctype",
    "cerrno",
    "cfenv",
    "cfloat",
    "charconv",
    "chrono",
    "cinttypes",
    "climits",
    "clocale",
    "cmath",
    "codecvt",
    "compare",
    "complex",
    "concepts",
    "condition_variable",
    "coroutine",
    "csetjmp",
    "csignal",
    "cstdarg",
    "cstddef",
    "cstdint",
    "cstdio",
    "cstdlib",
    "cstring",
    "ctime",
    "cuchar",
    "cwchar",
    "cwctype",
    "deque",
    "exception",
    "execution",
    "filesystem",
    "format",
    "forward_list",
    "fstream",
    "functional",
    "future",
    "initializer_list",
    "iomanip",
    "ios",
    "iosfwd",
    "iostream",
    "istream",
    "iterator",
    "latch",
    "limits",
    "list",
    "locale",
    "map",
    "memory",
    "memory_resource",
    "mutex",
    "new",
    "numbers",
    "numeric",
    "optional",
    "ostream",
    "queue",
    "random",
    "ranges",
    "ratio",
    "regex",
    "scoped_allocator",
    "semaphore",
    "set",
    "shared_mutex",
    "source_location",
    "span",
    "sstream",
    "stack",
    "stdexcept",
    "stop_token",
    "streambuf",
    "string",
    "string_view",
    "syncstream",
    "system_error",
    "thread",
    "tuple",
    "type_traits",
    "typeindex",
    "typeinfo",
    "unordered_map",
    "unordered_set",
    "utility",
    "valarray",
    "variant",
    "vector",
    "version",
};

struct Include {
    bool angled;
    std::string name;
    int line;
};

struct SourceFile {
    std::string path;  // relative to the tree, with '/'
    std::vector<Include> includes;
};

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

std::optional<Include> ParseInclude(const std::string& line, int number) {
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return std::nullopt;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return std::nullopt;
    i = line.find_first_not_of(" \t", i + 7);
    if (i == std::string::npos || (line[i] != '<' && line[i] != '"')) return std::nullopt;
    const char close = line[i] == '<' ? '>' : '"';
    const std::size_t end = line.find(close, i + 1);
    if (end == std::string::npos) return std::nullopt;
    return Include{line[i] == '<', line.substr(i + 1, end - i - 1), number};
}

std::vector<SourceFile> ReadTree(const fs::path& root) {
    std::vector<SourceFile> files;
    for (const char* top : {"src", "platform"}) {
        if (!fs::is_directory(root / top)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
            const fs::path& p = entry.path();
            if (!entry.is_regular_file() || (p.extension() != ".h" && p.extension() != ".cpp"))
                continue;
            SourceFile file{fs::relative(p, root).generic_string(), {}};
            std::ifstream in(p);
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                if (auto include = ParseInclude(line, number)) file.includes.push_back(*include);
            }
            files.push_back(std::move(file));
        }
    }
    std::sort(files.begin(), files.end(),
              [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    return files;
}

// The file a quoted include names: beside the includer, or under an include root.
std::optional<std::string> Resolve(const fs::path& root, const SourceFile& from,
                                   const std::string& name) {
    const std::string dir = fs::path(from.path).parent_path().generic_string();
    for (const std::string& base : {dir, std::string("platform"), std::string("src")}) {
        const fs::path candidate = fs::path(base) / name;
        if (fs::is_regular_file(root / candidate))
            return candidate.lexically_normal().generic_string();
    }
    return std::nullopt;
}

std::string ModuleOf(const std::string& path) {
    return fs::path(path).replace_extension().generic_string();
}

class Checker {
public:
    explicit Checker(fs::path root) : root_(std::move(root)) {}

    int Run() {
        const std::vector<SourceFile> files = ReadTree(root_);
        if (files.empty()) {
            std::fprintf(stderr, "no sources under %s\n", root_.string().c_str());
            return 2;
        }
        for (const SourceFile& file : files) {
            graph_[ModuleOf(file.path)];
            for (const Include& include : file.includes) CheckInclude(file, include);
        }
        CheckCycles();
        std::printf("%zu modules; %d rule%s broken\n", graph_.size(), broken_,
                    broken_ == 1 ? "" : "s");
        return broken_ == 0 ? 0 : 1;
    }

private:
    void Report(const std::string& where, const char* rule, const std::string& what) {
        ++broken_;
        std::printf("%s: %s: %s\n", where.c_str(), rule, what.c_str());
    }

    void CheckInclude(const SourceFile& file, const Include& include) {
        const std::string where = file.path + ":" + std::to_string(include.line);
        if (include.angled) {
            const bool standard = kStandardHeaders.count(include.name) != 0;
            const bool hostRoom =
                std::any_of(kHostRooms.begin(), kHostRooms.end(),
                            [&](const std::string& room) { return StartsWith(file.path, room); });
            if (!standard && !hostRoom) {
                Report(where, "host header outside the host rooms", "<" + include.name + ">");
            }
            return;
        }
        const std::optional<std::string> target = Resolve(root_, file, include.name);
        if (!target) return;  // not a file of the tree (a generated or a missing header)
        if (StartsWith(file.path, "src/") && StartsWith(*target, "platform/") &&
            kUmbrellas.count(include.name) == 0) {
            Report(where, "src/ includes the platform beside its umbrella headers",
                   "\"" + include.name + "\"");
        }
        if (StartsWith(file.path, "platform/win32/win32u/") &&
            (StartsWith(*target, "platform/win32/session/") ||
             StartsWith(*target, "platform/win32/control/"))) {
            Report(where, "the window manager includes the cross-process desktop",
                   "\"" + include.name + "\"");
        }
        const std::string from = ModuleOf(file.path), to = ModuleOf(*target);
        if (from != to) graph_[from].insert(to);
    }

    // Strongly connected parts of the module graph (Tarjan), largest first.
    std::vector<std::vector<std::string>> Knots() const {
        std::map<std::string, int> index, low;
        std::set<std::string> onStack;
        std::vector<std::string> stack;
        std::vector<std::vector<std::string>> knots;
        int next = 0;
        std::function<void(const std::string&)> visit = [&](const std::string& v) {
            index[v] = low[v] = next++;
            stack.push_back(v);
            onStack.insert(v);
            for (const std::string& w : graph_.at(v)) {
                if (index.count(w) == 0) {
                    visit(w);
                    low[v] = std::min(low[v], low[w]);
                } else if (onStack.count(w) != 0) {
                    low[v] = std::min(low[v], index[w]);
                }
            }
            if (low[v] != index[v]) return;
            std::vector<std::string> knot;
            std::string w;
            do {
                w = stack.back();
                stack.pop_back();
                onStack.erase(w);
                knot.push_back(w);
            } while (w != v);
            if (knot.size() > 1) knots.push_back(knot);
        };
        for (const auto& [module, edges] : graph_) {
            if (index.count(module) == 0) visit(module);
        }
        std::sort(knots.begin(), knots.end(),
                  [](const auto& a, const auto& b) { return a.size() > b.size(); });
        return knots;
    }

    bool Edge(const std::string& a, const std::string& b) const {
        auto it = graph_.find(a);
        return it != graph_.end() && it->second.count(b) != 0;
    }

    // A shortest path from `from` to `to` inside the part, without the direct edge.
    std::vector<std::string> PathWithin(const std::set<std::string>& part, const std::string& from,
                                        const std::string& to, bool undirected) const {
        std::map<std::string, std::string> came;
        std::queue<std::string> open;
        open.push(from);
        came[from] = from;
        while (!open.empty()) {
            const std::string v = open.front();
            open.pop();
            if (v == to) break;
            for (const std::string& w : part) {
                if (came.count(w) != 0 || (v == from && w == to)) continue;
                if (Edge(v, w) && (!undirected || Edge(w, v))) {
                    came[w] = v;
                    open.push(w);
                }
            }
        }
        std::vector<std::string> path;
        if (came.count(to) == 0) return path;
        for (std::string v = to; v != from; v = came[v]) path.push_back(v);
        path.push_back(from);
        std::reverse(path.begin(), path.end());
        return path;
    }

    void CheckCycles() {
        const auto knots = Knots();
        for (const auto& knot : knots) {
            const std::set<std::string> part(knot.begin(), knot.end());
            std::optional<std::vector<std::string>> cycle;
            std::size_t pairs = 0;
            for (const std::string& a : part) {
                for (const std::string& b : graph_.at(a)) {
                    if (part.count(b) == 0) continue;
                    if (!Edge(b, a)) {
                        // a -> b one way: b reaches a by a longer way, a cycle of three or more.
                        if (!cycle) cycle = PathWithin(part, b, a, false);
                    } else if (a < b) {
                        ++pairs;
                    }
                }
            }
            if (!cycle && pairs >= part.size()) {
                // Pairs only, but more of them than a tree has: a ring of pairs.
                for (const std::string& a : part) {
                    for (const std::string& b : part) {
                        if (cycle || a >= b || !Edge(a, b) || !Edge(b, a)) continue;
                        std::vector<std::string> around = PathWithin(part, b, a, true);
                        if (around.size() > 2) cycle = around;
                    }
                }
            }
            if (cycle) {
                // The path found ends where it started from: its last module includes its first.
                std::string text;
                for (const std::string& module : *cycle) text += module + " -> ";
                text += cycle->front();
                Report(knot.front(), "module cycle of more than two modules", text);
            }
        }
        std::printf("largest parts of the module graph that hang together:");
        for (std::size_t i = 0; i < knots.size() && i < 5; ++i)
            std::printf(" %zu", knots[i].size());
        std::printf("%s\n", knots.empty() ? " none" : "");
    }

    fs::path root_;
    std::map<std::string, std::set<std::string>> graph_;
    int broken_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <source tree>\n", argv[0]);
        return 2;
    }
    return Checker(argv[1]).Run();
}
