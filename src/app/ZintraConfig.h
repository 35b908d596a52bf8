// The configuration file "zintra.ini": the one place where the system reads it.
//
// The installer sets the file up next to the executable; the program only reads it
// (start-up makes it empty when it is missing, so that every key takes its default).
// Every key is in the section "ZINTRA" and is read afresh on each call, through
// GetPrivateProfileStringW (text: a buffer of 512 characters, so at most 511 are kept)
// or GetPrivateProfileIntW (numbers: leading decimal digits, else 0). A missing file or
// key gives the default; a key that is there but empty is empty (or 0).
//
//   key         kind    default              meaning
//   MUTEX       text    "Lumeno.ZINTRA"      name of the single-instance mutex
//   TIT         text    "루메노넷"           the title (tray tip, controller text, main
//                                            chat window title, exit question)
//   URL         text    "http://<DATAHOST>/tt"  address the main chat window opens
//   WW          number  240                  width of the main chat window
//   HH          number  300                  height of the main chat window
//   EXEFILE     text    "q5v.exe"            the trading program's executable file name
//   EXEDIR      text    "q5v"                its folder, inside the executable's folder
//   MTX         text    "Q5VFORLUMENO"       first part of its instances' mutex names
//   WINNAME     text    "Q5V TRADER"         first part of its instances' window titles
//   GPU         number  1                    0 starts the engine without GPU use
//   DEVSHOW     number  0                    1 gives pages a developer context menu
//   ORIGINS     text    ""                   further origins whose pages may send
//                                            packets, blank-separated scheme://host[:port]
// Values of the installation, which the program's own text leaves to it:
//   SERVER      text    "127.0.0.1"          host name (or address) of the chat service
//   PORT        number  8087                 TCP port of the session with the service
//   WEBPORT     number  80                   HTTP port of the service's web pages
//   DATAHOST    text    the chat service's web host: SERVER, with ":WEBPORT" unless
//                       it is 80                host[:port] of the main chat page
//   UPDATEHOST  text    as DATAHOST          host[:port] of the update manager
// The defaults point at this machine, so an unconfigured copy reaches nothing outside it.
//
// Thread: any thread; the object holds only the file's path.
#pragma once

#include <string>

class ZintraConfig {
public:
    static constexpr const char16_t* kSection = u"ZINTRA";
    // Text values are read into a buffer of this many characters (NUL included).
    static constexpr unsigned kTextBuffer = 512;

    // `path`: the full Windows path of the file.
    explicit ZintraConfig(std::u16string path) : path_(std::move(path)) {}
    // The file's path next to the running executable: the drive and folder of the
    // module's file name (read into 256 characters, so at most 255 are used) and
    // "zintra.ini". Start-up and the engine's command-line hook both build it here.
    static std::u16string BesideExecutable();
    // The running program's file: the application object's path (ProgramState), else the
    // one beside the executable.
    static ZintraConfig ForProgram();
    const std::u16string& path() const { return path_; }

    std::u16string MutexName() const;
    std::u16string Title() const;
    std::u16string MainChatUrl() const;
    int MainChatWidth() const;
    int MainChatHeight() const;
    std::u16string TraderExeFile() const;
    std::u16string TraderExeFolder() const;
    std::u16string TraderMutexPrefix() const;
    std::u16string TraderWindowPrefix() const;
    int Gpu() const;
    int DevShow() const;
    std::u16string Origins() const;

    std::u16string ChatHost() const;
    int SessionPort() const;
    int WebPort() const;
    // "http://<SERVER>[:<WEBPORT>]/": the root of the chat service's web pages.
    std::u16string ChatServiceAddress() const;
    std::u16string DataHost() const;
    std::u16string UpdateHost() const;

private:
    std::u16string Text(const char16_t* key, const std::u16string& fallback) const;
    int Number(const char16_t* key, int fallback) const;
    // SERVER, with ":WEBPORT" unless the port is 80.
    std::u16string WebHost() const;

    std::u16string path_;
};
