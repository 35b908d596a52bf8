/*
 * Cuts a path into four views that point into the caller's string, then copies them out in a
 * second pass. Nothing is written until the arguments are checked and every wanted part is
 * measured, so a call fills all given buffers or, when one is too small, empties them all.
 */
#include "win32/ucrt/SplitPath.h"

#include <string_view>

namespace {

struct Part {
    WCHAR* buffer;
    std::size_t size;
    std::u16string_view text;
};

bool Consistent(const Part& part) { return (part.buffer == nullptr) == (part.size == 0); }

}  // namespace

errno_t _wsplitpath_s(const WCHAR* path, WCHAR* drive, std::size_t driveSize, WCHAR* dir,
                      std::size_t dirSize, WCHAR* fname, std::size_t fnameSize, WCHAR* ext,
                      std::size_t extSize) {
    Part parts[] = {
        {drive, driveSize, {}}, {dir, dirSize, {}}, {fname, fnameSize, {}}, {ext, extSize, {}}};
    if (path == nullptr) return EINVAL;
    for (const Part& part : parts) {
        if (!Consistent(part)) return EINVAL;
    }
    std::u16string_view rest = path;
    if (rest.size() >= 2 && rest[1] == u':') {
        parts[0].text = rest.substr(0, 2);
        rest.remove_prefix(2);
    }
    const std::size_t lastSeparator = rest.find_last_of(u"\\/");
    if (lastSeparator != std::u16string_view::npos) {
        parts[1].text = rest.substr(0, lastSeparator + 1);
        rest.remove_prefix(lastSeparator + 1);
    }
    // Without a dot lastDot is npos, and substr(0, npos) takes the whole name. For ".profile" the
    // name is empty and the extension is ".profile".
    const std::size_t lastDot = rest.find_last_of(u'.');
    parts[2].text = rest.substr(0, lastDot);
    if (lastDot != std::u16string_view::npos) parts[3].text = rest.substr(lastDot);

    bool fits = true;
    // Strictly less leaves room for the NUL: "Z:" needs a size of 3.
    for (const Part& part : parts)
        fits = fits && (part.buffer == nullptr || part.text.size() < part.size);
    for (const Part& part : parts) {
        if (part.buffer == nullptr) continue;
        const std::u16string_view text = fits ? part.text : std::u16string_view();
        text.copy(part.buffer, text.size());
        part.buffer[text.size()] = u'\0';
    }
    return fits ? 0 : ERANGE;
}
