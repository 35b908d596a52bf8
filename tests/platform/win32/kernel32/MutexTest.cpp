/*
 * Pins down how a mutex name becomes a file name and how the mutex calls behave for owners, other
 * threads and bad input. The MutexName tests call MutexFileName directly; the MutexTest cases
 * create mutexes and then list folders to see the effect on disk. A named mutex has a lock file in
 * session()/mutexes while a handle to it is open, and an unnamed one leaves the session folder
 * empty. Ownership belongs to a thread, so checks from a non-owner go through OnOtherThread, which
 * joins before the test continues.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>

#include "platform/win32/kernel32/KernelFixture.h"
#include "win32/kernel32/Files.h"
#include "win32/kernel32/MutexName.h"
#include "win32/kernel32/Mutexes.h"
#include "win32/kernel32/WinError.h"

namespace lumeno::win32 {
namespace {

namespace fs = std::filesystem;
using testing::KernelFixture;

// A folder that does not exist gives an empty list, so a test may ask about one that was never
// made. The iterator's order is unspecified; sorting by byte value lets callers compare with a
// fixed list, capitals before small letters.
std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `body` on another thread and waits for it.
template <class Body>
void OnOtherThread(Body body) {
    // The immediate join keeps the body's reference captures alive and makes its checks finish
    // before the caller's next step.
    std::thread(body).join();
}

// A dot, a slash, a backslash and the percent sign itself become % and two hex digits. Escaping
// the percent keeps an escaped name apart from a literal one. Other text is escaped per UTF-8
// byte, so one Hangul syllable gives three escapes.
TEST(MutexName, EscapesEverythingButPlainCharacters) {
    const struct {
        std::u16string name;
        std::string file;
    } cases[] = {
        {u"Q5VFORLUMENO-5-2", "Q5VFORLUMENO-5-2"},
        {u"Lumeno.ZINTRA", "Lumeno%2EZINTRA"},
        {u"..\\..\\etc", "%2E%2E%5C%2E%2E%5Cetc"},
        {u"../x", "%2E%2E%2Fx"},
        {u"/abs", "%2Fabs"},
        {u"..", "%2E%2E"},
        {u"a%b", "a%25b"},
        {u"루", "%EB%A3%A8"},
        {u"Local\\x", "Local%5Cx"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MutexFileName(c.name), c.file);
    }
    // Case must survive the mapping, or two different mutexes would share a file.
    EXPECT_NE(MutexFileName(u"name"), MutexFileName(u"Name"));
}

// Each name is 259 dots and one letter. Escaped in full it would take 259 * 3 + 1 = 778
// characters, far over the limit of 200, and the names differ only in the last one. The shortened
// form therefore has to depend on the whole name, and it carries a '~', which marks it in this
// test.
TEST(MutexName, LongNamesStayShortAndDistinct) {
    const std::u16string base(MAX_PATH - 1, u'.');
    const std::string a = MutexFileName(base + u"a");
    const std::string b = MutexFileName(base + u"b");
    EXPECT_LE(a.size(), 200u);
    EXPECT_NE(a, b);
    EXPECT_NE(a.find('~'), std::string::npos);
    EXPECT_EQ(a.find('.'), std::string::npos);
    // Unpaired surrogates, which UTF-8 cannot carry, still give distinct names.
    EXPECT_NE(MutexFileName(std::u16string(1, char16_t(0xD800))),
              MutexFileName(std::u16string(1, char16_t(0xD801))));
}

class MutexTest : public KernelFixture {
protected:
    // Lock files of named mutexes appear here. The folder need not exist yet; FilesIn copes with
    // that.
    fs::path folder() const { return session() / "mutexes"; }
};

// Ownership is counted: creating with TRUE gives count 1 and the wait makes it 2, so two releases
// free the mutex and a third fails. While it is owned, another thread can neither take nor release
// it; afterwards it can do both.
TEST_F(MutexTest, UnnamedMutexIsRecursiveAndOwnedByOneThread) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // owner again: count 2
    OnOtherThread([&] {
        EXPECT_EQ(WaitForSingleObject(mutex, 20), WAIT_TIMEOUT);
        EXPECT_FALSE(ReleaseMutex(mutex));
        EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    });
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
    OnOtherThread([&] {
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
        EXPECT_TRUE(ReleaseMutex(mutex));
    });
    EXPECT_TRUE(CloseHandle(mutex));
    EXPECT_TRUE(FilesIn(session()).empty()) << "unnamed mutexes touch no file";
}

// The owner releases only after checking that the waiter has not got through, so a slow waiter
// cannot make that check fail. The 20 ms give it time to reach its wait. Joining before the last
// check makes its result final.
TEST_F(MutexTest, InfiniteWaitEndsWhenTheOwnerReleases) {
    HANDLE mutex = CreateMutexW(nullptr, FALSE, u"Lumeno.ZINTRA");
    ASSERT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
    std::atomic<bool> owned{false};
    std::thread waiter([&] {
        EXPECT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
        owned = true;
        ReleaseMutex(mutex);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(owned.load());
    EXPECT_TRUE(ReleaseMutex(mutex));
    waiter.join();
    EXPECT_TRUE(owned.load());
    CloseHandle(mutex);
}

// Two creates with one name give different handles to one mutex, and the last error tells the
// second caller that it existed. The lock file lasts until both handles are closed; after that the
// name counts as new again.
TEST_F(MutexTest, SecondCreateOpensTheSameMutex) {
    HANDLE first = CreateMutexW(nullptr, TRUE, u"Lumeno.ZINTRA");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE second = CreateMutexW(nullptr, TRUE, u"Lumeno.ZINTRA");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_NE(first, second);
    HANDLE other = CreateMutexW(nullptr, TRUE, u"lumeno.zintra");  // names are case-sensitive
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

    // One object: the creating thread owns it through either handle.
    EXPECT_EQ(WaitForSingleObject(second, 0), WAIT_OBJECT_0);
    OnOtherThread([&] { EXPECT_EQ(WaitForSingleObject(second, 10), WAIT_TIMEOUT); });
    EXPECT_TRUE(ReleaseMutex(first));
    EXPECT_TRUE(ReleaseMutex(second));

    EXPECT_EQ(FilesIn(folder()), (std::vector<std::string>{"Lumeno%2EZINTRA", "lumeno%2Ezintra"}));
    CloseHandle(first);
    EXPECT_EQ(FilesIn(folder()).size(), 2u) << "still open through the second handle";
    CloseHandle(second);
    CloseHandle(other);
    EXPECT_TRUE(FilesIn(folder()).empty()) << "the last handle removes the lock file";

    HANDLE again = CreateMutexW(nullptr, FALSE, u"Lumeno.ZINTRA");
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    CloseHandle(again);
}

TEST_F(MutexTest, NamesNeverReachOutsideTheSessionFolder) {
    const std::u16string names[] = {u"..\\..\\escape",
                                    u"../../escape",
                                    u"/tmp/escape",
                                    u"..",
                                    u".",
                                    u"a/../../b",
                                    std::u16string(u"nul\0byte", 8)};
    // Handles stay open until the folders are listed. Closing one would remove its lock file and
    // leave the loop below nothing to check.
    std::vector<HANDLE> handles;
    for (const std::u16string& name : names) {
        handles.push_back(CreateMutexW(nullptr, FALSE, name.c_str()));
        EXPECT_NE(handles.back(), nullptr);
    }
    EXPECT_EQ(FilesIn(temp()), std::vector<std::string>{"session"});
    EXPECT_EQ(FilesIn(session()), std::vector<std::string>{"mutexes"});
    for (const std::string& file : FilesIn(folder())) {
        EXPECT_TRUE(fs::is_regular_file(folder() / file)) << file;
        EXPECT_EQ(file.find_first_of("./\\"), std::string::npos) << file;
    }
    for (HANDLE handle : handles) CloseHandle(handle);
}

// A name of MAX_PATH characters is still accepted and one more is refused. The other refusals
// concern the session folder's mode and handles that belong to something other than a mutex.
TEST_F(MutexTest, RefusesLongNamesAnUnsafeSessionAndOtherHandles) {
    const std::u16string longest(MAX_PATH, u'x');
    HANDLE ok = CreateMutexW(nullptr, FALSE, longest.c_str());
    EXPECT_NE(ok, nullptr);
    CloseHandle(ok);
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, (longest + u"x").c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);

    // Mode 0755 lets group and others list and enter the folder, which is enough for a named
    // create to be denied.
    chmod(session().c_str(), 0755);
    EXPECT_EQ(CreateMutexW(nullptr, TRUE, u"Lumeno.ZINTRA"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    HANDLE unnamed = CreateMutexW(nullptr, TRUE, u"");
    EXPECT_NE(unnamed, nullptr) << "an unnamed mutex needs no session folder";
    CloseHandle(unnamed);

    HANDLE file =
        CreateFileW(WinTemp("f").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    EXPECT_EQ(WaitForSingleObject(file, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(ReleaseMutex(file));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    CloseHandle(file);
}

// The session folder is real and has mode 0700, so the refusal can be put down to the link in
// place of the mutexes folder. The link's target must stay empty: failing after creating a file
// there would not do.
TEST_F(MutexTest, AMutexFolderThatIsALinkIsNotFollowed) {
    fs::create_directory(session());
    chmod(session().c_str(), 0700);
    fs::create_directory(temp() / "elsewhere");
    fs::create_directory_symlink(temp() / "elsewhere", folder());
    EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"Lumeno.ZINTRA"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(FilesIn(temp() / "elsewhere").empty());
}

}  // namespace
}  // namespace lumeno::win32
