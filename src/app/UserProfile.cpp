/*
 * Stores the alert record and window places through the application object's profile calls. The
 * alert record passes through as one piece of text, while a place is four separate numbers in a
 * section chosen by the window kind. Any kind can be read, but saving turns Live away before a
 * section is picked.
 */
#include "app/UserProfile.h"

#include "afx/Afx.h"

namespace {

constexpr const char16_t* kAlarmSection = u"ALARM";
constexpr const char16_t* kAlarmEntry = u"CFG";
constexpr const char16_t* kEmptyRecord = u"<PKT></PKT>";

// Live leaves the switch by its break and shares the last return, so a value outside the
// enumeration gets a section too.
const char16_t* SectionOf(UserProfile::PlacedWindow kind) {
    switch (kind) {
        case UserProfile::PlacedWindow::ChatRoom:
            return u"CHAT";
        case UserProfile::PlacedWindow::TraderPage:
            return u"Q5V";
        case UserProfile::PlacedWindow::Live:
            break;
    }
    return u"LIVE";
}

}  // namespace

std::u16string UserProfile::AlarmSettings() const {
    return app_.GetProfileString(kAlarmSection, kAlarmEntry, kEmptyRecord);
}

void UserProfile::SaveAlarmSettings(std::u16string_view text) {
    // A view need not end in a NUL, which WriteProfileString relies on, so the text is copied
    // first.
    const std::u16string value(text);
    app_.WriteProfileString(kAlarmSection, kAlarmEntry, value.c_str());
}

UserProfile::Placement UserProfile::WindowPlacement(PlacedWindow kind,
                                                    const Placement& fallback) const {
    const char16_t* section = SectionOf(kind);
    // Numbers are stored as REG_DWORD; a place left of or above the screen comes back
    // negative through the cast.
    auto read = [&](const char16_t* entry, int def) {
        return static_cast<int>(app_.GetProfileInt(section, entry, def));
    };
    // With only XX stored as 50 and a fallback of 0, 0, 1295, 800, the result is 50, 0, 1295, 800.
    return {read(u"XX", fallback.x), read(u"YY", fallback.y), read(u"WW", fallback.width),
            read(u"HH", fallback.height)};
}

void UserProfile::SaveWindowPlacement(PlacedWindow kind, const Placement& place) {
    if (kind == PlacedWindow::Live) return;
    const char16_t* section = SectionOf(kind);
    app_.WriteProfileInt(section, u"XX", place.x);
    app_.WriteProfileInt(section, u"YY", place.y);
    app_.WriteProfileInt(section, u"WW", place.width);
    app_.WriteProfileInt(section, u"HH", place.height);
}
