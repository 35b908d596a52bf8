// The shell's helpers: the executable's folder, existence tests, ending processes by name
// (only processes this test started, each under a file name of its own) and handing a
// packet over by WM_COPYDATA.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "afx/Afx.h"
#include "app/AppHelpers.h"
#include "app/UserMessages.h"
#include "platform/win32/kernel32/ChildProcess.h"
#include "platform/win32/kernel32/KernelFixture.h"
#include "support/ProgramFiles.h"
#include "win32/base/Clock.h"
#include "win32/kernel32/WinPath.h"
#include "win32/win32u/DesktopControl.h"
#include "win32/win32u/ScopedVirtualClock.h"

namespace {

namespace fs = std::filesystem;
using lumeno::win32::testing::ChildProcess;

class AppHelpersTest : public lumeno::win32::testing::KernelFixture {};

// The expected folder comes from the kernel's link to the running binary, so it does not rest on
// the helper under test.
TEST_F(AppHelpersTest, ExeFolderIsTheExecutablesFolderInWindowsForm) {
    const fs::path exe = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(GetExeFolder(), lumeno::win32::WindowsPathFromLinux(exe.parent_path().string()));
    // No trailing backslash, so a caller has to add one before appending a file name.
    EXPECT_NE(GetExeFolder().back(), u'\\');
}

TEST_F(AppHelpersTest, FileExistsTellsWhatIsThere) {
    // An empty file must count as existing just as one with content does.
    WriteBytes(temp() / "zintra.ini", "");
    WriteBytes(temp() / "설정.ini", "x");
    fs::create_directory(temp() / "cache");
    EXPECT_TRUE(FileExists(WinTemp("zintra.ini")));
    EXPECT_TRUE(FileExists(WinTemp("설정.ini")));
    // A folder counts as existing too; a true result does not mean the path can be read as a file.
    EXPECT_TRUE(FileExists(WinTemp("cache")));
    EXPECT_FALSE(FileExists(WinTemp("missing.ini")));
    EXPECT_FALSE(FileExists(WinTemp("missing\\zintra.ini")));
    EXPECT_FALSE(FileExists(u""));
}

class KillProcessByNameTest : public lumeno::win32::testing::KernelFixture {
protected:
    // The kernel test helper, copied under `name` and running.
    std::unique_ptr<ChildProcess> Start(const std::string& name) {
        const fs::path copy = temp() / name;
        if (!fs::exists(copy)) testing_files::PlaceProgram(lumeno::win32::testing::KernelHelperPath(), copy);
        auto child =
            std::make_unique<ChildProcess>(copy.string(), std::vector<std::string>{"sleep"});
        EXPECT_EQ(child->ReadLine(), "ready");
        return child;
    }

    // A name no other process of the machine has: this test's id and its folder's name.
    std::string Unique() const {
        // The tests widen this name byte by byte to UTF-16, which is right only as long as it
        // stays ASCII.
        return "q5v-" + std::to_string(getpid()) + "-" + temp().filename().string();
    }

