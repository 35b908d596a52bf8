/*
 * Registers the current instance and caches the Windows version.
 */
#include "app/ProgramState.h"

#include "win32/Windows.h"

ProgramState::ProgramState() { current_ = this; }

ProgramState::~ProgramState() {
    if (current_ == this) current_ = nullptr;
}

int ProgramState::GetWindowsMajorVersion() {
    // A negative value means not yet read, so a failed read is tried again next call.
    if (m_windowsMajorVersion < 0) {
        OSVERSIONINFOW version{};
        version.dwOSVersionInfoSize = sizeof version;
        if (GetVersionExW(&version))
            m_windowsMajorVersion = static_cast<int>(version.dwMajorVersion);
    }
    return m_windowsMajorVersion;
}
