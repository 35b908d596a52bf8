// The application object: the one object of the program's process that runs it —
// start-up (InitInstance), the message loop (Run, PumpMessage, OnIdle), shutdown
// (ExitInstance) — and holds its main window, its name, its per-user profile and the
// settings it hands the system (restart support, application id, taskbar interaction).
//
// The program defines one object of a class derived from CWinApp (usually a static
// one) and calls AfxWinMain from its entry point (see afx/AfxWinMain.h). Constructing it
// makes it the process's application object (AfxGetApp); destroying it ends that.
//
// Run loop: while the queue is empty Run calls OnIdle(0), OnIdle(1), ... until it
// returns FALSE; then it pumps messages (PumpMessage) for as long as there are any, and
// so on, until PumpMessage takes WM_QUIT. Run then returns ExitInstance(), whose default
// is the exit code WM_QUIT carried. The main window's destruction posts WM_QUIT (CWnd).
//
// Profile: with a registry key set (SetRegistryKey), the profile lives under
// HKEY_CURRENT_USER\Software\<registry key>\<application name>\<section>, text entries as
// REG_SZ, numbers as REG_DWORD. A value of another type reads as the default; writing a
// null text removes the entry (a null entry, removing a section, is not provided: FALSE).
// Without a registry key there is no profile: reads give the default and writes fail.
//
// Thread: the UI thread only.
#pragma once

#include <string>

#include "afx/AfxState.h"
#include "afx/CCmdTarget.h"
#include "win32/Windows.h"

class CWnd;

class CWinApp : public CCmdTarget {
public:
    // A null name takes the name from string resource AFX_IDS_APP_TITLE at start.
    explicit CWinApp(LPCWSTR lpszAppName = nullptr);
    ~CWinApp() override;

    // Start-up. The default registers the program for restart with the system when
    // m_dwRestartManagerSupportFlags asks for it, and succeeds.
    virtual BOOL InitInstance();
    // Shutdown; returns the program's exit code (default: the code WM_QUIT carried).
    virtual int ExitInstance();
    virtual int Run();
    // Takes one message (waiting for it), translates and dispatches it; FALSE on WM_QUIT.
    virtual BOOL PumpMessage();
    // Idle work, `lCount` counting the calls since the last message; TRUE asks for
    // another call. The default deletes the temporary window objects and is done.
    virtual BOOL OnIdle(LONG lCount);
    // Shows a message box with the application name as caption, owned by the main window.
    virtual int DoMessageBox(LPCWSTR lpszPrompt, UINT nType, UINT nIDPrompt);

    // Moves the profile to the registry under HKEY_CURRENT_USER\Software\<lpszRegistryKey>.
    void SetRegistryKey(LPCWSTR lpszRegistryKey);
    UINT GetProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nValue);
    std::u16string GetProfileString(LPCWSTR lpszSection, LPCWSTR lpszEntry,
                                    LPCWSTR lpszDefault = nullptr);
    BOOL WriteProfileString(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszValue);

    // The application user model id the program's windows carry in the taskbar.
    void SetAppID(LPCWSTR lpszAppID);
    // Taskbar tabs and previews for the program's windows; only before the main window
    // exists (FALSE afterwards).
    BOOL EnableTaskbarInteraction(BOOL bEnable = TRUE);
    BOOL IsTaskbarInteractionEnabled() const { return taskbarInteraction_; }

    // Set by the entry point (AfxWinMain) before InitInstance.
    void SetCurrentHandles(HINSTANCE hInstance, LPWSTR lpCmdLine, int nCmdShow);

    CWnd* m_pMainWnd = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPWSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = 0;
    // Point into the object's own copies; change them only through the calls above.
    LPCWSTR m_pszAppName = nullptr;
    LPCWSTR m_pszRegistryKey = nullptr;
    LPCWSTR m_pszProfileName = nullptr;
    LPCWSTR m_pszAppID = nullptr;
    DWORD m_dwRestartManagerSupportFlags = 0;
    // The message PumpMessage took last.
    MSG m_msgCur{};

private:
    // The profile's key of `section`, opened (or made, with `create`) for reading and
    // writing; null when there is no profile or the key is not there.
    HKEY OpenSectionKey(LPCWSTR section, bool create) const;
    void SetAppName(std::u16string name);

    std::u16string appName_;
    std::u16string registryKey_;
    std::u16string profileName_;
    std::u16string appId_;
    bool taskbarInteraction_ = true;
};
