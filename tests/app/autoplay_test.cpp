// Autoplay scripts and input replay, configured by files in a home folder
// of the test's own.
#include "app/autoplay.h"
#include "app/game_host.h"
#include "app/host_records.h"
#include "app/input_sampling.h"
#include "support/accepting_presenter.h"
#include "support/synthetic_install.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include "support/text_file.h"

namespace {

using namespace velora::runtime;
using velora::test_support::TempDir;

using velora::test_support::slurp;

// Each case gets a folder of its own through `dir`, and the code under test finds its files there
// through home().
class HomeFiles : public ::testing::Test {
protected:
    // The script record is process-wide and read once; every case starts
    // from a fresh one so that the cases hold in any order and in one process.
    void SetUp() override {
        home() = dir.path();
        reset_autoplay();
    }
    // Runs before `dir` is destroyed, so a trace file inside the folder is closed by then.
    void TearDown() override { reset_autoplay(); }
    static void reset_autoplay() {
        // The file has to be closed before the record is overwritten, as the record holds the only
        // handle to it.
        if (autoplay().trace != nullptr) std::fclose(autoplay().trace);
        autoplay() = Autoplay{};
    }
    void put(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of the statement, so the text is complete on disk
        // before the next line loads it. Binary mode keeps "\r\n" as written, and a second put
        // replaces the file.
        std::ofstream(dir.path() + "/" + name, std::ios::binary) << text;
    }
    TempDir dir;
};

TEST(AutoplayScript, EntriesApplyToTheirFrames) {
    Autoplay a;
    // Good entries are mixed with broken ones, which must drop out without disturbing their
    // neighbours: the range 5-3 runs backwards, "7:" names no button, "junk" has no colon, and
    // NOPE is skipped while PLUS and MINUS on the same entry still count.
    a.script = "120:A,200-260:ZR+LEFT,5-3:B,7:,junk,9:PLUS+MINUS+NOPE,x-2:Y,10-:X,300:L+R+LS+RS+ZL+UP+RIGHT+DOWN";
    struct Case {
        unsigned frame;
        std::uint64_t buttons;
    };
    // Ranges include both ends: 260 still holds ZR and LEFT, 261 no longer does.
    const Case cases[] = {
        // "x-2" reads x as 0 and holds frames 0 to 2; "10-" ends at 0 and holds none.
        {0, 0x8},        {1, 0x8},        {2, 0x8},        {3, 0},          {4, 0},      {5, 0},
        {7, 0},          {9, 0x400 | 0x800}, {10, 0},      {119, 0},    {120, 0x1},
        {199, 0},        {200, 0x200 | 0x1000}, {260, 0x200 | 0x1000}, {261, 0},
        {300, 0x40 | 0x80 | 0x10 | 0x20 | 0x100 | 0x2000 | 0x4000 | 0x8000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(a.at(c.frame), c.buttons) << "frame " << c.frame;
    }
}

TEST(AutoplayScript, ButtonNamesMatchExactly) {
    // Names are case-sensitive and not trimmed, so "a" and "A " give 0. An empty name between two
    // plus signs is skipped: "A++B" is 0x1 | 0x2 = 0x3.
    const std::pair<const char*, std::uint64_t> cases[] = {
        {"A", 0x1},        {"B+X+Y", 0xE},  {"a", 0},          {"PLUS", 0x400}, {"ZL+ZR", 0x300},
        {"A++B", 0x3},     {"", 0},         {"LEFT+UP", 0x3000}, {"A ", 0}};
    for (const auto& [names, mask] : cases) EXPECT_EQ(Autoplay::buttons(names), mask) << names;
}

TEST(AutoplayScript, FramesPressesTheExitChordOnceAndHoldsIt) {
    Autoplay a;
    a.active = true;
    a.frames = 4;
    a.script = "1-2:A,2-3:B";  // B pressed on frame 2, A still held
    struct Expected {
        std::uint64_t held, pressed;
    };
    // Pressed holds only what is new on a frame: B on frame 2 while A is still down, nothing on
    // frame 3. On frame 4, the value of `frames`, the exit chord 0x4C0 (PLUS with 0x40 and 0x80)
    // is pressed once and from then on only held.
    const Expected expected[] = {{0x1, 0x1}, {0x3, 0x2}, {0x2, 0}, {0x4C0, 0x4C0}, {0x4C0, 0}, {0x4C0, 0}};
    for (unsigned i = 0; i < 6; ++i) {
        std::uint64_t held = 0x8000, pressed = 0x8000;  // the live pad's own buttons stay
        // The step returns the frame it played, counted from 1.
        EXPECT_EQ(a.step(held, pressed), i + 1);
        EXPECT_EQ(held, expected[i].held | 0x8000) << "frame " << i + 1;
        EXPECT_EQ(pressed, expected[i].pressed | 0x8000) << "frame " << i + 1;
    }
}

TEST(AutoplayScript, NoFramesNeverEndsTheRun) {
    Autoplay a;
    a.script = "2:A";
    for (unsigned f = 1; f <= 1000; ++f) {
        std::uint64_t held = 0, pressed = 0;
        a.step(held, pressed);
        EXPECT_EQ(held & 0x4C0, 0u);
    }
}

TEST_F(HomeFiles, ScriptFileIsReadOnceWithItsSwitches) {
    // Set to false first, so that the true expected below can only come from the nocube line.
    cube_disabled() = false;
    // Covers the line handling: a carriage return and trailing blanks are cut off, two script
    // lines are joined with a comma, and the capitalised "Script" and the "#" line are ignored, so
    // 5:B must not show up.
    put("autoplay.txt",
        "script=120:A\r\nscript=200-260:ZR+LEFT  \nnospec=1\nnocube=1\nframes=900\ndiag=300:2\ntrace=1\n"
        "Script=5:B\n# comment\n");
    Autoplay& a = autoplay();
    a.load();
    EXPECT_TRUE(a.loaded);
    EXPECT_TRUE(a.active);
    EXPECT_EQ(a.script, "120:A,200-260:ZR+LEFT");
    EXPECT_TRUE(a.no_specialised_shaders);
    EXPECT_TRUE(cube_disabled());
    EXPECT_EQ(a.frames, 900u);
    EXPECT_EQ(a.diagnostic_frame, 300u);
    // The two cycles belong to frame 300 alone; the frame before gets none.
    EXPECT_EQ(a.diagnostic_cycles(300), 2u);
    EXPECT_EQ(a.diagnostic_cycles(299), 0u);
    ASSERT_NE(a.trace, nullptr);
    a.trace_frame(1, 32, 2, 1, 5, -1);
    trace_mark("pc_scene");
    // The trace is still open when it is read here, so each write must reach the file at once.
    EXPECT_EQ(slurp(dir.path() + "/trace.txt"), "f=1 mode=32 child=2 start=1/5 game=-1\n pc_scene\n");

    put("autoplay.txt", "frames=1\n");
    a.load();
    EXPECT_EQ(a.frames, 900u) << "later edits wait for the next run";
}

TEST_F(HomeFiles, DiagnosticFrameWithoutCountCyclesNothing) {
    put("autoplay.txt", "diag=300\n");
    Autoplay& a = autoplay();
    a.load();
    EXPECT_EQ(a.diagnostic_cycles(300), 0u);
}

// A later diag line that ends at its colon moves the frame and keeps the
// count an earlier line gave.
TEST_F(HomeFiles, DiagnosticLineEndingAtItsColonKeepsTheCount) {
    // The second line gives a frame but no digits after the colon: 300 becomes 410 and the 7
    // stays.
    put("autoplay.txt", "diag=300:7\ndiag=410:\n");
    Autoplay& a = autoplay();
    a.load();
    EXPECT_EQ(a.diagnostic_frame, 410u);
    EXPECT_EQ(a.diagnostic_cycles(410), 7u);
}

// The first input sample reads the script: its switch to plain shaders
// reaches a presenter there and goes without one too. Without a context the
// pad block is kept from the game's input.
TEST_F(HomeFiles, FirstSampleHandsThePlainShadersToThePresenter) {
    class CountingPresenter final : public velora::test_support::AcceptingPresenter {
    public:
        int plain_shaders = 0;
        void disable_pc_specialised_shaders() override { ++plain_shaders; }
    };
    struct Case {
        const char* file;
        bool presenter;
        int plain_shaders;
    };
    // The three cases separate the switch from the presenter: both present gives one call, no
    // nospec line gives none, and with a null presenter the sample only has to run through.
    for (const Case& c : {Case{"nospec=1\n", true, 1}, Case{"frames=9\n", true, 0}, Case{"nospec=1\n", false, 0}}) {
        SCOPED_TRACE(std::string(c.file) + (c.presenter ? " presenter" : ""));
        // Without a reset in each round the first file would stand for all three cases, as the
        // script is read once.
        reset_autoplay();
        put("autoplay.txt", c.file);
        CountingPresenter presenter;
        GameHost host;
        host.presenter = c.presenter ? &presenter : nullptr;
        host.pad_present = true;
        velora::platform::NativeInputState state;
        input_sample(&host, state);
        EXPECT_TRUE(autoplay().loaded);
        EXPECT_EQ(presenter.plain_shaders, c.plain_shaders);
        EXPECT_EQ(state.pad_present, 1);
        input_sample(&host, state);
        EXPECT_EQ(presenter.plain_shaders, c.plain_shaders) << "the script is read once";
    }
}

TEST_F(HomeFiles, MissingScriptStaysInactive) {
    Autoplay& a = autoplay();
    a.load();
    // `loaded` says that the file was looked for, not that it was found; `active` tells the
    // difference.
    EXPECT_TRUE(a.loaded);
    EXPECT_FALSE(a.active);
    trace_mark("draw");  // no trace file: nothing happens
}

// Every index gives a different snapshot, so a skipped or repeated record shows up. The values
// reach past 32 bits and below zero: index 1 holds 0x1000000001, has left_x -32767 and right_y
// -77.
PadSnapshot snapshot(unsigned i) {
    PadSnapshot s;
    s.connected = i % 2;
    s.held = 0x1000000000ull * i + i;
    s.pressed = ~0ull - i;
    s.released = i << 20;
    s.left_x = -32768 + static_cast<std::int32_t>(i);
    s.left_y = 32768 - static_cast<std::int32_t>(i);
    s.right_x = static_cast<std::int32_t>(i) * 1000;
    s.right_y = -static_cast<std::int32_t>(i) * 77;
    return s;
}

// Compares field by field, so padding bytes in the struct play no part.
bool same(const PadSnapshot& a, const PadSnapshot& b) {
    return a.connected == b.connected && a.held == b.held && a.pressed == b.pressed && a.released == b.released &&
           a.left_x == b.left_x && a.left_y == b.left_y && a.right_x == b.right_x && a.right_y == b.right_y;
}

TEST(ReplayRecord, FieldsSitAtTheirOffsetsLittleEndian) {
    PadSnapshot s;
    s.connected = 1;
    s.held = 0x0102030405060708ull;
    s.pressed = 0x11;
    s.released = 0x22;
    s.left_x = -2;
    s.left_y = 0x01020304;
    s.right_x = 5;
    s.right_y = -32768;
    // One byte for connected, three 8-byte masks from offsets 1, 9 and 17, then four 4-byte sticks
    // from 25, 29, 33 and 37. Negative sticks are two's complement: -2 starts with FE, and -32768
    // is stored as 00 80 FF FF.
    const ReplayRecord r = encode_replay_record(s);
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(r[1], 0x08);
    EXPECT_EQ(r[8], 0x01);
    EXPECT_EQ(r[9], 0x11);
    EXPECT_EQ(r[17], 0x22);
    EXPECT_EQ(r[25], 0xFE);
    EXPECT_EQ(r[28], 0xFF);
    EXPECT_EQ(r[29], 0x04);
    EXPECT_EQ(r[32], 0x01);
    EXPECT_EQ(r[33], 5);
    EXPECT_EQ(r[37], 0x00);
    EXPECT_EQ(r[38], 0x80);
    EXPECT_EQ(r[40], 0xFF);
    EXPECT_TRUE(same(decode_replay_record(r.data()), s));
    ReplayRecord odd = r;
    odd[0] = 7;
    EXPECT_EQ(decode_replay_record(odd.data()).connected, 1) << "any nonzero byte reads as connected";
}

TEST_F(HomeFiles, RecordingThenPlayingGivesTheSameSnapshots) {
    put("replay.txt", "record\nrun.bin\n");
    InputReplay recorder;
    ::testing::internal::CaptureStderr();
    for (unsigned i = 0; i < 700; ++i) EXPECT_TRUE(same(recorder.filter(snapshot(i)), snapshot(i)));
    // Closed before the file is measured and played back, so that all 700 records are on disk.
    recorder.close();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "input replay: recording to " + dir.path() + "/run.bin\n");
    EXPECT_EQ(slurp(dir.path() + "/run.bin").size(), 700 * kReplayRecordBytes);

    put("replay.txt", "play\nrun.bin\n");
    InputReplay player;
    // Index 9999 matches none of the recorded snapshots, so a live pad that slips through playback
    // fails the comparison.
    PadSnapshot live = snapshot(9999);
    for (unsigned i = 0; i < 700; ++i) ASSERT_TRUE(same(player.filter(live), snapshot(i))) << i;
    EXPECT_EQ(player.records, 700u);
}

TEST_F(HomeFiles, PlaybackEndsOnAShortRecordAndHandsBackTheLivePad) {
    // Without a second line the file name falls back to replay.bin.
    put("replay.txt", "play\n");
    std::string bytes;
    for (unsigned i = 0; i < 10; ++i) {
        const ReplayRecord r = encode_replay_record(snapshot(i));
        bytes.append(r.begin(), r.end());
    }
    // 20 bytes are less than one record, so the eleventh read comes up short and must not be
    // decoded into a snapshot.
    bytes.append(20, '\x7f');
    put("replay.bin", bytes);
    InputReplay player;
    ::testing::internal::CaptureStderr();
    const PadSnapshot live = snapshot(42);
    for (unsigned i = 0; i < 10; ++i) EXPECT_TRUE(same(player.filter(live), snapshot(i)));
    EXPECT_TRUE(same(player.filter(live), live));
    // Asked again after the end: the live pad still comes through, and the expected output below
    // holds the end message only once.
    EXPECT_TRUE(same(player.filter(live), live));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "input replay: playing " + dir.path() + "/replay.bin\ninput replay: end after 10 frames, live pad\n");
    EXPECT_EQ(player.state, InputReplay::State::off);
}

