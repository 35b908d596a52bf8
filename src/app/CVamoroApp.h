// The application object: the process entry of the whole program.
//
// One executable plays every role. Started by the browser engine as one of its
// sub-processes, start-up hands it to the engine and ends. Otherwise it is the program:
// start-up initialises the engine, reads the command line, makes the configuration file
// when missing, makes sure it is the user's only program instance (a second start shows
// the first instance's main window, hands it its command packet and ends), initialises
// sockets and OLE, and makes the hidden controller window, whose destruction ends the
// message loop. The loop does one unit of engine work after every message; shutdown
// stops the engine.
//
// Thread: the UI thread, the program's only one.
#pragma once

#include <memory>
#include <string>

#include "afx/Afx.h"
#include "app/EngineSession.h"
#include "app/ProgramState.h"
#include "notify/CMyVisualManager.h"

class CVamoroApp : public CWinApp, public ProgramState {
public:
    CVamoroApp();
    ~CVamoroApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    BOOL PumpMessage() override;

    // Fills the command packet from the process's command line; false when start-up must
    // stop (a command line without ".exe").
    BOOL ParseCommandLine();

private:
    static constexpr UINT kSocketsFailedMessage = 104;
    static constexpr UINT kOleFailedMessage = 100;
    static constexpr UINT kFrameResource = 128;

    void EnsureConfigurationFile();
    // True when another instance holds the single-instance mutex.
    bool IsSecondInstance() const;
    bool CreateMainWindow();

    EngineSession m_engine;
    std::unique_ptr<CMyVisualManager> m_visualManager;
};
