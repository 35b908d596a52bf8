// The values of the application object that the program's other windows read: the
// configuration file's path, the command packet made from the command line, the machine
// identity the session logs in with, and the cached Windows major version.
//
// The application object (CVamoroApp) is the one ProgramState of the process and derives
// from it, so these stay fields of the application object while chat windows, the session
// and the controller reach them through Current() without depending on the start-up code.
//
// Thread: the UI thread. Current() is valid from the application object's construction to
// its destruction; null outside that time.
#pragma once

#include <string>

#include "packet/PacketText.h"

class ProgramState {
public:
    // The process's application object, or null when none exists.
    static ProgramState* Current() { return current_; }

    // The full path of "zintra.ini" beside the executable; empty until start-up sets it.
    const std::u16string& ConfigurationPath() const { return m_configPath; }
    // Made from the command line: GBN 0, or GBN 9000, CMD 51 and URI.
    PacketText& CommandPacket() { return m_commandPacket; }
    // The identity the session logs in with; empty until the controller works it out.
    const std::u16string& MachineIdentity() const { return m_machineIdentity; }
    void SetMachineIdentity(std::u16string identity) { m_machineIdentity = std::move(identity); }
    // The Windows major version, read once with GetVersionExW; −1 when it cannot be read.
    int GetWindowsMajorVersion();

    ProgramState(const ProgramState&) = delete;
    ProgramState& operator=(const ProgramState&) = delete;

protected:
    ProgramState();
    ~ProgramState();

    std::u16string m_configPath;
    PacketText m_commandPacket{0};

private:
    static inline ProgramState* current_ = nullptr;

    std::u16string m_machineIdentity;
    int m_windowsMajorVersion = -1;
};
