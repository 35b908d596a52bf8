/*
 * Checks the list of windows a process publishes for its slot, first as bytes and then as a file.
 * The byte test encodes a list, reads it back and feeds the decoder damaged variants. The file
 * test writes that same list for slot 7 and changes one condition at a time: who holds the slot's
 * lock, and what stands at the file's path. A read gives a list only while an announced holder has
 * the slot and the path is a regular file of allowed size.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/win32/kernel32/KernelFixture.h"
#include "win32/kernel32/SessionLockFile.h"
#include "win32/session/FrameWriter.h"
#include "win32/session/WindowDirectory.h"

namespace lumeno::win32 {
namespace {

namespace fs = std::filesystem;

// Covers both flag values, empty strings and text outside ASCII.
const std::vector<DirectoryEntry> kWindows = {
    {0x02010010, true, u"LumenoNetClass", u"LumenoNet"},
    {0x02010020, false, u"", u""},
    {0x02010030, true, u"Afx:400000:b", u"루메노넷"},
};

TEST(WindowDirectoryTest, WhatIsWrittenReadsBackAndNothingElseDoes) {
    const std::string bytes = WindowDirectory::Encode(kWindows);
    EXPECT_EQ(WindowDirectory::Decode(bytes), kWindows);
    // One entry whose flag byte is 2, neither false nor true.
    FrameWriter badFlag;
    badFlag.U32(1);
    badFlag.U32(0x02010010);
    badFlag.U8(2);
    // Claims 0x10000000 entries, yet the bytes end within the first.
    FrameWriter tooMany;
    tooMany.U32(0x10000000);
    tooMany.U32(0x02010010);
    tooMany.U8(0);
    for (const std::string& bad : {std::string(), bytes + "x", bytes.substr(0, bytes.size() - 1),
                                   badFlag.body(), tooMany.body()}) {
        EXPECT_FALSE(WindowDirectory::Decode(bad)) << bad.size();
    }
}

class WindowDirectoryFileTest : public testing::KernelFixture {
protected:
    void SetUp() override {
        KernelFixture::SetUp();
        folder = (temp() / "windows").string();
        fs::create_directory(folder);
    }
    // Holds slot 7 as a process on the desktop does; `announced` as one that joined, not
    // one that is still replacing what the slot's last holder left.
    std::unique_ptr<SessionLockFile> HoldSlot(bool announced) {
        // The slot counts as held only while the caller keeps the returned lock.
        bool created = false;
        DWORD error = 0;
        return SessionLockFile::Open(folder + "/7.lock", announced, created, error);
    }
    std::string folder;
};

TEST_F(WindowDirectoryFileTest, OnlyAHeldSlotsOwnRegularFileIsRead) {
    const std::string path = WindowDirectory::PathOf(folder, 7);
    // The file is complete before anyone holds the slot, so the two refusals that follow depend on
    // the holder alone.
    ASSERT_TRUE(WindowDirectory::Write(folder, 7, WindowDirectory::Encode(kWindows)));
    EXPECT_FALSE(WindowDirectory::Read(folder, 7)) << "nobody holds the slot";
    {
        const auto joining = HoldSlot(false);
        ASSERT_TRUE(joining);
        EXPECT_FALSE(WindowDirectory::Read(folder, 7)) << "held, not announced";
    }
    const auto held = HoldSlot(true);
    ASSERT_TRUE(held);
    EXPECT_EQ(WindowDirectory::Read(folder, 7), kWindows);

    // The moved file keeps its valid content, which leaves the link as the only reason to refuse.
    fs::rename(path, folder + "/elsewhere");
    fs::create_symlink(folder + "/elsewhere", path);
    EXPECT_FALSE(WindowDirectory::Read(folder, 7)) << "through a link";
    fs::remove(path);
    // A plain open of a FIFO for reading blocks until a writer comes, so this read must return
    // without waiting for one.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    EXPECT_FALSE(WindowDirectory::Read(folder, 7)) << "a FIFO, which nobody writes";
    fs::remove(path);
    KernelFixture::WriteBytes(path, std::string(WindowDirectory::kMaxFileSize + 1, '\0'));
    EXPECT_FALSE(WindowDirectory::Read(folder, 7)) << "larger than any directory";

    ASSERT_TRUE(WindowDirectory::Write(folder, 7, WindowDirectory::Encode({})));
    // An empty list is still a list, unlike the missing value a refused read gives.
    EXPECT_EQ(WindowDirectory::Read(folder, 7), std::vector<DirectoryEntry>{});
    WindowDirectory::Remove(folder, 7);
    EXPECT_FALSE(WindowDirectory::Read(folder, 7));
    // The two are 7.lock and elsewhere; a temporary file left by a write would make three.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2)
        << "the lock file and the moved one, nothing half-written";
}

}  // namespace
}  // namespace lumeno::win32
