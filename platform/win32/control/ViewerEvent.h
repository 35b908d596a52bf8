// One input event of the viewer's page (a person's mouse or keyboard in their browser), as
// the page posts it: a JSON object
//   {"type": "down"|"up", "x": X, "y": Y, "button": "left"|"right"}   a button at a point
//   {"type": "move", "x": X, "y": Y}                                   the mouse moved there
//   {"type": "wheel", "x": X, "y": Y, "delta": D}                      D: 120 a notch, away
//   {"type": "keydown"|"keyup", "key": VK}                             a virtual-key code
//   {"type": "text", "text": "..."}                                    committed characters
// with X and Y in screen pixels of the desktop.
//
// Thread: a value; ParseViewerEvent is pure.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumeno::win32 {

struct ViewerEvent {
    enum class Type { Down, Up, Move, Wheel, KeyDown, KeyUp, Text };
    Type type = Type::Move;
    int x = 0;
    int y = 0;
    bool right = false;  // the right button (Down and Up)
    int delta = 0;       // Wheel
    unsigned key = 0;    // KeyDown and KeyUp
    std::string text;    // Text, UTF-8

    // A coordinate further off than this is no point of any screen the desktop has.
    static constexpr int kMaxCoordinate = 100000;
    static constexpr std::size_t kMaxTextBytes = 16384;
};

// The event, or nullopt for anything that is not one: not JSON, an unknown type, a member
// missing or of the wrong kind, a number out of range (coordinates beyond kMaxCoordinate, a
// wheel delta outside a short, a key outside 1 to 254), text that is empty, not UTF-8 or
// longer than kMaxTextBytes.
std::optional<ViewerEvent> ParseViewerEvent(std::string_view json);

}  // namespace lumeno::win32
