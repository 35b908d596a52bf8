#include "packet/PacketText.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "win32/Windows.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

constexpr std::u16string_view kEnd = u"</PKT>";
constexpr char16_t kFullWidthPercent = u'\uFF05';

std::u16string Decimal(int number) {
    const std::string digits = std::to_string(number);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string OpenTag(std::u16string_view tag) {
    std::u16string s;
    s.reserve(tag.size() + 2);
    s.append(u"<").append(tag).append(u">");
    return s;
}

std::u16string CloseTag(std::u16string_view tag) {
    std::u16string s;
    s.reserve(tag.size() + 3);
    s.append(u"</").append(tag).append(u">");
    return s;
}

std::u16string Field(std::u16string_view tag, std::u16string_view value) {
    std::u16string s;
    s.reserve(2 * tag.size() + value.size() + 5);
    s.append(u"<").append(tag).append(u">").append(value);
    s.append(u"</").append(tag).append(u">");
    return s;
}

std::u16string WithFullWidthPercent(std::u16string_view text) {
    std::u16string s(text);
    // Most texts hold no '%': the library's byte search finds the candidates, the bytes
    // 0x25 of '%' itself whichever half of a unit they stand in, and each is checked whole.
    const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
    const size_t size = s.size() * sizeof(char16_t);
    for (size_t at = 0; at < size;) {
        const void* found = std::memchr(bytes + at, u'%', size - at);
        if (found == nullptr) break;
        const size_t byte = static_cast<size_t>(static_cast<const unsigned char*>(found) - bytes);
        char16_t& unit = s[byte / sizeof(char16_t)];
        if (unit == u'%') unit = kFullWidthPercent;
        at = byte + 1;
    }
    return s;
}

bool IsCSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// wcstol in base 10 on a 32-bit long, reading past every comma: blanks, an optional sign,
// then digits up to the first other character; no digits give 0, and values beyond the
// range saturate.
int ParseDecimal(std::u16string_view s) {
    size_t i = 0;
    auto skipCommas = [&] {
        while (i < s.size() && s[i] == u',') ++i;
    };
    skipCommas();
    while (i < s.size() && IsCSpace(s[i])) {
        ++i;
        skipCommas();
    }
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    // The magnitude stops growing once past the range, so long digit runs cannot overflow.
    constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    for (skipCommas(); i < s.size() && s[i] >= u'0' && s[i] <= u'9'; skipCommas()) {
        if (magnitude <= kLimit) magnitude = magnitude * 10 + (s[i] - u'0');
        ++i;
    }
    if (negative) return magnitude >= kLimit ? INT_MIN : static_cast<int>(-magnitude);
    return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

// Removes from `text` every non-overlapping occurrence of `pattern`, found left to right,
// in one pass that builds the result; the text stays untouched when there is none.
// Knuth-Morris-Pratt keeps the pass linear even when the text is full of near-copies of
// the pattern, which plain find would make quadratic.
void RemoveEvery(std::u16string& text, std::u16string_view pattern) {
    const size_t m = pattern.size();
    std::vector<size_t> fallback(m, 0);
    for (size_t i = 1, k = 0; i < m; ++i) {
        while (k > 0 && pattern[i] != pattern[k]) k = fallback[k - 1];
        if (pattern[i] == pattern[k]) ++k;
        fallback[i] = k;
    }
    const std::u16string_view source = text;
    std::u16string out;
    bool found = false;
    size_t kept = 0;  // source[0, kept) is dealt with: copied to out or removed
    for (size_t i = 0, k = 0; i < source.size(); ++i) {
        while (k > 0 && source[i] != pattern[k]) k = fallback[k - 1];
        if (source[i] == pattern[k]) ++k;
        if (k < m) continue;
        if (!found) out.reserve(source.size());
        found = true;
        out.append(source.substr(kept, i + 1 - m - kept));
        kept = i + 1;
        k = 0;
    }
    if (!found) return;
    out.append(source.substr(kept));
    text.swap(out);
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Inside a double-quoted script string: everything but the backslash, the quote, controls,
// the two line separators and surrogates (which must come as a well-formed pair).
bool StandsForItself(char16_t c) {
    return c >= 0x20 && c != u'\\' && c != u'"' && c != 0x7F && c != 0x2028 && c != 0x2029 &&
           (c < 0xD800 || c > 0xDFFF);
}

// One character that does not stand for itself. A lone surrogate is escaped too: it would
// not survive the script's trip through UTF-8.
void AppendEscaped(std::u16string& out, char16_t c) {
    switch (c) {
        case u'\\':
            out.append(u"\\\\");
            return;
        case u'"':
            out.append(u"\\\"");
            return;
        case u'\n':
            out.append(u"\\n");
            return;
        case u'\r':
            out.append(u"\\r");
            return;
        case u'\t':
            out.append(u"\\t");
            return;
    }
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    const char16_t escape[] = {
        u'\\', u'u', kHex[c >> 12], kHex[(c >> 8) & 0xF], kHex[(c >> 4) & 0xF], kHex[c & 0xF]};
    out.append(escape, 6);
}

}  // namespace

PacketText::PacketText(int gbn) : text_(u"<PKT>" + Field(u"GBN", Decimal(gbn)) + u"</PKT>") {}

PacketText::PacketText(std::u16string_view text) : text_(WithFullWidthPercent(text)) {}

PacketText::PacketText(const char* bytes, size_t count) {
    if (bytes == nullptr) return;
    const void* zero = std::memchr(bytes, 0, count);
    size_t n =
        zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : count;
    // A record is never near 2 GiB; the conversion counts in int.
    if (n > INT_MAX) n = INT_MAX;
    if (n == 0) return;
    const int size = static_cast<int>(n);
    const int units = MultiByteToWideChar(CP_ACP, 0, bytes, size, nullptr, 0);
    if (units <= 0) return;
    text_.resize(static_cast<size_t>(units));
    MultiByteToWideChar(CP_ACP, 0, bytes, size, text_.data(), units);
}

std::u16string PacketText::GetValue(std::u16string_view tag, std::u16string_view def) const {
    Lock lock(lock_);
    const size_t open = text_.find(OpenTag(tag));
    if (open == std::u16string::npos) return std::u16string(def);
    // The open tag itself holds a ">", so this always succeeds.
    const size_t valueStart = text_.find(u'>', open) + 1;
    const size_t close = text_.find(CloseTag(tag));
    if (close == std::u16string::npos) return std::u16string(def);
    if (close < valueStart) return std::u16string();
    return text_.substr(valueStart, close - valueStart);
}

int PacketText::GetNumber(std::u16string_view tag, int def) const {
    Lock lock(lock_);
    return ParseDecimal(GetValue(tag, Decimal(def)));
}

void PacketText::AddValue(std::u16string_view tag, std::u16string_view value) {
    Lock lock(lock_);
    const size_t end = text_.find(kEnd);
    if (end == std::u16string::npos) return;
    text_.insert(end, Field(tag, value));
}

void PacketText::AddNumber(std::u16string_view tag, int number) { AddValue(tag, Decimal(number)); }

void PacketText::RemoveValue(std::u16string_view tag) {
    Lock lock(lock_);
    RemoveEvery(text_, Field(tag, GetValue(tag)));
}

void PacketText::SetValue(std::u16string_view tag, std::u16string_view value) {
    Lock lock(lock_);
    RemoveValue(tag);
    AddValue(tag, value);
}

void PacketText::SetNumber(std::u16string_view tag, int number) { SetValue(tag, Decimal(number)); }

void PacketText::CopyStartup(const PacketText& source) {
    Lock lock(lock_);
    Lock sourceLock(source.lock_);
    if (source.text_.find(u"STARTUP") == std::u16string::npos) return;
    SetValue(u"STARTUP", source.GetValue(u"STARTUP"));
}

std::unique_ptr<char[]> PacketText::ToUtf8(size_t& length) const {
    Lock lock(lock_);
    // A record is never near 2 GiB; the conversion counts in int.
    const int units = static_cast<int>(std::min<size_t>(text_.size(), INT_MAX));
    const int bytes = units == 0 ? 0
                                 : WideCharToMultiByte(CP_UTF8, 0, text_.data(), units, nullptr, 0,
                                                       nullptr, nullptr);
    const size_t size = static_cast<size_t>(bytes > 0 ? bytes : 0);
    auto buffer = std::make_unique<char[]>(size + 2);  // zero-filled, so both ends are NUL
    if (size > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text_.data(), units, buffer.get(), bytes, nullptr, nullptr);
    }
    length = size + 2;
    return buffer;
}

std::u16string PacketText::GetText() const { return text_; }

void PacketText::SetText(std::u16string_view text) { text_ = WithFullWidthPercent(text); }

bool PacketText::Contains(const char16_t* text) const {
    return text != nullptr && text_.find(text) != std::u16string::npos;
}

std::u16string PacketText::GetScriptText() const {
    std::u16string out;
    out.reserve(text_.size() + text_.size() / 8);
    const std::u16string_view text = text_;
    size_t i = 0;
    while (i < text.size()) {
        // Copy the run of characters that stand for themselves in one go.
        size_t plain = i;
        while (plain < text.size() && StandsForItself(text[plain])) ++plain;
        out.append(text.substr(i, plain - i));
        if (plain == text.size()) break;
        i = plain;
        const char16_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            out.append(text.substr(i, 2));
            i += 2;
            continue;
        }
        AppendEscaped(out, c);
        ++i;
    }
    return out;
}
