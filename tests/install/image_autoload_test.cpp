// VLR_EXE (the image installed before main) and VLR_EXE_TRACE, run in child
// processes because both act during static initialisation and at exit.
#include "install/exe_image.h"
#include "install/image_cache.h"
#include "support/process.h"
#include "support/synthetic_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <sstream>

namespace {

using namespace velora::platform;
using velora::test_support::ImageStateScope;
using velora::test_support::pe_of_image;
using velora::test_support::run_process;
using velora::test_support::RunResult;
using velora::test_support::self_exe;
using velora::test_support::SyntheticImage;
using velora::test_support::TempFolder;
using velora::test_support::write_bytes;

// Set to 1 by run_child. The ImageChild tests skip themselves without it, so an ordinary run of
// the whole test program passes over them.
constexpr const char* kChildMode = "VLR_TEST_IMAGE_CHILD";

// A variable that is set but empty counts as not being a child.
bool in_child() {
    const char* v = std::getenv(kChildMode);
    return v && v[0];
}

// Runs this same test program again, filtered down to one test. The list is taken by value, so
// adding the marker leaves the caller's list alone. A skipped test also exits with 0, which is why
// callers look for the child's own output besides the exit code.
RunResult run_child(const std::string& test, std::vector<std::string> env) {
    env.push_back(std::string(kChildMode) + "=1");
    return run_process({self_exe(), "--gtest_filter=" + test}, env, {"VLR_EXE", "VLR_EXE_TRACE"});
}

// Counts lines, not occurrences: a line that holds the needle twice adds 1.
int count_lines_with(const std::string& text, const std::string& needle) {
    int n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) n += line.find(needle) != std::string::npos;
    return n;
}

// Child side: reports what static initialisation left behind.
TEST(ImageChild, ReportImageAtMain) {
    if (!in_child()) GTEST_SKIP() << "runs only as a child process";
    const bool loaded = exe_image_loaded();
    // The word is read only when an image is loaded, since reading without one throws. With no
    // image the line is "child: loaded=0 word=00000000".
    std::printf("child: loaded=%d word=%08X\n", loaded ? 1 : 0, loaded ? exe_image_u32(0x500000) : 0u);
    std::fflush(stdout);
}

// Child side: reads some ranges, several times over, and exits.
TEST(ImageChild, ReadRangesForTrace) {
    if (!in_child()) GTEST_SKIP() << "runs only as a child process";
    ASSERT_TRUE(velora::test_support::install_default_synthetic_image());
    // Nine reads of three distinct ranges, the higher address first and one address with two
    // lengths. A trace that lists each range once, in order, therefore has to merge and sort them.
    for (int i = 0; i < 3; ++i) {
        exe_image_bytes(0x700010, 0x20);
        exe_image_bytes(0x401000, 4);
        exe_image_bytes(0x700010, 0x8);
    }
}

// Writes a cache into the caller's folder, so that folder must outlive every use of the path. The
// word at 0x500000 is the one ReportImageAtMain prints, which shows that the loaded image is this
// one. ASSERT macros need a void function, so a failed write is recorded with ADD_FAILURE and the
// path is returned anyway.
std::string cache_of_marked_image(const TempFolder& dir) {
    SyntheticImage image;
    image.put32(0x500000, 0xCAFEF00D);
    const std::string path = dir.file("image.cache");
    std::string error;
    // Under the identity this program ships with: caches it wrote load.
    if (!exe_image_write_cache(path, image.bytes, &error)) ADD_FAILURE() << error;
    return path;
}

TEST(ImageAutoload, ACacheNamedByVlrExeIsInstalledBeforeMain) {
    TempFolder dir;
    const std::string path = cache_of_marked_image(dir);
    const RunResult r = run_child("ImageChild.ReportImageAtMain", {"VLR_EXE=" + path});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("child: loaded=1 word=CAFEF00D"), std::string::npos) << r.output;
    // Failure reports begin with this text, so a count of 0 means that autoload had nothing to
    // complain about.
    EXPECT_EQ(count_lines_with(r.output, "VLR_EXE="), 0) << r.output;
}

TEST(ImageAutoload, FailuresPrintOneLineAndStartUpGoesOn) {
    TempFolder dir;
    const std::string cache = cache_of_marked_image(dir);
    const std::string executable = dir.file("plain.exe");
    write_bytes(executable, pe_of_image(SyntheticImage().bytes));
    const std::string junk = dir.file("junk.bin");
    write_bytes(junk, std::vector<std::uint8_t>(100, 1));
    // The line is matched as a substring, so an entry may stop early: "cannot open " leaves the
    // rest of the message free.
    struct Case {
        const char* name;
        std::vector<std::string> env;
        std::string line;
    };
    const std::vector<Case> cases = {
        // Not a cache: tried as an executable, which maps and then fails the
        // check against the unfilled table.
        {"executable", {"VLR_EXE=" + executable}, "VLR_EXE=" + executable + ": VLRPCGTDW.EXE cannot be checked"},
        {"neither", {"VLR_EXE=" + junk}, "VLR_EXE=" + junk + ": not a Windows executable"},
        {"missing", {"VLR_EXE=" + dir.file("absent")}, "VLR_EXE=" + dir.file("absent") + ": cannot open "},
        // A binding that throws while the image from VLR_EXE is installed.
        {"binding refuses", {"VLR_EXE=" + cache, "VLR_TEST_PROBE_REFUSE=1"},
         "VLR_EXE=" + cache + ": probe binding refused the image"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = run_child("ImageChild.ReportImageAtMain", c.env);
        EXPECT_EQ(r.exit_code, 0) << r.output;
        EXPECT_NE(r.output.find("child: loaded=0"), std::string::npos) << r.output;
        // One report of any kind here and one with the expected text below: together they show
        // that the expected report is the only one.
        EXPECT_EQ(count_lines_with(r.output, "VLR_EXE="), 1) << r.output;
        EXPECT_EQ(count_lines_with(r.output, c.line), 1) << r.output;
    }
}

// An empty VLR_EXE names nothing: no image, and nothing printed for it.
TEST(ImageAutoload, AnEmptyVlrExeIsNotTried) {
    const RunResult r = run_child("ImageChild.ReportImageAtMain", {"VLR_EXE="});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("child: loaded=0"), std::string::npos) << r.output;
    EXPECT_EQ(count_lines_with(r.output, "VLR_EXE="), 0) << r.output;
}

