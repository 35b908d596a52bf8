// The window classes the window library itself provides (the push button, "Button"): the
// library that implements them adds their registrations, and they are registered with the
// desktop's own classes when the class registry is first used (WindowClassRegistry), so
// any process may make such windows without registering anything.
//
// Thread: additions during static initialisation; guarded by the UserLock.
#pragma once

namespace lumeno::win32 {

class SystemClasses {
public:
    // Adds a registration; run at once when the system classes are registered already.
    // Returns true, so that a static initialiser can make the call.
    static bool Add(void (*registerClass)());
    // Runs every registration added (the class registry, once).
    static void RegisterAll();
};

}  // namespace lumeno::win32
