// The engine layer's text parsers on any bytes: UTF-8 into engine text and back, the
// native-function declarations of an extension's source, and a command line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cef/CefCommandLine.h"
#include "cef/CefString.h"
#include "cef/V8Extension.h"

namespace {

bool IsWellFormed(const std::u16string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xDC00 && c <= 0xDFFF) return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            ++i;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // Decoded text is well formed, and its UTF-8 decodes to the same text.
    const CefString text(bytes);
    if (!IsWellFormed(text.ToString16())) std::abort();
    if (CefString(text.ToString()).ToString16() != text.ToString16()) std::abort();

    // Any UTF-16 units encode; encoding well-formed text loses nothing.
    std::u16string units(size / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    }
    const std::string encoded = CefString(units).ToString();
    if (IsWellFormed(units) && CefString(encoded).ToString16() != units) std::abort();

    lumeno::cef::V8Extension extension{"v8/fuzz", text, nullptr};
    for (const auto& name : extension.NativeFunctions()) {
        if (name.empty()) std::abort();
    }

    // The bytes as an argument vector, split at NUL.
    std::vector<std::string> args{"prog"};
    std::size_t start = 0;
    for (std::size_t at = 0; at <= size; ++at) {
        if (at == size || data[at] == 0) {
            args.push_back(bytes.substr(start, at - start));
            start = at + 1;
        }
    }
    std::vector<const char*> argv;
    for (const auto& arg : args) argv.push_back(arg.c_str());
    auto line = CefCommandLine::CreateCommandLine();
    line->InitFromArgv(static_cast<int>(argv.size()), argv.data());
    CefCommandLine::SwitchMap switches;
    line->GetSwitches(switches);
    for (const auto& [name, value] : switches) {
        if (name.empty() || !line->HasSwitch(name)) std::abort();
    }
    return 0;
}
