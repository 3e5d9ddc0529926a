// First-launch setup, with a platform that records what it was shown.
#include "install/exe_setup.h"
#include "install/image_cache.h"
#include "support/synthetic_image.h"

#include "install/directories.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sys/stat.h>

namespace {

using namespace velora::platform;
using State = SetupScreen::State;
using velora::test_support::file_exists;
using velora::test_support::ImageStateScope;
using velora::test_support::pe_of_image;
using velora::test_support::synthetic_identity;
using velora::test_support::SyntheticImage;
using velora::test_support::TempFolder;
using velora::test_support::write_bytes;

// A copy of one screen at the moment it was shown, with each step reduced to its state. A negative
// progress is what the screens without a fraction carry.
struct Shown {
    std::vector<State> states;
    double progress;
    std::string message, error;
    std::vector<std::string> error_lines;
};

// Stands in for both the window and the clock. The hooks capture this object's address, so it must
// stay in place and outlive the call to which they are given.
struct Recorder {
    std::vector<Shown> shows;
    int pumps = 0;
    int pumps_until_closed = -1;  // -1: never closed
    int waits = 0;
    // Time in milliseconds that moves only through the two clock hooks, which makes the redraw
    // counts below exact and independent of the machine.
    std::uint64_t now = 1000;
    // Milliseconds that pass with each reading of the clock. With 0, only sleeping lets time pass.
    std::uint64_t step_per_read = 0;

