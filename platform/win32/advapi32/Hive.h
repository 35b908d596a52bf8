// One registry hive in memory (a tree of keys with values) and its text form.
//
// Key and value names match without regard to case (NameCompare.h) and keep the case
// they were made with. Key names never hold '\' (it separates them in paths); callers
// split paths before they get here. Values are typed byte strings, exactly as RegSetValueExW got
// them. Subkeys and values are kept in name order, so finding one among many takes
// logarithmic time.
//
// Windows' limits hold: a key lies at most kMaxKeyDepth levels below the hive's root and
// its name has at most kMaxKeyNameLength characters. Copying, writing and destroying a
// hive take no stack in proportion to its depth.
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
//   twice gathers the values of both places. Written are the keys that hold values and
//   those without subkeys, in name order; a parent without values is implied by its
//   subkeys, so the text grows with the hive, not with the square of its depth.
// - "name"=data is a value of the key above it:
//     sz:"text"         REG_SZ data that is the text and one terminating NUL;
//     dword:hhhhhhhh    REG_DWORD data of 4 bytes, as 8 hexadecimal digits;
//     hex(type):hh,...  any other type or data, byte by byte (type in decimal).
// - Inside "..." and [...], '\' escapes: \\ \" \] \n \r \t, and \uXXXX for one UTF-16
//   unit (used for other control characters and unpaired surrogates).
// Anything else — a wrong first line, a broken escape, bytes that are not UTF-8, a
// value outside a key, one value name twice in a key, a key deeper or a key name longer
// than the limits — makes the text damaged.
//
// Thread: a Hive is a plain value; guard shared instances yourself.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win32/WinTypes.h"
#include "win32/base/NameCompare.h"

namespace lumeno::win32 {

struct HiveValue {
    DWORD type = 0;
    std::vector<BYTE> data;
    bool operator==(const HiveValue&) const = default;
};

inline constexpr std::size_t kMaxKeyDepth = 512;
inline constexpr std::size_t kMaxKeyNameLength = 255;

class Hive;

class HiveKey {
public:
    using Subkeys = std::map<std::u16string, HiveKey, NameOrder>;
    using Values = std::map<std::u16string, HiveValue, NameOrder>;

    HiveKey() = default;
    // Copies only through Hive, which copies without recursion.
    HiveKey(const HiveKey&) = delete;
    HiveKey& operator=(const HiveKey&) = delete;
    HiveKey(HiveKey&&) = default;
    HiveKey& operator=(HiveKey&&) = default;
    ~HiveKey();

    const Subkeys& subkeys() const { return subkeys_; }
    const Values& values() const { return values_; }

    HiveKey* FindSubkey(std::u16string_view name);
    const HiveKey* FindSubkey(std::u16string_view name) const;
    // The subkey of that name, made when there is none. References stay valid until the
    // subkey is destroyed.
    HiveKey& AddSubkey(std::u16string name);

    const HiveValue* FindValue(std::u16string_view name) const;
    // Replaces the value of that name (keeping the name's stored case) or adds it.
    void SetValue(std::u16string_view name, HiveValue value);
    // False when there is no value of that name.
    bool DeleteValue(std::u16string_view name);

private:
    friend class Hive;
    Subkeys subkeys_;
    Values values_;
};

// Key names from the hive's root down; empty for the root.
using KeyPath = std::vector<std::u16string>;

// Whether `path` keeps within the depth and name-length limits.
bool IsValidKeyPath(const KeyPath& path);

struct HiveParse;

class Hive {
public:
    Hive() = default;
    Hive(const Hive& other);
    Hive& operator=(const Hive& other);
    Hive(Hive&&) = default;
    Hive& operator=(Hive&&) = default;

    HiveKey& root() { return root_; }
    const HiveKey& root() const { return root_; }

    HiveKey* Find(const KeyPath& path);
    const HiveKey* Find(const KeyPath& path) const;
    // The key at `path`, made with its missing parents; `created` tells whether the key
    // itself was missing. The caller keeps `path` valid (IsValidKeyPath).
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
