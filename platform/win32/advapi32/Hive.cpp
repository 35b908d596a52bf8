/*
 * Holds registry keys and values in nested maps and turns them into line-based text and back.
 * Serialize builds UTF-16 text from the tree and converts it to UTF-8; Parse checks such text line
 * by line and fills a new hive through Create and SetValue. Each escape and data form has a writer
 * and a reader here, and the two must change together. Writing, copying and destroying whole trees
 * use explicit stacks. One bad line refuses the whole text, so a caller gets a complete hive or an
 * error.
 */
#include "win32/advapi32/Hive.h"

#include <algorithm>

#include "win32/base/NameCompare.h"
#include "win32/kernel32/Utf8Convert.h"

namespace lumeno::win32 {
namespace {

constexpr std::u16string_view kFormatLine = u"LUMENO REGISTRY 1";
constexpr DWORD kRegSz = 1;
constexpr DWORD kRegDword = 4;

// ---- writing ----

void AppendHex(std::u16string& out, unsigned value, int digits) {
    // Takes the digits from the highest down, with leading zeros: 0x1F in four digits is 001f.
    // ReadHex counts on the fixed width.
    static constexpr char16_t kDigits[] = u"0123456789abcdef";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        out.push_back(kDigits[(value >> shift) & 0xF]);
}

bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool IsHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Makes text fit on one line, free of unescaped terminators. The same escapes serve key paths,
// value names and string data, so both '"' and ']' are escaped everywhere, whichever of them ends
// the text.
void AppendEscaped(std::u16string& out, std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        switch (c) {
            case u'\\':
                out += u"\\\\";
                continue;
            case u'"':
                out += u"\\\"";
                continue;
            case u']':
                out += u"\\]";
                continue;
            case u'\n':
                out += u"\\n";
                continue;
            case u'\r':
                out += u"\\r";
                continue;
            case u'\t':
                out += u"\\t";
                continue;
            default:
                break;
        }
        if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
            out.push_back(c);
            out.push_back(text[++i]);
        } else if (c < 0x20 || c == 0x7F || IsSurrogate(c)) {
            out += u"\\u";
            AppendHex(out, c, 4);
        } else {
            out.push_back(c);
        }
    }
}

// REG_SZ data that is whole UTF-16 units ending with a NUL unit can be
// written as text; anything else is written byte by byte.
std::optional<std::u16string> DataAsText(const HiveValue& value) {
    const std::vector<BYTE>& d = value.data;
    // Only data that Utf16Bytes can rebuild byte for byte may pass. Empty data, an odd length or a
    // missing NUL goes to the hex form instead.
    if (value.type != kRegSz || d.size() < 2 || d.size() % 2 != 0) return std::nullopt;
    std::u16string text;
    for (std::size_t i = 0; i + 1 < d.size(); i += 2)
        text.push_back(static_cast<char16_t>(d[i] | (d[i + 1] << 8)));
    if (text.back() != u'\0') return std::nullopt;
    text.pop_back();
    return text;
}

void AppendData(std::u16string& out, const HiveValue& value) {
    if (const std::optional<std::u16string> text = DataAsText(value)) {
        out += u"sz:\"";
        AppendEscaped(out, *text);
        out += u"\"";
    } else if (value.type == kRegDword && value.data.size() == 4) {
        const auto& d = value.data;
        out += u"dword:";
        // The bytes are little-endian, so 01 00 00 00 is written as 00000001. The top byte is made
        // unsigned first, because shifting 0x80 or more by 24 would overflow an int.
        AppendHex(out, d[0] | (d[1] << 8) | (d[2] << 16) | (static_cast<unsigned>(d[3]) << 24), 8);
    } else {
        // Keeps the type number beside the raw bytes, so unusual values survive too: a REG_DWORD
        // of two bytes 01 02 is hex(4):01,02, and one without data is hex(4): with nothing after
        // it.
        out += u"hex(";
        for (char c : std::to_string(value.type)) out.push_back(static_cast<char16_t>(c));
        out += u"):";
        for (std::size_t i = 0; i < value.data.size(); ++i) {
            if (i > 0) out.push_back(u',');
            AppendHex(out, value.data[i], 2);
        }
    }
}

// The path is escaped as a whole, so the separators are doubled in the file: [SOFTWARE\\Lumeno].
// ReadEscaped undoes this before SplitPath looks for them.
void AppendKeyLines(std::u16string& out, std::u16string_view path, const HiveKey& key) {
    out += u"[";
    AppendEscaped(out, path);
    out += u"]\n";
    for (const auto& [name, value] : key.values()) {
        out += u"\"";
        AppendEscaped(out, name);
        out += u"\"=";
        AppendData(out, value);
        out += u"\n";
    }
}

