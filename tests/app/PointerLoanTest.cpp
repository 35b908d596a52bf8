/*
 * Checks that an address counts as lent only while a PointerLoan for it is in scope, and only on
 * the thread that made the loan. Nested blocks start and end loans, with Covers asked in between.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "app/PointerLoan.h"

namespace {

std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST(PointerLoanTest, CoversAnAddressOnlyWhileAndWhereItIsLent) {
    int packet = 0;
    int other = 0;
    EXPECT_FALSE(PointerLoan::Covers(Address(&packet)));
    {
        const PointerLoan outer(&packet);
        {
            // A send made while handling a send: both lent, and the same address twice.
            const PointerLoan inner(&other);
            // When this one ends, the outer loan of the same address must survive.
            const PointerLoan again(&packet);
            EXPECT_TRUE(PointerLoan::Covers(Address(&other)));
        }
        EXPECT_FALSE(PointerLoan::Covers(Address(&other))) << "its loan ended";
        EXPECT_TRUE(PointerLoan::Covers(Address(&packet))) << "the outer loan still holds";
        EXPECT_TRUE(PointerLoan::Covers(static_cast<std::intptr_t>(Address(&packet))));
        EXPECT_FALSE(PointerLoan::Covers(Address(&packet) + 1));
        EXPECT_FALSE(PointerLoan::Covers(std::uintptr_t{0}));
        // Starts as true, so the check below fails unless the thread really stored its answer.
        bool elsewhere = true;
        std::thread([&] { elsewhere = PointerLoan::Covers(Address(&packet)); }).join();
        EXPECT_FALSE(elsewhere) << "another thread's parameter is never a loan of this one";
    }
    EXPECT_FALSE(PointerLoan::Covers(Address(&packet)));
}

}  // namespace
