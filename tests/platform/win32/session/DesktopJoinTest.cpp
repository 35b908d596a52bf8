// When a process joins its desktop session, and when it stays alone.
#include <sys/stat.h>

#include <filesystem>
#include <thread>

#include "platform/win32/kernel32/KernelFixture.h"
#include "win32/Windows.h"
#include "win32/session/DesktopLink.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/ScopedVirtualClock.h"
#include "win32/win32u/WindowTable.h"

namespace lumeno::win32 {
namespace {

// Unlike DesktopFixture, SetUp only registers a class and does not join, so that the test's own
// windows decide whether the process does.
class DesktopJoinTest : public testing::KernelFixture {
protected:
    void SetUp() override {
        KernelFixture::SetUp();
        WNDCLASSW existing{};
        if (!GetClassInfoW(nullptr, u"JoinTestWindow", &existing)) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = u"JoinTestWindow";
            ASSERT_NE(RegisterClassW(&wc), 0);
        }
    }
    void TearDown() override {
        // Takes the process off the desktop, so that the next case starts without a slot.
        DesktopControl().Reset();
        KernelFixture::TearDown();
    }
    static HWND Make() {
        return CreateWindowExW(0, u"JoinTestWindow", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
    }
    // A slot shows in the session folder as a socket named after its number: slot 1 is
    // windows/1.sock.
    bool SocketExists(unsigned slot) const {
        return std::filesystem::exists(session() / "windows" / (std::to_string(slot) + ".sock"));
    }
};

TEST_F(DesktopJoinTest, TheFirstWindowJoinsAndLeavingFreesTheSlot) {
    const HWND h = Make();
    ASSERT_EQ(DesktopLink::Instance().slot(), 1u);
    EXPECT_EQ(WindowTable::SlotOf(h), 1u);
    EXPECT_TRUE(SocketExists(1));
    struct stat st {};
    // lstat looks at the entry itself and would not follow a link. The mask leaves the permission
    // bits, which must allow only the owner to read and write.
    ASSERT_EQ(lstat((session() / "windows" / "1.sock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    DesktopControl().Reset();
    EXPECT_EQ(DesktopLink::Instance().slot(), 0u);
    EXPECT_FALSE(SocketExists(1));
    EXPECT_FALSE(std::filesystem::exists(session() / "windows" / "1.lock")) << "the slot is free";
}

TEST_F(DesktopJoinTest, OnlyTheMainThreadJoins) {
    // The thread has ended before the checks below, so the slot 1 taken afterwards shows that its
    // window used none up.
    std::thread([] {
        const HWND h = Make();
        EXPECT_EQ(DesktopLink::Instance().slot(), 0u)
            << "a thread that ends must not carry the link";
        DestroyWindow(h);
    }).join();
    EXPECT_FALSE(SocketExists(1));
    Make();
    EXPECT_EQ(DesktopLink::Instance().slot(), 1u);
    EXPECT_TRUE(SocketExists(1));
}

TEST_F(DesktopJoinTest, ATestOnItsOwnTimeStaysOffTheDesktop) {
    {
        // The virtual clock lasts until the end of this block; the window made after it is back on
        // real time.
        ScopedVirtualClock clock;
        const HWND h = Make();
        EXPECT_EQ(DesktopLink::Instance().slot(), 0u);
        EXPECT_EQ(WindowTable::SlotOf(h), WindowTable::kDefaultProcessSlot);
        EXPECT_FALSE(std::filesystem::exists(session() / "windows"));
        // Searching for a window or asking about a foreign handle must find nothing here.
        EXPECT_EQ(FindWindowW(u"NoSuchClass", nullptr), nullptr);
        EXPECT_FALSE(IsWindow(HandleFromValue(0x05010010)));
        // The answer is set beforehand, as no user is there to close the box.
        DesktopControl().AnswerMessageBox(IDOK);
        EXPECT_EQ(MessageBoxW(nullptr, u"", u"", MB_OK), IDOK);
        EXPECT_EQ(DesktopLink::Instance().slot(), 0u) << "a message box stays here too";
        DestroyWindow(h);
    }
    Make();
    EXPECT_EQ(DesktopLink::Instance().slot(), 1u) << "back on real time, the process may join";
}

TEST_F(DesktopJoinTest, AnUnsafeSessionFolderKeepsTheProcessAlone) {
    std::filesystem::create_directory(session());
    // The mode is set explicitly because create_directory is subject to the umask. With 0755,
    // group and others can list and enter the folder, and that is enough to keep the process from
    // joining.
    ASSERT_EQ(chmod(session().c_str(), 0755), 0);
    const HWND h = Make();
    EXPECT_NE(h, nullptr) << "windows work all the same";
    EXPECT_EQ(DesktopLink::Instance().slot(), 0u);
    EXPECT_EQ(WindowTable::SlotOf(h), WindowTable::kDefaultProcessSlot);
    // Nothing may be created in such a folder, not even the subfolder for the sockets.
    EXPECT_FALSE(std::filesystem::exists(session() / "windows"));
    // Without a link, a message to a handle this process does not have returns 0.
    EXPECT_EQ(SendMessageW(HandleFromValue(0x05010010), WM_USER, 0, 0), 0);
}

}  // namespace
}  // namespace lumeno::win32
