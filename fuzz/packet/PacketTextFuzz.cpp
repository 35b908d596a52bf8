// Drives every packet record operation and both text conversions with arbitrary input and
// checks what must hold whatever the text: nothing crashes or reads out of bounds, the
// conversions agree with themselves, and the script text always reads back as the record.
#include <fuzzer/FuzzedDataProvider.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "packet/PacketText.h"
#include "win32/Windows.h"

namespace {

// Aborts by itself instead of using assert, so the checks also hold in builds that define NDEBUG.
void Require(bool condition) {
    if (!condition) std::abort();
}

// Units that make tags, numbers and escaping interesting.
constexpr char16_t kSpecial[] = {0x0000, 0x0009, 0x000A, 0x000D, 0x001F, 0x007F,
                                 0x2028, 0x2029, 0xFF05, 0xD800, 0xDBFF, 0xDC00,
                                 0xDFFF, 0xD55C, 0x00E9, 0x3000, 0xFFFD, 0xFEFF};

// ASCII bytes stand for themselves (so plain records make readable seeds); the rest pick a
// special unit or take the next two bytes as a raw unit.
std::u16string ConsumeText(FuzzedDataProvider& in, size_t maxUnits) {
    // The limit counts units, not bytes: one unit costs one byte, or three when a raw unit follows
    // its selector.
    const size_t n = in.ConsumeIntegralInRange<size_t>(0, maxUnits);
    std::u16string s;
    for (size_t i = 0; i < n && in.remaining_bytes() > 0; ++i) {
        const uint8_t b = in.ConsumeIntegral<uint8_t>();
        if (b < 0x80) {
            s.push_back(b);
        } else if (b < 0xC0) {
            // 0x80 is 128, and 128 % 18 is 2, so it picks the line feed at index 2.
            s.push_back(kSpecial[b % std::size(kSpecial)]);
        } else {
            s.push_back(in.ConsumeIntegral<uint16_t>());
        }
    }
    return s;
}

// Half the tags come from a short list, so that later operations often meet a field an earlier one
// added. GBN and GBNX share a prefix, and the markup characters test how tags are matched. Random
// tags have at most eight units.
std::u16string ConsumeTag(FuzzedDataProvider& in) {
    static const char16_t* const kTags[] = {u"GBN", u"GBNX", u"CMD", u"STARTUP", u"PKT", u"A",
                                            u"",    u"<",    u">",   u"/",       u"A>B"};
    if (in.ConsumeBool()) return kTags[in.ConsumeIntegralInRange<size_t>(0, std::size(kTags) - 1)];
    return ConsumeText(in, 8);
}

// Measures first, then fills a buffer of exactly that size. `ok` turns false only when the
// conversion refuses the input. Empty input returns early because the API treats a zero count as
// an error.
std::u16string Decode(std::string_view bytes, DWORD flags, bool& ok) {
    ok = true;
    if (bytes.empty()) return {};
    const int count = static_cast<int>(bytes.size());
    const int n = MultiByteToWideChar(CP_UTF8, flags, bytes.data(), count, nullptr, 0);
    if (n == 0) {
        ok = false;
        Require(GetLastError() == ERROR_NO_UNICODE_TRANSLATION);
        return {};
    }
    std::u16string out(static_cast<size_t>(n), u'\0');
    // Measured as CP_UTF8 but filled as CP_ACP, so the two code pages must agree on the length;
    // the returned text comes from this second call.
    Require(MultiByteToWideChar(CP_ACP, flags, bytes.data(), count, out.data(), n) == n);
    // A buffer one unit short must fail. With n == 1 the short size would be zero, which asks for
    // the length instead of failing, so that case is skipped.
    if (n > 1) {
        std::u16string small(static_cast<size_t>(n - 1), u'\0');
        Require(MultiByteToWideChar(CP_UTF8, flags, bytes.data(), count, small.data(), n - 1) == 0);
        Require(GetLastError() == ERROR_INSUFFICIENT_BUFFER);
    }
    return out;
}

// The reverse of Decode, with the same measure, fill and short-buffer steps. Under
// WC_ERR_INVALID_CHARS a lone surrogate makes `ok` false; with flags 0 it is replaced.
std::string Encode(std::u16string_view units, DWORD flags, bool& ok) {
    ok = true;
    if (units.empty()) return {};
    const int count = static_cast<int>(units.size());
    const int n =
        WideCharToMultiByte(CP_UTF8, flags, units.data(), count, nullptr, 0, nullptr, nullptr);
    if (n == 0) {
        ok = false;
        Require(GetLastError() == ERROR_NO_UNICODE_TRANSLATION);
        return {};
    }
    std::string out(static_cast<size_t>(n), '\0');
    // CP_THREAD_ACP must give the same length as the CP_UTF8 measurement.
    Require(WideCharToMultiByte(CP_THREAD_ACP, flags, units.data(), count, out.data(), n, nullptr,
                                nullptr) == n);
    if (n > 1) {
        std::string small(static_cast<size_t>(n - 1), '\0');
        Require(WideCharToMultiByte(CP_UTF8, flags, units.data(), count, small.data(), n - 1,
                                    nullptr, nullptr) == 0);
        Require(GetLastError() == ERROR_INSUFFICIENT_BUFFER);
    }
    return out;
}

void CheckConversions(const std::string& bytes, const std::u16string& units) {
    bool ok = false;
    const std::u16string decoded = Decode(bytes, 0, ok);
    // What the decoder gives is well-formed, and replacement is stable: it re-encodes and
    // decodes to itself.
    const std::string reencoded = Encode(decoded, WC_ERR_INVALID_CHARS, ok);
    // The order matters: the first `ok` is Encode's result, which Decode then overwrites by
    // reference before the last `ok` is read.
    Require(ok && Decode(reencoded, MB_ERR_INVALID_CHARS, ok) == decoded && ok);
    const std::u16string strict = Decode(bytes, MB_ERR_INVALID_CHARS, ok);
    // Strict decoding succeeds only on valid UTF-8, where nothing is replaced, so both modes must
    // agree and the original bytes must come back.
    if (ok) Require(strict == decoded && reencoded == bytes);

    // The NUL-terminated form stops at the first NUL and counts it.
    const std::string terminated = bytes + '\0';
    // The appended zero guarantees a match. For the bytes 'a', 'b', 0, 'c' firstNul is 2, and the
    // call below must return 3: two units and the terminator.
    const size_t firstNul = terminated.find('\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, terminated.c_str(), -1, nullptr, 0);
    Require(static_cast<size_t>(n) == Decode(terminated.substr(0, firstNul), 0, ok).size() + 1);

    const std::string encoded = Encode(units, 0, ok);
    // Replacement happens at most once: the encoded bytes must pass strict decoding and encode to
    // themselves.
    Require(Encode(Decode(encoded, MB_ERR_INVALID_CHARS, ok), 0, ok) == encoded);
    const std::string strictBytes = Encode(units, WC_ERR_INVALID_CHARS, ok);
    // `ok` is false when the units hold a lone surrogate; there is then no strict result to
    // compare.
    if (ok)
        Require(strictBytes == encoded && Decode(strictBytes, MB_ERR_INVALID_CHARS, ok) == units);
}

// Reads the script text back as a double-quoted script string would; false when a quote,
// a line break, a separator or a lone surrogate stands in it unescaped.
bool Unescape(const std::u16string& script, std::u16string& out) {
    // Accepts upper-case digits only, so a lower-case escape in the script text fails the check.
    auto hex = [](char16_t c) -> int {
        if (c >= u'0' && c <= u'9') return c - u'0';
        if (c >= u'A' && c <= u'F') return c - u'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < script.size(); ++i) {
        const char16_t c = script[i];
        if (c == u'\\') {
            if (++i == script.size()) return false;
            switch (script[i]) {
                case u'\\':
                    out.push_back(u'\\');
                    break;
                case u'"':
                    out.push_back(u'"');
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
                    if (script.size() - i < 5) return false;
                    int value = 0;
                    for (size_t k = 1; k <= 4; ++k) {
                        const int digit = hex(script[i + k]);
                        if (digit < 0) return false;
                        value = value * 16 + digit;
                    }
                    out.push_back(static_cast<char16_t>(value));
                    i += 4;
                    break;
                }
                default:
                    return false;
            }
            continue;
        }
        // Escapes have already been handled above, so these units are refused only when they stand
        // raw.
        if (c == u'"' || c < 0x20 || c == 0x2028 || c == 0x2029) return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == script.size() || script[i + 1] < 0xDC00 || script[i + 1] > 0xDFFF)
                return false;
            out.push_back(c);
            out.push_back(script[++i]);
            continue;
        }
        // A low surrogate that follows a high one was consumed with it above, so one that gets
        // here is alone.
        if (c >= 0xDC00 && c <= 0xDFFF) return false;
        out.push_back(c);
    }
    return true;
}

