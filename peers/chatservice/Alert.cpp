/*
 * Builds an alert from JSON and writes it as the tagged text record that goes to clients. FromJson
 * checks types first and asks Problem last, so an alert it returns is ready for Record. Record
 * itself checks and escapes nothing, so code that fills the fields by hand has to ask Problem
 * first.
 */
#include "Alert.h"

#include <nlohmann/json.hpp>

namespace lumeno::peers {
namespace {

bool Safe(const std::string& text) {
    // The unsigned type matters: bytes from 0x80 up, as in Korean UTF-8 text, would be negative as
    // signed char and fail the 0x20 test.
    for (unsigned char c : text) {
        if (c == '<' || c == '>' || c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

std::string Field(const char* tag, const std::string& value) {
    return std::string("<") + tag + ">" + value + "</" + tag + ">";
}

}  // namespace

std::optional<Alert> Alert::FromJson(const std::string& json, std::string& error) {
    // With exceptions off, malformed input gives a discarded value, which the object test below
    // refuses too.
    const nlohmann::json object = nlohmann::json::parse(json, nullptr, false);
    if (!object.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    Alert alert;
    auto text = [&](const char* name, std::string& into) {
        if (!object.contains(name)) return true;
        if (!object[name].is_string()) return false;
        into = object[name].get<std::string>();
        return true;
    };
    if (!text("KIND", alert.kind) || !text("ROOMNM", alert.roomName) ||
        !text("NMSG", alert.message)) {
        error = "KIND, ROOMNM and NMSG are text";
        return std::nullopt;
    }
    if (object.contains("ROOMNO")) {
        if (!object["ROOMNO"].is_number_integer()) {
            error = "ROOMNO is a whole number";
            return std::nullopt;
        }
        const auto number = object["ROOMNO"].get<long long>();
        // An unsigned value beyond long long wraps to a negative one: 18446744073709551615 becomes
        // -1 and is refused here.
        if (number < 0 || number > 2147483647) {
            error = "ROOMNO is out of range";
            return std::nullopt;
        }
        alert.roomNumber = static_cast<int>(number);
    }
    error = alert.Problem();
    if (!error.empty()) return std::nullopt;
    return alert;
}

std::string Alert::Problem() const {
    if (!Safe(kind) || !Safe(roomName) || !Safe(message)) {
        return "text may not hold <, > or control characters";
    }
    return {};
}

std::string Alert::Record() const {
    return "<PKT>" + Field("GBN", std::to_string(kKind)) + Field("KIND", kind) +
           Field("ROOMNO", std::to_string(roomNumber)) + Field("ROOMNM", roomName) +
           Field("NMSG", message) + "</PKT>";
}

}  // namespace lumeno::peers
