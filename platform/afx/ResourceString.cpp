#include "afx/ResourceString.h"

#include "afx/AfxState.h"

namespace lumeno::afx {

bool LoadResourceString(UINT id, std::u16string& text) {
    // With no buffer LoadStringW hands out the resource's own text, whatever its length.
    const WCHAR* resource = nullptr;
    int length = ::LoadStringW(AfxGetInstanceHandle(), id, reinterpret_cast<LPWSTR>(&resource), 0);
    if (length <= 0 || resource == nullptr) {
        text.clear();
        return false;
    }
    text.assign(resource, static_cast<size_t>(length));
    return true;
}

}  // namespace lumeno::afx
