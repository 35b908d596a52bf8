// The main chat page of the end-to-end tests, served on 127.0.0.1: it counts its requests,
// posts back every text its JSRecv gets, and runs `onLoad` once it is there. A page script
// can also fetch "/next" for the packets the test queued with Send, one per request. Chat
// rooms are served too ("/chat?seq=N", titled "room N"); Rooms lists the seq of each request.
// Other pages a test adds with AddPage are served at their paths.
//
// Thread: any; the server answers from a thread of its own. Its own translation unit, as
// the HTTP library and the program's Windows declarations do not mix.
#pragma once

#include <memory>
#include <string>
#include <vector>

class MainPageServer {
public:
    explicit MainPageServer(std::string onLoad = "");
    ~MainPageServer();
    MainPageServer(const MainPageServer&) = delete;
    MainPageServer& operator=(const MainPageServer&) = delete;

    std::string Url() const;
    // The address of `path` on this server.
    std::string Url(const std::string& path) const;
    int Port() const;
    std::vector<std::string> Rooms() const;
    int Requests() const;
    std::vector<std::string> Received() const;
    bool HasReceived(const std::string& text) const;
    // The page sends `packet` through Vamoro.jsPacket when its script fetches "/next".
    void Send(std::string packet);
    // Serves at `path` a page with the same JSRecv that runs `onLoad` once loaded (its load
    // event), with `body` as its body.
    void AddPage(const std::string& path, const std::string& onLoad, const std::string& body = "");

private:
    struct State;
    std::unique_ptr<State> state_;
};
