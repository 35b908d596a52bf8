// The viewer's input events come from a person's browser over loopback: any bytes give an
// event within its bounds or nothing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "win32/control/ViewerEvent.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using lumeno::win32::ViewerEvent;
    const auto event = lumeno::win32::ParseViewerEvent(
        std::string_view(reinterpret_cast<const char*>(data), size));
    if (!event) return 0;
    const bool placed = event->x >= -ViewerEvent::kMaxCoordinate &&
                        event->x <= ViewerEvent::kMaxCoordinate &&
                        event->y >= -ViewerEvent::kMaxCoordinate &&
                        event->y <= ViewerEvent::kMaxCoordinate;
    if (!placed || event->delta < -32768 || event->delta > 32767 || event->key > 254 ||
        event->text.size() > ViewerEvent::kMaxTextBytes ||
        (event->type == ViewerEvent::Type::Text && event->text.empty())) {
        __builtin_trap();
    }
    return 0;
}
