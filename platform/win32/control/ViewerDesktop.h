// The viewer's source on a desktop session (the sockets folder of DesktopSockets): the
// session's picture (ComposeSessionPicture) made again only when the stamp moved, the stamp
// as the processes' picture stamps together (a process coming or going moves it too), and
// input routed by ViewerInput.
//
// Thread: any; one caller at a time is served, the others wait (every request to a
// process bounded by kAnswerTime).
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "win32/control/DesktopClient.h"
#include "win32/control/ViewerInput.h"
#include "win32/control/ViewerSource.h"

namespace lumeno::win32 {

class ViewerDesktop : public ViewerSource {
public:
    static constexpr std::chrono::milliseconds kAnswerTime{2000};

    ViewerDesktop(std::string folder, ViewerScreen screen);

    std::uint64_t Stamp() override;
    std::optional<Picture> TakePicture() override;
    void Deliver(const ViewerEvent& event) override;

private:
    std::uint64_t StampLocked();

    std::mutex lock_;
    std::string folder_;
    ViewerInput input_;
    std::map<unsigned, std::unique_ptr<DesktopClient>> clients_;  // stamps, by slot
    std::optional<Picture> last_;
};

}  // namespace lumeno::win32
