// The program's resources, compiled in: src/res registers its tables here at start-up,
// and LoadIconW, LoadMenuW, LoadImageW, LoadStringW and FindResourceW read them. A
// resource is named by its type and its name (number or text), as in a resource script.
//
// Thread: registration during static initialisation or on the UI thread; guarded by the
// UserLock.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "win32/WinTypes.h"
#include "win32/gdi32/GdiObjects.h"

namespace lumeno::win32 {

struct MenuTemplateItem {
    std::u16string text;
    UINT id = 0;
    UINT flags = 0;  // MF_SEPARATOR, MF_GRAYED, MF_CHECKED …; MF_POPUP when `popup` is used
    std::vector<MenuTemplateItem> popup;
};

struct ResourceEntry {
    std::vector<BYTE> bytes;             // raw data (WAVE, RCDATA)
    std::vector<MenuTemplateItem> menu;  // RT_MENU
    Bitmap picture;                      // RT_BITMAP, RT_ICON
    std::u16string text;                 // RT_STRING, one entry per identifier
};

class ResourceTable {
public:
    static ResourceTable& Instance();

    void AddString(UINT id, std::u16string text);
    void AddMenu(WORD id, std::vector<MenuTemplateItem> items);
    void AddBitmap(WORD id, Bitmap picture);
    // A bitmap from the PNG picture a resource script compiles in; bytes that are no
    // picture register nothing.
    void AddBitmapPng(WORD id, std::string_view png);
    void AddIcon(WORD id, Bitmap picture);
    void AddData(std::u16string type, WORD id, std::vector<BYTE> bytes);

    // Type and name as the Win32 calls give them (MAKEINTRESOURCE numbers or text).
    const ResourceEntry* Find(LPCWSTR type, LPCWSTR name) const;
    // The shared handle of an icon resource, and back.
    HICON IconHandle(WORD id) const;
    const ResourceEntry* IconFor(HICON icon) const;

private:
    ResourceTable() = default;
    static std::u16string Key(LPCWSTR type, LPCWSTR name);
    ResourceEntry& Entry(LPCWSTR type, LPCWSTR name);
    std::map<std::u16string, ResourceEntry> entries_;
};

// Registers resources during static initialisation: `static ResourceRegistration r([] {…});`
struct ResourceRegistration {
    explicit ResourceRegistration(void (*add)(ResourceTable&));
};

}  // namespace lumeno::win32
