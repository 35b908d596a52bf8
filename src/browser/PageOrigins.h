// The origins whose pages may drive the program through Vamoro.jsPacket: those of the
// installation's own addresses — the main chat page (URL), the chat service's base address
// and the update manager (http on UPDATEHOST) — and every origin the key ORIGINS of
// section "ZINTRA" lists (blank-separated "scheme://host[:port]"; entries that are no web
// origin are skipped). A page is judged by the address of the frame that called, so a
// foreign iframe inside a service page is refused too.
//
// Thread: any; a plain value, made once when the engine is up (the configuration file is
// read-only while the program runs).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/ZintraConfig.h"
#include "browser/WebOrigin.h"

class PageOrigins {
public:
    PageOrigins() = default;
    static PageOrigins FromConfig(const ZintraConfig& config);

    // Adds the origin of `address`; false (and nothing added) when it has none.
    bool Add(std::u16string_view address);
    // Adds every blank-separated entry of `list` that is a web origin.
    void AddList(std::u16string_view list);
    // Whether the frame showing `frameAddress` may send packets.
    bool Allows(std::u16string_view frameAddress) const;
    const std::vector<WebOrigin>& Origins() const { return origins_; }

private:
    std::vector<WebOrigin> origins_;
};
