/*
 * Checks what the simulated desktop records and what it serves from registered tables: sounds,
 * flashes, cursor changes, drag and drop calls, resources, button clicks and library lookups. A
 * test registers data in ResourceTable or makes a window, calls the Win32 function, then compares
 * the return value with the record read back from desktop. Failed calls matter as much as
 * successful ones, so several tests also check the last error or a null result.
 */
#include "platform/win32/win32u/WindowTestSupport.h"
#include "win32/win32u/Recorder.h"
#include "win32/win32u/ResourceTable.h"

namespace lumeno::win32::testing {
namespace {

TEST_F(WindowTest, SoundsFlashesAndDragDropAreRecorded) {
    // Four bytes are no playable wave. Finding the resource is enough for PlaySoundW to return
    // TRUE.
    ResourceTable::Instance().AddData(u"WAVE", 313, {'R', 'I', 'F', 'F'});
    HWND h = Make(WS_POPUP | WS_VISIBLE);
    EXPECT_TRUE(PlaySoundW(MAKEINTRESOURCEW(313), nullptr, SND_RESOURCE | SND_ASYNC));
    EXPECT_FALSE(PlaySoundW(MAKEINTRESOURCEW(314), nullptr, SND_RESOURCE | SND_NODEFAULT));
    // A sound that is not found is recorded as well, with found set to false. A name given as a
    // number is stored as text, 313 becoming #313.
    const auto sounds = desktop.Sounds();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].name, u"#313");
    EXPECT_TRUE(sounds[0].found);
    EXPECT_FALSE(sounds[1].found);

    EXPECT_TRUE(FlashWindow(h, TRUE));  // it was the active window
    ASSERT_EQ(desktop.Flashes().size(), 1u);
    EXPECT_TRUE(desktop.Flashes()[0].invert);

    EXPECT_EQ(RevokeDragDrop(h), DRAGDROP_E_NOTREGISTERED);
    EXPECT_EQ(RevokeDragDrop(nullptr), DRAGDROP_E_INVALIDHWND);
    // The call with a null handle left no entry, so only the valid window is listed.
    EXPECT_EQ(desktop.RevokedDragDrops(), (std::vector<HWND>{h}));
}

// Three more sounds are played than the record keeps, so n0, n1 and n2 drop out and n3 becomes the
// oldest. Names carry only the last digit of n, which is why the newest one is computed from
// played instead of written out.
TEST_F(WindowTest, ARecordKeepsItsNewestEntriesAndCountsTheSoundsItForgot) {
    const std::size_t played = Recorder::kKept + 3;
    for (std::size_t n = 0; n < played; ++n) {
        const std::u16string name = u"n" + std::u16string(1, static_cast<char16_t>(u'0' + n % 10));
        PlaySoundW(name.c_str(), nullptr, SND_FILENAME);
        SetCursor(reinterpret_cast<HCURSOR>(n % 2 == 0 ? 1 : 2));  // a change every time
    }
    const auto sounds = desktop.Sounds();
    ASSERT_EQ(sounds.size(), Recorder::kKept);
    EXPECT_EQ(sounds.front().name, u"n3") << "the oldest ones went";
    EXPECT_EQ(sounds.back().name, u"n" + std::u16string(1, u'0' + (played - 1) % 10));
    EXPECT_EQ(desktop.ForgottenSounds(), 3u);
    EXPECT_EQ(desktop.CursorChanges().size(), Recorder::kKept);
}

TEST_F(WindowTest, ResourcesAreReadFromTheRegisteredTable) {
    ResourceTable& table = ResourceTable::Instance();
    table.AddString(9001, u"루메노넷");
    table.AddIcon(128, Bitmap{32, 32, std::vector<std::uint32_t>(32 * 32, 0)});
    table.AddBitmap(315, Bitmap{2, 1, {0x808080, 0xC0C0C0}});
    WCHAR buffer[8];
    EXPECT_EQ(LoadStringW(nullptr, 9001, buffer, 8), 4);
    EXPECT_EQ(std::u16string(buffer), u"루메노넷");
    // Room for three characters includes the terminator, so two are copied and 2 is returned.
    EXPECT_EQ(LoadStringW(nullptr, 9001, buffer, 3), 2);
    EXPECT_EQ(std::u16string(buffer), u"루메");
    LPCWSTR direct = nullptr;
    // With a size of 0 the buffer argument is taken as the address of a pointer, which is set to
    // the stored text itself. Nothing is copied and the full length is returned.
    EXPECT_EQ(LoadStringW(nullptr, 9001, reinterpret_cast<LPWSTR>(&direct), 0), 4);
    EXPECT_EQ(std::u16string(direct), u"루메노넷");
    EXPECT_EQ(LoadStringW(nullptr, 9002, buffer, 8), 0);

    HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(128));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon, LoadIconW(nullptr, MAKEINTRESOURCEW(128)));  // shared
    EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(129)), nullptr);

    HBITMAP mapped = static_cast<HBITMAP>(
        LoadImageW(nullptr, MAKEINTRESOURCEW(315), IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS));
    ASSERT_NE(mapped, nullptr);
    const Bitmap* picture = GdiObjects::Instance().FindBitmap(mapped);
    ASSERT_NE(picture, nullptr);
    // LR_LOADMAP3DCOLORS swaps the standard grays for system colours: 0x808080 becomes 0xA0A0A0
    // and 0xC0C0C0 becomes 0xF0F0F0.
    EXPECT_EQ(picture->pixels, (std::vector<std::uint32_t>{0xA0A0A0, 0xF0F0F0}));
    EXPECT_TRUE(DeleteObject(mapped));

    ResourceTable::Instance().AddData(u"WAVE", 313, {1, 2, 3});
    // The type name matches regardless of case. It is also part of the key, so the same id under
    // RT_BITMAP is not found.
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(313), u"wave");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(SizeofResource(nullptr, found), 3u);
    EXPECT_EQ(static_cast<BYTE*>(LockResource(LoadResource(nullptr, found)))[2], 3);
    EXPECT_EQ(FindResourceW(nullptr, MAKEINTRESOURCEW(313), RT_BITMAP), nullptr);
}

