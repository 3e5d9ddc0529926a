/*
 * Runs a program as a child process with a chosen environment, input and time limit, and finds the
 * path of the program under test. Pipes carry the input in and the output back; the parent
 * collects output until the pipe closes or the deadline passes, then reaps the child.
 */
#include "support/process.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace velora::test_support {

namespace {
long long now_ms() {
    // The monotonic clock keeps a change of the system time from moving a deadline.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
}  // namespace

RunResult run_process(const std::vector<std::string>& argv, const std::vector<std::string>& env_set,
                      const std::vector<std::string>& env_unset, int timeout_ms, const std::string& stdin_text,
                      const std::string& cwd) {
    if (argv.empty()) throw std::invalid_argument("run_process: empty argv");
    int out_pipe[2], in_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(in_pipe) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Output and errors share one pipe, so they arrive in one string in the order written.
        dup2(in_pipe[0], 0);
        dup2(out_pipe[1], 1);
        dup2(out_pipe[1], 2);
        close(in_pipe[0]);
        close(in_pipe[1]);
        close(out_pipe[0]);
        close(out_pipe[1]);
        // Its own process group lets the timeout kill the child's descendants too.
        setpgid(0, 0);
        // Removal comes first, so a name in both lists ends up set.
        for (const auto& name : env_unset) unsetenv(name.c_str());
        for (const auto& kv : env_set) {
            // Splits at the first '=': "A=b=c" sets A to "b=c".
            auto eq = kv.find('=');
            if (eq == std::string::npos) continue;
            setenv(kv.substr(0, eq).c_str(), kv.substr(eq + 1).c_str(), 1);
        }
        // A program run by a test draws its 3D frames at the logical size
        // unless the test chose a scale.
        setenv("VLR_MAC_RENDER_SCALE", "1", 0);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(in_pipe[0]);
    // While the parent held this end open, read would never report the end of output.
    close(out_pipe[1]);
    if (!stdin_text.empty()) {
        ssize_t ignored = write(in_pipe[1], stdin_text.data(), stdin_text.size());
        (void)ignored;
    }
    close(in_pipe[1]);
    RunResult r;
    long long deadline = now_ms() + timeout_ms;
    char buf[4096];
    for (;;) {
        // Recomputed on each pass, so steady output can't extend the limit.
        long long left = deadline - now_ms();
        if (left <= 0) {
            r.timed_out = true;
            kill(-pid, SIGKILL);
            break;
        }
        pollfd pfd{out_pipe[0], POLLIN, 0};
        int pr = poll(&pfd, 1, static_cast<int>(left));
        if (pr < 0 && errno == EINTR) continue;
        if (pr <= 0) continue;
        ssize_t n = read(out_pipe[0], buf, sizeof buf);
        if (n <= 0) break;
        r.output.append(buf, static_cast<size_t>(n));
    }
    close(out_pipe[0]);
    int status = 0;
    // After a timeout this normally reports SIGKILL as the signal.
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    return r;
}

std::string self_exe() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) throw std::runtime_error("cannot read /proc/self/exe");
    // readlink adds no terminating zero, so the length comes from n.
    return std::string(buf, static_cast<size_t>(n));
}

std::string program_path() {
    const char* dir = std::getenv("VLR_BINARY_DIR");
    if (dir != nullptr && dir[0] != '\0') return std::string(dir) + "/VeloraMac";
    std::string path = self_exe();
    // Drops three path parts: /b/tests/x/unit leads to /b/VeloraMac.
    for (int up = 0; up < 3; ++up) path = path.substr(0, path.rfind('/'));
    return path + "/VeloraMac";
}

}  // namespace velora::test_support
