/*
 * A signal becomes one byte in a pipe, and the run loop reads it back as the signal's number,
 * outside the handler. Watch makes the pipe, then the loop's watch, and installs the handlers
 * last, so the handler has a valid write end from its first run. That write end, kept for the
 * whole file, also marks that the process watches already.
 */
#include "win32/base/TerminationSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

namespace lumeno::win32 {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Set once, before any handler is installed; never closed, since a handler may be running.
int signalWriteFd = -1;

extern "C" void OnTerminationSignal(int signal) {
    // The write may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    for (int s : kSignals) sigaction(s, &defaultAction, nullptr);
    const unsigned char number = static_cast<unsigned char>(signal);
    (void)!write(signalWriteFd, &number, 1);
    errno = savedErrno;
}

}  // namespace

bool TerminationSignals::Watch(RunLoop& loop, std::function<void(int)> onSignal) {
    if (signalWriteFd >= 0) return false;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    signalWriteFd = fds[1];
    const int readFd = fds[0];
    // WatchFd returns the id only after it has taken the callback, so the two share this cell.
    auto watch = std::make_shared<WatchId>(0);
    *watch = loop.WatchFd(readFd, FdEvents::Readable,
                          [&loop, readFd, watch, onSignal = std::move(onSignal)](FdEvents) {
                              unsigned char number = 0;
                              if (read(readFd, &number, 1) != 1) return;
                              // Later signals end the process by their default action.
                              loop.UnwatchFd(*watch);
                              close(readFd);
                              onSignal(number);
                          });

    struct sigaction action {};
    action.sa_handler = &OnTerminationSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int s : kSignals) sigaddset(&action.sa_mask, s);
    for (int s : kSignals) sigaction(s, &action, nullptr);
    return true;
}

}  // namespace lumeno::win32
