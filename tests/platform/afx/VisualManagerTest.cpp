// The active visual manager follows the objects the program makes and destroys.
#include <gtest/gtest.h>

#include <memory>

#include "afx/Afx.h"

namespace {

TEST(VisualManagerTest, TheLatestMadeIsActiveUntilDestroyed) {
    EXPECT_EQ(CMFCVisualManager::GetInstance(), nullptr);
    auto first = std::make_unique<CMFCVisualManagerWindows7>();
    EXPECT_EQ(CMFCVisualManager::GetInstance(), first.get());
    auto second = std::make_unique<CMFCVisualManagerWindows7>();
    EXPECT_EQ(CMFCVisualManager::GetInstance(), second.get());
    first.reset();
    EXPECT_EQ(CMFCVisualManager::GetInstance(), second.get());
    second.reset();
    EXPECT_EQ(CMFCVisualManager::GetInstance(), nullptr);
}

}  // namespace
