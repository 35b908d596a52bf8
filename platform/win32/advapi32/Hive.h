// One registry hive in memory (a tree of keys with values) and its text form.
//
// Key and value names match without regard to case (NameCompare.h) and keep the case
// they were made with. Key names never hold '\' (it separates them in paths); callers
// split paths before they get here. Values are typed byte strings, exactly as RegSetValueExW got
// them.
//
// Text form (UTF-8, LF line ends; CR LF is read too), made to be read and edited by
// people:
//
//   LUMENO REGISTRY 1
//   [Software\\Lumeno\\ALARM]
//   "CFG"=sz:"<PKT></PKT>"
//   "WW"=dword:000000f0
//   "odd"=hex(1):41,00,42
//
// - The first line names the format. Blank lines and lines starting with ';' are ignored.
// - "[path]" starts a key: its full path from the hive's root, names joined by '\'
//   ("[]" is the root itself). The key and any missing parent are made; a key named
//   twice gathers the values of both places.
// - "name"=data is a value of the key above it:
//     sz:"text"         REG_SZ data that is the text and one terminating NUL;
//     dword:hhhhhhhh    REG_DWORD data of 4 bytes, as 8 hexadecimal digits;
//     hex(type):hh,...  any other type or data, byte by byte (type in decimal).
// - Inside "..." and [...], '\' escapes: \\ \" \] \n \r \t, and \uXXXX for one UTF-16
//   unit (used for other control characters and unpaired surrogates).
// Anything else — a wrong first line, a broken escape, bytes that are not UTF-8, a
// value outside a key, one value name twice in a key — makes the text damaged.
//
// Thread: a Hive is a plain value; guard shared instances yourself.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win32/WinTypes.h"

namespace lumeno::win32 {

struct HiveValue {
    DWORD type = 0;
    std::vector<BYTE> data;
    bool operator==(const HiveValue&) const = default;
};

class HiveKey {
public:
    explicit HiveKey(std::u16string name = {}) : name_(std::move(name)) {}

    const std::u16string& name() const { return name_; }
    const std::vector<HiveKey>& subkeys() const { return subkeys_; }
    const std::vector<std::pair<std::u16string, HiveValue>>& values() const { return values_; }

    HiveKey* FindSubkey(std::u16string_view name);
    const HiveKey* FindSubkey(std::u16string_view name) const;
    // Appends a new subkey; the caller makes sure there is none of that name yet.
    HiveKey& AddSubkey(std::u16string name);

    const HiveValue* FindValue(std::u16string_view name) const;
    // Replaces the value of that name (keeping the name's stored case) or adds it.
    void SetValue(std::u16string_view name, HiveValue value);
    // False when there is no value of that name.
    bool DeleteValue(std::u16string_view name);

private:
    std::u16string name_;
    std::vector<HiveKey> subkeys_;
    std::vector<std::pair<std::u16string, HiveValue>> values_;
};

// Key names from the hive's root down; empty for the root.
using KeyPath = std::vector<std::u16string>;

struct HiveParse;

class Hive {
public:
    HiveKey& root() { return root_; }
    const HiveKey& root() const { return root_; }

    HiveKey* Find(const KeyPath& path);
    const HiveKey* Find(const KeyPath& path) const;
    // The key at `path`, made with its missing parents; `created` tells whether the key
    // itself was missing.
    HiveKey& Create(const KeyPath& path, bool& created);

    std::string Serialize() const;
    // Never crashes, whatever the bytes.
    static HiveParse Parse(std::string_view text);

private:
    HiveKey root_;
};

struct HiveParse {
    std::optional<Hive> hive;  // nullopt when the text is damaged
    std::string error;         // why, with the line number
};

}  // namespace lumeno::win32