// Writes the subtrees below the root depth first with a stack of its own, so that a deep
// hive takes no call stack.
void AppendSubtrees(std::u16string& out, const HiveKey& root) {
    struct Level {
        HiveKey::Subkeys::const_iterator next;
        HiveKey::Subkeys::const_iterator end;
        std::size_t pathLength;  // of the parent's path
    };
    std::u16string path;
    std::vector<Level> levels{{root.subkeys().begin(), root.subkeys().end(), 0}};
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.end) {
            path.resize(level.pathLength);
            levels.pop_back();
            continue;
        }
        // Moves on to the next sibling before the push below, which may reallocate the stack and
        // leave `level` dangling. `key` lives in the hive's map and stays valid.
        const auto& [name, key] = *level.next++;
        // Cuts off what the previous sibling and its subtree left in the shared path.
        path.resize(level.pathLength);
        if (!path.empty()) path += u"\\";
        path += name;
        // A key that has subkeys but no values gets no line, since reading any key below it
        // creates it again. A key with neither must be written, or it would be lost.
        if (!key.values().empty() || key.subkeys().empty()) AppendKeyLines(out, path, key);
        levels.push_back({key.subkeys().begin(), key.subkeys().end(), path.size()});
    }
}

// ---- reading ----

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Reads hex digits at `pos` into `value`; false unless there are `count` of them.
bool ReadHex(std::u16string_view line, std::size_t& pos, int count, unsigned& value) {
    value = 0;
    for (int i = 0; i < count; ++i, ++pos) {
        const int digit = pos < line.size() ? HexDigit(line[pos]) : -1;
        if (digit < 0) return false;
        value = (value << 4) | static_cast<unsigned>(digit);
    }
    return true;
}

// Reads escaped text from `pos` up to the unescaped `terminator`, leaving `pos` after it.
bool ReadEscaped(std::u16string_view line, std::size_t& pos, char16_t terminator,
                 std::u16string& out) {
    while (pos < line.size()) {
        const char16_t c = line[pos++];
        // The terminator is tested before the backslash and only on unescaped characters, so \"
        // and \] never end the text.
        if (c == terminator) return true;
        if (c != u'\\') {
            out.push_back(c);
            continue;
        }
        // A backslash at the end of the line escapes nothing, so the line is broken.
        if (pos >= line.size()) return false;
        const char16_t e = line[pos++];
        switch (e) {
            case u'\\':
            case u'"':
            case u']':
                out.push_back(e);
                break;
            case u'n':
                out.push_back(u'\n');
                break;
            case u'r':
                out.push_back(u'\r');
                break;
            case u't':
                out.push_back(u'\t');
                break;
            case u'u': {
                unsigned unit = 0;
                if (!ReadHex(line, pos, 4, unit)) return false;
                // Takes lone surrogates and NULs as they are, since AppendEscaped writes both in
                // this form.
                out.push_back(static_cast<char16_t>(unit));
                break;
            }
            default:
                return false;
        }
    }
    // The line ended before the terminator.
    return false;
}

// `pos` must not lie beyond the end of `text`, where substr throws; at the end itself the answer
// is false for a non-empty prefix.
bool StartsWith(std::u16string_view text, std::size_t pos, std::u16string_view prefix) {
    return text.substr(pos, prefix.size()) == prefix;
}

std::vector<BYTE> Utf16Bytes(std::u16string_view text) {
    std::vector<BYTE> bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    // Puts back the closing NUL unit that DataAsText took off.
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}

bool ReadTypeNumber(std::u16string_view line, std::size_t& pos, DWORD& type) {
    std::uint64_t number = 0;
    const std::size_t start = pos;
    // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum. An eleventh digit
    // stays unread, and ReadData then fails on the missing "):".
    while (pos < line.size() && line[pos] >= u'0' && line[pos] <= u'9' && pos - start < 10) {
        number = number * 10 + (line[pos++] - u'0');
    }
    if (pos == start || number > 0xFFFFFFFFu) return false;
    type = static_cast<DWORD>(number);
    return true;
}

bool ReadHexBytes(std::u16string_view line, std::size_t& pos, std::vector<BYTE>& data) {
    while (pos < line.size()) {
        // `data` must come in empty, as its emptiness marks the first byte, which has no comma
        // before it. A trailing comma is refused, because ReadHex then finds no digits.
        if (!data.empty() && line[pos++] != u',') return false;
        unsigned byte = 0;
        if (!ReadHex(line, pos, 2, byte)) return false;
        data.push_back(static_cast<BYTE>(byte));
    }
    return true;
}

