#include "win32/win32u/ForeignWindows.h"

#include <atomic>

namespace lumeno::win32 {
namespace {

// Constant-initialised, so an installation during static initialisation is never undone.
constinit ForeignWindows* installed = nullptr;
constinit std::atomic<bool> stayingOff = false;

}  // namespace

ForeignWindows* ForeignWindows::Active() { return stayingOff ? nullptr : installed; }

void ForeignWindows::Install(ForeignWindows* implementation) { installed = implementation; }

void ForeignWindows::StayOffDesktop(bool off) { stayingOff = off; }

}  // namespace lumeno::win32
