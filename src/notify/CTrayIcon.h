// The program's icon in the notification area: the holder of one shell notification-icon
// record (icon id 0) whose notifications reach the owner window as its callback message,
// wParam the icon id and the low word of lParam the mouse message. It never makes a
// window of its own.
//
// Texts are cut to what the record holds: the tip to 127 characters, the balloon to 255,
// one fewer when the cut would fall between the two halves of a surrogate pair, so that
// no half character is left at the end.
//
// Shell failures are not reported (only AddIcon's result is looked at by the program).
//
// Thread: the UI thread. Embedded in its owner window's object; the owner removes the
// icon before its window goes.
#pragma once

#include <string>
#include <string_view>

#include "afx/Afx.h"

class CTrayIcon : public CWnd {
public:
    static constexpr std::size_t kTipLength = 127;
    static constexpr std::size_t kBalloonLength = 255;
    static constexpr WORD kIconResource = 128;

    CTrayIcon();
    ~CTrayIcon() override;

    // Adds the icon for `owner` with the callback message, tip and picture (null: none
    // yet); FALSE when the shell refuses it.
    BOOL AddIcon(CWnd* owner, UINT callbackMessage, std::u16string_view tip, HICON icon);
    // Gives the icon the program's picture, icon 128.
    void SetIconImage();
    // Shows `text` as the icon's balloon, without title or balloon icon.
    void ShowBalloon(std::u16string_view text);
    void RemoveIcon();

private:
    template <std::size_t N>
    static void CopyCut(std::u16string_view text, WCHAR (&field)[N]);
    void Notify(DWORD message, UINT flags);

    NOTIFYICONDATAW m_nid{};
};
