// A web site of the end-to-end tests on 127.0.0.1, on a port of its own: pages by path, each
// defining JSRecv (which posts every text it gets back to the site) and running a script
// once loaded; what the pages posted back is kept in order.
//
// Thread: any; the server answers from a thread of its own. Its own translation unit, as
// the HTTP library and the program's Windows declarations do not mix.
#pragma once

#include <memory>
#include <string>
#include <vector>

class PageSite {
public:
    PageSite();
    ~PageSite();
    PageSite(const PageSite&) = delete;
    PageSite& operator=(const PageSite&) = delete;

    // Serves at `path` a page that runs `onLoad` once loaded, with `body` as its body.
    void Add(const std::string& path, const std::string& onLoad, const std::string& body = "");
    std::string Url(const std::string& path) const;
    int Port() const;
    // Every text the site's pages posted back from JSRecv, oldest first.
    std::vector<std::string> Received() const;

    // A loopback port nothing listened on a moment ago, for a service the test leaves out.
    static int UnusedPort();

private:
    struct State;
    std::unique_ptr<State> state_;
};
