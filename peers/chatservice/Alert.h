// An alert the chat service pushes to its members: the GBN 2005 record a notification
// popup is made from.
//
// Fields: KIND ("buy", "sell", "evt" or other), ROOMNO (the chat room's number), ROOMNM
// (its name, the popup's title line) and NMSG (the message). Text must not hold "<", ">"
// or control characters: they would break the record apart at the client.
#pragma once

#include <optional>
#include <string>

namespace lumeno::peers {

struct Alert {
    static constexpr int kKind = 2005;

    std::string kind;
    int roomNumber = 0;
    std::string roomName;
    std::string message;

    // From a JSON object {"KIND": "...", "ROOMNO": n, "ROOMNM": "...", "NMSG": "..."}
    // (every member may be left out); nullopt with `error` set for anything else.
    static std::optional<Alert> FromJson(const std::string& json, std::string& error);
    // Empty when the alert can be sent, else what is wrong with it.
    std::string Problem() const;
    // "<PKT><GBN>2005</GBN><KIND>…</KIND><ROOMNO>…</ROOMNO><ROOMNM>…</ROOMNM><NMSG>…</NMSG></PKT>"
    std::string Record() const;
};

}  // namespace lumeno::peers
