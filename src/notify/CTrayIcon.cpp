/*
 * Fills one shell record and sends it with each request. AddIcon sets the owner window and id by
 * which the shell finds the icon, so it must come before the other calls, which go through Notify
 * and reuse them.
 */
#include "notify/CTrayIcon.h"

#include <algorithm>
#include <iterator>

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

// Stops the build if the lengths in the header ever differ from the shell's fields, whose sizes
// CopyCut really cuts to.
static_assert(std::size(NOTIFYICONDATAW{}.szTip) == CTrayIcon::kTipLength + 1);
static_assert(std::size(NOTIFYICONDATAW{}.szInfo) == CTrayIcon::kBalloonLength + 1);

CTrayIcon::CTrayIcon() { m_nid.cbSize = sizeof m_nid; }

CTrayIcon::~CTrayIcon() = default;

template <std::size_t N>
void CTrayIcon::CopyCut(std::u16string_view text, WCHAR (&field)[N]) {
    std::size_t length = std::min(text.size(), N - 1);
    // Cutting between the halves of a pair would leave half a character at the end.
    if (length < text.size() && length > 0 && IsHighSurrogate(text[length - 1]) &&
        IsLowSurrogate(text[length])) {
        --length;
    }
    std::copy_n(text.begin(), length, field);
    field[length] = u'\0';
}

BOOL CTrayIcon::AddIcon(CWnd* owner, UINT callbackMessage, std::u16string_view tip, HICON icon) {
    m_nid.hWnd = owner != nullptr ? owner->GetSafeHwnd() : nullptr;
    m_nid.uID = 0;
    m_nid.uCallbackMessage = callbackMessage;
    m_nid.hIcon = icon;
    CopyCut(tip, m_nid.szTip);
    m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    return Shell_NotifyIconW(NIM_ADD, &m_nid);
}

void CTrayIcon::SetIconImage() {
    m_nid.hIcon = LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(kIconResource));
    Notify(NIM_MODIFY, NIF_ICON);
}

void CTrayIcon::ShowBalloon(std::u16string_view text) {
    CopyCut(text, m_nid.szInfo);
    Notify(NIM_MODIFY, NIF_INFO);
}

void CTrayIcon::RemoveIcon() { Notify(NIM_DELETE, 0); }

void CTrayIcon::Notify(DWORD message, UINT flags) {
    // The flags are replaced, not added to, so the shell takes only the fields meant by this
    // request.
    m_nid.uFlags = flags;
    Shell_NotifyIconW(message, &m_nid);
}
