// The process's link to the other processes of its desktop session, through which window
// handles name their owning process.
//
// The link is the window manager's ForeignWindows: linking the session into a program
// installs it (see the end of DesktopLink.cpp).
//
// Joining. The first time the process's main thread (the UI thread) makes a window, or
// looks at a window that is not the process's own, the process joins the session of
// DesktopFolders::Session(): it takes a slot (DesktopSlot), gives its windows handles in
// that slot, and serves the Unix socket <session>/windows/<slot>.sock, watched by the main
// thread's RunLoop (no threads of its own). Other threads never join: they may end, and
// the link lives on its thread's loop. A process that cannot join (no usable session
// folder) says why on stderr once and stays alone: its windows keep slot 1 and no other
// process's window is found. A process that stays off the desktop
// (ForeignWindows::StayOffDesktop, as unit tests on the virtual clock do) never asks.
//
// Calls on another process's window (SendMessageW, PostMessageW, IsWindow, FindWindowW
// after its own windows) go as requests (DesktopProtocol) over a connection to the owner's
// socket, made on first use and kept. Only sockets and peers of the same user are used
// or accepted (PeerCredentials). Messages whose parameters are plain integers travel as
// they are; WM_COPYDATA travels with a copy of its data (at most kMaxCopyData bytes), and
// the receiver's procedure gets a COPYDATASTRUCT valid for the call; other messages whose
// parameters hold pointers (CarriesPointer) are refused with ERROR_ACCESS_DENIED, as is
// posting WM_COPYDATA.
//
// Waiting. SendMessageW waits for the owner's answer and, while it waits, runs the
// messages sent to this thread meanwhile — from other threads and from other processes —
// as Windows does, so two programs that send to each other inside their handlers do not
// deadlock. The wait ends with the answer or when the connection ends: a peer that is
// gone answers 0 at once (ERROR_INVALID_WINDOW_HANDLE). IsWindow and FindWindowW wait for
// their answer without running sent messages (the peer answers them from its own waits,
// without running any window procedure). PostMessageW queues the message on its way and
// returns TRUE; a window that is gone by the time it arrives drops it, as the owner does.
//
// Serving. Requests are read in the main thread's waits. Sent messages join that
// thread's queue of incoming sent messages and run where Windows runs them (its message
// waits and its own SendMessageW waits); posted ones join its posted queue. Windows of
// other threads of the process are not served (NoWindow). Queries and the control
// tool's requests (Describe, input, tray clicks, menu choices, message-box answers, through
// DesktopControl) are answered at once. A request that does not decode, or a frame out of
// place, ends its connection; the process goes on.
//
// Ending. The process's end (ProcessEnd.h) stops serving and frees the slot, removing the
// socket and the slot's lock file, as a Windows process's place on the desktop goes with
// it; the slot's serial file stays, so its next holder does not reuse handles soon. A
// process killed leaves the files to the slot's next holder. A child forked from the
// process removes nothing at its end.
//
// Thread: guarded by the UserLock. Calls on other processes' windows work on the main
// thread; from other threads they fail with ERROR_WINDOW_OF_OTHER_THREAD. Leave acts only
// on the main thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "win32/WinTypes.h"
#include "win32/base/RunLoop.h"
#include "win32/session/DesktopProtocol.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/ForeignWindows.h"

namespace lumeno::win32 {

class DesktopSlot;
class FramedSocket;
struct Window;

class DesktopLink final : public ForeignWindows {
public:
    static DesktopLink& Instance();

    // Joins the desktop session unless already on it; false when the process stays alone.
    bool EnsureJoined() override;
    // Leaves the desktop: ends every connection (pending calls answer 0), stops serving,
    // frees the slot; later windows get slot 1 until the next join.
    void Leave() override;
    // The slot, 0 while not on a desktop.
    unsigned slot() const;

    // Whether `hwnd` names a window of another process of the desktop (joining first).
    bool IsForeign(HWND hwnd) override;
    // The calls on such a window.
    LRESULT Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool IsWindow(HWND hwnd) override;
    // The first top-level window of another process that matches, processes in slot order.
    HWND FindElsewhere(LPCWSTR className, LPCWSTR windowName) override;

private:
    DesktopLink();
    struct Connection;
    struct Pending {
        std::uint64_t connection = 0;
        bool done = false;
        std::optional<DesktopReply> reply = std::nullopt;
    };
    struct IncomingSend;

    static void StopServingAtProcessEnd();
    bool Refuse(const std::string& why);
    bool OnLinkThread() const;
    Connection* Find(std::uint64_t id);
    Connection* Add(int fd, bool outgoing, unsigned slot);
    Connection* Outgoing(unsigned slot);
    void Drop(std::uint64_t id);
    void WatchOutput(Connection& connection);
    void AcceptAll();
    void OnReady(std::uint64_t id, FdEvents events);
    void Handle(Connection& connection, const std::string& body);
    // Sends the request and waits for its reply; nullopt when the peer is gone.
    std::optional<DesktopReply> Call(unsigned slot, DesktopRequest request, bool runSentMessages);
    void Reply(std::uint64_t connection, const DesktopReply& reply);

    void Serve(Connection& connection, const DesktopRequest& request);
    void ServeSend(Connection& connection, std::uint32_t id, const SendMessageRequest& request);
    void ServePost(const PostMessageRequest& request);
    // The reply to each other request, answered at once (its id is set by Serve).
    DesktopReply Answer(const IsWindowRequest& request);
    DesktopReply Answer(const FindWindowRequest& request);
    DesktopReply Answer(const DescribeRequest& request);
    DesktopReply Answer(const ClickRequest& request);
    DesktopReply Answer(const DragRequest& request);
    DesktopReply Answer(const TrayClickRequest& request);
    DesktopReply Answer(const ChooseMenuRequest& request);
    DesktopReply Answer(const AnswerBoxRequest& request);
    ProcessView Describe() const;
    DesktopReply Answer(const SnapshotRequest& request);
    // The window of this process's slot with this handle value, or null.
    Window* OwnWindow(std::uint32_t value) const;

    std::unique_ptr<DesktopSlot> slot_;
    std::string folder_;
    std::string socketPath_;
    int listenFd_ = -1;
    WatchId listenWatch_ = 0;
    RunLoop* loop_ = nullptr;
    std::thread::id thread_;
    bool refused_ = false;
    std::uint64_t nextConnection_ = 1;
    std::map<std::uint64_t, std::unique_ptr<Connection>> connections_;
    std::map<unsigned, std::uint64_t> outgoing_;  // slot -> connection
    std::uint32_t nextRequest_ = 1;
    std::map<std::uint32_t, Pending> pending_;
    DesktopControl control_;
};

}  // namespace lumeno::win32
