/*
 * Runs the process from entry to exit: the constructor publishes the object and the addresses of
 * its fields, SetCurrentHandles supplies the start values and a fallback name, and Run alternates
 * idle work with messages until WM_QUIT. PumpMessage leaves the message in m_msgCur, where the
 * default ExitInstance finds the exit code. The profile calls open and close a section key each
 * time through OpenSectionKey and need SetRegistryKey first. The public text pointers refer to the
 * object's own strings, so a setter has to refresh both together.
 */
#include "afx/CWinApp.h"

#include <string_view>

#include "afx/AfxDefs.h"
#include "afx/CDC.h"
#include "afx/CWnd.h"
#include "afx/ResourceString.h"

namespace {

// The executable's file name without its extension ("Lumeno" for Z:\opt\Lumeno.exe).
std::u16string ExecutableName() {
    std::u16string path = lumeno::win32::ExecutablePath();
    size_t start = path.find_last_of(u"\\/");
    start = start == std::u16string::npos ? 0 : start + 1;
    // A dot before the last separator belongs to a folder and is no extension: in C:\my.app\tool
    // the dot is at 5 and the name starts at 10, so the whole of "tool" is kept.
    size_t dot = path.find_last_of(u'.');
    if (dot == std::u16string::npos || dot < start) dot = path.size();
    return path.substr(start, dot - start);
}

}  // namespace

CWinApp::CWinApp(LPCWSTR lpszAppName) {
    if (lpszAppName != nullptr) SetAppName(lpszAppName);
    // Addresses are handed over, not values, so what is assigned to these fields later can be seen
    // through the shared state. The lambda makes a virtual call, so a derived ExitInstance runs.
    lumeno::afx::SetAppState({this, &m_pMainWnd, &m_hInstance, &m_pszAppName,
                              [](CWinApp& app) { return app.ExitInstance(); }});
}

CWinApp::~CWinApp() { lumeno::afx::ClearAppState(this); }

void CWinApp::SetCurrentHandles(HINSTANCE hInstance, LPWSTR lpCmdLine, int nCmdShow) {
    m_hInstance = hInstance;
    m_lpCmdLine = lpCmdLine;
    m_nCmdShow = nCmdShow;
    if (m_pszAppName == nullptr) {
        // A name given to the constructor wins; only a null one is filled in here, from the string
        // resource or, when that cannot be loaded, from the executable's file name.
        std::u16string title;
        if (!lumeno::afx::LoadResourceString(AFX_IDS_APP_TITLE, title)) title = ExecutableName();
        SetAppName(std::move(title));
    }
}

void CWinApp::SetAppName(std::u16string name) {
    appName_ = std::move(name);
    m_pszAppName = appName_.c_str();
}

BOOL CWinApp::InitInstance() {
    if ((m_dwRestartManagerSupportFlags & AFX_RESTART_MANAGER_SUPPORT_RESTART) != 0) {
        ::RegisterApplicationRestart(m_lpCmdLine, 0);
    }
    return TRUE;
}

int CWinApp::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

int CWinApp::Run() {
    MSG peek;
    bool idle = true;
    LONG idleCount = 0;
    for (;;) {
        // PM_NOREMOVE only looks, so the message stays queued for PumpMessage. Once OnIdle returns
        // FALSE this loop ends and PumpMessage blocks in GetMessageW until something arrives.
        while (idle && !::PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++)) idle = false;
        }
        do {
            if (!PumpMessage()) return ExitInstance();
            idle = true;
            idleCount = 0;
        } while (::PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinApp::PumpMessage() {
    if (!::GetMessageW(&m_msgCur, nullptr, 0, 0)) return FALSE;
    ::TranslateMessage(&m_msgCur);
    ::DispatchMessageW(&m_msgCur);
    return TRUE;
}

BOOL CWinApp::OnIdle(LONG) {
    CWnd::DeleteTempMap();
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    return FALSE;
}

int CWinApp::DoMessageBox(LPCWSTR lpszPrompt, UINT nType, UINT) {
    HWND owner = m_pMainWnd != nullptr ? m_pMainWnd->GetSafeHwnd() : nullptr;
    return ::MessageBoxW(owner, lpszPrompt, m_pszAppName, nType);
}

void CWinApp::SetRegistryKey(LPCWSTR lpszRegistryKey) {
    registryKey_ = lpszRegistryKey != nullptr ? lpszRegistryKey : u"";
    m_pszRegistryKey = registryKey_.c_str();
    // The name is copied as it stands now: a later SetAppName does not move the profile. With a
    // null constructor name, call this after SetCurrentHandles has filled the name in.
    profileName_ = appName_;
    m_pszProfileName = profileName_.c_str();
}

HKEY CWinApp::OpenSectionKey(LPCWSTR section, bool create) const {
    if (registryKey_.empty() || section == nullptr) return nullptr;
    std::u16string path = u"Software\\" + registryKey_ + u"\\" + profileName_ + u"\\" + section;
    // The caller closes the key it gets. Creating also makes missing parent keys, while a plain
    // open adds nothing to the registry.
    HKEY key = nullptr;
    LSTATUS status = create ? ::RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr,
                                                REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                                                nullptr, &key, nullptr)
                            : ::RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
    return status == ERROR_SUCCESS ? key : nullptr;
}