// wcstol on ASCII text, commas removed, saturated to 32 bits.
int ReferenceNumber(const std::u16string& value) {
    std::wstring wide;
    for (char16_t c : value) {
        if (c != u',') wide.push_back(static_cast<wchar_t>(c));
    }
    // "1,234" gives 1234 and "3,000,000,000" gives INT_MAX. Text without leading digits gives 0.
    // The clamp matters where long is wider than int.
    const long n = std::wcstol(wide.c_str(), nullptr, 10);
    return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : static_cast<int>(n);
}

// Tells whether ReferenceNumber can judge the text. NUL is excluded as well, since wcstol would
// stop there.
bool IsAscii(const std::u16string& s) {
    for (char16_t c : s) {
        if (c == 0 || c >= 0x80) return false;
    }
    return true;
}

// Holds for a record in any state: its script text reads back as the same text, and its UTF-8 form
// is the encoded text plus two zero bytes, both counted in the length.
void CheckRecord(const PacketText& packet) {
    const std::u16string text = packet.GetText();
    std::u16string back;
    Require(Unescape(packet.GetScriptText(), back) && back == text);
    size_t length = 0;
    const auto bytes = packet.ToUtf8(length);
    bool ok = false;
    const std::string utf8 = Encode(text, 0, ok);
    // The length is compared first, which also proves that it is at least 2 before the next line
    // indexes from the end.
    Require(length == utf8.size() + 2 && std::string(bytes.get(), utf8.size()) == utf8);
    Require(bytes[length - 2] == 0 && bytes[length - 1] == 0);
}