// Reads the data part of a value line (after '=') to the end of the line.
bool ReadData(std::u16string_view line, std::size_t pos, HiveValue& value) {
    if (StartsWith(line, pos, u"sz:\"")) {
        pos += 4;
        std::u16string text;
        // The closing quote must be the last character, so anything after it breaks the line.
        if (!ReadEscaped(line, pos, u'"', text) || pos != line.size()) return false;
        value = {kRegSz, Utf16Bytes(text)};
        return true;
    }
    if (StartsWith(line, pos, u"dword:")) {
        pos += 6;
        unsigned number = 0;
        if (!ReadHex(line, pos, 8, number) || pos != line.size()) return false;
        value = {kRegDword,
                 {static_cast<BYTE>(number), static_cast<BYTE>(number >> 8),
                  static_cast<BYTE>(number >> 16), static_cast<BYTE>(number >> 24)}};
        return true;
    }
    if (StartsWith(line, pos, u"hex(")) {
        pos += 4;
        // Clears the type and bytes first, which ReadHexBytes depends on.
        value = {};
        if (!ReadTypeNumber(line, pos, value.type) || !StartsWith(line, pos, u"):")) return false;
        pos += 2;
        return ReadHexBytes(line, pos, value.data);
    }
    return false;
}

bool SplitPath(std::u16string_view text, KeyPath& path) {
    path.clear();
    // The empty path stands for the root, whose values Serialize writes under [].
    if (text.empty()) return true;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(text.find(u'\\', start), text.size());
        // Catches a leading, doubled or trailing backslash; for "A\" the last name would start at
        // the end of the text. `path` may hold some names already when this fails.
        if (end == start) return false;  // an empty name
        path.emplace_back(text.substr(start, end - start));
        if (end == text.size()) return true;
        start = end + 1;
    }
}

class Parser {
public:
    HiveParse Run(std::string_view bytes) {
        // `text` owns the characters that `rest` and each line point into, so it has to outlive
        // the loop.
        const std::optional<std::u16string> text = Utf16FromUtf8Strict(bytes);
        if (!text) return Damaged(0, "not UTF-8 text");
        std::u16string_view rest = *text;
        int number = 0;
        while (!rest.empty()) {
            std::size_t end = std::min(rest.find(u'\n'), rest.size());
            std::u16string_view line = rest.substr(0, end);
            // The last line may lack its line feed, and then there is nothing more to skip than
            // the line.
            rest.remove_prefix(std::min(end + 1, rest.size()));
            ++number;
            // Accepts files with Windows line ends. No data is lost, since a carriage return
            // inside text is written as \r.
            if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
            if (!Line(line, number)) return Damaged(number, error_);
        }
        if (number == 0) return Damaged(0, "empty file");
        // Moves the hive out, so a Parser serves for one Run.
        return {std::move(hive_), ""};
    }

private:
    static HiveParse Damaged(int line, const std::string& why) {
        return {std::nullopt, line > 0 ? "line " + std::to_string(line) + ": " + why : why};
    }

    bool Fail(const char* why) {
        error_ = why;
        return false;
    }

    bool Line(std::u16string_view line, int number) {
        // The first line must match exactly; not even a comment or blank line may come before it.
        if (number == 1) return line == kFormatLine || Fail("not a registry hive");
        if (line.empty() || line.front() == u';') return true;
        if (line.front() == u'[') return KeyLine(line);
        if (line.front() == u'"') return ValueLine(line);
        return Fail("neither a key nor a value");
    }

    bool KeyLine(std::u16string_view line) {
        std::size_t pos = 1;
        std::u16string text;
        KeyPath path;
        if (!ReadEscaped(line, pos, u']', text) || pos != line.size())
            return Fail("broken key line");
        if (!SplitPath(text, path)) return Fail("empty key name");
        // Tested ahead of IsValidKeyPath, which checks the depth too, so that a failure there can
        // only mean a long name. Both messages spell out their limits and must follow kMaxKeyDepth
        // and kMaxKeyNameLength.
        if (path.size() > kMaxKeyDepth) return Fail("key deeper than 512 levels");
        if (!IsValidKeyPath(path)) return Fail("key name longer than 255 characters");
        bool created = false;
        // The key stays current for the value lines that follow. The pointer survives later
        // additions because map nodes do not move. A key line that repeats an earlier key
        // continues it.
        key_ = &hive_.Create(path, created);
        return true;
    }

    bool ValueLine(std::u16string_view line) {
        if (key_ == nullptr) return Fail("value before any key");
        std::size_t pos = 1;
        std::u16string name;
        if (!ReadEscaped(line, pos, u'"', name) || !StartsWith(line, pos, u"=")) {
            return Fail("broken value name");
        }
        HiveValue value;
        if (!ReadData(line, pos + 1, value)) return Fail("broken value data");
        // SetValue would quietly replace the first value, so a repeated name is caught here.
        if (key_->FindValue(name) != nullptr) return Fail("value named twice");
        key_->SetValue(name, std::move(value));
        return true;
    }

