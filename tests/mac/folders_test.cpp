// Where the application stands, where saves go, and asking for the
// installation folder without a shell.
#include "mac/app_folders.h"
#include "support/process.h"
#include "support/synthetic_install.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <cstdio>
#include <poll.h>
#include <sys/stat.h>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <sys/wait.h>
#include <fcntl.h>
#include "support/text_file.h"

namespace {

using velora::test_support::TempDir;
namespace fs = std::filesystem;

using velora::test_support::slurp;

// A stand-in dialog program: records its arguments one per line and answers
// with `answer` and `code`.
void fake_dialog(const std::string& path, const std::string& record, const std::string& answer, int code) {
    std::ofstream script(path);
    script << "#!/bin/sh\n"
           << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record << "'\n"
           << "printf '%s\\n' '" << answer << "'\n"
           << "exit " << code << "\n";
    script.close();
    chmod(path.c_str(), 0755);
}

class Chooser : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("VLR_HOST_HEADLESS");
        unsetenv("WAYLAND_DISPLAY");
        setenv("DISPLAY", ":77", 1);
        setenv("PATH", bin.path().c_str(), 1);
    }
    std::string record() const { return bin.path() + "/args.txt"; }
    TempDir bin;
};

TEST_F(Chooser, HeadlessIsCancelledWithoutAskingAnything) {
    fake_dialog(bin.path() + "/zenity", record(), "/some/where", 0);
    const char* drivers[] = {"dummy", "offscreen"};
    for (const char* driver : drivers) {
        setenv("SDL_VIDEODRIVER", driver, 1);
        std::string folder = "unchanged";
        EXPECT_FALSE(velora::mac::choose_retail_directory(folder));
        EXPECT_EQ(folder, "unchanged");
    }
    unsetenv("SDL_VIDEODRIVER");
    setenv("VLR_HOST_HEADLESS", "1", 1);
    std::string folder;
    EXPECT_FALSE(velora::mac::choose_retail_directory(folder));
    EXPECT_FALSE(fs::exists(record())) << "the dialog must not start";
}

TEST_F(Chooser, ZenityGetsTheTitleAsOneArgumentAndItsAnswerIsTakenVerbatim) {
    const std::string answer = "/games/Velora PC; rm -rf $HOME `x`";
    fake_dialog(bin.path() + "/zenity", record(), answer, 0);
    fake_dialog(bin.path() + "/kdialog", bin.path() + "/kdialog.txt", "/wrong", 0);
    std::string folder;
    ASSERT_TRUE(velora::mac::choose_retail_directory(folder));
    EXPECT_EQ(folder, answer);
    EXPECT_EQ(slurp(record()), std::string("--file-selection\n--directory\n--title=") +
                                   velora::mac::kChooseFolderMessage + "\n");
    EXPECT_FALSE(fs::exists(bin.path() + "/kdialog.txt")) << "zenity comes first";
}

// kdialog starts in the home folder, or in the working folder when HOME is
// unset or empty.
TEST_F(Chooser, KdialogWhenThereIsNoZenity) {
    const std::pair<const char*, const char*> homes[] = {{"/home/player", "/home/player"}, {"", "."}, {nullptr, "."}};
    for (const auto& [home, start] : homes) {
        SCOPED_TRACE(home != nullptr ? home : "unset");
        if (home != nullptr) setenv("HOME", home, 1);
        else unsetenv("HOME");
        fake_dialog(bin.path() + "/kdialog", record(), "/games/velora", 0);
        std::string folder;
        ASSERT_TRUE(velora::mac::choose_retail_directory(folder));
        EXPECT_EQ(folder, "/games/velora");
        EXPECT_EQ(slurp(record()), std::string("--getexistingdirectory\n") + start + "\n--title\n" +
                                       velora::mac::kChooseFolderMessage + "\n");
    }
}

TEST_F(Chooser, DialogCancelledOrEmptyAnswer) {
    const std::pair<std::string, int> cases[] = {{"/games/velora", 1}, {"", 0}};
    for (const auto& [answer, code] : cases) {
        fake_dialog(bin.path() + "/zenity", record(), answer, code);
        std::string folder = "unchanged";
        EXPECT_FALSE(velora::mac::choose_retail_directory(folder)) << code;
        EXPECT_EQ(folder, "unchanged");
    }
}

// A Wayland display alone is a display; an answer's line end, a carriage
// return before the newline included, is not part of the folder.
TEST_F(Chooser, WaylandAloneIsADisplayAndLineEndsAreDropped) {
    unsetenv("DISPLAY");
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    fake_dialog(bin.path() + "/zenity", record(), "/games/velora\r", 0);
    std::string folder;
    ASSERT_TRUE(velora::mac::choose_retail_directory(folder));
    EXPECT_EQ(folder, "/games/velora");
    unsetenv("WAYLAND_DISPLAY");
}