    // True only for a death by SIGKILL within five seconds. A child that exits by itself, dies of
    // another signal or is still running at the limit gives false.
    static bool EndedByKill(ChildProcess& child) {
        const std::optional<int> status = child.Wait(std::chrono::seconds(5));
        return status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL;
    }
    // An expired wait is the proof of life, so each true answer costs the full 50 ms.
    static bool StillRuns(ChildProcess& child) {
        return !child.Wait(std::chrono::milliseconds(50)).has_value();
    }
};

TEST_F(KillProcessByNameTest, EndsOneMatchingProcessPerCallWithoutRegardToCase) {
    const std::string name = Unique();
    auto first = Start(name + ".exe");
    // This name begins with the first one's, so the shared part matches both copies, while the
    // "-2" form matches this one alone. The extension's case differs as well.
    auto second = Start(name + "-2.EXE");
    std::u16string wanted(name.begin(), name.end());
    // Upper-casing touches ASCII letters only: "q5v-12-ab" becomes "Q5V-12-AB", which must still
    // find "q5v-12-ab.exe" though it has no extension.
    for (char16_t& c : wanted) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    // Processes are walked in snapshot order, which is the order of their ids.
    ChildProcess& earlier = first->pid() < second->pid() ? *first : *second;
    ChildProcess& later = first->pid() < second->pid() ? *second : *first;

    EXPECT_TRUE(KillProcessByName(wanted));
    EXPECT_TRUE(EndedByKill(earlier));
    // Both names matched the call above, so the survivor shows that a call stops after one kill.
    EXPECT_TRUE(StillRuns(later));
    EXPECT_TRUE(KillProcessByName(wanted + u"-2"));
    EXPECT_TRUE(EndedByKill(later));
    // Both copies have been waited for by now, so the name that matched twice finds nothing.
    EXPECT_FALSE(KillProcessByName(wanted));
}

// (An empty name is refused before any snapshot; it is not tried here, because without
// that refusal it would end whichever process of the user comes first.)
TEST_F(KillProcessByNameTest, NoMatchEndsNothing) {
    auto child = Start(Unique() + ".exe");
    // The running copy's name without its extension is the tail of this one. A comparison made in
    // the wrong direction, looking for the process name inside the wanted name, would end the
    // child.
    const std::string other = "absent-" + Unique();
    EXPECT_FALSE(KillProcessByName(std::u16string(other.begin(), other.end())));
    EXPECT_TRUE(StillRuns(*child));
}

// What the window procedure saw, with the bytes copied out, because the memory behind a
// WM_COPYDATA is valid only while the message is being handled.
struct ReceivedCopy {
    ULONG_PTR kind = 0;
    DWORD size = 0;
    std::string bytes;
    HWND sender = nullptr;
};

class SendPacketByCopyDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSW receiverClass{};
        receiverClass.lpfnWndProc = &Receive;
        receiverClass.lpszClassName = u"CopyDataReceiver";
        RegisterClassW(&receiverClass);
        receiver = CreateWindowExW(0, receiverClass.lpszClassName, u"", WS_POPUP, 0, 0, 10, 10,
                                   nullptr, nullptr, nullptr, nullptr);
        // The record is static and outlives each test, so it is emptied here; a test can then take
        // a set value as its own message.
        received.reset();
    }
    void TearDown() override { lumeno::win32::DesktopControl().Reset(); }

    lumeno::win32::ScopedVirtualClock clock;

    // A window procedure has no fixture object to reach, hence the static record. The string is
    // built from cbData rather than up to the first NUL, so the terminating NUL stays visible to
    // the tests.
    static LRESULT Receive(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message != WM_COPYDATA) return DefWindowProcW(hWnd, message, wParam, lParam);
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        received = ReceivedCopy{data->dwData, data->cbData,
                                std::string(static_cast<const char*>(data->lpData), data->cbData),
                                reinterpret_cast<HWND>(wParam)};
        // A value of the receiver's own, by which the test sees that the helper passes the
        // window's answer back.
        return 77;
    }

    HWND receiver = nullptr;
    static inline std::optional<ReceivedCopy> received;
};

TEST_F(SendPacketByCopyDataTest, HandsTheTextOverInTheAnsiCodePageEndedByANul) {
    const PacketText packet(u"<PKT><GBN>9000</GBN><CMD>51</CMD><URI>채팅?seq=7</URI></PKT>");
    EXPECT_EQ(SendPacketByCopyData(receiver, packet), 77);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->kind, COPYDATA_PACKET);
    const std::string text = "<PKT><GBN>9000</GBN><CMD>51</CMD><URI>채팅?seq=7</URI></PKT>";
    // The size counts bytes, not characters: the two Korean syllables take six bytes in UTF-8,
    // which makes 62 bytes of text and 63 with the NUL.
    EXPECT_EQ(received->size, text.size() + 1);
    EXPECT_EQ(received->bytes, text + '\0');
    // This test has no application object and so no main window to name; the packet is delivered
    // all the same.
    EXPECT_EQ(received->sender, nullptr);
}

TEST_F(SendPacketByCopyDataTest, NamesTheThreadsMainWindowAsTheSender) {
    CWinApp app;
    CWnd mainWindow;
    ASSERT_TRUE(mainWindow.CreateEx(0, AfxRegisterWndClass(0), u"main", WS_POPUP, 0, 0, 10, 10,
                                    nullptr, nullptr));
    app.m_pMainWnd = &mainWindow;
    SendPacketByCopyData(receiver, PacketText(0));
    ASSERT_TRUE(received);
    EXPECT_EQ(received->sender, mainWindow.GetSafeHwnd());
    EXPECT_EQ(received->bytes, std::string("<PKT><GBN>0</GBN></PKT>") + '\0');
    // Locals are destroyed in reverse order, the window before the application, so the pointer is
    // cleared before it can dangle.
    app.m_pMainWnd = nullptr;
}

