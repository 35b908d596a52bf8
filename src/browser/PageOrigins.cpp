/*
 * Keeps a list of distinct origins and judges a frame's address by exact match against it. Stored
 * and asked addresses both go through WebOrigin::Parse, so they have the same form and comparing
 * scheme, host and port is enough.
 */
#include "browser/PageOrigins.h"

#include <algorithm>

PageOrigins PageOrigins::FromConfig(const ZintraConfig& config) {
    PageOrigins origins;
    origins.Add(config.MainChatUrl());
    origins.Add(config.ChatServiceAddress());
    origins.Add(u"http://" + config.UpdateHost() + u"/");
    origins.AddList(config.Origins());
    return origins;
}

bool PageOrigins::Add(std::u16string_view address) {
    std::optional<WebOrigin> origin = WebOrigin::Parse(address);
    if (!origin) return false;
    // A duplicate is not stored again, yet still returns true, because the address does have an
    // origin.
    if (std::find(origins_.begin(), origins_.end(), *origin) == origins_.end()) {
        origins_.push_back(std::move(*origin));
    }
    return true;
}

void PageOrigins::AddList(std::u16string_view list) {
    constexpr std::u16string_view kBlanks = u" \t";
    std::size_t start = list.find_first_not_of(kBlanks);
    while (start != std::u16string_view::npos) {
        const std::size_t end = list.find_first_of(kBlanks, start);
        // A last entry with no blank after it leaves end at npos: substr then takes the rest, and
        // the next search, starting past the end, stops the loop.
        Add(list.substr(start, end == std::u16string_view::npos ? end : end - start));
        start = list.find_first_not_of(kBlanks, end);
    }
}

bool PageOrigins::Allows(std::u16string_view frameAddress) const {
    const std::optional<WebOrigin> origin = WebOrigin::Parse(frameAddress);
    return origin && std::find(origins_.begin(), origins_.end(), *origin) != origins_.end();
}
