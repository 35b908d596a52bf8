// One initialization (INI) file read with the Windows profile rules, as the layer's
// GetPrivateProfileStringW and GetPrivateProfileIntW read it.
//
// Text: UTF-8, with or without a UTF-8 byte order mark; a UTF-16LE file with its byte
// order mark is read as UTF-16LE. Bytes that are not well-formed UTF-8 read as U+FFFD.
// Lines end at LF, CR LF or a lone CR; the last line needs no line end; a NUL character
// also ends a line. Lines have no length limit.
//
// Lines, after leading blanks (space, tab):
//   "[name]"     a section header: the name is the text up to the first ']', blanks
//                around it trimmed; without ']' the rest of the line is the name.
//   ";..."       a comment.
//   "key=value"  an entry of the current section: the key is the text before the first
//                '=', the value the text after it, both with blanks around them trimmed.
//   other lines  (no '=', or before any section header) are ignored.
// Section and key names match without regard to case (NameCompare.h). Only the first
// section of a name is searched, and in it the first entry of a key.
//
// Thread: an IniFile is immutable after Parse; share it freely.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumeno::win32 {

class IniFile {
public:
    // Never fails: any bytes give a defined (possibly empty) file.
    static IniFile Parse(std::string_view bytes);

    // The value of `key` in `section`, with one pair of matching quotation marks around
    // the whole value (double or single) removed, as Windows returns it; nullopt when
    // the section or the key is missing.
    std::optional<std::u16string> Find(std::u16string_view section, std::u16string_view key) const;

private:
    struct Entry {
        std::u16string key;
        std::u16string value;
    };
    struct Section {
        std::u16string name;
        std::vector<Entry> entries;
    };
    void AddLine(std::u16string_view line);

    std::vector<Section> sections_;
};

}  // namespace lumeno::win32