    SetupPlatform platform() {
        SetupPlatform p;
        p.show = [this](const SetupScreen& s) {
            Shown shown{{}, s.progress, s.message, s.error, s.error_lines};
            for (const auto& step : s.steps) shown.states.push_back(step.state);
            shows.push_back(shown);
            // Checking is over once saving runs: from then on only sleeps
            // move the clock.
            if (shown.states.size() == 3 && shown.states[2] == State::running) step_per_read = 0;
        };
        p.pump = [this] {
            ++pumps;
            // False means that the window was closed. With a value of 3, calls one and two return
            // true and the third returns false.
            return pumps_until_closed < 0 || pumps < pumps_until_closed;
        };
        p.wait_for_close = [this] { ++waits; };
        p.message = "Press any key or close this window to quit.";
        return p;
    }
    SetupClock clock() {
        SetupClock c;
        // The step is added before the value is returned, so with a step of 20 the first reading
        // is 1020.
        c.now_ms = [this] { return now += step_per_read; };
        c.sleep_ms = [this](std::uint64_t ms) { now += ms; };
        return c;
    }
};

// One launch in temporary folders. The order of the members matters: "home" is built from
// home_parent, which must already exist.
struct Launch {
    TempFolder root, home_parent;
    std::string home = home_parent.file("home");  // not created yet
    SyntheticImage image;
    ExeIdentity identity;
    Recorder rec;
    std::string error;
    Launch() {
        // A recognisable value that the tests read back to see that this very image was installed.
        // It has to be written before the identity is taken on the next line, or the image would
        // not match its own identity.
        image.put32(0x500000, 0x600DF00D);
        identity = synthetic_identity(image.bytes);
    }
    void put_executable() { write_bytes(root.file("VLRPCGTDW.EXE"), pe_of_image(image.bytes)); }
    // Makes saving fail by putting a folder where the temporary cache file would go. Opening a
    // folder for writing fails whatever the permissions are. The result of the first mkdir is
    // ignored because the folder may already exist, as the installation folder does.
    void block(const std::string& folder) {
        ::mkdir(folder.c_str(), 0755);
        ASSERT_EQ(::mkdir((folder + "/VLRPCGTDW.cache.tmp").c_str(), 0755), 0);
    }
    bool run(const std::string& installation) {
        return exe_setup_prepare(installation, home, rec.platform(), &error, identity, rec.clock());
    }
    bool run() { return run(root.path()); }
};

// A valid cache in either folder is enough. No executable is present in these launches, so nothing
// else could supply the image.
TEST(SetupFlow, AValidCacheShowsNoWindow) {
    for (const bool in_home : {false, true}) {
        SCOPED_TRACE(in_home ? "home cache" : "installation cache");
        ImageStateScope scope;
        Launch l;
        if (in_home) ::mkdir(l.home.c_str(), 0755);
        const std::string path = (in_home ? l.home : l.root.path()) + "/" + kImageCacheName;
        ASSERT_TRUE(exe_image_write_cache(path, l.image.bytes, nullptr, l.identity));
        ASSERT_TRUE(l.run(l.root.path() + "/"));
        EXPECT_TRUE(l.rec.shows.empty());
        EXPECT_EQ(exe_image_u32(0x500000), 0x600DF00Du);
        EXPECT_TRUE(l.error.empty());
    }
}

// An image in memory ends the setup at once: the installation folder has neither cache nor
// executable, the launch still succeeds, and no cache is written.
TEST(SetupFlow, AnImageAlreadyInstalledNeedsNothing) {
    ImageStateScope scope;
    Launch l;
    ASSERT_TRUE(velora::test_support::install_default_synthetic_image());
    EXPECT_TRUE(l.run());
    EXPECT_TRUE(l.rec.shows.empty());
    EXPECT_FALSE(file_exists(l.root.file(kImageCacheName)));
}

TEST(SetupFlow, FirstLaunchFindsChecksSavesAndSaysEnjoy) {
    ImageStateScope scope;
    Launch l;
    l.put_executable();
    // Without this the clock would stand still during the check and no redraw would become due.
    // The recorder sets it back to 0 when saving starts, which keeps the farewell count below
    // exact.
    l.rec.step_per_read = 20;  // time moves on while the image is checked
    ASSERT_TRUE(l.run()) << l.error;
    EXPECT_TRUE(exe_image_loaded());
    EXPECT_EQ(exe_image_u32(0x500000), 0x600DF00Du);
    EXPECT_TRUE(file_exists(l.root.file(kImageCacheName)));
    EXPECT_TRUE(l.error.empty());

    const auto& shows = l.rec.shows;
    ASSERT_GE(shows.size(), 3u);
    EXPECT_EQ(shows.front().states, (std::vector<State>{State::running, State::pending, State::pending}));
    EXPECT_LT(shows.front().progress, 0);
    // While checking: step 2 running with a fraction shown, at most one
    // redraw per 50 ms.
    int checking = 0;
    // Three readings of 20 ms make 60 ms, the first multiple past 50, so no more than one reading
    // in three can bring a redraw.
    for (const auto& s : shows) {
        if (s.states == std::vector<State>{State::done, State::running, State::pending}) {
            ++checking;
            EXPECT_GT(s.progress, 0.0);
            EXPECT_LE(s.progress, 1.0);
        }
    }
    EXPECT_GT(checking, 0);
    EXPECT_LT(checking, 38);
    const auto saving = std::find_if(shows.begin(), shows.end(), [](const Shown& s) {
        return s.states == std::vector<State>{State::done, State::done, State::running};
    });
    ASSERT_NE(saving, shows.end());
    // Saving shows no fraction, like the search at the start.
    EXPECT_LT(saving->progress, 0);
    EXPECT_EQ(shows.back().states, (std::vector<State>{State::done, State::done, State::done}));
    EXPECT_EQ(shows.back().message, "Enjoy!");
    // One second of farewell, a redraw every 30 ms: at 0, 30, ... 990 ms.
    EXPECT_EQ(l.rec.pumps, 34);
    EXPECT_EQ(l.rec.waits, 0);

    // The next launch takes the cache and shows nothing.
    ImageStateScope next;
    // Without this reset the image of the first launch would still be loaded, and the second
    // launch would succeed without ever looking at the cache.
    exe_image_testing::reset();
    Recorder again;
    ASSERT_TRUE(exe_setup_prepare(l.root.path(), l.home, again.platform(), nullptr, l.identity, again.clock()));
    EXPECT_TRUE(again.shows.empty());
}

TEST(SetupFlow, ClosingTheWindowEndsTheFarewellEarly) {
    ImageStateScope scope;
    Launch l;
    l.put_executable();
    l.rec.pumps_until_closed = 3;
    ASSERT_TRUE(l.run()) << l.error;
    // The farewell stops at the third pump, the first to report the window closed, instead of
    // running to 34. Closing at this point does not turn the launch into a failure.
    EXPECT_EQ(l.rec.pumps, 3);
    EXPECT_TRUE(exe_image_loaded());
}

TEST(SetupFlow, SearchFailuresShowTheirTitleAndWait) {
    std::vector<std::uint8_t> packed(512, 0x99);
    struct Case {
        const char* name;
        // Changes the folder or the expected identity just before the run.
        std::function<void(Launch&)> prepare;
        // Index of the step that must be marked failed: 0 is the search for the executable, 1 the
        // check of its contents.
        std::size_t failed_step;
        std::string title;
        std::string first_line;
        std::string error;  // "{root}" stands for the installation folder
    };
    const std::string required =
        "This file is required from your own Velora PC Tidewater installation (Steam version).";
    const std::vector<Case> cases = {
        {"no executable", [](Launch&) {}, 0, "VLRPCGTDW.EXE not found", required, "no VLRPCGTDW.EXE in {root}"},
        {"another version",
         [](Launch& l) {
             SyntheticImage other = l.image;
             // Only the copy is changed, and the launch keeps the identity of the original. The
             // address lies inside the block named in the expected error, which starts at 0x596000
             // and, being 2007296 bytes long, ends at 0x780100.
             other.put32(0x700000, 1);
             write_bytes(l.root.file("VLRPCGTDW.EXE"), pe_of_image(other.bytes));
         },
         1, "VLRPCGTDW.EXE is another version", required,
         "VLRPCGTDW.EXE: VLRPCGTDW.EXE data at 00596000 (2007296 bytes) differs from the supported Steam build"},
        {"executable that does not map",
         [](Launch& l) { write_bytes(l.root.file("VLRPCGTDW.EXE"), std::vector<std::uint8_t>(100, 3)); }, 0,
         "VLRPCGTDW.EXE is another version", required, "VLRPCGTDW.EXE: not the Steam version"},
        {"the packed file",
         [&](Launch& l) {
             write_bytes(l.root.file("VLRPCGTDW.EXE"), packed);
             // The expected hash is made to match these 512 bytes. That match earns the file its
             // own message instead of the one for a file that does not map.
             l.identity.packed_sha256 = sha256(packed.data(), packed.size());
         },
         0, "VLRPCGTDW.EXE cannot be used yet",
         "This file was found in your own game installation, but this build cannot read it yet.",
         "VLRPCGTDW.EXE is the compressed Steam file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImageStateScope scope;
        Launch l;
        c.prepare(l);
        // The screen repeats the folder with its final slash, as it was passed in. The returned
        // error names it without one.
        const std::string as_passed = l.root.path() + "/";
        EXPECT_FALSE(l.run(as_passed));
        EXPECT_FALSE(exe_image_loaded());
        std::string error = c.error;
        // Six is the length of "{root}". Rows without the placeholder are left as they are.
        if (auto at = error.find("{root}"); at != std::string::npos) error.replace(at, 6, l.root.path());
        EXPECT_EQ(l.error, error);
        ASSERT_FALSE(l.rec.shows.empty());
        const Shown& last = l.rec.shows.back();
        EXPECT_EQ(last.error, c.title);
        // Four lines in a fixed order: the reason, the folder, a blank line and the platform's
        // closing message.
        EXPECT_EQ(last.error_lines, (std::vector<std::string>{c.first_line, "Folder: " + as_passed, "",
                                                              "Press any key or close this window to quit."}));
        EXPECT_EQ(last.states[c.failed_step], State::failed);
        EXPECT_LT(last.progress, 0);
        // The window waits for the user exactly once, and only after a failure: the successful
        // launch above has no waits.
        EXPECT_EQ(l.rec.waits, 1);
        EXPECT_FALSE(file_exists(l.root.file(kImageCacheName)));
    }
}

// Nothing is shown to the user as an error when the first folder cannot be written, since the
// second one serves as well.
TEST(SetupFlow, ABlockedInstallationFolderSavesToTheHomeFolder) {
    ImageStateScope scope;
    Launch l;
    l.put_executable();
    l.block(l.root.path());
    ASSERT_TRUE(l.run()) << l.error;
    EXPECT_TRUE(is_directory(l.home));  // created for the cache
    EXPECT_TRUE(file_exists(l.home + "/" + kImageCacheName));
    EXPECT_FALSE(file_exists(l.root.file(kImageCacheName)));
    EXPECT_TRUE(exe_image_loaded());
}

TEST(SetupFlow, WithBothFoldersBlockedThePreparedDataCannotBeSaved) {
    ImageStateScope scope;
    Launch l;
    l.put_executable();
    l.block(l.root.path());
    // This also creates the home folder, so the failure comes from the blocked temporary file and
    // not from a folder that could not be made.
    l.block(l.home);
    EXPECT_FALSE(l.run(l.root.path() + "/"));
    // The image had passed its check by then, yet it must not stay loaded once the launch has
    // failed.
    EXPECT_FALSE(exe_image_loaded());
    // The returned error names the last attempt, in the home folder, while the screen names the
    // installation folder, here without the slash it was passed with.
    EXPECT_EQ(l.error, "cannot create " + l.home + "/VLRPCGTDW.cache.tmp");
    const Shown& last = l.rec.shows.back();
    EXPECT_EQ(last.error, "Cannot save the prepared data");
    EXPECT_EQ(last.error_lines,
              (std::vector<std::string>{"This folder must be writable, with 10 MB free.", "Folder: " + l.root.path(),
                                        "", "Press any key or close this window to quit."}));
    EXPECT_EQ(last.states, (std::vector<State>{State::done, State::done, State::failed}));
    EXPECT_EQ(l.rec.waits, 1);
}

// The folder holds no executable, so the search fails and an error screen appears.
TEST(SetupFlow, WithoutAMessageNoLinesAreAdded) {
    ImageStateScope scope;
    Launch l;
    SetupPlatform quiet = l.rec.platform();
    quiet.message.clear();
    quiet.wait_for_close = nullptr;  // empty hooks are skipped
    EXPECT_FALSE(exe_setup_prepare(l.root.path(), l.home, quiet, nullptr, l.identity, l.rec.clock()));
    // Only the reason and the folder remain. The blank line belongs to the closing message and
    // goes with it.
    EXPECT_EQ(l.rec.shows.back().error_lines.size(), 2u);
}

// Adoption has to come before the search for a cache. That is why a launch with only an old cache
// shows no window and ends with the cache under its present name.
TEST(SetupFlow, FormerCachesAreAdoptedAndTheirFoldersCleared) {
    ImageStateScope scope;
    Launch l;
    const std::string former = l.root.file("Cache");
    ASSERT_EQ(::mkdir(former.c_str(), 0755), 0);
    ASSERT_TRUE(exe_image_write_cache(former + "/exe_image.bin", l.image.bytes, nullptr, l.identity));
    // Two leftovers with other names. They are deleted and not moved, otherwise the old folder
    // could not be removed at the end.
    write_bytes(former + "/fonts.fnt1", {1});
    write_bytes(former + "/meter_250gto_1.dds", {1});
    ASSERT_TRUE(l.run());
    EXPECT_TRUE(l.rec.shows.empty());
    EXPECT_TRUE(exe_image_loaded());
    EXPECT_TRUE(file_exists(l.root.file(kImageCacheName)));
    EXPECT_FALSE(file_exists(former));
}

TEST(AdoptFormerCache, Rules) {
    TempFolder base;
    const std::string first = base.file("first.cache");
    const std::string second = base.file("second.cache");
    // Each file holds the first letter of its name as its only byte, 'V' or 'e', so the contents
    // tell afterwards which file was moved where.
    auto make = [&](const std::string& folder, const std::vector<std::string>& names) {
        ::mkdir((base.path() + folder).c_str(), 0755);
        for (const auto& n : names) write_bytes(base.path() + folder + "/" + n, {static_cast<std::uint8_t>(n[0])});
    };

    // Both names present: the first goes to the first path, the second to the
    // second path; the other files go and so does the emptied folder.
    make("/.velora-cache", {"VLRPCGTDW.cache", "exe_image.bin", "kova_fe.fep6", "250gto.msh3"});
    adopt_former_cache(base.path(), first, second);
    EXPECT_EQ(velora::test_support::read_bytes(first), std::vector<std::uint8_t>{'V'});
    EXPECT_EQ(velora::test_support::read_bytes(second), std::vector<std::uint8_t>{'e'});
    EXPECT_FALSE(file_exists(base.file(".velora-cache")));

    // Caches already in place: the old files are deleted; a folder holding
    // something unknown stays.
    make("/Cache", {"exe_image.bin", "notes.txt"});
    make("/.velora-nx-cache", {"VLRPCGTDW.cache"});
    adopt_former_cache(base.path(), first, second);
    // The old file is not needed when a cache is already in place, so it is deleted, while
    // notes.txt is not recognised and keeps its folder alive.
    EXPECT_FALSE(file_exists(base.file("Cache/exe_image.bin")));
    EXPECT_TRUE(file_exists(base.file("Cache/notes.txt")));
    EXPECT_FALSE(file_exists(base.file(".velora-nx-cache")));
    EXPECT_EQ(velora::test_support::read_bytes(first), std::vector<std::uint8_t>{'V'});

    // No second path, and the first one taken: the old file is deleted.
    TempFolder other;
    const std::string taken = other.file("taken.cache");
    // 7 stands for the cache in place and 8 for the old one, so the check below shows that the
    // newer file was not overwritten.
    write_bytes(taken, {7});
    ::mkdir(other.file("Cache").c_str(), 0755);
    write_bytes(other.file("Cache/exe_image.bin"), {8});
    adopt_former_cache(other.path(), taken, std::string());
    EXPECT_FALSE(file_exists(other.file("Cache/exe_image.bin")));
    EXPECT_EQ(velora::test_support::read_bytes(taken), std::vector<std::uint8_t>{7});

    // Nowhere to go (the first path cannot be made) and no cache in place:
    // the file is left where it is, and so is its folder.
    ::mkdir(other.file("Cache").c_str(), 0755);  // the emptied folder went above
    write_bytes(other.file("Cache/exe_image.bin"), {9});
    // The parent folder "missing" does not exist, so the move fails. The old file is then the only
    // copy, and deleting it would force the whole preparation to run again.
    adopt_former_cache(other.path(), other.file("missing/first.cache"), std::string());
    EXPECT_EQ(velora::test_support::read_bytes(other.file("Cache/exe_image.bin")), std::vector<std::uint8_t>{9});

    // An empty base names no folder.
    adopt_former_cache(std::string(), first, second);
    // At most one separator is removed, a slash or a backslash, so "/a//" keeps one of its two. An
    // empty string is returned unchanged.
    EXPECT_EQ(without_slash("/a/b/"), "/a/b");
    EXPECT_EQ(without_slash("C:\\x\\"), "C:\\x");
    EXPECT_EQ(without_slash("/a//"), "/a/");
    EXPECT_EQ(without_slash(""), "");
}

}  // namespace
