/*
 * Answers each setting by a fresh read of one section of one file, whose path is fixed when the
 * object is built. The getters pair a key with its default and go through Text or Number. Some
 * defaults come from the file as well: the chat page address builds on the data host, which in
 * turn falls back on the chat host and web port.
 */
#include "app/ZintraConfig.h"

#include "app/ProgramState.h"
#include "win32/Windows.h"

namespace {

// The digits and the minus sign are ASCII, so widening each char by itself gives valid UTF-16.
std::u16string Decimal(int number) {
    std::u16string text;
    for (char c : std::to_string(number)) text.push_back(static_cast<char16_t>(c));
    return text;
}

}  // namespace

std::u16string ZintraConfig::BesideExecutable() {
    WCHAR module[256] = {};
    GetModuleFileNameW(nullptr, module, 256);
    WCHAR drive[_MAX_DRIVE] = {};
    WCHAR folder[_MAX_DIR] = {};
    // The folder part keeps its closing backslash, so the file name is appended without one:
    // C:\App\run.exe gives C:\App\zintra.ini.
    _wsplitpath_s(module, drive, _MAX_DRIVE, folder, _MAX_DIR, nullptr, 0, nullptr, 0);
    return std::u16string(drive) + folder + u"zintra.ini";
}

ZintraConfig ZintraConfig::ForProgram() {
    const ProgramState* state = ProgramState::Current();
    if (state != nullptr && !state->ConfigurationPath().empty()) {
        return ZintraConfig(state->ConfigurationPath());
    }
    return ZintraConfig(BesideExecutable());
}

std::u16string ZintraConfig::Text(const char16_t* key, const std::u16string& fallback) const {
    WCHAR buffer[kTextBuffer];
    const DWORD length = GetPrivateProfileStringW(kSection, key, fallback.c_str(), buffer,
                                                  kTextBuffer, path_.c_str());
    // The returned length leaves out the NUL, so it is exactly the number of characters to keep.
    return std::u16string(buffer, length);
}

int ZintraConfig::Number(const char16_t* key, int fallback) const {
    return static_cast<int>(GetPrivateProfileIntW(kSection, key, fallback, path_.c_str()));
}

std::u16string ZintraConfig::MutexName() const { return Text(u"MUTEX", u"Lumeno.ZINTRA"); }
std::u16string ZintraConfig::Title() const { return Text(u"TIT", u"루메노넷"); }
std::u16string ZintraConfig::MainChatUrl() const {
    return Text(u"URL", u"http://" + DataHost() + u"/tt");
}
int ZintraConfig::MainChatWidth() const { return Number(u"WW", 240); }
int ZintraConfig::MainChatHeight() const { return Number(u"HH", 300); }
std::u16string ZintraConfig::TraderExeFile() const { return Text(u"EXEFILE", u"q5v.exe"); }
std::u16string ZintraConfig::TraderExeFolder() const { return Text(u"EXEDIR", u"q5v"); }
std::u16string ZintraConfig::TraderMutexPrefix() const { return Text(u"MTX", u"Q5VFORLUMENO"); }
std::u16string ZintraConfig::TraderWindowPrefix() const { return Text(u"WINNAME", u"Q5V TRADER"); }
int ZintraConfig::Gpu() const { return Number(u"GPU", 1); }
int ZintraConfig::DevShow() const { return Number(u"DEVSHOW", 0); }
std::u16string ZintraConfig::Origins() const { return Text(u"ORIGINS", u""); }

std::u16string ZintraConfig::ChatHost() const { return Text(u"SERVER", u"127.0.0.1"); }
int ZintraConfig::SessionPort() const { return Number(u"PORT", 8087); }
int ZintraConfig::WebPort() const { return Number(u"WEBPORT", 80); }

std::u16string ZintraConfig::WebHost() const {
    const int port = WebPort();
    return port == 80 ? ChatHost() : ChatHost() + u":" + Decimal(port);
}

std::u16string ZintraConfig::ChatServiceAddress() const { return u"http://" + WebHost() + u"/"; }
std::u16string ZintraConfig::DataHost() const { return Text(u"DATAHOST", WebHost()); }
std::u16string ZintraConfig::UpdateHost() const { return Text(u"UPDATEHOST", WebHost()); }
