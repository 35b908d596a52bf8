// A person's web browser for the acceptance tests: a headless chromium of its own (a
// temporary profile) with one page, driven over its debugging protocol as a person drives
// a browser: open an address, click, type, and look at what the page shows (a script
// evaluated in the page). Every call waits at most `kAnswerTime` for chromium.
//
// Thread: one user at a time. The destructor ends chromium and everything it started.
#pragma once

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "cef/chromium/ChromiumProcess.h"

namespace lumeno::acceptance {

class PersonsBrowser {
public:
    static constexpr std::chrono::seconds kAnswerTime{20};
    using Json = nlohmann::json;

    PersonsBrowser() = default;
    ~PersonsBrowser();
    PersonsBrowser(const PersonsBrowser&) = delete;
    PersonsBrowser& operator=(const PersonsBrowser&) = delete;

    // Starts chromium with one page of width × height CSS pixels on `address`; false with
    // `error` set when it cannot.
    bool Open(const std::string& address, int width, int height, std::string& error);
    // The value of the expression in the page (promises awaited); nullopt when it throws
    // or chromium does not answer.
    std::optional<Json> Evaluate(const std::string& expression);
    // The left or right button pressed and released at a point of the page's viewport.
    bool Click(double x, double y, const std::string& button = "left");
    // Text as an input method commits it, then the Enter key.
    bool Type(const std::string& text);
    bool PressEnter();
    pid_t Pid() const { return process_.Pid(); }

private:
    std::optional<Json> Call(const std::string& method, Json params, bool onPage = true);
    bool Send(const Json& message);
    std::optional<Json> ReplyTo(std::uint64_t id);

    cef::chromium::ChromiumProcess process_;
    int commands_ = -1;
    int replies_ = -1;
    std::string received_;
    std::uint64_t nextId_ = 1;
    std::string session_;
};

}  // namespace lumeno::acceptance
