// The engine's text: UTF-16, as the system's own text. Made from UTF-16 or from UTF-8
// (std::string and char strings are UTF-8 here); ToString gives UTF-8 back. Malformed
// input in either direction becomes U+FFFD, never an error, so any bytes convert.
#pragma once

#include <cstddef>
#include <string>

class CefString {
public:
    CefString() = default;
    // A null pointer gives the empty text.
    CefString(const char16_t* text);
    CefString(std::u16string text);
    CefString(const char* utf8);
    CefString(const std::string& utf8);

    const char16_t* c_str() const { return text_.c_str(); }
    std::size_t length() const { return text_.length(); }
    bool empty() const { return text_.empty(); }

    const std::u16string& ToString16() const { return text_; }
    std::string ToString() const;
    operator std::u16string() const { return text_; }

    friend bool operator==(const CefString& a, const CefString& b) { return a.text_ == b.text_; }

private:
    std::u16string text_;
};
