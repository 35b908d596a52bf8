// Member data's account lists from any text: one account per non-empty broker item, and
// the walk never reads outside either list.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "controller/TraderAccounts.h"

namespace {

// The length is drawn in units, up to 256. A byte of 0x80 or more is thrown away and the next two
// bytes become a raw unit, so lone surrogates and NUL can occur.
std::u16string ConsumeText(FuzzedDataProvider& in) {
    std::u16string text;
    const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, 256);
    for (std::size_t i = 0; i < n && in.remaining_bytes() > 0; ++i) {
        const uint8_t b = in.ConsumeIntegral<uint8_t>();
        text.push_back(b < 0x80 ? b : in.ConsumeIntegral<uint16_t>());
    }
    return text;
}

// Counts an item at its first character, so u"A,,B," gives 2 and a lone space counts as an item.
std::size_t NonEmptyItems(const std::u16string& list) {
    std::size_t count = 0;
    bool inItem = false;
    for (char16_t c : list) {
        if (c == u',') {
            inItem = false;
        } else if (!inItem) {
            inItem = true;
            ++count;
        }
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const std::u16string brokers = ConsumeText(in);
    const std::u16string numbers = ConsumeText(in);
    // The expected count comes from the brokers alone, so a number list that is shorter, longer or
    // empty must not change it.
    if (ReadTraderAccounts(brokers, numbers).size() != NonEmptyItems(brokers)) std::abort();
    return 0;
}
