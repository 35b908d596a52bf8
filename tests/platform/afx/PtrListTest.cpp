// The class library's pointer list: order at both ends, walking, emptying, and nodes reused
// across blocks (the sanitizer build sees any node used after its block was freed).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "afx/Afx.h"

namespace {

std::vector<int> Walk(const CPtrList& list) {
    std::vector<int> values;
    for (POSITION at = list.GetHeadPosition(); at != nullptr;) {
        values.push_back(*static_cast<int*>(list.GetNext(at)));
    }
    return values;
}

TEST(PtrListTest, KeepsOrderAtBothEndsAndWalksHeadToTail) {
    int a = 1, b = 2, c = 3, d = 4;
    CPtrList list(2);
    EXPECT_TRUE(list.IsEmpty());
    list.AddTail(&b);
    list.AddTail(&c);
    list.AddHead(&a);
    list.AddTail(&d);
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_THAT(Walk(list), ::testing::ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(list.GetHead(), &a);
    EXPECT_EQ(list.RemoveHead(), &a);
    EXPECT_EQ(list.RemoveHead(), &b);
    EXPECT_THAT(Walk(list), ::testing::ElementsAre(3, 4));
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetHeadPosition(), nullptr);
}

TEST(PtrListTest, AnEmptyListGivesNullAtItsHead) {
    CPtrList list;
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.RemoveHead(), nullptr);
    EXPECT_EQ(list.GetCount(), 0);
    POSITION none = nullptr;
    EXPECT_EQ(list.GetNext(none), nullptr);
}

TEST(PtrListTest, AQueueThatFillsAndDrainsKeepsItsOrderAcrossBlocks) {
    std::vector<int> values(1000);
    for (int i = 0; i < 1000; ++i) values[i] = i;
    CPtrList list(10);
    int next = 0;
    // Three in, two out, so nodes are both reused and newly carved out of blocks.
    for (int i = 0; i + 3 <= 999; i += 3) {
        for (int k = 0; k < 3; ++k) list.AddTail(&values[i + k]);
        for (int k = 0; k < 2; ++k) EXPECT_EQ(*static_cast<int*>(list.RemoveHead()), next++);
    }
    while (!list.IsEmpty()) EXPECT_EQ(*static_cast<int*>(list.RemoveHead()), next++);
    EXPECT_EQ(next, 999);
    list.AddTail(&values[0]);
    EXPECT_EQ(list.GetCount(), 1);
}

}  // namespace
