// q5v.exe, the trading program's stand-in, as its own process on the case's desktop, this
// process playing the controller: the account's mutex, the one-instance rule, the window
// title from the installation's configuration, the 5026 report and its answer to a
// request, the record of 5025 commands, and the end with the controller's window.
#include <gtest/gtest.h>

#include "PeerFixture.h"
#include "win32/kernel32/Utf8Convert.h"

namespace lumeno::peers::testing {
namespace {

using win32::Utf16FromUtf8;
using win32::testing::ChildProcess;
using win32::testing::Received;

constexpr UINT kTraderCommand = 5025;
constexpr UINT kTraderHandle = 5026;

class TraderTest : public PeerFixture {
protected:
    void SetUp() override {
        PeerFixture::SetUp();
        mtx = Unique("MTX");
        winName = Unique("TRADER");
        program = Install(LUMENO_TRADER, "install/q5v/" + Unique("q5v") + ".exe");
        WriteBytes(temp() / "install" / "zintra.ini",
                   "[ZINTRA]\nMTX=" + mtx + "\nWINNAME=" + winName + "\n");
        controller = MakeWindow(u"controller");
        ASSERT_NE(controller, nullptr);
    }

    std::unique_ptr<ChildProcess> StartAccount(int broker, int number) {
        return Start(program,
                     {Hex(controller), "77", std::to_string(broker), std::to_string(number)});
    }
    // The windows reported with 5026 to the controller so far, and how they were numbered.
    std::vector<Received> Reports() const {
        std::vector<Received> reports;
        for (const Received& r : received) {
            if (r.message == kTraderHandle) reports.push_back(r);
        }
        return reports;
    }
    bool AwaitReports(std::size_t count) {
        return PumpUntil([&] { return Reports().size() >= count; });
    }
    bool MutexExists(int broker, int number) const {
        const std::u16string name =
            Utf16FromUtf8(mtx + "-" + std::to_string(broker) + "-" + std::to_string(number));
        HANDLE probe = CreateMutexW(nullptr, FALSE, name.c_str());
        const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
        CloseHandle(probe);
        return existed;
    }

    std::string mtx;
    std::string winName;
    std::filesystem::path program;
    HWND controller = nullptr;
};

TEST_F(TraderTest, RunsOneInstancePerAccountUntilTheControllerIsGone) {
    std::unique_ptr<ChildProcess> first = StartAccount(5, 2);
    ASSERT_TRUE(AwaitReports(1));
    const Received report = Reports()[0];
    EXPECT_EQ(report.hwnd, controller);
    EXPECT_EQ(report.wParam, 52u);
    const HWND window = reinterpret_cast<HWND>(report.lParam);
    EXPECT_EQ(FindWindowW(nullptr, Utf16FromUtf8(winName + "(5.2)").c_str()), window);
    EXPECT_TRUE(MutexExists(5, 2));

    // A second start for the same account ends at once; another account runs beside it.
    std::unique_ptr<ChildProcess> again = StartAccount(5, 2);
    EXPECT_EQ(AwaitExit(*again), 1);
    std::unique_ptr<ChildProcess> other = StartAccount(5, 3);
    ASSERT_TRUE(AwaitReports(2));
    EXPECT_EQ(Reports()[1].wParam, 53u);
    EXPECT_EQ(Reports().size(), 2u);
    EXPECT_TRUE(IsWindow(window));

    DestroyWindow(controller);
    EXPECT_EQ(AwaitExit(*first), 0);
    EXPECT_EQ(AwaitExit(*other), 0);
    EXPECT_FALSE(MutexExists(5, 2));
}

TEST_F(TraderTest, AnswersTheControllersRequestAndRecordsItsCommands) {
    std::unique_ptr<ChildProcess> instance = StartAccount(7, 1);
    ASSERT_TRUE(AwaitReports(1));
    const HWND window = reinterpret_cast<HWND>(Reports()[0].lParam);

    // A request names the broker and the asking controller; another broker's is not for it.
    EXPECT_EQ(SendMessageW(window, kTraderHandle, 9, reinterpret_cast<LPARAM>(controller)), 0);
    EXPECT_EQ(Reports().size(), 1u);
    EXPECT_EQ(SendMessageW(window, kTraderHandle, 7, reinterpret_cast<LPARAM>(controller)), 1);
    ASSERT_TRUE(AwaitReports(2));
    EXPECT_EQ(Reports()[1].wParam, 71u);
    EXPECT_EQ(Reports()[1].lParam, reinterpret_cast<LPARAM>(window));

    EXPECT_EQ(WindowText("Q5VCommandLog", window), "");
    for (WPARAM command : {2, 1, 3})
        SendMessageW(window, kTraderCommand, command, reinterpret_cast<LPARAM>(controller));
    EXPECT_EQ(WindowText("Q5VCommandLog", window), "2 1 3");

    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(AwaitExit(*instance), 0);
    EXPECT_TRUE(IsWindow(controller));
}

TEST_F(TraderTest, EndsAtOnceWithoutItsCommandLineOrItsController) {
    const std::vector<std::vector<std::string>> wrong = {{},
                                                         {"1a2b", "77", "5"},
                                                         {"1a2b", "77", "5", "2", "extra"},
                                                         {"zz", "77", "5", "2"},
                                                         {"0", "77", "5", "2"},
                                                         {"1a2b", "77", "-5", "2"},
                                                         {"1a2b", "seven", "5", "2"}};
    for (const std::vector<std::string>& arguments : wrong) {
        std::unique_ptr<ChildProcess> instance = Start(program, arguments);
        EXPECT_EQ(AwaitExit(*instance), 2);
    }
    // A controller window that does not exist: nobody to work for, no window, no mutex.
    std::unique_ptr<ChildProcess> orphan = Start(program, {"1ffffff", "-77", "5", "2"});
    EXPECT_EQ(AwaitExit(*orphan), 0);
    EXPECT_FALSE(MutexExists(5, 2));
    EXPECT_EQ(FindWindowW(nullptr, Utf16FromUtf8(winName + "(5.2)").c_str()), nullptr);
}

}  // namespace
}  // namespace lumeno::peers::testing
