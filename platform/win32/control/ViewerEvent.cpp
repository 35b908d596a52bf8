/*
 * Turns one JSON message into a ViewerEvent, or into nothing. The "type" text decides which other
 * fields are required, and the small helpers check each field's JSON type before its value is
 * used. One missing or unfit field rejects the whole message, so no partly filled event gets out;
 * fields that the type does not need are ignored.
 */
#include "win32/control/ViewerEvent.h"

#include <nlohmann/json.hpp>

namespace lumeno::win32 {
namespace {

using Json = nlohmann::json;

// Takes only JSON integers, with both bounds included: 3.0 and "3" are refused, not converted. The
// caller's range has to fit the type it casts the result to.
std::optional<long long> Whole(const Json& object, const char* name, long long low,
                               long long high) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    const long long value = it->get<long long>();
    if (value < low || value > high) return std::nullopt;
    return value;
}

std::optional<std::string> Text(const Json& object, const char* name) {
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Both coordinates are checked before either is stored, so a failure leaves the event's position
// as it was.
bool Place(const Json& object, ViewerEvent& event) {
    const auto x = Whole(object, "x", -ViewerEvent::kMaxCoordinate, ViewerEvent::kMaxCoordinate);
    const auto y = Whole(object, "y", -ViewerEvent::kMaxCoordinate, ViewerEvent::kMaxCoordinate);
    if (!x || !y) return false;
    event.x = static_cast<int>(*x);
    event.y = static_cast<int>(*y);
    return true;
}

}  // namespace

std::optional<ViewerEvent> ParseViewerEvent(std::string_view json) {
    // The parser checks the UTF-8 of every string: invalid text is no event.
    const Json object = Json::parse(json, nullptr, false);
    // With exceptions turned off, a failed parse gives a discarded value, which is not an object;
    // broken JSON ends here together with arrays and bare numbers.
    if (!object.is_object()) return std::nullopt;
    const std::optional<std::string> type = Text(object, "type");
    if (!type) return std::nullopt;
    ViewerEvent event;
    if (*type == "down" || *type == "up") {
        event.type = *type == "down" ? ViewerEvent::Type::Down : ViewerEvent::Type::Up;
        const std::optional<std::string> button = Text(object, "button");
        // The button has no default: a press or release that names none, or one other than these
        // two, is refused.
        if (!button || (*button != "left" && *button != "right")) return std::nullopt;
        event.right = *button == "right";
        if (!Place(object, event)) return std::nullopt;
    } else if (*type == "move") {
        event.type = ViewerEvent::Type::Move;
        if (!Place(object, event)) return std::nullopt;
    } else if (*type == "wheel") {
        event.type = ViewerEvent::Type::Wheel;
        // The limits are those of a signed 16-bit number: -32768 passes, 32768 does not.
        const auto delta = Whole(object, "delta", -32768, 32767);
        if (!delta || !Place(object, event)) return std::nullopt;
        event.delta = static_cast<int>(*delta);
    } else if (*type == "keydown" || *type == "keyup") {
        event.type = *type == "keydown" ? ViewerEvent::Type::KeyDown : ViewerEvent::Type::KeyUp;
        // 0 and 255 are refused.
        const auto key = Whole(object, "key", 1, 254);
        if (!key) return std::nullopt;
        event.key = static_cast<unsigned>(*key);
    } else if (*type == "text") {
        event.type = ViewerEvent::Type::Text;
        std::optional<std::string> text = Text(object, "text");
        // The size counts UTF-8 bytes, not characters, so "é" uses two of kMaxTextBytes. Text that
        // is too long is refused whole, which avoids cutting a character in half.
        if (!text || text->empty() || text->size() > ViewerEvent::kMaxTextBytes)
            return std::nullopt;
        event.text = std::move(*text);
    } else {
        return std::nullopt;
    }
    return event;
}

}  // namespace lumeno::win32
