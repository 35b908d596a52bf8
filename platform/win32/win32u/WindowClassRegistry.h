// The process's window classes, by case-folded name and by atom.
//
// Thread: guarded by the UserLock.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "win32/user32/ClassTypes.h"

namespace lumeno::win32 {

struct WindowClass {
    std::u16string name;
    ATOM atom = 0;
    WNDCLASSW info{};         // the strings point into the members below
    std::u16string menuName;  // empty when the menu is named by number or absent
    int windows = 0;          // windows made with the class and not yet freed
    bool system = false;      // the desktop's own classes, outside the process's list
};

class WindowClassRegistry {
public:
    static constexpr const char16_t* kDesktopClass = u"#32769";
    static constexpr const char16_t* kTaskbarClass = u"Shell_TrayWnd";

    // The registry, with the system's classes (the desktop's own, SystemClasses) from the
    // first use on.
    static WindowClassRegistry& Instance();

    // Null with the last error set when the name is taken or the data is unusable.
    WindowClass* Register(const WNDCLASSW& info, bool system = false);
    bool Unregister(LPCWSTR name);
    // By name or atom; null when unknown. System classes are found by their name too.
    WindowClass* Find(LPCWSTR nameOrAtom) const;
    void Retain(WindowClass* c) { ++c->windows; }
    void Release(WindowClass* c);

private:
    WindowClassRegistry() = default;
    void RegisterSystemClasses();
    static std::u16string Fold(std::u16string_view name);
    std::map<std::u16string, std::unique_ptr<WindowClass>> classes_;
    std::map<ATOM, WindowClass*> byAtom_;
    ATOM nextAtom_ = 0xC000;
    bool seeded_ = false;
};

// The name pointed at, or the text form of an atom ("#49152"); never null.
std::u16string NameFromPointer(LPCWSTR name);

}  // namespace lumeno::win32