UINT CWinApp::GetProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nDefault) {
    HKEY key = OpenSectionKey(lpszSection, false);
    if (key == nullptr) return static_cast<UINT>(nDefault);
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD size = sizeof value;
    LSTATUS status =
        ::RegQueryValueExW(key, lpszEntry, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
    ::RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) {
        return static_cast<UINT>(nDefault);
    }
    return value;
}

BOOL CWinApp::WriteProfileInt(LPCWSTR lpszSection, LPCWSTR lpszEntry, int nValue) {
    HKEY key = OpenSectionKey(lpszSection, true);
    if (key == nullptr) return FALSE;
    DWORD value = static_cast<DWORD>(nValue);
    LSTATUS status = ::RegSetValueExW(key, lpszEntry, 0, REG_DWORD,
                                      reinterpret_cast<const BYTE*>(&value), sizeof value);
    ::RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

std::u16string CWinApp::GetProfileString(LPCWSTR lpszSection, LPCWSTR lpszEntry,
                                         LPCWSTR lpszDefault) {
    std::u16string fallback = lpszDefault != nullptr ? lpszDefault : u"";
    HKEY key = OpenSectionKey(lpszSection, false);
    if (key == nullptr) return fallback;
    DWORD type = REG_NONE;
    DWORD size = 0;
    std::u16string text;
    LSTATUS status = ::RegQueryValueExW(key, lpszEntry, nullptr, &type, nullptr, &size);
    if (status == ERROR_SUCCESS && type == REG_SZ) {
        // The size counts bytes, and adding one rounds an odd count up so that the buffer holds
        // them all: 7 bytes give 4 units, of which the resize after the read keeps the 3 whole
        // ones.
        text.resize((size + 1) / sizeof(WCHAR));
        status = ::RegQueryValueExW(key, lpszEntry, nullptr, &type,
                                    reinterpret_cast<LPBYTE>(text.data()), &size);
        text.resize(size / sizeof(WCHAR));
    }
    ::RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ) return fallback;
    // The stored text ends with its NUL; a value written without one is taken whole.
    if (size_t end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
    return text;
}

BOOL CWinApp::WriteProfileString(LPCWSTR lpszSection, LPCWSTR lpszEntry, LPCWSTR lpszValue) {
    if (lpszEntry == nullptr) return FALSE;
    HKEY key = OpenSectionKey(lpszSection, true);
    if (key == nullptr) return FALSE;
    LSTATUS status;
    if (lpszValue == nullptr) {
        // Removing an entry that is not there reports an error, so the result is FALSE although
        // nothing is left to remove.
        status = ::RegDeleteValueW(key, lpszEntry);
    } else {
        std::u16string_view value(lpszValue);
        // The terminating NUL is stored too: "abc" takes (3 + 1) * 2 = 8 bytes.
        status =
            ::RegSetValueExW(key, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                             static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
    }
    ::RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

void CWinApp::SetAppID(LPCWSTR lpszAppID) {
    appId_ = lpszAppID != nullptr ? lpszAppID : u"";
    m_pszAppID = appId_.c_str();
}

BOOL CWinApp::EnableTaskbarInteraction(BOOL bEnable) {
    if (m_pMainWnd != nullptr && m_pMainWnd->GetSafeHwnd() != nullptr) return FALSE;
    taskbarInteraction_ = bEnable != FALSE;
    return TRUE;
}
