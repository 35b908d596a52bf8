// What the viewer's web server shows and drives: the desktop seen as one picture that has
// a stamp, and input delivered into it. Kept free of the platform's Windows declarations,
// which do not mix with the HTTP library's.
//
// Thread: any; an implementation serialises its callers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "win32/control/ViewerEvent.h"

namespace lumeno::win32 {

class ViewerSource {
public:
    virtual ~ViewerSource() = default;
    // Changes whenever the picture may have changed, and only then.
    virtual std::uint64_t Stamp() = 0;
    // The picture as PNG bytes with the stamp it was made at; nullopt when there is no
    // desktop to show (no process, none answering).
    struct Picture {
        std::string png;
        std::uint64_t stamp = 0;
    };
    virtual std::optional<Picture> TakePicture() = 0;
    virtual void Deliver(const ViewerEvent& event) = 0;
};

}  // namespace lumeno::win32