TEST_F(Chooser, NoDisplayAndNoTerminalIsCancelled) {
    unsetenv("DISPLAY");
    fake_dialog(bin.path() + "/zenity", record(), "/games/velora", 0);
    // The test's standard input and error may be a terminal when run by
    // hand; run the decision in a child whose streams are pipes.
    const velora::test_support::RunResult r = velora::test_support::run_process(
        {velora::test_support::self_exe(), "--gtest_filter=ChooserChild.AnswerInChild"},
        {"VLR_CHOOSER_CHILD=1", "PATH=" + bin.path()}, {"DISPLAY", "SDL_VIDEODRIVER", "VLR_HOST_HEADLESS"}, 20000);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("chooser answered: cancelled"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(record()));
}

// Without a display the question goes to a terminal on standard input and
// error: a line is the folder, an empty line or the end of input cancels,
// and a terminal on standard input alone is not asked. The child's streams
// are a pseudo-terminal the case types into.
TEST_F(Chooser, ATerminalIsAskedWhenThereIsNoDisplay) {
    unsetenv("DISPLAY");
    struct Case {
        const char* typed;
        bool error_on_terminal;
        velora::mac::FolderChoice choice;
        const char* folder;
    };
    const Case cases[] = {
        {"/games/velora pc\n", true, velora::mac::FolderChoice::chosen, "/games/velora pc"},
        {"\n", true, velora::mac::FolderChoice::cancelled, "unchanged"},
        {"\x04", true, velora::mac::FolderChoice::cancelled, "unchanged"},
        {"/games/velora\n", false, velora::mac::FolderChoice::unavailable, "unchanged"},
        // Display variables set but empty name no display.
        {"/games/x11\n", true, velora::mac::FolderChoice::chosen, "/games/x11"},
        {"/games/wayland\n", true, velora::mac::FolderChoice::chosen, "/games/wayland"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        if (std::strcmp(c.typed, "/games/x11\n") == 0) setenv("DISPLAY", "", 1);
        if (std::strcmp(c.typed, "/games/wayland\n") == 0) setenv("WAYLAND_DISPLAY", "", 1);
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(grantpt(master), 0);
        ASSERT_EQ(unlockpt(master), 0);
        const std::string terminal = ptsname(master);
        int answer[2];
        ASSERT_EQ(pipe(answer), 0);
        std::fflush(nullptr);  // nothing buffered is written twice
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            setsid();
            const int slave = open(terminal.c_str(), O_RDWR);
            if (slave < 0) _exit(3);
            dup2(slave, STDIN_FILENO);
            if (c.error_on_terminal) dup2(slave, STDERR_FILENO);
            else dup2(answer[1], STDERR_FILENO);
            std::string folder = "unchanged";
            const velora::mac::FolderChoice choice = velora::mac::ask_retail_directory(folder);
            const std::string result = std::to_string(static_cast<int>(choice)) + " " + folder;
            if (write(answer[1], result.data(), result.size()) < 0) _exit(4);
            std::exit(0);  // an ordinary exit, so the child's at-exit work runs as the program's would
        }
        close(answer[1]);
        // Typed once the question stands on the terminal.
        if (c.error_on_terminal) {
            std::string shown;
            char seen[256];
            while (shown.find("(empty line cancels): ") == std::string::npos) {
                pollfd wait{master, POLLIN, 0};
                ASSERT_GT(poll(&wait, 1, 20000), 0) << shown;
                const ssize_t n = read(master, seen, sizeof seen);
                ASSERT_GT(n, 0) << shown;
                shown.append(seen, static_cast<std::size_t>(n));
            }
            EXPECT_EQ(shown.rfind(velora::mac::kChooseFolderMessage, 0), 0u) << shown;
        }
        ASSERT_EQ(write(master, c.typed, std::strlen(c.typed)), static_cast<ssize_t>(std::strlen(c.typed)));
        std::string result;
        char buffer[256];
        for (ssize_t n; (n = read(answer[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<std::size_t>(n));
        close(answer[0]);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        close(master);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        // Only the result: with standard error not a terminal nothing else
        // is written to it.
        EXPECT_EQ(result, std::to_string(static_cast<int>(c.choice)) + " " + c.folder);
    }
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(fs::exists(record()));
}

TEST(ChooserChild, AnswerInChild) {
    if (std::getenv("VLR_CHOOSER_CHILD") == nullptr) GTEST_SKIP() << "runs only as the child of another case";
    std::string folder;
    const bool chosen = velora::mac::choose_retail_directory(folder);
    std::printf("chooser answered: %s\n", chosen ? folder.c_str() : "cancelled");
}

TEST(RunForOutput, ArgumentsPassUnchangedAndFailuresShow) {
    std::string out;
    ASSERT_TRUE(velora::mac::run_for_output({"/bin/echo", "a b", "$HOME", ";", "*"}, out));
    EXPECT_EQ(out, "a b $HOME ; *\n");
    EXPECT_FALSE(velora::mac::run_for_output({"/bin/false"}, out));
    EXPECT_FALSE(velora::mac::run_for_output({"/nonexistent/program"}, out));
    EXPECT_FALSE(velora::mac::run_for_output({}, out));
    // Output past 64 KiB is dropped, and the program still runs to its end
    // (its exit status is still read).
    const std::string writer = "i=0; while [ $i -lt 7000 ]; do printf aaaaaaaaaa; i=$((i+1)); done";
    ASSERT_TRUE(velora::mac::run_for_output({"/bin/sh", "-c", writer}, out));
    EXPECT_EQ(out.size(), 64u * 1024);
    EXPECT_EQ(out.find_first_not_of('a'), std::string::npos);
    EXPECT_FALSE(velora::mac::run_for_output({"/bin/sh", "-c", writer + "; exit 3"}, out));
}

TEST(FindProgram, SearchesThePathInOrder) {
    TempDir first, second;
    fake_dialog(second.path() + "/tool", "/dev/null", "", 0);
    std::ofstream(first.path() + "/tool") << "not executable";
    setenv("PATH", (first.path() + ":" + second.path()).c_str(), 1);
    EXPECT_EQ(velora::mac::find_program("tool"), second.path() + "/tool");
    EXPECT_EQ(velora::mac::find_program("missing"), "");
    EXPECT_EQ(velora::mac::find_program(second.path() + "/tool"), second.path() + "/tool");
    // An empty entry is the working folder.
    const fs::path here = fs::current_path();
    fs::current_path(second.path());
    setenv("PATH", (":" + first.path()).c_str(), 1);
    EXPECT_EQ(velora::mac::find_program("tool"), "./tool");
    fs::current_path(here);
    // A path to a file that cannot run, no name, and no search path: none.
    EXPECT_EQ(velora::mac::find_program(first.path() + "/tool"), "");
    EXPECT_EQ(velora::mac::find_program(""), "");
    unsetenv("PATH");
    EXPECT_EQ(velora::mac::find_program("tool"), "");
}

TEST(ApplicationFolder, IsTheFolderOfTheRunningExecutable) {
    const fs::path self = velora::test_support::self_exe();
    EXPECT_EQ(fs::canonical(velora::mac::application_folder()), fs::canonical(self.parent_path()));
}

// Started by a path relative to its working folder, or by a bare name (from
// its own folder, with no search), the program still finds its own folder.
TEST(ApplicationFolder, IsFoundWhenStartedByARelativePathOrABareName) {
    const fs::path self = velora::test_support::self_exe();
    const std::string name = self.filename().string();
    for (const std::string& started_as : {"./" + name, name}) {
        SCOPED_TRACE(started_as);
        const velora::test_support::RunResult r = velora::test_support::run_process(
            {started_as, "--gtest_filter=ApplicationFolderChild.Prints"}, {"VLR_APP_FOLDER_CHILD=1"}, {}, 20000, {},
            self.parent_path().string());
        EXPECT_FALSE(r.timed_out);
        EXPECT_EQ(r.exit_code, 0) << r.output;
        const std::size_t at = r.output.find("application folder: ");
        ASSERT_NE(at, std::string::npos) << r.output;
        const std::size_t end = r.output.find('\n', at);
        const std::string folder = r.output.substr(at + 20, end - at - 20);
        EXPECT_EQ(fs::canonical(folder), fs::canonical(self.parent_path())) << folder;
    }
}

TEST(ApplicationFolderChild, Prints) {
    if (std::getenv("VLR_APP_FOLDER_CHILD") == nullptr) GTEST_SKIP() << "runs only as the child of another case";
    std::printf("application folder: %s\n", velora::mac::application_folder().c_str());
}

TEST(UserPaths, SavesFolderUnderTheDataHome) {
    TempDir base;
    setenv("XDG_DATA_HOME", (base.path() + "/data").c_str(), 1);
    velora::mac::Paths paths;
    std::string error;
    ASSERT_TRUE(velora::mac::user_paths(paths, error)) << error;
    EXPECT_EQ(paths.saves, base.path() + "/data/VeloraMac/Saves");
    EXPECT_TRUE(fs::is_directory(paths.saves));
    ASSERT_TRUE(velora::mac::user_paths(paths, error)) << "an existing folder counts as success";

    setenv("XDG_DATA_HOME", "", 1);
    setenv("HOME", base.path().c_str(), 1);
    ASSERT_TRUE(velora::mac::user_paths(paths, error)) << error;
    EXPECT_EQ(paths.saves, base.path() + "/.local/share/VeloraMac/Saves");
}

TEST(UserPaths, FailuresSayWhy) {
    TempDir base;
    std::ofstream(base.path() + "/file") << "x";
    setenv("XDG_DATA_HOME", (base.path() + "/file").c_str(), 1);
    velora::mac::Paths paths;
    std::string error;
    EXPECT_FALSE(velora::mac::user_paths(paths, error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(paths.saves.empty());

    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    error.clear();
    EXPECT_FALSE(velora::mac::user_paths(paths, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
