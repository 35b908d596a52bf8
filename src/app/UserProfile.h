// The per-user values the program keeps in the class library's profile: the one place
// where the system reads and writes them. With the registry key "Lumeno" set at start-up
// they live under HKEY_CURRENT_USER\Software\Lumeno\<application name>\<section>; text as
// REG_SZ, numbers as REG_DWORD. A missing value reads as its default; a failed write is
// not reported.
//
//   section  entry           kind     default
//   ALARM    CFG             text     "<PKT></PKT>"   the page's alert settings record
//   CHAT     XX YY WW HH     numbers  the place the chat room window would otherwise take
//   Q5V      XX YY WW HH     numbers  0, 0, 1295, 800 (trading-program page windows)
//   LIVE     XX YY WW HH     numbers  0, 0, 1295, 800 (read only: the program never writes it)
//
// Thread: the UI thread, as the application object's profile calls.
#pragma once

#include <string>
#include <string_view>

class CWinApp;

class UserProfile {
public:
    struct Placement {
        int x;
        int y;
        int width;
        int height;
        bool operator==(const Placement&) const = default;
    };

    // Sections that remember a window's place; LIVE is written by no one but its owner.
    enum class PlacedWindow { ChatRoom, TraderPage, Live };

    static constexpr Placement kTraderPageDefault{0, 0, 1295, 800};
    static constexpr Placement kLiveDefault{0, 0, 1295, 800};

    explicit UserProfile(CWinApp& app) : app_(app) {}

    std::u16string AlarmSettings() const;
    void SaveAlarmSettings(std::u16string_view text);

    // The stored place of a window of this kind, each number falling back on its own.
    Placement WindowPlacement(PlacedWindow kind, const Placement& fallback) const;
    // Remembers where a chat room or trading-program page window was; LIVE is never
    // written, so a request for it does nothing.
    void SaveWindowPlacement(PlacedWindow kind, const Placement& place);

private:
    CWinApp& app_;
};
