/*
 * Looks up icons, bitmaps, strings and raw data in the one ResourceTable and hands them out in the
 * form each Win32 call promises. Raw data is reached by finding, loading and locking, which pass
 * the same entry pointer along under different handle types, so these steps allocate nothing.
 * Lookups run under UserLock; a new bitmap is added to the GDI objects under GdiLock, taken while
 * UserLock is held.
 */
#include "win32/user32/Resources.h"

#include <algorithm>
#include <cstring>

#include "win32/gdi32/GdiLock.h"
#include "win32/gdi32/GdiObjects.h"
#include "win32/gdi32/PixelTarget.h"
#include "win32/gdi32/SystemColors.h"
#include "win32/kernel32/WinError.h"
#include "win32/win32u/ResourceTable.h"
#include "win32/user32/UserErrors.h"
#include "win32/user32/WinUserTypes.h"
#include "win32/win32u/UserLock.h"

using namespace lumeno::win32;

namespace {

const ResourceEntry* FindOrFail(LPCWSTR type, LPCWSTR name) {
    const ResourceEntry* e = ResourceTable::Instance().Find(type, name);
    if (e == nullptr) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return e;
}

// LR_LOADMAP3DCOLORS: the picture's greys become the scheme's 3-D colours.
std::uint32_t Map3DColour(std::uint32_t rgb) {
    // The mask drops the top byte for the comparison only; a colour that matches no case is
    // returned with it unchanged.
    switch (rgb & 0xFFFFFF) {
        case 0x808080:
            return PixelOf(GetSysColor(COLOR_3DSHADOW));
        case 0xC0C0C0:
            return PixelOf(GetSysColor(COLOR_3DFACE));
        case 0xDFDFDF:
            return PixelOf(GetSysColor(COLOR_3DLIGHT));
        default:
            return rgb;
    }
}

}  // namespace

HICON LoadIconW(HINSTANCE instance, LPCWSTR name) {
    UserLock lock;
    if (instance == nullptr && name == IDI_APPLICATION) return reinterpret_cast<HICON>(0x00010003);
    // A name given as a string is refused before the lookup, since IconHandle below needs the
    // number carried in the pointer's value.
    if (!IS_INTRESOURCE(name) || FindOrFail(RT_ICON, name) == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return ResourceTable::Instance().IconHandle(
        static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
}

HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int, int, UINT flags) {
    if (flags & LR_LOADFROMFILE) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (type == IMAGE_ICON) return LoadIconW(instance, name);
    if (type != IMAGE_BITMAP) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    UserLock lock;
    const ResourceEntry* e = FindOrFail(RT_BITMAP, name);
    if (e == nullptr) return nullptr;
    // Copied so that recolouring the pixels, and the caller deleting the bitmap later, leave the
    // table's picture as it was.
    Bitmap copy = e->picture;
    if (flags & LR_LOADMAP3DCOLORS) {
        std::transform(copy.pixels.begin(), copy.pixels.end(), copy.pixels.begin(), Map3DColour);
    }
    GdiLock gdi;
    return GdiObjects::Instance().AddBitmap(std::move(copy));
}

int LoadStringW(HINSTANCE, UINT id, LPWSTR buffer, int bufferMax) {
    UserLock lock;
    const ResourceEntry* e =
        ResourceTable::Instance().Find(RT_STRING, MAKEINTRESOURCEW(static_cast<WORD>(id)));
    if (buffer == nullptr) return 0;
    if (e == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        if (bufferMax > 0) buffer[0] = 0;
        return 0;
    }
    // Here `buffer` is really the address of a pointer variable, which receives the entry's own
    // characters; they last only as long as the entry's text is neither changed nor destroyed.
    if (bufferMax == 0) {
        *reinterpret_cast<LPCWSTR*>(buffer) = e->text.c_str();
        return static_cast<int>(e->text.size());
    }
    // With a bufferMax of 5 and a text of 8 characters, 4 are copied and the NUL goes to
    // buffer[4].
    const std::size_t n =
        std::min<std::size_t>(e->text.size(), static_cast<std::size_t>(bufferMax - 1));
    std::memcpy(buffer, e->text.data(), n * sizeof(WCHAR));
    buffer[n] = 0;
    return static_cast<int>(n);
}

HRSRC FindResourceW(HMODULE, LPCWSTR name, LPCWSTR type) {
    UserLock lock;
    return reinterpret_cast<HRSRC>(const_cast<ResourceEntry*>(FindOrFail(type, name)));
}

// The entry pointer from FindResourceW serves as the data handle too, so a null from a failed find
// passes through to LockResource, which returns null.
HGLOBAL LoadResource(HMODULE, HRSRC resource) { return reinterpret_cast<HGLOBAL>(resource); }

LPVOID LockResource(HGLOBAL data) {
    auto* e = reinterpret_cast<ResourceEntry*>(data);
    // Points into the entry's own bytes, not a copy; their length comes from SizeofResource.
    return e == nullptr ? nullptr : e->bytes.data();
}

DWORD SizeofResource(HMODULE, HRSRC resource) {
    auto* e = reinterpret_cast<const ResourceEntry*>(resource);
    return e == nullptr ? 0 : static_cast<DWORD>(e->bytes.size());
}