// The same failure when the refusing binding was registered before the
// image arrived: installation itself throws, and autoload reports it.
TEST(ImageAutoload, ABindingThatThrowsDuringInstallationIsReported) {
    ImageStateScope scope;
    exe_image_testing::reset();
    TempFolder dir;
    const std::string path = cache_of_marked_image(dir);
    // There is no image yet, so this only registers. The exception comes later, from inside
    // exe_image_autoload.
    ExeBind refusing([] { throw std::runtime_error("tables missing"); });
    ASSERT_EQ(setenv("VLR_EXE", path.c_str(), 1), 0);
    testing::internal::CaptureStderr();
    const bool loaded = exe_image_autoload();
    const std::string err = testing::internal::GetCapturedStderr();
    // Cleared before the expectations, so that neither later tests nor their child processes
    // inherit it.
    unsetenv("VLR_EXE");
    EXPECT_FALSE(loaded);
    EXPECT_FALSE(exe_image_loaded());
    // Compares the whole of stderr, so an extra line would fail as well.
    EXPECT_EQ(err, "VLR_EXE=" + path + ": tables missing\n");
    // Tried once per process.
    EXPECT_FALSE(exe_image_autoload());
}

// A registration made after the image from VLR_EXE arrived: before start-up
// settles, its exception gives the image up; afterwards it reaches the caller.
TEST(ImageAutoload, LateRegistrationsThatThrow) {
    TempFolder dir;
    const std::string path = cache_of_marked_image(dir);
    auto refuse = [] { throw std::runtime_error("late table missing"); };
    for (const bool settled : {false, true}) {
        SCOPED_TRACE(settled ? "settled" : "during start-up");
        ImageStateScope scope;
        // Autoload tries only once per process. The reset lets the second pass load the cache
        // again.
        exe_image_testing::reset();
        ASSERT_EQ(setenv("VLR_EXE", path.c_str(), 1), 0);
        const bool loaded = exe_image_autoload();
        // Must come before the ASSERT, which returns from the test when it fails and would leave
        // the variable set.
        unsetenv("VLR_EXE");
        ASSERT_TRUE(loaded);
        if (settled) {
            exe_image_settle_autoload();
            // The unary plus turns the captureless lambda into a plain function pointer. The
            // exception leaves the constructor, and the image stays installed.
            EXPECT_THROW(ExeBind late(+refuse), std::runtime_error);
            EXPECT_TRUE(exe_image_loaded());
        } else {
            testing::internal::CaptureStderr();
            // Here the constructor returns normally: the exception is turned into the report on
            // stderr and the image is dropped.
            ExeBind late(+refuse);
            EXPECT_EQ(testing::internal::GetCapturedStderr(), "VLR_EXE=" + path + ": late table missing\n");
            EXPECT_FALSE(exe_image_loaded());
        }
    }
}

TEST(ImageTrace, ListsEachRangeOnceInAddressOrder) {
    TempFolder dir;
    const std::string trace = dir.file("trace.txt");
    write_bytes(trace, {'o', 'l', 'd', '\n'});  // appended to, not replaced
    const RunResult r = run_child("ImageChild.ReadRangesForTrace", {"VLR_EXE_TRACE=" + trace});
    ASSERT_EQ(r.exit_code, 0) << r.output;

    std::ifstream in(trace);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Stops here on an empty file, because front() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "old");
    std::vector<std::pair<unsigned, unsigned>> records;
    // Starts at 1 to pass over the "old" line that was there before the child ran.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        unsigned a = 0, n = 0;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "%08X %X", &a, &n), 2) << lines[i];
        char again[32];
        // Prints the parsed values again and compares the text, which pins the exact format:
        // address 0x700010 with length 0x20 must read "00700010 20". Lower-case digits, missing
        // padding or trailing text would get through sscanf but fail here.
        std::snprintf(again, sizeof again, "%08X %X", a, n);
        EXPECT_EQ(lines[i], again);
        records.emplace_back(a, n);
    }
    // Pairs compare by address and then by length, so 0x700010 with 0x8 comes before 0x700010 with
    // 0x20.
    EXPECT_TRUE(std::is_sorted(records.begin(), records.end()));
    // In a sorted list equal records are neighbours, so looking at adjacent pairs finds every
    // duplicate.
    EXPECT_EQ(std::adjacent_find(records.begin(), records.end()), records.end());
    // Looks only for the ranges the child test reads itself. Other records may be present, for
    // instance from reads made during installation.
    for (const auto& want : {std::pair<unsigned, unsigned>{0x401000, 4}, {0x700010, 0x8}, {0x700010, 0x20}}) {
        EXPECT_EQ(std::count(records.begin(), records.end(), want), 1) << std::hex << want.first;
    }
}

}  // namespace
