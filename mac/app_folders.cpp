/*
 * Works out which folder the application was started from, and gets an installation folder from
 * the player. The start folder comes from /proc, first by the path used to start the process and
 * then by the executable's own link. The question goes to a dialog program found through PATH and
 * run as a child with its output on a pipe, or else to the terminal. Nothing is cached, so each
 * call reads the environment and /proc again.
 */
#include "mac/app_folders.h"

#include "mac/headless.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace velora::mac {

namespace {

// "game" gives ".", "/game" gives "/", and "/opt/x/game" gives "/opt/x".
std::string parent_of(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// The first argument the process was started with, from /proc, which needs
// no hand-over from main.
std::string started_as() {
    int fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    char buffer[PATH_MAX + 1];
    // Arguments in cmdline are separated by zero bytes, so strnlen below ends at the first one.
    // The buffer has a byte more than is read, leaving room for the terminator.
    ssize_t n = read(fd, buffer, PATH_MAX);
    close(fd);
    if (n <= 0) return {};
    buffer[n] = '\0';
    return std::string(buffer, strnlen(buffer, static_cast<std::size_t>(n)));
}

std::string executable_path() {
    char buffer[PATH_MAX + 1];
    ssize_t n = readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0) return {};
    // readlink writes no terminator, so the length has to come from its result.
    return std::string(buffer, static_cast<std::size_t>(n));
}

// A variable that is set but empty counts as no display.
bool display_present() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && x11[0]) || (wayland && wayland[0]);
}

void drop_line_end(std::string& text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
}

}  // namespace

const char* const kChooseFolderMessage =
    "Choose your Velora PC Tidewater folder (Steam), or put this application in it.";

std::string application_folder() {
    const std::string argv0 = started_as();
    if (argv0.find('/') != std::string::npos) {
        if (argv0[0] == '/') return parent_of(argv0);
        char cwd[PATH_MAX];
        // A relative start path is joined to the current directory, which must still be the one
        // the process began in. If getcwd fails, the executable's link decides.
        if (getcwd(cwd, sizeof cwd) != nullptr) return parent_of(std::string(cwd) + "/" + argv0);
    }
    const std::string exe = executable_path();
    return exe.empty() ? std::string(".") : parent_of(exe);
}

std::string find_program(const std::string& program) {
    if (program.empty()) return {};
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0 ? program : std::string();
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    std::string list = path;
    std::size_t start = 0;
    // The end itself is included so that a trailing empty entry is seen: for "/bin:" the second
    // round starts at 5, the size, and searches the current directory.
    while (start <= list.size()) {
        std::size_t colon = list.find(':', start);
        if (colon == std::string::npos) colon = list.size();
        std::string dir = list.substr(start, colon - start);
        if (dir.empty()) dir = ".";
        const std::string candidate = dir + "/" + program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = colon + 1;
    }
    return {};
}

bool run_for_output(const std::vector<std::string>& argv, std::string& output) {
    output.clear();
    if (argv.empty()) return false;
    int pipe_fds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy dup2 makes as its standard
    // output does not carry the flag and stays open.
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    // No PATH search happens here, so argv[0] must already be a path, such as find_program gives.
    // The child gets this process's environment, including the display variables.
    const int spawned = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end must go before the loop below, or read would never report the end of
    // the output.
    close(pipe_fds[1]);
    if (spawned != 0) {
        close(pipe_fds[0]);
        return false;
    }
    char buffer[4096];
    constexpr std::size_t kLimit = 64 * 1024;
    for (;;) {
        ssize_t n = read(pipe_fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Output past 64 KiB is read and dropped; to stop reading would leave the child blocked on
        // a full pipe.
        if (output.size() < kLimit) output.append(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), kLimit - output.size()));
    }
    close(pipe_fds[0]);
    int status = 0;
    // Waiting comes after the pipe is drained, and a wait broken by a signal is repeated. A child
    // killed by a signal counts as failed.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Writes `folder` only when the answer is chosen; otherwise the caller's value stays.
FolderChoice ask_retail_directory(std::string& folder) {
    if (headless()) return FolderChoice::unavailable;
    if (display_present()) {
        std::string dialog = find_program("zenity");
        std::vector<std::string> argv;
        if (!dialog.empty()) {
            argv = {dialog, "--file-selection", "--directory", std::string("--title=") + kChooseFolderMessage};
        } else if (!(dialog = find_program("kdialog")).empty()) {
            const char* home = std::getenv("HOME");
            argv = {dialog, "--getexistingdirectory", home && home[0] ? home : ".", "--title", kChooseFolderMessage};
        }
        if (!argv.empty()) {
            std::string chosen;
            // Once a dialog program is found its result is final: a failed run counts as cancelled
            // and the terminal is not tried, so a player who closes the dialog is not asked twice.
            if (!run_for_output(argv, chosen)) return FolderChoice::cancelled;
            drop_line_end(chosen);
            if (chosen.empty()) return FolderChoice::cancelled;
            folder = chosen;
            return FolderChoice::chosen;
        }
    }
    // The answer comes from standard input and the prompt goes to standard error, so standard
    // output may be redirected.
    if (isatty(STDIN_FILENO) && isatty(STDERR_FILENO)) {
        std::fprintf(stderr, "%s\nInstallation folder (empty line cancels): ", kChooseFolderMessage);
        std::fflush(stderr);
        std::string line;
        if (!std::getline(std::cin, line)) return FolderChoice::cancelled;
        drop_line_end(line);
        if (line.empty()) return FolderChoice::cancelled;
        folder = line;
        return FolderChoice::chosen;
    }
    return FolderChoice::unavailable;
}

bool choose_retail_directory(std::string& folder) { return ask_retail_directory(folder) == FolderChoice::chosen; }

}  // namespace velora::mac
