/*
 * Checks the reference counting under the engine's objects: when an object dies, that it dies
 * once, and that no kind of holder upsets the count. A probe adds one to an integer owned by the
 * test when it is destroyed, so a test can read that integer between steps. The tests cover
 * holders of different interface types, bare AddRef and Release, copies and moves, and several
 * threads.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "cef/CefRefCounted.h"
#include "cef/CefRefPtr.h"

namespace {

// The shape of an application object: several engine interfaces over one virtual base.
class First : public virtual CefBase {};
class Second : public virtual CefBase {};

class Probe : public First, public Second, public CefRefCounted {
public:
    explicit Probe(int& destroyed) : destroyed_(destroyed) {}
    ~Probe() override { ++destroyed_; }

private:
    // Refers to the test's own integer, which therefore has to outlive the probe.
    int& destroyed_;
};

TEST(RefCountingTest, LastReferenceDestroysOnceWhateverInterfaceHoldsIt) {
    int destroyed = 0;
    CefRefPtr<Probe> probe = new Probe(destroyed);
    EXPECT_TRUE(probe->HasOneRef());
    {
        CefRefPtr<First> first = probe;
        CefRefPtr<Second> second = probe;
        CefRefPtr<CefBase> base = second;
        EXPECT_FALSE(probe->HasOneRef());
        probe = nullptr;
        EXPECT_EQ(destroyed, 0);
        first = nullptr;
        second = nullptr;
        EXPECT_TRUE(base->HasOneRef());
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(RefCountingTest, ReleaseTellsWhetherItDestroyed) {
    int destroyed = 0;
    auto* probe = new Probe(destroyed);
    probe->AddRef();
    // A new object starts at zero: two AddRef calls make 2, the first Release leaves 1, the second
    // reaches 0 and destroys.
    probe->AddRef();
    EXPECT_FALSE(probe->Release());
    EXPECT_TRUE(probe->Release());
    EXPECT_EQ(destroyed, 1);
}

TEST(RefCountingTest, CopyMoveAndAssignKeepTheCountRight) {
    int destroyed = 0;
    CefRefPtr<Probe> a = new Probe(destroyed);
    CefRefPtr<Probe> b = a;
    CefRefPtr<Probe> moved = std::move(b);
    EXPECT_FALSE(b);
    EXPECT_EQ(moved, a);
    CefRefPtr<First> converted = std::move(moved);
    EXPECT_FALSE(moved);
    auto& same = a;
    a = same;  // self-assignment keeps the object
    EXPECT_EQ(destroyed, 0);
    a = new Probe(destroyed);  // the old object still has `converted`
    EXPECT_EQ(destroyed, 0);
    converted = nullptr;
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(a->HasOneRef());
    // b has been empty since it was moved from, so the swap leaves a empty and b as the only
    // holder.
    a.swap(b);
    EXPECT_FALSE(a);
    EXPECT_TRUE(b == b.get());
    b = nullptr;
    EXPECT_EQ(destroyed, 2);
}

TEST(RefCountingTest, ReferencesOnManyThreadsCountExactly) {
    int destroyed = 0;
    CefRefPtr<Probe> probe = new Probe(destroyed);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([probe] {
            // Each thread holds one reference through its capture and takes and drops another
            // 20000 times. One lost update would spoil the count checked after the joins.
            for (int i = 0; i < 20000; ++i) CefRefPtr<Probe> copy = probe;
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_TRUE(probe->HasOneRef());
    probe = nullptr;
    EXPECT_EQ(destroyed, 1);
}

}  // namespace
