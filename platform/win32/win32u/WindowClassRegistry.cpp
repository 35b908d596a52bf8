/*
 * Stores window classes in two maps that must stay in step: classes_ owns each record by its
 * folded name, and byAtom_ points at the same record by atom. Classes of the process get the key
 * prefix "P:", system classes none, so both kinds can share a name. The first call of Instance
 * registers the system classes before anyone can look up a class.
 */
#include "win32/win32u/WindowClassRegistry.h"

#include "win32/kernel32/WinError.h"
#include "win32/user32/UserErrors.h"
#include "win32/win32u/DefaultProcedure.h"
#include "win32/win32u/SystemClasses.h"

namespace lumeno::win32 {

std::u16string NameFromPointer(LPCWSTR name) {
    if (name == nullptr) return {};
    if (IS_INTRESOURCE(name)) {
        std::string digits = "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name));
        return std::u16string(digits.begin(), digits.end());
    }
    return std::u16string(name);
}

WindowClassRegistry& WindowClassRegistry::Instance() {
    static WindowClassRegistry* registry = new WindowClassRegistry;
    if (!registry->seeded_) {
        registry->seeded_ = true;  // before the registrations, which come back here
        registry->RegisterSystemClasses();
    }
    return *registry;
}

void WindowClassRegistry::RegisterSystemClasses() {
    // The desktop window's and the taskbar's classes (WindowTree makes those windows).
    for (const char16_t* name : {kDesktopClass, kTaskbarClass}) {
        WNDCLASSW info{};
        info.lpfnWndProc = DefWindowProcW;
        info.lpszClassName = name;
        Register(info, true);
    }
    SystemClasses::RegisterAll();
}

// Only the letters a to z are folded, so "Button" and "BUTTON" are one class, while names that
// differ in the case of an accented letter are two.
std::u16string WindowClassRegistry::Fold(std::u16string_view name) {
    std::u16string folded(name);
    for (char16_t& c : folded) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return folded;
}

WindowClass* WindowClassRegistry::Register(const WNDCLASSW& info, bool system) {
    if (info.lpszClassName == nullptr || IS_INTRESOURCE(info.lpszClassName) ||
        info.lpszClassName[0] == 0 || info.cbWndExtra < 0 || info.cbClsExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::u16string key = Fold(info.lpszClassName);
    // An application's "Button" is stored as "P:BUTTON" beside the system's "BUTTON", so the two
    // do not clash.
    if (!system) key = u"P:" + key;
    if (classes_.count(key) != 0) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return nullptr;
    }
    auto c = std::make_unique<WindowClass>();
    c->name = info.lpszClassName;
    c->atom = nextAtom_++;
    c->info = info;
    c->system = system;
    // A menu given by number stays in the pointer itself. A menu name is copied, as the caller's
    // string need not outlive the call.
    if (info.lpszMenuName != nullptr && !IS_INTRESOURCE(info.lpszMenuName)) {
        c->menuName = info.lpszMenuName;
        c->info.lpszMenuName = c->menuName.c_str();
    }
    // The pointer stays good after the move into the map, because only the unique_ptr moves and
    // the record keeps its address.
    c->info.lpszClassName = c->name.c_str();
    WindowClass* raw = c.get();
    byAtom_[raw->atom] = raw;
    classes_[key] = std::move(c);
    return raw;
}

WindowClass* WindowClassRegistry::Find(LPCWSTR nameOrAtom) const {
    if (nameOrAtom == nullptr) return nullptr;
    if (IS_INTRESOURCE(nameOrAtom)) {
        auto it = byAtom_.find(static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(nameOrAtom)));
        return it == byAtom_.end() ? nullptr : it->second;
    }
    const std::u16string folded = Fold(nameOrAtom);
    // The process's class is tried first, so it hides a system class of the same name until it is
    // unregistered.
    auto it = classes_.find(u"P:" + folded);
    if (it != classes_.end()) return it->second.get();
    it = classes_.find(folded);
    return it == classes_.end() ? nullptr : it->second.get();
}

bool WindowClassRegistry::Unregister(LPCWSTR name) {
    WindowClass* c = Find(name);
    if (c == nullptr || c->system) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return false;
    }
    // Window records keep a plain pointer to their class, which erasing it would leave dangling.
    if (c->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return false;
    }
    byAtom_.erase(c->atom);
    // The key is built from the stored name, since the argument may be an atom. This erase frees
    // the record, so the atom entry has to go first.
    classes_.erase(u"P:" + Fold(c->name));
    return true;
}

void WindowClassRegistry::Release(WindowClass* c) {
    if (c != nullptr && c->windows > 0) --c->windows;
}

}  // namespace lumeno::win32
