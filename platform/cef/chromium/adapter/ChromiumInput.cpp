/*
 * Translates engine input events into a protocol method name with JSON parameters, and leaves the
 * sending to the caller. Mouse events share one base object, which each call then completes or
 * overrides. Key events split in two: key down and key up become key commands looked up by virtual
 * key, while characters become inserted text. Only Key keeps state between calls, the first half
 * of a surrogate pair, so characters must reach the same object in the order they were typed.
 */
#include "cef/chromium/adapter/ChromiumInput.h"

#include <utility>

#include "cef/CefString.h"
#include "win32/user32/VirtualKeys.h"

namespace lumeno::cef::chromium {
namespace {

// The protocol's `buttons`: left 1, right 2.
int ButtonsOf(std::uint32_t modifiers) {
    // The values are bits, so both buttons held give 3. A held middle button is not reported here.
    return ((modifiers & EVENTFLAG_LEFT_MOUSE_BUTTON) ? 1 : 0) |
           ((modifiers & EVENTFLAG_RIGHT_MOUSE_BUTTON) ? 2 : 0);
}

const char* ButtonName(cef_mouse_button_type_t type) {
    switch (type) {
        case MBT_LEFT:
            return "left";
        case MBT_MIDDLE:
            return "middle";
        case MBT_RIGHT:
            return "right";
    }
    // Reached only by a value outside the three cases, which a C++ enum can still hold.
    return "none";
}

// "button" starts as "none"; MouseClick and MouseMove replace it where a button is concerned, and
// MouseWheel leaves it.
Json Mouse(const char* type, const CefMouseEvent& event) {
    return {{"type", type},
            {"x", event.x},
            {"y", event.y},
            {"buttons", ButtonsOf(event.modifiers)},
            {"button", "none"}};
}

struct NamedKey {
    int virtualKey;
    const char* name;  // the DOM's key and code alike
};
constexpr NamedKey kNamedKeys[] = {
    {VK_BACK, "Backspace"}, {VK_TAB, "Tab"},       {VK_RETURN, "Enter"},     {VK_ESCAPE, "Escape"},
    {VK_PRIOR, "PageUp"},   {VK_NEXT, "PageDown"}, {VK_END, "End"},          {VK_HOME, "Home"},
    {VK_LEFT, "ArrowLeft"}, {VK_UP, "ArrowUp"},    {VK_RIGHT, "ArrowRight"}, {VK_DOWN, "ArrowDown"},
    {VK_DELETE, "Delete"},
};

// The DOM's key and code of a virtual key.
std::pair<std::string, std::string> KeyAndCode(int virtualKey) {
    for (const NamedKey& named : kNamedKeys) {
        if (named.virtualKey == virtualKey) return {named.name, named.name};
    }
    // Windows gives letter and digit keys the codes of their ASCII capitals and digits, so 65
    // becomes key "a" with code "KeyA". The key is lower case whatever Shift does, since the typed
    // text comes from the character event.
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        const char letter = static_cast<char>(virtualKey);
        return {std::string(1, static_cast<char>(letter - 'A' + 'a')), std::string("Key") + letter};
    }
    if (virtualKey >= '0' && virtualKey <= '9') {
        const std::string digit(1, static_cast<char>(virtualKey));
        return {digit, "Digit" + digit};
    }
    // The command still carries the virtual key number, so such a key is sent without a DOM name
    // rather than dropped.
    return {"Unidentified", ""};
}

InputCommand KeyCommand(const char* type, int virtualKey) {
    auto [key, code] = KeyAndCode(virtualKey);
    return {"Input.dispatchKeyEvent",
            {{"type", type},
             {"windowsVirtualKeyCode", virtualKey},
             {"nativeVirtualKeyCode", virtualKey},
             {"key", key},
             {"code", code}}};
}

InputCommand Insert(const std::u16string& text) {
    return {"Input.insertText", {{"text", CefString(text).ToString()}}};
}

bool IsHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

InputCommand ChromiumInput::MouseClick(const CefMouseEvent& event, cef_mouse_button_type_t type,
                                       bool mouseUp, int clickCount) {
    Json params = Mouse(mouseUp ? "mouseReleased" : "mousePressed", event);
    params["button"] = ButtonName(type);
    params["clickCount"] = clickCount;
    return {"Input.dispatchMouseEvent", std::move(params)};
}

InputCommand ChromiumInput::MouseMove(const CefMouseEvent& event) {
    Json params = Mouse("mouseMoved", event);
    // With both buttons held the left one is named; "buttons" still shows both.
    if (event.modifiers & EVENTFLAG_LEFT_MOUSE_BUTTON) {
        params["button"] = "left";
    } else if (event.modifiers & EVENTFLAG_RIGHT_MOUSE_BUTTON) {
        params["button"] = "right";
    }
    return {"Input.dispatchMouseEvent", std::move(params)};
}

InputCommand ChromiumInput::MouseWheel(const CefMouseEvent& event, int deltaX, int deltaY) {
    Json params = Mouse("mouseWheel", event);
    // The signs are opposite: a wheel turn of 120 upwards becomes a deltaY of -120.
    params["deltaX"] = -deltaX;
    params["deltaY"] = -deltaY;
    return {"Input.dispatchMouseEvent", std::move(params)};
}

std::optional<InputCommand> ChromiumInput::Key(const CefKeyEvent& event) {
    switch (event.type) {
        case KEYEVENT_RAWKEYDOWN:
        case KEYEVENT_KEYDOWN:
            // Both kinds of key down are sent as rawKeyDown, which carries no text; sending text
            // here too would enter each character twice.
            return KeyCommand("rawKeyDown", event.windows_key_code);
        case KEYEVENT_KEYUP:
            return KeyCommand("keyUp", event.windows_key_code);
        case KEYEVENT_CHAR:
            break;
    }
    const char16_t unit = event.character;
    // Every character empties the slot, so a first half not followed at once by its second is
    // lost: 0xD83D then "a" inserts only "a". Key down and key up return above and leave a waiting
    // half in place.
    const char16_t high = std::exchange(highSurrogate_, 0);
    if (IsHigh(unit)) {
        highSurrogate_ = unit;
        return std::nullopt;
    }
    if (IsLow(unit)) {
        // A second half with no first half before it is no character by itself.
        if (high == 0) return std::nullopt;
        // For example 0xD83D and 0xDE00 go out together as the single character U+1F600.
        return Insert(std::u16string{high, unit});
    }
    if (unit == u'\r') {
        InputCommand enter = KeyCommand("char", VK_RETURN);
        enter.params["text"] = "\r";
        enter.params["unmodifiedText"] = "\r";
        return enter;
    }
    if (unit < 0x20 || unit == 0x7F) return std::nullopt;
    return Insert(std::u16string(1, unit));
}

}  // namespace lumeno::cef::chromium
