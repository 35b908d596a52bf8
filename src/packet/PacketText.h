// The tagged text record every part of the system exchanges:
//   "<PKT>" then fields "<TAG>value</TAG>" then "</PKT>".
// The text is never parsed into a structure; every read scans it. Tags match exactly,
// case-sensitively; values are stored unchanged (they may hold "<", ">" or tag-like text);
// nothing checks that the text is well formed, and every operation gives a defined result
// on any text.
//
// Thread: each record has its own recursive lock. GetValue, GetNumber, AddValue, AddNumber,
// RemoveValue, SetValue, SetNumber, CopyStartup and ToUtf8 take it and may be called from
// any thread, and from one another on the same thread. GetText, SetText, Contains and
// GetScriptText do not: use them only where no other thread changes the record.
// CopyStartup takes the source's lock while it holds this record's, so two threads must
// not copy between the same two records in opposite directions at once.
//
// Ownership: records are not copyable; a copy is a new record made from GetText(). A
// record handed over by a posted message belongs to the receiver; by a sent message it
// stays the sender's and is valid only during the call.
//
// Failure: an allocation failure raises std::bad_alloc; the lock is released and the text
// keeps its state from before the failing step.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

class PacketText {
public:
    // "<PKT><GBN>gbn</GBN></PKT>".
    explicit PacketText(int gbn);
    // The given text, every "%" replaced by the full-width percent sign U+FF05.
    explicit PacketText(std::u16string_view text);
    // `count` bytes in the ANSI code page, ending early at the first zero byte; no percent
    // replacement. A null `bytes` gives an empty text.
    PacketText(const char* bytes, size_t count);

    PacketText(const PacketText&) = delete;
    PacketText& operator=(const PacketText&) = delete;

    // The value of the first "<tag>" field, up to the first "</tag>" anywhere in the text;
    // `def` when either tag is missing, empty when that close tag comes before the value.
    std::u16string GetValue(std::u16string_view tag, std::u16string_view def = u"") const;
    // The value read as a decimal number as wcstol does (commas ignored, saturating at the
    // 32-bit range), or `def` when the field is missing.
    int GetNumber(std::u16string_view tag, int def = 0) const;

    // Insert "<tag>value</tag>" before the first "</PKT>"; without one, nothing changes.
    void AddValue(std::u16string_view tag, std::u16string_view value);
    void AddNumber(std::u16string_view tag, int number);
    // Removes the first "<tag>" field and every exact copy of it.
    void RemoveValue(std::u16string_view tag);
    // RemoveValue then AddValue as one locked step: the field moves to the end.
    void SetValue(std::u16string_view tag, std::u16string_view value);
    void SetNumber(std::u16string_view tag, int number);
    // Sets this record's STARTUP field to the source's when the source mentions "STARTUP".
    void CopyStartup(const PacketText& source);

    // The text in UTF-8 followed by two zero bytes; `length` counts both zero bytes.
    std::unique_ptr<char[]> ToUtf8(size_t& length) const;

    std::u16string GetText() const;
    // Replaces the whole text; every "%" becomes U+FF05.
    void SetText(std::u16string_view text);
    // Whether `text` occurs anywhere in the record; false for null.
    bool Contains(const char16_t* text) const;
    // The text escaped for the inside of a double-quoted script string literal, so that
    // the script receives exactly this text, whatever it holds.
    std::u16string GetScriptText() const;

private:
    // Declared before the lock so that the lock is destroyed first.
    std::u16string text_;
    mutable std::recursive_mutex lock_;
};
