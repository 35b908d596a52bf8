// Arbitrary bytes from the engine's side of the pipe into the transport and connection:
// framing, JSON parsing and routing must take anything without crashing or leaking, and
// calls still pending must fail cleanly when the pipe closes.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "cef/chromium/DevToolsConnection.h"
#include "cef/chromium/DevToolsSession.h"

using lumeno::cef::chromium::DevToolsConnection;
using lumeno::cef::chromium::DevToolsReply;
using lumeno::cef::chromium::DevToolsSession;
using lumeno::cef::chromium::Json;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return 0;
    // A small limit, so that runaway messages are reached too.
    DevToolsConnection connection(fds[0], fds[0], 4096);
    DevToolsSession session(connection, "S", "T");
    int replies = 0;
    for (int i = 0; i < 3; ++i) {
        connection.Call("Browser.getVersion", Json::object(), "", [&](const DevToolsReply&) {
            ++replies;
        });
    }
    session.Call("Runtime.evaluate", {{"expression", "1"}}, [&](const DevToolsReply&) {
        ++replies;
    });
    session.SetEventHandler([&](const std::string&, const Json& params) {
        if (params.contains("x")) session.Call("Page.reload", Json::object());
    });
    connection.SetEventHandler("", [](const std::string&, const Json&) {});

    // Feed in slices, so that messages also cross read boundaries.
    std::size_t done = 0;
    while (done < size && !connection.IsClosed()) {
        std::size_t slice = std::min<std::size_t>(size - done, 1 + data[done] % 97);
        if (write(fds[1], data + done, slice) != static_cast<ssize_t>(slice)) break;
        done += slice;
        connection.OnReadable();
    }
    close(fds[1]);
    connection.OnReadable();
    return replies == 4 ? 0 : (__builtin_trap(), 0);
}