TEST_F(WindowTest, ButtonsReportClicksToTheirParentAndOwnerDrawnOnesAskItToDraw) {
    HWND popup = Make(WS_POPUP | WS_VISIBLE, 0, {100, 100, 320, 260});
    // For a child window the menu argument carries the control id, here 101, which comes back in
    // WM_COMMAND and WM_DRAWITEM. The button covers x 291 to 320 and y 100 to 129 on the screen,
    // so a click at (300, 110) hits it.
    HWND button =
        CreateWindowExW(0, u"BUTTON", u"닫기", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, 220 - 29, 0,
                        29, 29, popup, reinterpret_cast<HMENU>(101), nullptr, nullptr);
    ASSERT_NE(button, nullptr);
    std::vector<WPARAM> commands;
    std::vector<UINT> drawn;
    answers[WM_COMMAND] = [&](HWND, UINT, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        commands.push_back(w);
        return 0;
    };
    answers[WM_DRAWITEM] = [&](HWND, UINT, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        drawn.push_back(reinterpret_cast<DRAWITEMSTRUCT*>(l)->CtlID);
        return TRUE;
    };
    desktop.RunUntilIdle();
    EXPECT_EQ(drawn, (std::vector<UINT>{101}));
    desktop.Click(MouseButton::Left, {100 + 200, 100 + 10});
    desktop.Drag({100 + 200, 100 + 10}, {150, 200});  // released outside: no click
    desktop.RunUntilIdle();
    EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(101, BN_CLICKED)}));
}

}  // namespace
}  // namespace lumeno::win32::testing

namespace lumeno::win32::testing {
namespace {

TEST_F(WindowTest, TheWindowLibraryLoadsByNameAndExportsLayeredAttributes) {
    HMODULE user32 = LoadLibraryW(u"USER32.DLL");
    ASSERT_NE(user32, nullptr);
    using SetLayered = BOOL (*)(HWND, COLORREF, BYTE, DWORD);
    // Calls the function through the looked-up pointer, as a program does when it cannot count on
    // the export being there.
    auto set = reinterpret_cast<SetLayered>(GetProcAddress(user32, "SetLayeredWindowAttributes"));
    ASSERT_NE(set, nullptr);
    HWND h = Make(WS_POPUP, WS_EX_LAYERED);
    EXPECT_TRUE(set(h, 0, 127, LWA_ALPHA));
    EXPECT_EQ(desktop.Info(h)->alpha, 127);
    EXPECT_EQ(GetProcAddress(user32, "NoSuchFunction"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(user32));
    EXPECT_EQ(LoadLibraryW(u"GDI32.DLL"), nullptr);
}

TEST_F(WindowTest, TheExecutableIsTheOnlyModuleFoundByHandle) {
    EXPECT_NE(GetModuleHandleW(nullptr), nullptr);
    EXPECT_EQ(GetModuleHandleW(nullptr), GetModuleHandleW(nullptr));
    EXPECT_EQ(GetModuleHandleW(u"USER32.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

TEST_F(WindowTest, AnOlderSystemsWindowLibraryLacksLayeredAttributes) {
    desktop.SetLayeredWindowsExported(false);
    HMODULE user32 = LoadLibraryW(u"USER32.DLL");
    ASSERT_NE(user32, nullptr);
    EXPECT_EQ(GetProcAddress(user32, "SetLayeredWindowAttributes"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    // The handle loaded earlier is kept across the reset, and the same lookup now succeeds, so
    // exports are decided at each GetProcAddress call and not at load time.
    desktop.Reset();
    EXPECT_NE(GetProcAddress(user32, "SetLayeredWindowAttributes"), nullptr);
    EXPECT_TRUE(FreeLibrary(user32));
}

}  // namespace
}  // namespace lumeno::win32::testing
