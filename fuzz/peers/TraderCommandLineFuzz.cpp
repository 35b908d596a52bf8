// q5v.exe's command line from any arguments (the input's bytes split at zero bytes, at
// most eight): an account only for exactly four well-formed numbers, and an accepted
// account written back as "%x %ld %d %d" reads as the same account.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "TraderInstance.h"

namespace {

std::vector<std::string> Arguments(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments(1);
    for (size_t i = 0; i < size && arguments.size() <= 8; ++i) {
        if (data[i] == 0) {
            arguments.emplace_back();
        } else {
            arguments.back().push_back(static_cast<char>(data[i]));
        }
    }
    if (size == 0) arguments.clear();
    return arguments;
}

std::vector<std::string> Written(const TraderAccount& account) {
    char controller[16];
    std::snprintf(controller, sizeof controller, "%x",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(account.controller)));
    return {controller, std::to_string(account.member), std::to_string(account.broker),
            std::to_string(account.number)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> arguments = Arguments(data, size);
    const std::optional<TraderAccount> account = TraderInstance::Parse(arguments);
    if (!account) return 0;
    if (arguments.size() != 4 || account->controller == nullptr || account->broker < 0 ||
        account->number < 0)
        std::abort();
    const std::optional<TraderAccount> again = TraderInstance::Parse(Written(*account));
    if (!again || again->controller != account->controller || again->member != account->member ||
        again->broker != account->broker || again->number != account->number)
        std::abort();
    return 0;
}
