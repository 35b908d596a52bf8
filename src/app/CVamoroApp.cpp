#include "app/CVamoroApp.h"

#include "app/AppHelpers.h"
#include "app/CommandLinePacket.h"
#include "app/UserMessages.h"
#include "app/ZintraConfig.h"
#include "controller/CMainFrame.h"

CVamoroApp::CVamoroApp() {
    SetAppID(u"Orvex.LumenoNet.1.0");
    m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART;
}

CVamoroApp::~CVamoroApp() = default;

BOOL CVamoroApp::InitInstance() {
    // The engine comes first, so that its sub-processes leave before anything else runs.
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    CWinApp::InitInstance();
    if (m_engine.Enter(m_hInstance) >= 0) return FALSE;
    if (!m_engine.Initialize(m_hInstance, GetExeFolder(), GetWindowsMajorVersion() <= 5)) {
        AfxMessageBox(u"FAIL CEF", MB_OK);
        return FALSE;
    }
    if (!ParseCommandLine()) return FALSE;
    EnsureConfigurationFile();
    if (IsSecondInstance()) {
        HandOverToFirstInstance(m_commandPacket);
        return FALSE;
    }
    if (!AfxSocketInit()) {
        AfxMessageBox(kSocketsFailedMessage);
        return FALSE;
    }
    if (!AfxOleInit()) {
        AfxMessageBox(kOleFailedMessage);
        return FALSE;
    }
    AfxEnableControlContainer();
    EnableTaskbarInteraction(FALSE);
    SetRegistryKey(u"Lumeno");
    delete CMFCVisualManager::GetInstance();
    m_visualManager = std::make_unique<CMyVisualManager>();
    return CreateMainWindow();
}

int CVamoroApp::ExitInstance() {
    m_engine.Shutdown();
    AfxOleTerm(FALSE);
    m_visualManager.reset();
    return CWinApp::ExitInstance();
}

BOOL CVamoroApp::PumpMessage() {
    const BOOL result = CWinApp::PumpMessage();
    m_engine.DoWork();
    return result;
}

BOOL CVamoroApp::ParseCommandLine() {
    return FillCommandPacket(GetCommandLineW(), m_commandPacket);
}

void CVamoroApp::EnsureConfigurationFile() {
    m_configPath = ZintraConfig::BesideExecutable();
    if (FileExists(m_configPath)) return;
    // A file that cannot be made leaves every key at its default.
    HANDLE file = CreateFileW(m_configPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
}

bool CVamoroApp::IsSecondInstance() const {
    // The handle is kept for the life of the process: the mutex marks this instance.
    CreateMutexW(nullptr, TRUE, ZintraConfig(m_configPath).MutexName().c_str());
    return GetLastError() == ERROR_ALREADY_EXISTS;
}

bool CVamoroApp::CreateMainWindow() {
    CMainFrame* frame = new CMainFrame;
    m_pMainWnd = frame;
    // On failure the frame has deleted itself, and with it the main window.
    if (!frame->LoadFrame(kFrameResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr)) {
        return false;
    }
    frame->ShowWindow(SW_HIDE);
    return true;
}
