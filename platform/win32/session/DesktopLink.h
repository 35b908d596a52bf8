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
// Finding. IsWindow and FindWindowW (after the process's own windows) on other processes'
// windows never ask their owners: each process publishes its windows in the sockets folder
// (WindowDirectory) whenever they change, before the call that changed them returns, and
// the asker reads the owner's directory. So they answer at once whatever the owner does —
// stopped, hung or busy — and name no window of a process that ended: a joining process
// replaces what an earlier holder of its slot left before it announces the slot
// (DesktopSlot::Announce), and only announced slots' directories are read.
//
// Sending. SendMessageW and PostMessageW on another process's window go as requests
// (DesktopProtocol) over a connection to the owner's socket, made on first use and kept. Only
// sockets and peers of the same user are used or accepted (PeerCredentials). Messages whose
// parameters are plain integers travel as they are; WM_COPYDATA travels with a copy of its data (at
// most kMaxCopyData bytes), and the receiver's procedure gets a COPYDATASTRUCT valid for the call;
// other messages whose parameters hold pointers or code (MayCross: among them WM_TIMER naming a
// timer procedure) are refused with ERROR_ACCESS_DENIED, as is posting WM_COPYDATA — by the sender,
// and by the receiver all the same.
//
// Waiting. SendMessageW waits for the owner's answer and, while it waits, runs the
// messages sent to this thread meanwhile — from other threads and from other processes —
// as Windows does, so two programs that send to each other inside their handlers do not
// deadlock. The wait ends with the answer or when the connection ends: a peer that is
// gone answers 0 at once (ERROR_INVALID_WINDOW_HANDLE); one that takes no connection
// (DesktopSockets::kConnectTime) fails the same way. SendMessageTimeoutW's wait also ends
// at its limit (ERROR_TIMEOUT): the owner still gets the message, and its late answer is
// dropped. PostMessageW queues the message on its
// way and returns TRUE; a window that is gone by the time it arrives drops it, as the owner
// does.
//
// Serving. Requests are read in the main thread's waits. Sent messages join that
// thread's queue of incoming sent messages and run where Windows runs them (its message
// waits and its own SendMessageW waits); posted ones join its posted queue. Windows of
// other threads of the process are not served (NoWindow). Queries and the control
// tool's requests (Describe, input, tray clicks, menu choices, message-box answers, the
// sound record, through DesktopControl) are answered at once. A request that does not
// decode, or a frame out of place, ends its connection; the process goes on.
//
// Ending. The process's end (ProcessEnd.h) stops serving and frees the slot, removing the
// socket, the window directory and the slot's lock file, as a Windows process's place on
// the desktop goes with it; the slot's serial file stays, so its next holder does not
// reuse handles soon. A process killed leaves the files to the slot's next holder. A
// child forked from the process removes nothing at its end.
//
// Bounds, so that no peer can exhaust the process: at most 255 connections are served (a
// desktop holds at most 255 processes; later ones wait in the socket's backlog until one
// ends), which also bounds what partial frames hold. When accepting fails for lack of
// descriptors the listening socket rests for a moment instead of being polled again at
// once. A peer that leaves more than a few MiB of answers untaken is read no more until it
// takes them, and dropped when it does not within a few seconds; posting to a peer that
// takes nothing fails (ERROR_NOT_ENOUGH_QUOTA) once as much waits for it. All connections
// together hold at most kMaxBuffered (incoming frames, answers and requests on their way,
// copied data waiting to be handled): a frame is read only once there is room for it (and for
// a request, room for its answer), connections waiting for room are served in the order they
// came, and while any waits, a connection that holds more than a little for a few seconds
// (a frame it does not finish, answers it does not take) is dropped.
//
// Thread: guarded by the UserLock. Sending to other processes' windows works on the main
// thread; from other threads it fails with ERROR_WINDOW_OF_OTHER_THREAD. Finding works on
// any thread once the process is on the desktop. Leave acts only on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "win32/WinTypes.h"
#include "win32/base/RunLoop.h"
#include "win32/session/DesktopProtocol.h"
#include "win32/session/WindowDirectory.h"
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
    std::optional<LRESULT> Send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                std::optional<TimeMs> limitMs) override;
    bool Post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool IsWindow(HWND hwnd) override;
    // The first top-level window of another process that matches, processes in slot order.
    HWND FindElsewhere(LPCWSTR className, LPCWSTR windowName) override;
    // Rewrites this process's window directory when its windows changed since.
    void Publish() override;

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
    static bool Backlogged(const Connection& connection);
    // Whether frames are taken from the connection: not from a peer that leaves its
    // answers untaken.
    static bool Reading(const Connection& connection);
    // What all connections hold together, and the copied data of messages being handled.
    std::size_t Buffered() const;
    // Whether a frame of `size` bytes may be read on the connection now; when not, it waits
    // for room (in turn) and is read no more until then.
    bool Admit(Connection& connection, std::size_t size);
    // Lets the first waiting connection read again once there is room for it.
    void WakeWaiting();
    // Starts, runs and ends the rounds that drop the connections that keep holding while
    // others wait for room.
    void StartSqueeze();
    void Squeeze();
    void MarkHolders();
    static void NoteHolding(Connection& connection);
    void ReadFrames(std::uint64_t id);
    void WatchOutput(Connection& connection);
    void WatchListening();
    void AcceptAll();
    void OnReady(std::uint64_t id, FdEvents events);
    void Handle(Connection& connection, const std::string& body);
    // Sends the request and waits for its reply, running the messages sent to this thread
    // meanwhile; nullopt when the peer is gone or has not answered within `limitMs` (then
    // `timedOut` is set, and its late answer is dropped).
    std::optional<DesktopReply> Call(unsigned slot, DesktopRequest request,
                                     std::optional<TimeMs> limitMs, bool& timedOut);
    void Reply(std::uint64_t connection, const DesktopReply& reply);

    void Serve(Connection& connection, const DesktopRequest& request);
    void ServeSend(Connection& connection, std::uint32_t id, const SendMessageRequest& request);
    void ServePost(const PostMessageRequest& request);
    // The reply to each other request, answered at once (its id is set by Serve).
    DesktopReply Answer(const DescribeRequest& request);
    DesktopReply Answer(const ClickRequest& request);
    DesktopReply Answer(const DragRequest& request);
    DesktopReply Answer(const TrayClickRequest& request);
    DesktopReply Answer(const ChooseMenuRequest& request);
    DesktopReply Answer(const AnswerBoxRequest& request);
    ProcessView Describe() const;
    DesktopReply Answer(const SnapshotRequest& request);
    // The composed screen (or backdrop): the one kept from the last request while the
    // desktop's stamp has not moved since, else composed anew.
    std::shared_ptr<const Bitmap> Composed(SnapshotKind what);
    DesktopReply Answer(const PointerRequest& request);
    DesktopReply Answer(const KeyRequest& request);
    DesktopReply Answer(const PictureStampRequest& request);
    DesktopReply Answer(const SoundsRequest& request);
    void PublishNow();
    // This process's windows as the directory lists them.
    std::vector<DirectoryEntry> OwnDirectory() const;
    // The window of this process's slot with this handle value, or null.
    Window* OwnWindow(std::uint32_t value) const;

    std::unique_ptr<DesktopSlot> slot_;
    std::string folder_;
    std::string socketPath_;
    int listenFd_ = -1;
    WatchId listenWatch_ = 0;  // 0 while not accepting
    bool listenResting_ = false;
    std::size_t incoming_ = 0;
    std::uint64_t nextBacklog_ = 1;
    RunLoop* loop_ = nullptr;
    std::thread::id thread_;
    bool refused_ = false;
    std::uint64_t nextConnection_ = 1;
    std::map<std::uint64_t, std::unique_ptr<Connection>> connections_;
    std::map<unsigned, std::uint64_t> outgoing_;  // slot -> connection
    std::deque<std::uint64_t> waiting_;           // connections waiting for room, in turn
    std::size_t serving_ = 0;                     // copied data of messages being handled
    TaskId squeeze_ = 0;                          // the next round, 0 while none waits
    std::uint32_t nextRequest_ = 1;
    std::map<std::uint32_t, Pending> pending_;
    DesktopControl control_;
    // A composed picture too large for one frame, kept for the parts that are asked for
    // next (row by row, up to the one at its far corner), so that they cost one
    // composition and show one moment; dropped after the last part.
    struct ComposedPicture {
        SnapshotKind what;
        std::uint64_t stamp;
        std::shared_ptr<const Bitmap> picture;
    };
    std::optional<ComposedPicture> composed_;
    std::uint64_t publishedChanges_ = 0;  // WindowTable::changes() when last published
    std::string published_;               // the directory's bytes as last written
};

}  // namespace lumeno::win32
