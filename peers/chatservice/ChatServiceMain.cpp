// lumeno-chat-service: the chat service stand-in for the demo and the tests.
//
//   lumeno-chat-service [--session-port N] [--web-port N] [--alert-every SECONDS]
//                       [--max-clients N] [--idle-seconds N]
//
// Serves the session on 127.0.0.1 port N (0, the default: any free port) and prints
// "session-port <port>" once it listens, then the pages (WebService.h) on the web port
// likewise ("web-port <port>"), then one line per event (SessionService.h, WebService.h).
// POST /alert raises an alert the same way as the control line below.
// Control lines on standard input:
//   alert {"KIND": "buy", "ROOMNO": 3, "ROOMNM": "...", "NMSG": "..."}   push an alert
//   quit                                                                    end
// The end of standard input ends the service too, so it never outlives whoever started
// it. --alert-every pushes a demo alert every SECONDS seconds through the same way.
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "Alert.h"
#include "SessionService.h"
#include "WebService.h"

namespace {

using lumeno::peers::Alert;
using lumeno::peers::SessionService;
using lumeno::peers::WebService;

std::mutex outputLock;

void Say(const std::string& line) {
    std::lock_guard guard(outputLock);
    std::cout << line << std::endl;
}

struct Arguments {
    SessionService::Options session;
    std::uint16_t webPort = 0;
    int alertEvery = 0;
};

std::optional<Arguments> Parse(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) return std::nullopt;
        char* end = nullptr;
        const long value = std::strtol(argv[++i], &end, 10);
        if (*end != '\0' || value < 0) return std::nullopt;
        if (name == "--session-port" && value <= 65535) {
            arguments.session.port = static_cast<std::uint16_t>(value);
        } else if (name == "--web-port" && value <= 65535) {
            arguments.webPort = static_cast<std::uint16_t>(value);
        } else if (name == "--alert-every" && value <= 86400) {
            arguments.alertEvery = static_cast<int>(value);
        } else if (name == "--max-clients" && value >= 1 && value <= 1024) {
            arguments.session.maxClients = static_cast<size_t>(value);
        } else if (name == "--idle-seconds" && value >= 1 && value <= 86400) {
            arguments.session.idleLimit = std::chrono::seconds(value);
        } else {
            return std::nullopt;
        }
    }
    return arguments;
}

// The demo's alerts, one after the other.
Alert DemoAlert(int number) {
    static const char* const kinds[] = {"buy", "sell", "evt"};
    Alert alert;
    alert.kind = kinds[number % 3];
    alert.roomNumber = 1;
    alert.roomName = "데모 종목방";
    alert.message = "알림 " + std::to_string(number + 1);
    return alert;
}

class Schedule {
public:
    Schedule(SessionService& service, int seconds) {
        if (seconds <= 0) return;
        thread_ = std::thread([this, &service, seconds] {
            std::unique_lock lock(lock_);
            for (int number = 0;; ++number) {
                if (stop_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
                    return;
                }
                service.RaiseAlert(DemoAlert(number));
            }
        });
    }
    ~Schedule() {
        {
            std::lock_guard guard(lock_);
            done_ = true;
        }
        stop_.notify_all();
        if (thread_.joinable()) thread_.join();
    }

private:
    std::mutex lock_;
    std::condition_variable stop_;
    bool done_ = false;
    std::thread thread_;
};

void Control(SessionService& service) {
    for (std::string line; std::getline(std::cin, line);) {
        if (line == "quit") return;
        if (line.rfind("alert ", 0) == 0) {
            std::string error;
            if (auto alert = Alert::FromJson(line.substr(6), error)) {
                service.RaiseAlert(*alert);
            } else {
                Say("error " + error);
            }
        } else if (!line.empty()) {
            Say("error unknown command");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    const auto arguments = Parse(argc, argv);
    if (!arguments) {
        std::cerr << "usage: lumeno-chat-service [--session-port N] [--web-port N] "
                     "[--alert-every SECONDS] [--max-clients N] [--idle-seconds N]\n";
        return 2;
    }
    SessionService service(arguments->session, Say);
    if (!service.Listen()) {
        std::cerr << "lumeno-chat-service: cannot listen on 127.0.0.1:" << arguments->session.port
                  << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    Say("session-port " + std::to_string(service.port()));
    WebService web([&service](const Alert& alert) { service.RaiseAlert(alert); }, Say);
    if (!web.Listen(arguments->webPort)) {
        std::cerr << "lumeno-chat-service: cannot listen on 127.0.0.1:" << arguments->webPort
                  << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    Say("web-port " + std::to_string(web.port()));
    std::thread serving([&service] { service.Run(); });
    std::thread webServing([&web] { web.Run(); });
    {
        Schedule schedule(service, arguments->alertEvery);
        Control(service);
    }
    web.Stop();
    webServing.join();
    service.Stop();
    serving.join();
    return 0;
}
