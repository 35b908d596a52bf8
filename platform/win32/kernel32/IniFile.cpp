/*
 * Decodes the bytes to UTF-16, cuts the text into lines and keeps the sections with their entries
 * in file order. Parse feeds each line to AddLine, which starts a section or puts an entry in the
 * last one, so lines must arrive in order. Find then scans that list and strips quotation marks
 * only from the value it returns.
 */
#include "win32/kernel32/IniFile.h"

#include "win32/base/NameCompare.h"
#include "win32/kernel32/Utf8Convert.h"

namespace lumeno::win32 {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view Trim(std::u16string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::u16string DecodeText(std::string_view bytes) {
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        std::u16string text;
        text.reserve(bytes.size() / 2);
        // Low byte first: 0x41 0x00 gives 'A'. The bound on `i + 1` stops before a lone last byte,
        // which is handled after the loop.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
            text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                                 (static_cast<unsigned char>(bytes[i + 1]) << 8)));
        }
        if (bytes.size() % 2 != 0) text.push_back(0xFFFD);  // a final odd byte
        return text;
    }
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    return Utf16FromUtf8(bytes);
}

bool IsLineEnd(char16_t c) { return c == u'\n' || c == u'\r' || c == u'\0'; }

std::u16string_view Unquoted(std::u16string_view value) {
    // The size test keeps a value that is a single quotation mark as it is; a pair with nothing
    // between becomes empty.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

}  // namespace

IniFile IniFile::Parse(std::string_view bytes) {
    IniFile file;
    const std::u16string text = DecodeText(bytes);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = start;
        while (end < text.size() && !IsLineEnd(text[end])) ++end;
        // The view points into `text`, which ends with Parse; AddLine copies what it keeps.
        file.AddLine(std::u16string_view(text).substr(start, end - start));
        if (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n') ++end;
        start = end + 1;
    }
    return file;
}

void IniFile::AddLine(std::u16string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() == u';') return;
    if (line.front() == u'[') {
        const std::u16string_view inner = line.substr(1);
        sections_.push_back({std::u16string(Trim(inner.substr(0, inner.find(u']')))), {}});
        return;
    }
    // The first '=' splits the line, so "a=b=c" gives the key "a" and the value "b=c".
    const std::size_t equals = line.find(u'=');
    if (equals == std::u16string_view::npos || sections_.empty()) return;
    sections_.back().entries.push_back({std::u16string(Trim(line.substr(0, equals))),
                                        std::u16string(Trim(line.substr(equals + 1)))});
}

std::optional<std::u16string> IniFile::Find(std::u16string_view section,
                                            std::u16string_view key) const {
    for (const Section& s : sections_) {
        if (!NamesEqual(s.name, section)) continue;
        for (const Entry& e : s.entries) {
            if (NamesEqual(e.key, key)) return std::u16string(Unquoted(e.value));
        }
        // Stops even when the key is missing, so a later section of the same name is not
        // consulted.
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace lumeno::win32
