/*
 * Tests the registry calls end to end, by their status, by reading back through handles and often
 * by the hive file left in the prefix folder. HKEY_CURRENT_USER is kept in user.reg and
 * HKEY_LOCAL_MACHINE in system.reg, and several tests overwrite or replace user.reg directly to
 * see how the next call reacts. The fixture's Create and Open record handles for TearDown to
 * close, so a test that closes a handle itself calls the API directly. One test swaps in a
 * FaultyFileSystem to fail a chosen step of a save, and the last two store from other processes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <variant>

#include "platform/win32/base/FaultyFileSystem.h"
#include "platform/win32/kernel32/ChildProcess.h"
#include "platform/win32/kernel32/KernelFixture.h"
#include "win32/advapi32/Hive.h"
#include "win32/advapi32/Registry.h"
#include "win32/base/FileSystemOps.h"

namespace lumeno::win32 {
namespace {

namespace fs = std::filesystem;
using testing::FaultyFileSystem;
using testing::KernelFixture;

using TextOrError = std::variant<LSTATUS, std::u16string>;
// Found and Failed give the expected side of a comparison with Text(), so that one EXPECT_EQ
// covers both the status and the contents.
TextOrError Found(std::u16string text) { return text; }
TextOrError Failed(DWORD error) { return static_cast<LSTATUS>(error); }

constexpr const char16_t* kRun = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

class RegistryTest : public KernelFixture {
protected:
    // Restores the real file system first, so that nothing after a test goes through its
    // FaultyFileSystem, and closes handles before the base fixture is torn down.
    void TearDown() override {
        Registry::UseFileSystemOps(FileSystemOps::Real());
        for (HKEY key : open_) RegCloseKey(key);
        KernelFixture::TearDown();
    }

    // Creates or opens the key and leaves the closing to TearDown. A failure is recorded with
    // EXPECT and the test goes on, since ASSERT cannot be used in a function that returns a value.
    HKEY Create(HKEY root, const char16_t* path, REGSAM access = KEY_ALL_ACCESS) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        open_.push_back(key);
        return key;
    }

    HKEY Open(HKEY root, const char16_t* path, REGSAM access) {
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExW(root, path, 0, access, &key), ERROR_SUCCESS);
        open_.push_back(key);
        return key;
    }

    // `text` must be followed by a NUL, as a literal is, because the size counts one character
    // past its end: u"abc" is passed as (3 + 1) * 2 = 8 bytes.
    static LSTATUS SetText(HKEY key, const char16_t* name, std::u16string_view text) {
        return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                              static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    }

    static LSTATUS SetNumber(HKEY key, const char16_t* name, DWORD number) {
        return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                              sizeof number);
    }

    // The text of a REG_SZ value, or the error.
    static TextOrError Text(HKEY key, const char16_t* name) {
        // Room for 255 characters and the NUL; a longer value comes back as ERROR_MORE_DATA.
        WCHAR buffer[256];
        DWORD size = sizeof buffer;
        DWORD type = 0;
        const LSTATUS status =
            RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
        if (status != ERROR_SUCCESS) return status;
        EXPECT_EQ(type, REG_SZ);
        // The size is in bytes and counts the NUL: 8 bytes give 8 / 2 - 1 = 3 characters.
        return std::u16string(buffer, size / sizeof(WCHAR) - 1);
    }

    // Reads the file anew on each call, so a test sees what the last save left on disk, not what
    // the registry may hold in memory.
    std::string UserHive() const { return ReadBytes(prefix() / "user.reg"); }

private:
    std::vector<HKEY> open_;
};

TEST_F(RegistryTest, StoresValuesInTheUserAndMachineHives) {
    HKEY profile = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Lumeno\\루메노넷\\ALARM", 0, nullptr,
                              0, KEY_ALL_ACCESS, nullptr, &profile, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_EQ(SetText(profile, u"CFG", u"<PKT><ALARM>1</ALARM></PKT>"), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(profile), ERROR_SUCCESS);
    EXPECT_EQ(SetText(Create(HKEY_LOCAL_MACHINE, kRun), u"LUMENO", u"\"Z:\\opt\\Lumeno.exe\""),
              ERROR_SUCCESS);

    // Names match without regard to case; reopening finds the existing key.
    HKEY again = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\lumeno\\루메노넷\\alarm", 0, nullptr,
                              0, KEY_READ, nullptr, &again, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    EXPECT_EQ(Text(again, u"cfg"), Found(u"<PKT><ALARM>1</ALARM></PKT>"));
    RegCloseKey(again);

    EXPECT_NE(UserHive().find("\"CFG\"=sz:\"<PKT><ALARM>1</ALARM></PKT>\""), std::string::npos)
        << UserHive();
    EXPECT_NE(ReadBytes(prefix() / "system.reg")
                  .find("\"LUMENO\"=sz:\"\\\"Z:\\\\opt\\\\Lumeno.exe\\\"\""),
              std::string::npos);
    // The closing quote in the search matters: the file's own heading starts with LUMENO followed
    // by a space and would match otherwise.
    EXPECT_EQ(UserHive().find("LUMENO\""), std::string::npos);
}

TEST_F(RegistryTest, QueryHonoursTheCallersBuffer) {
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\T");
    ASSERT_EQ(SetText(key, u"S", u"abc"), ERROR_SUCCESS);  // 8 bytes with the NUL
    ASSERT_EQ(SetNumber(key, u"N", 240), ERROR_SUCCESS);
    // `capacity` is the size passed in and `sizeAfter` the size passed back. A short buffer gets
    // the full size needed, 8 for 7 offered, with the type set; a missing value leaves the size at
    // 64 and the type at 0.
    const struct {
        const char* name;
        const char16_t* value;
        bool giveData;
        bool giveSize;
        DWORD capacity;
        LSTATUS status;
        DWORD sizeAfter;
        DWORD type;
    } cases[] = {
        {"fits exactly", u"S", true, true, 8, ERROR_SUCCESS, 8, REG_SZ},
        {"larger buffer", u"S", true, true, 64, ERROR_SUCCESS, 8, REG_SZ},
        {"one byte short", u"S", true, true, 7, ERROR_MORE_DATA, 8, REG_SZ},
        {"size only", u"S", false, true, 0, ERROR_SUCCESS, 8, REG_SZ},
        {"type only", u"S", false, false, 0, ERROR_SUCCESS, 0, REG_SZ},
        {"data without size", u"S", true, false, 0, ERROR_INVALID_PARAMETER, 0, 0},
        {"dword", u"N", true, true, 4, ERROR_SUCCESS, 4, REG_DWORD},
        {"dword, short", u"N", true, true, 3, ERROR_MORE_DATA, 4, REG_DWORD},
        {"missing", u"X", true, true, 64, ERROR_FILE_NOT_FOUND, 64, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BYTE buffer[64];
        // A pattern that neither stored value begins with, so a partial copy would show in
        // buffer[0].
        std::fill(std::begin(buffer), std::end(buffer), 0xAA);
        DWORD size = c.capacity;
        DWORD type = 0;
        EXPECT_EQ(RegQueryValueExW(key, c.value, nullptr, &type, c.giveData ? buffer : nullptr,
                                   c.giveSize ? &size : nullptr),
                  c.status);
        if (c.giveSize) {
            EXPECT_EQ(size, c.sizeAfter);
        }
        EXPECT_EQ(type, c.type);
        if (c.status == ERROR_MORE_DATA) {
            EXPECT_EQ(buffer[0], 0xAA) << "nothing copied";
        }
    }
    DWORD number = 0;
    DWORD size = sizeof number;
    ASSERT_EQ(
        RegQueryValueExW(key, u"n", nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(number, 240u);
}

TEST_F(RegistryTest, TextWhoseSizeLeavesOutTheTerminatorIsStoredWithIt) {
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\T");
    const std::u16string_view abc = u"abc";  // 6 bytes, 8 with the NUL
    // Just the 6-byte row gains a NUL and becomes 8 bytes: empty text, a size that splits a
    // character and a number stay as given. With size 8 the literal's own NUL is read as part of
    // the data.
    const struct {
        const char* name;
        DWORD type;
        DWORD size;
        DWORD stored;
    } cases[] = {
        {"text without its NUL", REG_SZ, 6, 8}, {"text with its NUL", REG_SZ, 8, 8},
        {"empty text", REG_SZ, 0, 0},           {"half a character", REG_SZ, 5, 5},
        {"a number", REG_DWORD, 4, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(
            RegSetValueExW(key, u"V", 0, c.type, reinterpret_cast<const BYTE*>(abc.data()), c.size),
            ERROR_SUCCESS);
        BYTE buffer[16];
        std::fill(std::begin(buffer), std::end(buffer), 0xAA);
        DWORD size = sizeof buffer;
        ASSERT_EQ(RegQueryValueExW(key, u"V", nullptr, nullptr, buffer, &size), ERROR_SUCCESS);
        EXPECT_EQ(size, c.stored);
        if (c.stored == 8) {
            EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(buffer), 4),
                      std::u16string(u"abc\0", 4));
        }
    }
}

TEST_F(RegistryTest, HandlesHaveTheRightsAskedFor) {
    HKEY writable = Create(HKEY_LOCAL_MACHINE, kRun);
    ASSERT_EQ(SetText(writable, u"LUMENO", u"x"), ERROR_SUCCESS);
    // KEY_WRITE covers both setting values and creating subkeys, KEY_SET_VALUE just the first, so
    // the two rows tell the rights apart.
    const struct {
        const char* name;
        REGSAM access;
        LSTATUS query;
        LSTATUS set;
        LSTATUS createSubkey;
    } cases[] = {
        {"KEY_READ", KEY_READ, ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_ACCESS_DENIED},
        {"KEY_QUERY_VALUE", KEY_QUERY_VALUE, ERROR_SUCCESS, ERROR_ACCESS_DENIED,
         ERROR_ACCESS_DENIED},
        {"KEY_WRITE", KEY_WRITE, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_SUCCESS},
        {"KEY_SET_VALUE", KEY_SET_VALUE, ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_ACCESS_DENIED},
        {"KEY_ALL_ACCESS", KEY_ALL_ACCESS, ERROR_SUCCESS, ERROR_SUCCESS, ERROR_SUCCESS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HKEY key = Open(HKEY_LOCAL_MACHINE, kRun, c.access);
        DWORD size = 0;
        EXPECT_EQ(RegQueryValueExW(key, u"LUMENO", nullptr, nullptr, nullptr, &size), c.query);
        EXPECT_EQ(SetText(key, u"LUMENO", u"y"), c.set);
        // Deleting needs the same right as setting. The value does not exist, so with the right
        // the call gets as far as ERROR_FILE_NOT_FOUND.
        EXPECT_EQ(RegDeleteValueW(key, u"absent"),
                  c.set == ERROR_SUCCESS ? ERROR_FILE_NOT_FOUND : c.set);
        HKEY sub = nullptr;
        const std::u16string name =
            std::u16string(u"sub ") + std::u16string(c.name, c.name + std::strlen(c.name));
        EXPECT_EQ(
            RegCreateKeyExW(key, name.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr),
            c.createSubkey);
        if (sub) {
            RegCloseKey(sub);
        }
    }
}

TEST_F(RegistryTest, MissingKeysValuesAndHandles) {
    // Starts non-null so that the check below shows the failed open wrote null to it.
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRun, 0, KEY_ALL_ACCESS, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);

    key = Create(HKEY_CURRENT_USER, u"\\Software\\\\T\\");  // empty names are skipped
    HKEY same = Open(HKEY_CURRENT_USER, u"Software\\T", KEY_READ);
    // A null value name and an empty one both mean the key's default value.
    ASSERT_EQ(SetText(key, nullptr, u"default"), ERROR_SUCCESS);
    EXPECT_EQ(Text(same, u""), Found(u"default"));
    // A null path opens the key that the handle already names, as a second handle.
    HKEY itself = Open(key, nullptr, KEY_READ);
    EXPECT_EQ(Text(itself, nullptr), Found(u"default"));

    ASSERT_EQ(SetNumber(key, u"N", 1), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(key, u"n"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(key, u"N"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Text(key, u"N"), Failed(ERROR_FILE_NOT_FOUND));

    HKEY closed = nullptr;
    // Opened without the helper, because the test closes this handle itself and TearDown would
    // close it again.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &closed), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(closed), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetNumber(closed, u"N", 1), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

TEST_F(RegistryTest, FailedSaveKeepsTheStoredValues) {
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\T");
    ASSERT_EQ(SetNumber(key, u"N", 1), ERROR_SUCCESS);
    const std::string before = UserHive();

    // Steps of a save: open, write, fsync, close, rename, open folder, fsync, close.
    const struct {
        const char* name;
        int step;
        int error;
        LSTATUS status;
        DWORD valueAfter;
    } cases[] = {
        {"disk full while writing", 1, ENOSPC, ERROR_DISK_FULL, 1},
        {"temporary file not made", 0, EACCES, ERROR_CANTWRITE, 1},
        {"sync fails", 2, EIO, ERROR_CANTWRITE, 1},
        {"rename fails", 4, EIO, ERROR_CANTWRITE, 1},
        {"folder sync fails after the rename", 6, EIO, ERROR_CANTWRITE, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(SetNumber(key, u"N", 1), ERROR_SUCCESS);
        FaultyFileSystem ops(FaultyFileSystem::Fault::Fail, c.step, c.error);
        Registry::UseFileSystemOps(ops);
        EXPECT_EQ(SetNumber(key, u"N", 2), c.status);
        Registry::UseFileSystemOps(FileSystemOps::Real());
        DWORD number = 0;
        DWORD size = sizeof number;
        ASSERT_EQ(
            RegQueryValueExW(key, u"N", nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size),
            ERROR_SUCCESS);
        EXPECT_EQ(number, c.valueAfter);
        const HiveParse onDisk = Hive::Parse(UserHive());
        ASSERT_TRUE(onDisk.hive);
        // Memory and disk must agree. The first byte is enough, since the values 1 and 2 fit in
        // the low byte of a little-endian dword.
        EXPECT_EQ(onDisk.hive->Find({u"Software", u"T"})->FindValue(u"N")->data[0], c.valueAfter);
    }
}

TEST_F(RegistryTest, DamagedHiveIsReportedAndKeptAside) {
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\T");
    ASSERT_EQ(SetNumber(key, u"N", 1), ERROR_SUCCESS);
    const std::string damaged = "LUMENO REGISTRY 1\n[Software\\\\T]\n\"N\"=dword:0000";
    WriteBytes(prefix() / "user.reg", damaged);

    // The handle was opened while the hive was good, but the call reads the changed file and finds
    // the damage. It moves the file aside and fails, without storing M.
    EXPECT_EQ(SetNumber(key, u"M", 1), ERROR_BADDB);
    EXPECT_EQ(ReadBytes(prefix() / "user.reg.damaged-1"), damaged);
    EXPECT_FALSE(fs::exists(prefix() / "user.reg"));

    // Afterwards the hive starts empty; the old key is gone from it, new ones work.
    EXPECT_EQ(SetNumber(key, u"M", 1), ERROR_KEY_DELETED);
    HKEY fresh = Create(HKEY_CURRENT_USER, u"Software\\T");
    EXPECT_EQ(SetNumber(fresh, u"M", 1), ERROR_SUCCESS);

    WriteBytes(prefix() / "user.reg", "garbage");
    HKEY none = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &none), ERROR_BADDB);
    // The second copy gets a number of its own, so the first one is not overwritten.
    EXPECT_EQ(ReadBytes(prefix() / "user.reg.damaged-2"), "garbage");
    EXPECT_EQ(ReadBytes(prefix() / "user.reg.damaged-1"), damaged);
}

// A path of `depth` names, each `name`, joined by '\\'.
std::u16string NestedPath(std::size_t depth, const std::u16string& name) {
    std::u16string path;
    for (std::size_t i = 0; i < depth; ++i) path += (i > 0 ? u"\\" : u"") + name;
    return path;
}

TEST_F(RegistryTest, KeysBeyondWindowsLimitsAreNotMade) {
    const std::u16string longest(255, u'n');
    // Already 500 levels deep, so the last two rows add 12 and 13 to reach 512 and 513: the limit
    // counts from the root, not from the handle.
    HKEY deep = Create(HKEY_CURRENT_USER, NestedPath(500, u"d").c_str());
    const struct {
        const char* name;
        HKEY base;
        std::u16string path;
        LSTATUS status;
        std::u16string absentAfter;  // a key the refusal must not have made
    } cases[] = {
        {"a name of 255 characters", HKEY_CURRENT_USER, u"Software\\" + longest, ERROR_SUCCESS,
         u""},
        {"a name of 256 characters", HKEY_CURRENT_USER, u"Software\\" + longest + u"n\\x",
         ERROR_INVALID_PARAMETER, u"Software\\" + longest + u"n"},
        {"512 levels", HKEY_LOCAL_MACHINE, NestedPath(512, u"m"), ERROR_SUCCESS, u""},
        {"513 levels", HKEY_LOCAL_MACHINE, NestedPath(513, u"x"), ERROR_INVALID_PARAMETER, u"x"},
        {"512 levels below an open key", deep, NestedPath(12, u"d"), ERROR_SUCCESS, u""},
        {"513 levels below an open key", deep, NestedPath(13, u"e"), ERROR_INVALID_PARAMETER, u"e"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HKEY key = reinterpret_cast<HKEY>(1);
        EXPECT_EQ(RegCreateKeyExW(c.base, c.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  c.status);
        if (c.status == ERROR_SUCCESS) {
            RegCloseKey(key);
            continue;
        }
        EXPECT_EQ(key, nullptr);
        HKEY none = nullptr;
        // The names x and e begin no other row's path, so finding one would mean that a refused
        // call had made part of its path before checking the whole.
        EXPECT_EQ(RegOpenKeyExW(c.base, c.absentAfter.c_str(), 0, KEY_READ, &none),
                  ERROR_FILE_NOT_FOUND);
    }
}

TEST_F(RegistryTest, AHiveBeyondWindowsLimitsIsSetAsideAsDamaged) {
    std::string deepest = "LUMENO REGISTRY 1\n[";
    for (int i = 0; i < 100000; ++i) deepest += i > 0 ? "\\\\a" : "a";  // 300 KB
    deepest += "]\n";
    const struct {
        const char* name;
        std::string hive;
    } cases[] = {
        {"100 000 levels", deepest},
        {"a name of 256 characters", "LUMENO REGISTRY 1\n[" + std::string(256, 'n') + "]\n"},
    };
    // No registry call has run yet to make the prefix folder that the hive is written into.
    fs::create_directories(prefix());
    int aside = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(prefix() / "user.reg", c.hive);
        HKEY key = nullptr;
        // The existing file is read before the key is made, so the call that meets the damage
        // fails, and the Create at the end of the round starts from an empty hive.
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\T", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_BADDB);
        const fs::path kept = prefix() / ("user.reg.damaged-" + std::to_string(++aside));
        EXPECT_TRUE(ReadBytes(kept) == c.hive) << "kept as it was";
        EXPECT_EQ(SetNumber(Create(HKEY_CURRENT_USER, u"Software\\T"), u"N", 1), ERROR_SUCCESS);
    }
}

TEST_F(RegistryTest, TheDeepestHiveIsSavedInTheSizeItWasRead) {
    const std::u16string name(255, u'n');
    HKEY deepest = Create(HKEY_CURRENT_USER, NestedPath(512, name).c_str());
    ASSERT_EQ(SetNumber(deepest, u"N", 1), ERROR_SUCCESS);
    // One line for the key, whose parents are implied: about 130 KB, not every parent's
    // path over again (33 MB).
    const std::size_t bound = 2 * 512 * 256;
    EXPECT_LT(UserHive().size(), bound);
    ASSERT_EQ(SetNumber(deepest, u"N", 2), ERROR_SUCCESS);
    EXPECT_LT(UserHive().size(), bound);
}

TEST_F(RegistryTest, AHiveThatIsNoRegularFileIsSetAsideUnread) {
    Create(HKEY_CURRENT_USER, u"Software\\T");  // makes the prefix
    WriteBytes(temp() / "elsewhere.reg", "LUMENO REGISTRY 1\n[Software\\\\Elsewhere]\n");
    // Reading these would go wrong in different ways: opening a FIFO waits for a writer, /dev/zero
    // never ends, and the last link leads to a well-formed hive outside the prefix.
    const struct {
        const char* name;
        void (*make)(const fs::path& hive, const fs::path& temp);
    } cases[] = {
        {"a FIFO", [](const fs::path& hive, const fs::path&) { mkfifo(hive.c_str(), 0600); }},
        {"a link to a device",
         [](const fs::path& hive, const fs::path&) { fs::create_symlink("/dev/zero", hive); }},
        {"a link to a hive",
         [](const fs::path& hive, const fs::path& temp) {
             fs::create_symlink(temp / "elsewhere.reg", hive);
         }},
    };
    int aside = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(prefix() / "user.reg");
        c.make(prefix() / "user.reg", temp());
        // symlink_status looks at the link itself; status would follow it and report the type of
        // its target.
        const fs::file_status made = fs::symlink_status(prefix() / "user.reg");
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), ERROR_BADDB);
        const fs::path kept = prefix() / ("user.reg.damaged-" + std::to_string(++aside));
        EXPECT_EQ(fs::symlink_status(kept).type(), made.type());
        EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\T", 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(prefix() / "user.reg")));
    }
    // The linked hive must be untouched: neither the failed open nor the later save wrote through
    // the link.
    EXPECT_EQ(ReadBytes(temp() / "elsewhere.reg"), "LUMENO REGISTRY 1\n[Software\\\\Elsewhere]\n");
}

TEST_F(RegistryTest, ALockFileThatIsALinkIsNotFollowed) {
    fs::create_directories(prefix());
    // The target does not exist, so an open that followed the link and created the file would
    // leave it behind for the check below to find.
    fs::create_symlink(temp() / "target", prefix() / "user.reg.lock");
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\T", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_CANTWRITE);
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp() / "target")));
    EXPECT_FALSE(fs::exists(prefix() / "user.reg"));
}

TEST_F(RegistryTest, SeesWhatAnotherProcessStored) {
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\LumenoTest");
    ASSERT_EQ(SetNumber(key, u"mine", 7), ERROR_SUCCESS);
    testing::ChildProcess other(testing::KernelHelperPath(), {"reg-write", "other", "3"});
    // Waits until the other process has stored its values; reading earlier would race with it.
    ASSERT_EQ(other.ReadLine(), "done");
    DWORD number = 0;
    DWORD size = sizeof number;
    // `key` was opened before the other process wrote, so the query must pick up the newer file
    // and not answer from what was read before.
    EXPECT_EQ(RegQueryValueExW(key, u"other-2", nullptr, nullptr, reinterpret_cast<BYTE*>(&number),
                               &size),
              ERROR_SUCCESS);
    EXPECT_EQ(number, 2u);
    EXPECT_EQ(
        RegQueryValueExW(key, u"mine", nullptr, nullptr, reinterpret_cast<BYTE*>(&number), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(number, 7u);
}

TEST_F(RegistryTest, ProcessesStoringAtOnceLoseNothing) {
    constexpr int kEach = 25;
    // Both children start before the loop below so that the three writers' saves can overlap. A
    // writer that saved its hive without first taking in the others' changes would wipe out their
    // values.
    testing::ChildProcess a(testing::KernelHelperPath(), {"reg-write", "a", std::to_string(kEach)});
    testing::ChildProcess b(testing::KernelHelperPath(), {"reg-write", "b", std::to_string(kEach)});
    HKEY key = Create(HKEY_CURRENT_USER, u"Software\\LumenoTest");
    for (int i = 0; i < kEach; ++i) {
        // Names run from c-A to c-Y for 25 values. Names match without regard to case, so beyond
        // 32 values c-a would replace c-A and the count below would fall short.
        const std::u16string name = u"c-" + std::u16string(1, static_cast<char16_t>(u'A' + i));
        ASSERT_EQ(SetNumber(key, name.c_str(), static_cast<DWORD>(i)), ERROR_SUCCESS);
    }
    ASSERT_EQ(a.ReadLine(), "done");
    ASSERT_EQ(b.ReadLine(), "done");
    const HiveParse onDisk = Hive::Parse(UserHive());
    ASSERT_TRUE(onDisk.hive) << onDisk.error;
    EXPECT_EQ(onDisk.hive->Find({u"Software", u"LumenoTest"})->values().size(), 3u * kEach);
}

}  // namespace
}  // namespace lumeno::win32