    Hive hive_;
    HiveKey* key_ = nullptr;
    std::string error_;
};

}  // namespace

HiveKey::~HiveKey() {
    if (subkeys_.empty()) return;
    // Taken apart level by level: each key destroyed here has no subkeys left, so a deep
    // tree never recurses.
    std::vector<Subkeys> pending(1);
    pending.back().swap(subkeys_);
    while (!pending.empty()) {
        Subkeys level;
        // Takes the level out of the stack before the loop adds to it, since growth moves the
        // stack's elements. The keys in `level` are destroyed at the end of each round, when their
        // own destructors return at once.
        level.swap(pending.back());
        pending.pop_back();
        for (auto& [name, key] : level) {
            if (key.subkeys_.empty()) continue;
            pending.emplace_back().swap(key.subkeys_);
        }
    }
}

HiveKey* HiveKey::FindSubkey(std::u16string_view name) {
    const auto it = subkeys_.find(name);
    return it == subkeys_.end() ? nullptr : &it->second;
}

const HiveKey* HiveKey::FindSubkey(std::u16string_view name) const {
    return const_cast<HiveKey*>(this)->FindSubkey(name);
}

HiveKey& HiveKey::AddSubkey(std::u16string name) {
    // An existing subkey of that name is returned untouched, with its values and subkeys.
    return subkeys_.try_emplace(std::move(name)).first->second;
}

const HiveValue* HiveKey::FindValue(std::u16string_view name) const {
    const auto it = values_.find(name);
    return it == values_.end() ? nullptr : &it->second;
}

void HiveKey::SetValue(std::u16string_view name, HiveValue value) {
    const auto it = values_.find(name);
    if (it != values_.end()) {
        // Replaces type and data together and keeps the name as it was first stored.
        it->second = std::move(value);
    } else {
        values_.emplace(std::u16string(name), std::move(value));
    }
}

bool HiveKey::DeleteValue(std::u16string_view name) {
    const auto it = values_.find(name);
    if (it == values_.end()) return false;
    values_.erase(it);
    return true;
}

// The empty path, which means the root, is valid.
bool IsValidKeyPath(const KeyPath& path) {
    return path.size() <= kMaxKeyDepth &&
           std::all_of(path.begin(), path.end(),
                       [](const std::u16string& name) { return name.size() <= kMaxKeyNameLength; });
}

Hive::Hive(const Hive& other) {
    // Copied with a stack of its own, so that a deep hive takes no call stack.
    std::vector<std::pair<const HiveKey*, HiveKey*>> pending{{&other.root_, &root_}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        to->values_ = from->values_;
        for (const auto& [name, sub] : from->subkeys_) {
            // The source is walked in order, so each copy belongs at the end and the hint spares a
            // search. Pointers to copies stay good while siblings are added.
            HiveKey& copy = to->subkeys_.emplace_hint(to->subkeys_.end(), name, HiveKey())->second;
            pending.emplace_back(&sub, &copy);
        }
    }
}

Hive& Hive::operator=(const Hive& other) {
    // Copies first and moves the result in, so a copy that fails leaves this hive as it was. It
    // relies on move assignment; without one this line would call itself.
    if (this != &other) *this = Hive(other);
    return *this;
}

HiveKey* Hive::Find(const KeyPath& path) {
    HiveKey* key = &root_;
    for (const std::u16string& name : path) {
        key = key->FindSubkey(name);
        if (key == nullptr) return nullptr;
    }
    return key;
}

const HiveKey* Hive::Find(const KeyPath& path) const { return const_cast<Hive*>(this)->Find(path); }

// Checks no limits, so callers test the path with IsValidKeyPath first, as KeyLine does. `created`
// is true when at least one key on the way was new: with A present, the path A, B adds only B and
// sets it. An empty path returns the root.
HiveKey& Hive::Create(const KeyPath& path, bool& created) {
    created = false;
    HiveKey* key = &root_;
    for (const std::u16string& name : path) {
        HiveKey* sub = key->FindSubkey(name);
        if (sub == nullptr) {
            sub = &key->AddSubkey(name);
            created = true;
        }
        key = sub;
    }
    return *key;
}

std::string Hive::Serialize() const {
    std::u16string out(kFormatLine);
    out += u"\n";
    // The root has no name and AppendSubtrees starts below it, so its values are written here, and
    // only if there are some.
    if (!root_.values().empty()) AppendKeyLines(out, u"", root_);
    AppendSubtrees(out, root_);
    return Utf8FromUtf16(out);
}

HiveParse Hive::Parse(std::string_view text) { return Parser().Run(text); }

}  // namespace lumeno::win32
