/*
 * Starts a program with posix_spawn and talks to it over two pipes, one feeding its standard input
 * and one carrying its standard output. ReadLine cuts the raw output into lines through a buffer
 * that lasts between calls, and both it and Wait measure against a steady-clock deadline. Wait is
 * the one place that reaps the child; the flag it sets there keeps Kill and the destructor from
 * signalling a pid the system may since have given to another process.
 */
#include "platform/win32/kernel32/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

extern char** environ;

namespace lumeno::win32::testing {

std::string KernelHelperPath() { return LUMENO_KERNEL_HELPER; }

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments) {
    signal(SIGPIPE, SIG_IGN);  // a child that died must fail a write, not end the test
    int in[2];
    int out[2];
    // Close-on-exec keeps these ends out of other children: one that inherited the write end of
    // this input would stop CloseInput from giving end of file. The dup2 copies at 0 and 1 do not
    // carry the flag, so the child keeps those.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const int error =
        posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends must go here too; with out[1] still open in this process, a read would
    // never see the end of output.
    close(in[0]);
    close(out[1]);
    input_ = in[1];
    output_ = out[0];
    if (error != 0) throw std::runtime_error("spawn " + program);
}

ChildProcess::~ChildProcess() {
    if (!reaped_) {
        Kill();
        Wait();
    }
    if (input_ >= 0) close(input_);
    close(output_);
}

void ChildProcess::Write(const std::string& bytes) {
    if (write(input_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("write to child");
    }
}

void ChildProcess::CloseInput() {
    close(input_);
    input_ = -1;
}

std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The buffer is searched before the pipe: if one read brings "a\nb\n", this call gives "a"
        // and the next gives "b" without polling. An unfinished line stays buffered after a
        // timeout.
        const std::size_t end = buffered_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        // The cast truncates toward zero, so with a timeout of 0 a few microseconds past the
        // deadline still count as 0 and poll looks once.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd ready{output_, POLLIN, 0};
        if (left.count() < 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            return std::nullopt;
        char block[256];
        const ssize_t got = read(output_, block, sizeof block);
        if (got <= 0) return std::nullopt;
        buffered_.append(block, static_cast<std::size_t>(got));
    }
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            reaped_ = true;
            return status;
        }
        // A negative result, as for a child already reaped, ends the wait at once, since more
        // polling could not change it.
        if (done < 0 || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void ChildProcess::Kill() {
    if (!reaped_) kill(pid_, SIGKILL);
}

}  // namespace lumeno::win32::testing
