/*
 * Collects registration functions until the class registry asks for them, then runs them in the
 * order added; a function added after that runs at once.
 */
#include "win32/win32u/SystemClasses.h"

#include <vector>

#include "win32/win32u/UserLock.h"

namespace lumeno::win32 {
namespace {

struct Registrations {
    std::vector<void (*)()> added;
    bool registered = false;
};

Registrations& TheRegistrations() {
    // Created on first use, so static initialisers can add to it in whatever order they run.
    static Registrations* registrations = new Registrations;
    return *registrations;
}

}  // namespace

bool SystemClasses::Add(void (*registerClass)()) {
    UserLock lock;
    Registrations& r = TheRegistrations();
    r.added.push_back(registerClass);
    if (r.registered) registerClass();
    return true;
}

void SystemClasses::RegisterAll() {
    Registrations& r = TheRegistrations();
    r.registered = true;
    for (void (*registerClass)() : r.added) registerClass();
}

}  // namespace lumeno::win32
