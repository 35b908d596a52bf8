/*
 * Stores the program's resources in one map and finds them again by a text key built from type and
 * name. Registration functions fill the map through the Add methods, each of which sets one field
 * of an entry. Icons also get a handle computed from their number, which IconFor turns back into a
 * lookup.
 */
#include "win32/win32u/ResourceTable.h"

#include "win32/gdi32/PngCodec.h"
#include "win32/win32u/UserLock.h"
#include "win32/win32u/WindowClassRegistry.h"

namespace lumeno::win32 {
namespace {
// The low 16 bits are zero, leaving room for the icon's number: icon 5 gets the handle 0x00300005.
constexpr ULONG_PTR kIconHandleBase = 0x00300000;
// Resource types by number: the RT_ constants are not usable during static initialisation,
// when the program's tables register.
constexpr WORD kBitmap = 2, kIcon = 3, kMenu = 4, kString = 6;
}  // namespace

ResourceTable& ResourceTable::Instance() {
    // Made on first use and never deleted, so static initialisers can register in whatever order
    // they run.
    static ResourceTable* table = new ResourceTable;
    return *table;
}

std::u16string ResourceTable::Key(LPCWSTR type, LPCWSTR name) {
    std::u16string t = NameFromPointer(type), n = NameFromPointer(name);
    for (auto* s : {&t, &n}) {
        for (char16_t& c : *s) {
            // Only ASCII letters are folded, so "Menu" and "MENU" give the same key while other
            // letters must match exactly.
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
        }
    }
    return t + u"/" + n;
}

ResourceEntry& ResourceTable::Entry(LPCWSTR type, LPCWSTR name) {
    return entries_[Key(type, name)];
}

void ResourceTable::AddString(UINT id, std::u16string text) {
    Entry(MAKEINTRESOURCEW(kString), MAKEINTRESOURCEW(static_cast<WORD>(id))).text =
        std::move(text);
}

void ResourceTable::AddMenu(WORD id, std::vector<MenuTemplateItem> items) {
    Entry(MAKEINTRESOURCEW(kMenu), MAKEINTRESOURCEW(id)).menu = std::move(items);
}

void ResourceTable::AddBitmap(WORD id, Bitmap picture) {
    Entry(MAKEINTRESOURCEW(kBitmap), MAKEINTRESOURCEW(id)).picture = std::move(picture);
}

void ResourceTable::AddBitmapPng(WORD id, std::string_view png) {
    if (std::optional<Bitmap> picture = DecodePng(png)) AddBitmap(id, std::move(*picture));
}

void ResourceTable::AddIcon(WORD id, Bitmap picture) {
    Entry(MAKEINTRESOURCEW(kIcon), MAKEINTRESOURCEW(id)).picture = std::move(picture);
}

void ResourceTable::AddData(std::u16string type, WORD id, std::vector<BYTE> bytes) {
    Entry(type.c_str(), MAKEINTRESOURCEW(id)).bytes = std::move(bytes);
}

const ResourceEntry* ResourceTable::Find(LPCWSTR type, LPCWSTR name) const {
    auto it = entries_.find(Key(type, name));
    return it == entries_.end() ? nullptr : &it->second;
}

// Computes the handle without looking in the table; IconFor returns null if no such icon was
// registered.
HICON ResourceTable::IconHandle(WORD id) const {
    return reinterpret_cast<HICON>(kIconHandleBase | id);
}

const ResourceEntry* ResourceTable::IconFor(HICON icon) const {
    const auto value = reinterpret_cast<ULONG_PTR>(icon);
    if ((value & ~ULONG_PTR{0xFFFF}) != kIconHandleBase) return nullptr;
    return Find(MAKEINTRESOURCEW(kIcon), MAKEINTRESOURCEW(static_cast<WORD>(value & 0xFFFF)));
}

ResourceRegistration::ResourceRegistration(void (*add)(ResourceTable&)) {
    UserLock lock;
    add(ResourceTable::Instance());
}

}  // namespace lumeno::win32
