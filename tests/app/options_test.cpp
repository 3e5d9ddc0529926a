// The options file and the video settings: parsing, snapping, labels,
// reading at start-up and rewriting from the menu.
#include "runtime/display_rate.h"
#include "app/video_settings.h"
#include "support/synthetic_install.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include "support/text_file.h"

namespace {

using namespace velora::enhancements;
using velora::test_support::TempDir;

using velora::test_support::slurp;

// Binary mode keeps "\r\n" as written. The stream is a temporary, so the file is closed at the end
// of the statement and can be read back at once.
void put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(VideoSettings, ResolutionTextsAreParsedWithinTheirLimits) {
    struct Case {
        const char* text;
        bool ok;
        std::uint32_t width, height;
    };
    // Both limits are inclusive: 320 to 8192 wide and 240 to 8192 high. White space is dropped
    // around the text but refused inside it. In "32:x240" the colon is the character after '9'; a
    // digit test that let it through as 10 would read 330, a width within the limits.
    const Case cases[] = {
        {"1920x1440", true, 1920, 1440},  {"  640x480\t\r\n", true, 640, 480}, {"320x240", true, 320, 240},
        {"8192x8192", true, 8192, 8192},  {"319x240", false, 0, 0},            {"320x239", false, 0, 0},
        {"8193x480", false, 0, 0},        {"100x100", false, 0, 0},            {"1920X1440", false, 0, 0},
        {"1920 x1440", false, 0, 0},      {"1920x1440p", false, 0, 0},         {"x480", false, 0, 0},
        {"640x", false, 0, 0},            {"", false, 0, 0},                   {"99999999999999999999x480", false, 0, 0},
        {"\t \t1024x768 ", true, 1024, 768}, {"640x8193", false, 0, 0},          {"8192x8193", false, 0, 0},
        {"32:x240", false, 0, 0},
    };
    for (const Case& c : cases) {
        // 7x7 lies below the limits, so no accepted text can produce it and an untouched value is
        // easy to tell.
        Resolution r{7, 7};
        EXPECT_EQ(parse_resolution(c.text, r), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(r, (Resolution{c.width, c.height})) << c.text;
        } else {
            EXPECT_EQ(r, (Resolution{7, 7})) << "a refused text changes nothing: " << c.text;
        }
    }
}

TEST(VideoSettings, AntialiasingTextsLabelsAndKeys) {
    struct Case {
        const char* text;
        bool ok;
        Antialiasing mode;
    };
    const Case cases[] = {{"off", true, Antialiasing::off},     {"0", true, Antialiasing::off},
                          {"msaa2", true, Antialiasing::msaa2}, {"2", true, Antialiasing::msaa2},
                          {"msaa4", true, Antialiasing::msaa4}, {" 4 ", true, Antialiasing::msaa4},
                          {"fxaa", true, Antialiasing::fxaa},   {"FXAA", false, Antialiasing::off},
                          {"3", false, Antialiasing::off},      {"", false, Antialiasing::off}};
    for (const Case& c : cases) {
        // Starting from msaa4 means that "off" and "0" must really write their result. For a
        // refused text the return value alone is checked.
        Antialiasing mode = Antialiasing::msaa4;
        EXPECT_EQ(parse_antialiasing(c.text, mode), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(mode, c.mode) << c.text;
        }
    }
    struct Label {
        Antialiasing mode;
        const char* label;
        const char* key;
    };
    // The last row is a value outside the enumeration: it must get the label and key of "off"
    // rather than run past the known modes.
    const Label labels[] = {{Antialiasing::off, "Off", "off"},
                            {Antialiasing::msaa2, "MSAA 2x", "msaa2"},
                            {Antialiasing::msaa4, "MSAA 4x", "msaa4"},
                            {Antialiasing::fxaa, "FXAA", "fxaa"},
                            {static_cast<Antialiasing>(9), "Off", "off"}};
    for (const Label& l : labels) {
        EXPECT_STREQ(antialiasing_label(l.mode), l.label);
        EXPECT_STREQ(antialiasing_key(l.mode), l.key);
        Antialiasing back{};
        // Each key must be readable again, because it is what goes into the options file. The
        // parsed mode is not compared, since the out-of-range value 9 comes back as off.
        ASSERT_TRUE(parse_antialiasing(antialiasing_key(l.mode), back));
    }
}

TEST(VideoSettings, SupportedHeightsGiveEvenWidthsForBothAspects) {
    struct Case {
        unsigned height, narrow, wide;
    };
    // Widths are 4/3 or 16/9 of the height. All come out whole except 480 in widescreen, where
    // 853.33 becomes the even 854.
    const Case cases[] = {{480, 640, 854},    {720, 960, 1280},   {900, 1200, 1600}, {1080, 1440, 1920},
                          {1440, 1920, 2560}, {1800, 2400, 3200}, {2160, 2880, 3840}};
    for (const Case& c : cases) {
        EXPECT_EQ(resolution_at(c.height, false), (Resolution{c.narrow, c.height}));
        EXPECT_EQ(resolution_at(c.height, true), (Resolution{c.wide, c.height}));
    }
    EXPECT_EQ(resolution_label({854, 480}), "854x480");
    EXPECT_EQ(resolution_key({1920, 1440}), "1920x1440");
}

TEST(VideoSettings, NearestHeightTakesTheEarliestOnATie) {
    const std::vector<unsigned> heights = {480, 720, 900};
    EXPECT_EQ(nearest_height(heights, 600), 480u);  // 120 from both
    EXPECT_EQ(nearest_height(heights, 601), 720u);
    // 601 is 121 away from 480 and 119 from 720.
    EXPECT_EQ(nearest_height(heights, 5000), 900u);
    EXPECT_EQ(nearest_height(heights, 0), 480u);
    // With no heights to choose from, the wanted height comes back unchanged.
    EXPECT_EQ(nearest_height({}, 777), 777u);
}

TEST(VideoSettings, BackendSnapsHeightAspectAndRate) {
    // The height picks the size, and the width is then worked out again from the aspect flag. 768
    // is 48 from 720 and 132 from 900, so 720 wins and the narrow aspect makes it 960 wide; the
    // 1366 has no effect.
    GpuVideoBackend backend("", VideoSettings{false, {1366, 768}, Antialiasing::msaa4, 120});
    EXPECT_EQ(backend.current().resolution, (Resolution{960, 720}));
    EXPECT_EQ(backend.current().frame_rate, 60u) << "only 60 is offered at construction";
    EXPECT_EQ(backend.current().antialiasing, Antialiasing::msaa4);
    EXPECT_EQ(backend.supported({true, {1366, 768}, Antialiasing::off, 60}).resolution, (Resolution{1280, 720}));
    EXPECT_EQ(backend.supported({false, {1, 1}, static_cast<Antialiasing>(7), 60}).antialiasing, Antialiasing::off);
    // 960 is 60 from 900 and 120 from 1080, so even a regular 4:3 size moves to an offered height.
    EXPECT_EQ(backend.supported({false, {1280, 960}, Antialiasing::off, 60}).resolution, (Resolution{1200, 900}));
    EXPECT_EQ(backend.heights(), (std::vector<std::uint32_t>{480, 720, 900, 1080, 1440, 1800, 2160}));
    EXPECT_EQ(backend.antialiasing_modes(), (std::vector<Antialiasing>{Antialiasing::off, Antialiasing::fxaa,
                                                                       Antialiasing::msaa2, Antialiasing::msaa4}));
    EXPECT_TRUE(backend.widescreen_available());
}

TEST(VideoSettings, FrameRatesDecideTheLaunchRateAndRestarts) {
    {
        // 120 asked for on a screen that offers 60 alone.
        GpuVideoBackend backend("", VideoSettings{false, {640, 480}, Antialiasing::off, 120});
        backend.set_frame_rates({60}, nullptr);
        EXPECT_EQ(backend.launch_rate(), 60u);
        EXPECT_EQ(display_rate(), 60u);
        VideoSettings wanted = backend.current();
        wanted.frame_rate = 120;
        // Without a rate callback a change cannot apply while running, so a rate other than the
        // launch rate calls for a restart. Going back to 60 matches the launch rate and needs
        // none.
        EXPECT_TRUE(backend.needs_restart(wanted));
        wanted.frame_rate = 60;
        EXPECT_FALSE(backend.needs_restart(wanted));
    }
    {
        GpuVideoBackend backend("", VideoSettings{false, {640, 480}, Antialiasing::off, 120});
        std::vector<unsigned> announced;
        // The constructor offers 60 alone, yet the 120 asked for is not lost: once the screen's
        // rates are known, it becomes the launch rate. So set_frame_rates has to come before
        // launch_rate is relied on.
        backend.set_frame_rates({60, 120}, [&](unsigned rate) { announced.push_back(rate); });
        EXPECT_EQ(backend.launch_rate(), 120u);
        EXPECT_EQ(display_rate(), 120u);
        EXPECT_EQ(backend.frame_rates(), (std::vector<std::uint32_t>{60, 120}));
        VideoSettings s = backend.current();
        s.frame_rate = 60;
        EXPECT_FALSE(backend.needs_restart(s)) << "with a rate callback the change applies at once";
        backend.apply(s);
        EXPECT_EQ(display_rate(), 60u);
        // The callback hears the launch rate from set_frame_rates itself and then the new rate
        // from apply.
        EXPECT_EQ(announced, (std::vector<unsigned>{120, 60}));
    }
    {
        GpuVideoBackend backend("", VideoSettings{});
        // An empty list would leave nothing to choose, so it falls back to 60.
        backend.set_frame_rates({}, nullptr);
        EXPECT_EQ(backend.frame_rates(), (std::vector<std::uint32_t>{60}));
    }
}

TEST(VideoSettings, AttachPushesSamplesAndFxaa) {
    struct Pushed {
        unsigned w, h;
        bool wide;
        unsigned samples;
        bool fxaa;
    };
    struct Case {
        Antialiasing mode;
        unsigned samples;
        bool fxaa;
    };
    const Case cases[] = {{Antialiasing::off, 1, false},
                          {Antialiasing::msaa2, 2, false},
                          {Antialiasing::msaa4, 4, false},
                          {Antialiasing::fxaa, 1, true}};
    for (const Case& c : cases) {
        // The width of 0 shows that the pushed 1920 is derived from the height and the widescreen
        // flag. FXAA goes out as a flag with one sample, never together with multisampling.
        GpuVideoBackend backend("", VideoSettings{true, {0, 1080}, c.mode, 60});
        std::vector<Pushed> pushed;
        backend.attach([&](unsigned w, unsigned h, bool wide, unsigned samples, bool fxaa) {
            pushed.push_back({w, h, wide, samples, fxaa});
        });
        // Attaching pushes the current settings at once, so the receiver need not wait for a
        // change; push sends them again even when nothing has changed.
        ASSERT_EQ(pushed.size(), 1u);
        EXPECT_EQ(pushed[0].w, 1920u);
        EXPECT_EQ(pushed[0].h, 1080u);
        EXPECT_TRUE(pushed[0].wide);
        EXPECT_EQ(pushed[0].samples, c.samples);
        EXPECT_EQ(pushed[0].fxaa, c.fxaa);
        backend.push();
        EXPECT_EQ(pushed.size(), 2u);
    }
}

TEST(VideoSettings, ApplyRewritesTheFileKeepingThePlayersLines) {
    TempDir dir;
    const std::string path = dir.path() + "/options.ini";
    // The mixed input shows what a rewrite normalises. The spaces around "=" vanish on the updated
    // line and "\r\n" becomes "\n", while the comment and the unknown key stay in place. Keys the
    // file lacks are added at the end.
    put(path, "# mine\nwidescreen = 0\nfoo=bar\r\n");
    GpuVideoBackend backend(path, VideoSettings{});
    backend.apply(VideoSettings{true, {0, 1440}, Antialiasing::fxaa, 60});
    EXPECT_EQ(slurp(path), "# mine\nwidescreen=1\nfoo=bar\nresolution=2560x1440\nantialiasing=fxaa\nframerate=60\n");
    // The new text is written to a file beside the target and renamed over it, so none may be left
    // after success.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(VideoSettings, WriteOptionsRewritesEveryLineOfAKey) {
    TempDir dir;
    const std::string path = dir.path() + "/options.ini";
    // Every line with the key is updated, so a later duplicate cannot bring the old value back
    // when the file is read. A commented-out setting, a line without "=" and an empty line pass
    // through as they are.
    put(path, "widescreen=0\n#widescreen=0\nnoequals\n\nwidescreen=0\n");
    ASSERT_TRUE(write_options(path, {{"widescreen", "1"}, {"framerate", "120"}}));
    EXPECT_EQ(slurp(path), "widescreen=1\n#widescreen=0\nnoequals\n\nwidescreen=1\nframerate=120\n");

    // A missing file gives the updates alone.
    const std::string fresh = dir.path() + "/fresh.ini";
    ASSERT_TRUE(write_options(fresh, {{"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(slurp(fresh), "a=1\nb=2\n");

    // A folder that does not exist cannot take the temporary file.
    EXPECT_FALSE(write_options(dir.path() + "/missing/options.ini", {{"a", "1"}}));
}

TEST(VideoSettings, OversizedFileIsLeftAlone) {
    TempDir dir;
    const std::string path = dir.path() + "/options.ini";
    // The padding is 2 << 20, or 2097152, bytes. Such a file is refused whole: rewriting only a
    // part of it would lose the player's text, so the call returns false and the bytes must be
    // identical afterwards.
    const std::string big = "widescreen=0\n" + std::string(2 << 20, '#') + "\n";
    put(path, big);
    EXPECT_FALSE(write_options(path, {{"widescreen", "1"}}));
    EXPECT_EQ(slurp(path), big);
}

TEST(VideoSettings, FailedRenameKeepsTheOldFile) {
    TempDir dir;
    // The target is a non-empty folder: the rename must fail and the
    // temporary file must go.
    const std::string path = dir.path() + "/options.ini";
    std::filesystem::create_directories(path + "/inner");
    // The folder around the target is writable, so here it is the last step that fails, unlike a
    // missing folder, where the temporary file cannot even be created.
    EXPECT_FALSE(write_options(path, {{"a", "1"}}));
    EXPECT_TRUE(std::filesystem::is_directory(path + "/inner"));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

TEST(VideoSettings, ParseOptionAcceptsOnlyItsKeysAndValues) {
    struct Case {
        const char* key;
        const char* value;
        bool ok;
    };
    // Widescreen takes any value, as "junk" simply reads as 0, while the other keys refuse what
    // they do not know. Keys must match exactly, including a trailing space. Reflections and
    // render_scale are refused here although read_options accepts them, so the reader has to deal
    // with those two itself.
    const Case cases[] = {{"widescreen", "1", true},      {"widescreen", "junk", true}, {"resolution", "640x480", true},
                          {"resolution", "100x100", false}, {"antialiasing", "msaa2", true},
                          {"antialiasing", "FXAA", false},  {"framerate", "60", true},  {"framerate", "120", true},
                          {"framerate", "90", false},       {"reflections", "1", false}, {"render_scale", "2", false},
                          {"resolution ", "640x480", false}};
    for (const Case& c : cases) {
        VideoSettings s;
        EXPECT_EQ(GpuVideoBackend::parse_option(c.key, c.value, s), c.ok) << c.key << "=" << c.value;
    }
}

// The numeric values read like the C library's atoi: leading white space
// of each kind and one sign are skipped, digits run up to the first
// character outside '0'..'9'.
TEST(VideoSettings, NumericValuesSkipLeadingSpaceAndOneSign) {
    struct Case {
        const char* value;
        bool widescreen;        // widescreen=value
        std::uint32_t rate;     // framerate=value; 7: refused, left as it was
    };
    // Several rows are picked to expose a loose digit test. '/' and ':' are the neighbours of '0'
    // and '9': taking ':' as 10 would turn "5:" into 60, and skipping '/' would turn "12/0" into
    // 120, both rates that are accepted. "-60" is not zero, so it switches widescreen on but is no
    // valid rate, and "+-60" stops at the second sign and reads as 0. The overlong number must
    // neither wrap to 0 nor land on a valid rate.
    const Case cases[] = {
        {" 60", true, 60},    {"\t120", true, 120}, {"\n60", true, 60},   {"\r120", true, 120},
        {"\v60", true, 60},   {"\f120", true, 120}, {"+120", true, 120},  {"-60", true, 7},
        {"-1", true, 7},      {"+-60", false, 7},   {" \t ", false, 7},   {"", false, 7},
        {"/", false, 7},      {":", false, 7},      {"0", false, 7},      {"9", true, 7},
        {"5:", true, 7},      {"12/0", true, 7},    {"120abc", true, 120}, {"1 20", true, 7},
        {"0060", true, 60},   {"99999999999999999999999", true, 7},
    };
    for (const Case& c : cases) {
        VideoSettings s;
        // Starting from the opposite value means that the parser has to write the flag for the
        // check to pass.
        s.widescreen = !c.widescreen;
        ASSERT_TRUE(GpuVideoBackend::parse_option("widescreen", c.value, s)) << c.value;
        EXPECT_EQ(s.widescreen, c.widescreen) << "widescreen=" << c.value;
        s.frame_rate = 7;
        EXPECT_EQ(GpuVideoBackend::parse_option("framerate", c.value, s), c.rate != 7) << "framerate=" << c.value;
        EXPECT_EQ(s.frame_rate, c.rate) << "framerate=" << c.value;
    }
}

// Reading options.ini at start-up, one case per file.
struct ReadCase {
    const char* name;
    const char* text;  // null: no file
    bool ok;
    const char* error;
    // Compared only when ok is true; the failing cases pass an empty record just to fill the
    // place.
    Options expected;
    const char* env_scale;  // VLR_MAC_RENDER_SCALE afterwards (null: unset)
    const char* printed;    // expected on standard output
};

// GoogleTest finds this by the type's namespace and prints the case's name in place of the raw
// bytes of the record, so it must stay in the same namespace as ReadCase.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadOptions : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadOptions, GivesTheRecordTheEnvironmentAndTheReport) {
    const ReadCase& c = GetParam();
    // The variable belongs to the whole process and read_options does not replace a value already
    // there, so one left by an earlier case would spoil this one.
    unsetenv("VLR_MAC_RENDER_SCALE");
    TempDir dir;
    const std::string path = dir.path() + "/options.ini";
    if (c.text) put(path, c.text);
    Options options;
    std::string error;
    ::testing::internal::CaptureStdout();
    const bool ok = read_options(path, options, error);
    // Messages still held in the C library's buffer must reach the capture before it is read.
    std::fflush(stdout);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(printed, c.printed);
    if (c.ok) {
        EXPECT_EQ(options.reflections, c.expected.reflections);
        EXPECT_EQ(options.resolution_given, c.expected.resolution_given);
        EXPECT_EQ(options.render_scale, c.expected.render_scale);
        EXPECT_EQ(options.video, c.expected.video);
    }
    // Checked for failing cases too: a refused file must leave the variable unset.
    const char* scale = std::getenv("VLR_MAC_RENDER_SCALE");
    if (c.env_scale) {
        ASSERT_NE(scale, nullptr);
        EXPECT_STREQ(scale, c.env_scale);
    } else {
        EXPECT_EQ(scale, nullptr);
    }
    // Reading a missing file also creates it with the default text, ready for the player to edit.
    if (!c.text) {
        EXPECT_EQ(slurp(path), kDefaultOptionsText);
    }
}

// These strings need static storage because the long_line case keeps bare pointers into them.
// Their order matters as well, since kLongLine is built from kLongKey.
const std::string kLongKey(300, 'k');
const std::string kLongLine = kLongKey + "=1\nwidescreen=1\n";
// Of the 300 characters the first 255 go with the first chunk, so the reported key is the
// remaining 45.
const std::string kLongPrinted = "macOS options: unsupported key " + std::string(300 - 255, 'k') + "\n";

// Without a resolution line the size is 640x480 times the scale: 2 gives 1280x960 and the default
// 3 gives 1920x1440. A given resolution wins and is kept as read, so 1366x768 and 120 reach the
// record unsnapped. A refused value or key costs one message and leaves the setting as it was,
// while a scale outside 1 to 4 fails the whole read. The scale is exported even if the file does
// not name it, but not when the file is missing, which is why "missing" and "defaults" differ.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadOptions,
    ::testing::Values(
        ReadCase{"missing", nullptr, true, "", Options{true, false, 3, {false, {1920, 1440}, Antialiasing::off, 60}},
                 nullptr, ""},
        ReadCase{"defaults", kDefaultOptionsText, true, "",
                 Options{true, true, 3, {false, {1920, 1440}, Antialiasing::off, 60}}, "3", ""},
        ReadCase{"scale_only", "render_scale=2\n", true, "",
                 Options{true, false, 2, {false, {1280, 960}, Antialiasing::off, 60}}, "2", ""},
        ReadCase{"everything", "reflections=0\r\nwidescreen=1  \nresolution=1366x768\nantialiasing=fxaa\nframerate=120\n",
                 true, "", Options{false, true, 3, {true, {1366, 768}, Antialiasing::fxaa, 120}}, "3", ""},
        ReadCase{"refused_values",
                 "resolution=100x100\nframerate=90\nantialiasing=FXAA\nresolution = 1920x1440\nfoo=1\n", true, "",
                 Options{true, false, 3, {false, {1920, 1440}, Antialiasing::off, 60}}, "3",
                 "macOS options: unsupported key resolution\nmacOS options: unsupported key framerate\n"
                 "macOS options: unsupported key antialiasing\nmacOS options: unsupported key resolution \n"
                 "macOS options: unsupported key foo\n"},
        ReadCase{"comments_and_blanks", "# widescreen=1\n\n   \nno equals here\nwidescreen=1\n", true, "",
                 Options{true, false, 3, {true, {1920, 1440}, Antialiasing::off, 60}}, "3", ""},
        ReadCase{"scale_zero", "render_scale=0\n", false, "render_scale must be between 1 and 4", Options{}, nullptr,
                 ""},
        ReadCase{"scale_nine", "widescreen=1\nrender_scale=9\n", false, "render_scale must be between 1 and 4",
                 Options{}, nullptr, ""},
        // A line longer than 255 characters is read in chunks: the key's first
        // 255 characters make a chunk without "=", the rest a chunk whose key is
        // the key's tail.
        ReadCase{"long_line", kLongLine.c_str(), true, "",
                 Options{true, false, 3, {true, {1920, 1440}, Antialiasing::off, 60}}, "3",
                 kLongPrinted.c_str()}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(ReadOptionsEnvironment, APlayersRenderScaleIsLeftAlone) {
    // The variable wins over the file for the environment alone: it stays at 4 while the record
    // still reports the file's 2.
    setenv("VLR_MAC_RENDER_SCALE", "4", 1);
    TempDir dir;
    put(dir.path() + "/options.ini", "render_scale=2\n");
    Options options;
    std::string error;
    ASSERT_TRUE(read_options(dir.path() + "/options.ini", options, error));
    EXPECT_STREQ(std::getenv("VLR_MAC_RENDER_SCALE"), "4");
    EXPECT_EQ(options.render_scale, 2u);
}

TEST(ReadOptionsEnvironment, UnwritableFolderStillGivesTheDefaults) {
    // The test before this one leaves the variable set, so it is cleared here.
    unsetenv("VLR_MAC_RENDER_SCALE");
    Options options;
    std::string error;
    // Neither reading nor creating the file can work here. Failing to write the defaults is not an
    // error: the call still succeeds and the record holds them.
    ASSERT_TRUE(read_options("/nonexistent-folder-for-options/options.ini", options, error));
    EXPECT_EQ(options.video.resolution, (Resolution{1920, 1440}));
}

}  // namespace
