/*
 * Creates bitmaps and point-sized fonts, passing each new handle to Attach, which turns a failed
 * (null) creation into FALSE.
 */
#include "afx/CGdiObjects.h"

#include <algorithm>
#include <cstdlib>

#include "afx/CDC.h"

BOOL CBitmap::LoadBitmap(UINT nIDResource) {
    return Attach(::LoadImageW(nullptr, MAKEINTRESOURCEW(static_cast<WORD>(nIDResource)),
                               IMAGE_BITMAP, 0, 0, 0));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
    return Attach(::CreateCompatibleBitmap(pDC != nullptr ? pDC->m_hDC : nullptr, nWidth, nHeight));
}

BOOL CFont::CreatePointFont(int nPointSize, LPCWSTR lpszFaceName, CDC* pDC) {
    HDC screen = pDC == nullptr ? ::GetDC(nullptr) : nullptr;
    HDC dc =
        pDC != nullptr ? (pDC->m_hAttribDC != nullptr ? pDC->m_hAttribDC : pDC->m_hDC) : screen;
    // At 96 pixels per inch, nPointSize 90 gives 96 * 90 / 720 = 12 pixels.
    POINT height{0, ::GetDeviceCaps(dc, LOGPIXELSY) * nPointSize / 720};
    POINT origin{0, 0};
    ::DPtoLP(dc, &height, 1);
    ::DPtoLP(dc, &origin, 1);
    if (screen != nullptr) ::ReleaseDC(nullptr, screen);
    LOGFONTW font{};
    // Subtracting the converted origin cancels any window or viewport offset and leaves a pure
    // length. The negative sign asks GDI for character height rather than cell height.
    font.lfHeight = -std::abs(height.y - origin.y);
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    if (lpszFaceName != nullptr) {
        const std::u16string_view face(lpszFaceName);
        // The last element stays zero as the terminator, so longer names are cut.
        std::copy_n(face.begin(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1),
                    font.lfFaceName);
    }
    return CreateFontIndirect(&font);
}