TEST_F(HomeFiles, ReplayConfigurationsThatLeaveItOff) {
    struct Case {
        const char* config;  // null: no replay.txt
        const char* printed;
    };
    // No file at all is silent. An unknown word and a recording that cannot be opened both print
    // the path that was tried, with the default name when none was given.
    const Case cases[] = {{nullptr, ""},
                          {"rewind\n", "input replay: off, %s/replay.bin\n"},
                          {"play\nmissing.bin\n", "input replay: off, %s/missing.bin\n"}};
    for (const Case& c : cases) {
        // Clears the file of the round before; in the first round there is nothing to remove.
        std::remove((dir.path() + "/replay.txt").c_str());
        if (c.config) put("replay.txt", c.config);
        InputReplay replay;
        ::testing::internal::CaptureStderr();
        const PadSnapshot live = snapshot(3);
        EXPECT_TRUE(same(replay.filter(live), live));
        std::string expected = c.printed;
        // The folder is known only at run time, so it is put in place of the marker here.
        const std::size_t at = expected.find("%s");
        if (at != std::string::npos) expected.replace(at, 2, dir.path());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), expected) << (c.config ? c.config : "none");
        EXPECT_EQ(replay.state, InputReplay::State::off);
        // As with the script, `loaded` is set even when the replay ends up off.
        EXPECT_TRUE(replay.loaded);
    }
}

}  // namespace