// A second start's hand-over, on the virtual clock: this test's window stands for the
// first instance's controller.
class HandOverToFirstInstanceTest : public ::testing::Test {
protected:
    struct Arrival {
        UINT message;
        lumeno::win32::TimeMs at;      // when it was handled
        lumeno::win32::TimeMs sentAt;  // when it was posted (GetMessageTime) or sent
        std::string bytes;
    };

    void SetUp() override {
        WNDCLASSW controller{};
        controller.lpfnWndProc = &Record;
        controller.lpszClassName = u"LumenoNetClass";
        RegisterClassW(&controller);
        arrivals.clear();
    }
    void TearDown() override {
        lumeno::win32::DesktopControl().Reset();
        UnregisterClassW(u"LumenoNetClass", nullptr);
    }

    // Starting at 1000 keeps the time of posting and the time after the 100 ms wait apart from
    // zero and from each other.
    lumeno::win32::ScopedVirtualClock clock{1000};

    // A posted message may be handled long after it was posted, so its own time is recorded beside
    // the current one. A sent message is handled during the send, and the current time serves for
    // both.
    static LRESULT Record(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
        const lumeno::win32::TimeMs now = lumeno::win32::Clock::Now();
        if (message == UWM_SHOW_MAIN) arrivals.push_back({message, now, GetMessageTime(), {}});
        if (message == WM_COPYDATA) {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            arrivals.push_back({message, now, now,
                                std::string(static_cast<const char*>(data->lpData), data->cbData)});
        }
        return DefWindowProcW(hWnd, message, wParam, lParam);
    }

    static inline std::vector<Arrival> arrivals;
};

TEST_F(HandOverToFirstInstanceTest, PostsTheShowRequestAndSendsThePacket100MsLater) {
    CreateWindowExW(0, u"LumenoNetClass", u"LumenoNet", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                    nullptr, nullptr);
    PacketText packet(0);
    packet.SetNumber(u"GBN", 9000);
    packet.SetNumber(u"CMD", 51);
    packet.SetValue(u"URI", u"tt");
    EXPECT_TRUE(HandOverToFirstInstance(packet));
    // A posted message reaches the window procedure only when the queue is run; before this call
    // the packet alone would have arrived.
    lumeno::win32::DesktopControl().RunUntilIdle();

    // The packet was sent while the posted request still waited in the queue.
    ASSERT_EQ(arrivals.size(), 2u);
    EXPECT_EQ(arrivals[0].message, static_cast<UINT>(WM_COPYDATA));
    // 1000 at the start plus the 100 ms wait.
    EXPECT_EQ(arrivals[0].at, 1100);
    EXPECT_EQ(arrivals[0].bytes,
              std::string("<PKT><GBN>9000</GBN><CMD>51</CMD><URI>tt</URI></PKT>") + '\0');
    EXPECT_EQ(arrivals[1].message, UWM_SHOW_MAIN);
    // Handled second but posted first, before the wait began.
    EXPECT_EQ(arrivals[1].sentAt, 1000);
}

TEST_F(HandOverToFirstInstanceTest, WithoutACommandOnlyTheShowRequestGoes) {
    CreateWindowExW(0, u"LumenoNetClass", u"LumenoNet", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                    nullptr, nullptr);
    EXPECT_TRUE(HandOverToFirstInstance(PacketText(0)));
    lumeno::win32::DesktopControl().RunUntilIdle();
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_EQ(arrivals[0].message, UWM_SHOW_MAIN);
    // The wait takes place even though no packet follows it.
    EXPECT_EQ(lumeno::win32::Clock::Now(), 1100);
}

TEST_F(HandOverToFirstInstanceTest, WithoutAFirstInstanceNothingHappens) {
    // The window class is registered but has no window, so the call returns false without waiting,
    // even for a packet that has content.
    EXPECT_FALSE(HandOverToFirstInstance(PacketText(u"<PKT><GBN>9000</GBN></PKT>")));
    EXPECT_EQ(lumeno::win32::Clock::Now(), 1000);
    EXPECT_TRUE(arrivals.empty());
}

}  // namespace
