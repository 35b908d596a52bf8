/*
 * Looks the opacity function up again on each call, while the library reference held from
 * constructor to destructor keeps the found address valid.
 */
#include "windows/CLayeredWindowHelperST.h"

#include <algorithm>

namespace {

using SetLayeredWindowAttributesFunction = BOOL (*)(HWND, COLORREF, BYTE, DWORD);

}  // namespace

CLayeredWindowHelperST::CLayeredWindowHelperST() : m_hDll(LoadLibraryW(u"USER32.DLL")) {}

CLayeredWindowHelperST::~CLayeredWindowHelperST() {
    if (m_hDll != nullptr) FreeLibrary(m_hDll);
}

BOOL CLayeredWindowHelperST::ApplyOpacityPercent(HWND hWnd, int percent) {
    percent = std::clamp(percent, 20, 100);
    if (m_hDll == nullptr) return TRUE;
    auto setLayered = reinterpret_cast<SetLayeredWindowAttributesFunction>(
        GetProcAddress(m_hDll, "SetLayeredWindowAttributes"));
    if (setLayered == nullptr) return FALSE;
    // Whole-number division: 20 gives 51, 50 gives 127 and 100 gives 255, the most a BYTE holds.
    return setLayered(hWnd, 0, static_cast<BYTE>(percent * 255 / 100), LWA_ALPHA);
}