std::u16string Decimal(int n) {
    const std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

// Applies one randomly chosen operation to `packet` and compares the outcome with the text saved
// beforehand. The tag is drawn before the choice, so operations that ignore it still use up its
// input.
void RunOperation(FuzzedDataProvider& in, PacketText& packet, PacketText& other) {
    const std::u16string before = packet.GetText();
    const std::u16string tag = ConsumeTag(in);
    const std::u16string field0 = u"<" + tag + u">";
    switch (in.ConsumeIntegralInRange<int>(0, 11)) {
        case 0: {
            const std::u16string def = ConsumeText(in, 4);
            const std::u16string value = packet.GetValue(tag, def);
            // A value must be the default or one unbroken piece of the record; an empty value is
            // found in any text.
            Require(value == def || before.find(value) != std::u16string::npos);
            break;
        }
        case 1: {
            const int def = in.ConsumeIntegral<int>();
            const int number = packet.GetNumber(tag, def);
            // The default is passed as decimal text, so a missing tag also has a reference: -5
            // becomes "-5" and reads back as -5.
            const std::u16string value = packet.GetValue(tag, Decimal(def));
            if (IsAscii(value)) Require(number == ReferenceNumber(value));
            break;
        }
        case 2: {
            const std::u16string value = ConsumeText(in, 32);
            packet.AddValue(tag, value);
            const bool hasEnd = before.find(u"</PKT>") != std::u16string::npos;
            // Two tags, the value and five bracket or slash units. Tag GBN with value 12 adds 6 +
            // 2 + 5 = 13 units. Without an end marker the record must keep its size.
            const size_t added = hasEnd ? 2 * tag.size() + value.size() + 5 : 0;
            Require(packet.GetText().size() == before.size() + added);
            break;
        }
        case 3:
            packet.AddNumber(tag, in.ConsumeIntegral<int>());
            break;
        case 4: {
            // Built before the removal, while the value can still be read. It has at least five
            // units, so the modulo below never divides by zero.
            const std::u16string field = field0 + packet.GetValue(tag) + u"</" + tag + u">";
            packet.RemoveValue(tag);
            const size_t removed = before.size() - packet.GetText().size();
            // Allows for none, one or several equal copies being removed: two fields of 13 units
            // give 26 % 13 == 0.
            Require(removed % field.size() == 0);
            break;
        }
        case 5: {
            const std::u16string value = ConsumeText(in, 32);
            packet.SetValue(tag, value);
            const std::u16string field = field0 + value + u"</" + tag + u">";
            const std::u16string after = packet.GetText();
            const size_t end = after.find(u"</PKT>");
            // A field that itself contains the end marker would make find() stop inside it, so its
            // position is checked only when it does not.
            if (end != std::u16string::npos && field.find(u"</PKT>") == std::u16string::npos) {
                // The new field must end right where the end marker starts. The size test comes
                // first so that the subtraction cannot wrap.
                Require(end >= field.size() &&
                        after.compare(end - field.size(), field.size(), field) == 0);
            }
            break;
        }
        case 6:
            packet.SetNumber(tag, in.ConsumeIntegral<int>());
            break;
        case 7:
            // Copying a record onto itself is included, to exercise source and target being the
            // same object.
            packet.CopyStartup(in.ConsumeBool() ? other : packet);
            break;
        case 8:
            packet.SetText(ConsumeText(in, 64));
            break;
        case 9: {
            const std::u16string needle = ConsumeText(in, 8);
            // Both sides take the needle up to its first NUL, so they search for the same text. An
            // empty needle must be found.
            Require(packet.Contains(needle.c_str()) ==
                    (before.find(needle.c_str()) != std::u16string::npos));
            Require(!packet.Contains(nullptr));
            break;
        }
        case 10:
            // Changes the source that case 7 copies from, so later copies meet varied STARTUP
            // values.
            other.SetValue(u"STARTUP", ConsumeText(in, 16));
            break;
        case 11: {
            const std::u16string copy = packet.GetText();
            packet.SetText(copy);  // percent signs are already full width
            Require(packet.GetText().size() == copy.size());
            break;
        }
    }
    // Runs after every operation, including those that only read; for AddNumber, SetNumber and
    // CopyStartup it is the only check.
    CheckRecord(packet);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // These bytes serve twice: for the conversion checks and as the raw input of `fromBytes`.
    const std::string bytes = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 512));
    const std::u16string units = ConsumeText(in, 256);
    CheckConversions(bytes, units);

    PacketText fromBytes(bytes.data(), bytes.size());
    CheckRecord(fromBytes);
    PacketText other(in.ConsumeIntegral<int>());
    PacketText packet(ConsumeText(in, 1024));
    CheckRecord(packet);
    // The cap of 64 bounds the time per input. Changes accumulate in both records, which share
    // `other` as their copy source.
    for (int i = 0; i < 64 && in.remaining_bytes() > 0; ++i) {
        RunOperation(in, in.ConsumeBool() ? packet : fromBytes, other);
    }
    return 0;
}
