/*
 * Gives the viewer its change stamp, its PNG picture and its input path, all under one lock.
 * Connections for stamps are kept in clients_ between calls, while pictures and input use new
 * ones. TakePicture compares the combined stamp with that of last_ to decide whether to compose
 * again.
 */
#include "win32/control/ViewerDesktop.h"

#include <variant>

#include "win32/control/DesktopView.h"
#include "win32/control/SessionPicture.h"
#include "win32/gdi32/PngCodec.h"
#include "win32/session/DesktopSockets.h"

namespace lumeno::win32 {
namespace {

std::uint64_t Mix(std::uint64_t hash, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        hash ^= (value >> (8 * i)) & 0xFF;
        hash *= 0x100000001B3ULL;
    }
    return hash;
}

}  // namespace

ViewerDesktop::ViewerDesktop(std::string folder, ViewerScreen screen)
    : folder_(std::move(folder)), input_(screen) {}

std::uint64_t ViewerDesktop::Stamp() {
    std::lock_guard guard(lock_);
    return StampLocked();
}

std::uint64_t ViewerDesktop::StampLocked() {
    // Every process is asked before any answer is awaited: one that does not answer costs
    // one wait for all of them.
    const auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
    // Ordered by slot, so the hash does not depend on the order in which the slots were listed or
    // answered.
    std::map<unsigned, std::unique_ptr<DesktopClient>> asked;
    for (unsigned slot : DesktopSockets::Slots(folder_)) {
        auto found = clients_.find(slot);
        std::unique_ptr<DesktopClient> client = found != clients_.end()
                                                    ? std::move(found->second)
                                                    : DesktopClient::Connect(folder_, slot);
        if (client && client->Start(PictureStampRequest{}, deadline))
            asked.emplace(slot, std::move(client));
    }
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    clients_.clear();
    for (auto& [slot, client] : asked) {
        const std::optional<DesktopReply> reply = client->Finish(deadline);
        if (!reply) {
            // Gone, stopped, or restarted in the same slot: a new connection next time.
            hash = Mix(hash, slot);
            // The slot was mixed in without a stamp, and the client is not put back into clients_.
            continue;
        }
        hash = Mix(Mix(hash, slot), static_cast<std::uint64_t>(reply->result));
        clients_.emplace(slot, std::move(client));
    }
    return hash;
}

std::optional<ViewerSource::Picture> ViewerDesktop::TakePicture() {
    std::lock_guard guard(lock_);
    // The stamp is taken before the picture. A change during composing then moves the next stamp
    // and the picture is made again; taken afterwards, the stamp could mark an old picture as
    // current.
    const std::uint64_t stamp = StampLocked();
    if (last_ && last_->stamp == stamp) return last_;
    const DesktopView view = DesktopView::Gather(folder_, kAnswerTime);
    auto picture = ComposeSessionPicture(folder_, view, kAnswerTime);
    if (picture.index() == 1) return std::nullopt;
    last_ = Picture{EncodePng(std::get<0>(picture)), stamp};
    return last_;
}

void ViewerDesktop::Deliver(const ViewerEvent& event) {
    std::lock_guard guard(lock_);
    // Gathered afresh for each event, since windows may have moved or closed since the last one.
    const DesktopView view = DesktopView::Gather(folder_, kAnswerTime);
    for (Delivery& delivery : input_.Route(event, view)) {
        std::unique_ptr<DesktopClient> client = DesktopClient::Connect(folder_, delivery.slot);
        // The reply is not looked at, but waiting for it under the lock keeps the next event from
        // overtaking this one.
        if (client) client->Request(std::move(delivery.request), kAnswerTime);
    }
}

}  // namespace lumeno::win32
