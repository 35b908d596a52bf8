#include "app/PointerLoan.h"

#include <algorithm>
#include <vector>

namespace {

// The calling thread's loans, innermost last; a handful at most (sends nest a few deep).
std::vector<const void*>& Loans() {
    thread_local std::vector<const void*> loans;
    return loans;
}

}  // namespace

PointerLoan::PointerLoan(const void* address) { Loans().push_back(address); }

// Loans live on the stack, so they end in the reverse order they were made.
PointerLoan::~PointerLoan() { Loans().pop_back(); }

bool PointerLoan::Covers(std::uintptr_t address) {
    if (address == 0) return false;
    const std::vector<const void*>& loans = Loans();
    return std::any_of(loans.begin(), loans.end(), [&](const void* lent) {
        return reinterpret_cast<std::uintptr_t>(lent) == address;
    });
}
