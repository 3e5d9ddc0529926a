/*
 * Plays small generated movies through TitleMovie and checks pictures, sound, looping and
 * refusals. Each test writes a file from a MoviePlan whose pixels and samples follow known
 * formulas, opens it, then calls advance with a clock in seconds until the frame count catches up.
 * Decoded sound gathers in samples(), which the caller has to empty between calls. Raw video in a
 * NUT container replaces the retail format, except in the last test, which needs a real
 * installation.
 */
#include "audio/title_movie.h"

#include "support/movie_writer.h"
#include "support/synthetic_image.h"
#include "support/synthetic_install.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace velora::platform {
namespace {

using test_support::MoviePlan;
using test_support::movie_pixel;
using test_support::movie_sample;

// The seam: raw RGBA video in NUT stands in for Bink.
TitleMovie seam_movie() { return TitleMovie("rawvideo", "nut"); }

// Returns the path even when writing failed. A function that returns a value cannot use ASSERT, so
// the failure is only recorded here and the caller's open fails after it.
std::string written(const test_support::TempDir& dir, const std::string& name, const MoviePlan& plan) {
    const std::string path = dir.file(name);
    std::string error;
    EXPECT_TRUE(test_support::write_movie(path, plan, &error)) << error;
    return path;
}

// The index counts from zero within one pass of the movie, so callers reduce a running frame
// number modulo plan.frames first. A failed ASSERT ends this helper at the first wrong byte but
// does not end the calling test.
void expect_picture(const TitleMovie& movie, int index, const MoviePlan& plan) {
    ASSERT_EQ(movie.picture().size(), static_cast<std::size_t>(plan.width * plan.height * 4));
    for (std::size_t k = 0; k < movie.picture().size(); ++k)
        ASSERT_EQ(movie.picture()[k], movie_pixel(index, k)) << "frame " << index << " byte " << k;
}

TEST(TitleMovieTest, SeamPlaysExactFramesAndLoopsPictureAndSound) {
    test_support::TempDir dir;
    const MoviePlan plan;
    const std::string path = written(dir, "movie.nut", plan);
    TitleMovie movie("rawvideo", "nut");
    std::string err;
    ASSERT_TRUE(movie.open(path, err)) << err;
    EXPECT_EQ(movie.width(), 16u);
    EXPECT_EQ(movie.height(), 8u);
    EXPECT_TRUE(movie.has_audio());
    // Opening already decodes the first picture, so the count starts at 1 before any advance.
    EXPECT_EQ(movie.frames(), 1u);
    expect_picture(movie, 0, plan);
    std::vector<std::int16_t> sound;
    // The samples stay queued until the caller clears them. Copying and then clearing after each
    // step builds one continuous recording of everything delivered.
    sound.insert(sound.end(), movie.samples().begin(), movie.samples().end());
    movie.samples().clear();

    // Clock zero asks for frame 1, which is already showing, so the call succeeds without moving.
    ASSERT_TRUE(movie.advance(0.0, err));
    EXPECT_EQ(movie.frames(), 1u);

    // Ten seconds at 30 frames a second is frame 301, reached 8 frames a call.
    std::uint64_t before = movie.frames();
    // From frame 1 to 301 is 300 frames. At 8 a call that takes 37 full calls, ending on frame
    // 297, and a 38th that adds the last 4. The limit of 60 stops the test if the count ever
    // ceases to grow.
    int calls = 0;
    while (movie.frames() < 301) {
        ASSERT_TRUE(movie.advance(10.0, err)) << err << " at frame " << movie.frames();
        EXPECT_EQ(movie.frames(), std::min<std::uint64_t>(before + 8, 301));
        before = movie.frames();
        sound.insert(sound.end(), movie.samples().begin(), movie.samples().end());
        movie.samples().clear();
        ++calls;
        ASSERT_LT(calls, 60);
    }
    EXPECT_EQ(calls, 38);
    // Frame 301 has index 300 counted from zero, and the remainder gives its place in the current
    // loop.
    expect_picture(movie, 300 % plan.frames, plan);
    // The movie has caught up with the clock, so repeating the same time adds no frame.
    ASSERT_TRUE(movie.advance(10.0, err));
    EXPECT_EQ(movie.frames(), 301u);

    // Length of one pass of the sound in single 16-bit values: at 30 frames a second each picture
    // covers 48000 / 30 = 1600 stereo pairs, or 3200 values.
    const std::size_t track = static_cast<std::size_t>(plan.frames) * (48000 / plan.rate) * 2;
    ASSERT_GT(sound.size(), 20 * track);  // the sound restarted with every loop
    // The expected value restarts at each multiple of the track length, so a gap, a repeat or a
    // leftover at a loop boundary shifts everything after it and fails here.
    for (std::size_t k = 0; k < sound.size(); ++k) ASSERT_EQ(sound[k], movie_sample(k % track)) << k;
    // The counter is in stereo pairs, hence the half, and it keeps its total although the queue
    // was cleared many times.
    EXPECT_EQ(movie.sound_frames(), sound.size() / 2);

    movie.close();
    EXPECT_FALSE(movie.is_open());
    EXPECT_TRUE(movie.picture().empty());
    EXPECT_EQ(movie.frames(), 0u);
}

TEST(TitleMovieTest, MovieWithoutSoundPlaysSilently) {
    test_support::TempDir dir;
    MoviePlan plan;
    // A sound rate of zero makes the writer's plan one without sound.
    plan.sound_rate = 0;
    TitleMovie movie = seam_movie();
    std::string err;
    ASSERT_TRUE(movie.open(written(dir, "silent.nut", plan), err)) << err;
    EXPECT_FALSE(movie.has_audio());
    // One second means frame 31. The calls reach 9, 17, 25 and 31, and the last two find nothing
    // left to do.
    for (int k = 0; k < 6; ++k) ASSERT_TRUE(movie.advance(1.0, err)) << err;
    EXPECT_EQ(movie.frames(), 31u);
    EXPECT_TRUE(movie.samples().empty());
    expect_picture(movie, 30 % plan.frames, plan);
}

TEST(TitleMovieTest, ConsumerThatTakesNoSoundStallsTheMovie) {
    test_support::TempDir dir;
    TitleMovie movie = seam_movie();
    std::string err;
    ASSERT_TRUE(movie.open(written(dir, "movie.nut", MoviePlan{}), err)) << err;
    bool stalled = false;
    // The queue is never cleared here. Three seconds is frame 91, worth about 91 * 3200 = 291200
    // values, well over the 192000 checked below, and 12 calls would be enough to get there, so
    // the stall comes before the 20 calls run out.
    for (int k = 0; k < 20 && !stalled; ++k) {
        if (!movie.advance(3.0, err)) {
            EXPECT_EQ(err, "title audio consumer stalled");
            stalled = true;
        }
    }
    EXPECT_TRUE(stalled);
    // 192000 values are two seconds of 48 kHz stereo, the most that may wait unread.
    EXPECT_LE(movie.samples().size(), 192000u);
    EXPECT_TRUE(movie.is_open());  // a failed advance leaves it open
}

// A second sound track's packets are passed over: the sound is the one
// track's, once.
TEST(TitleMovieTest, SecondSoundTrackIsPassedOver) {
    test_support::TempDir dir;
    MoviePlan plan;
    plan.sound_tracks = 2;
    TitleMovie movie = seam_movie();
    std::string err;
    ASSERT_TRUE(movie.open(written(dir, "two_tracks.nut", plan), err)) << err;
    ASSERT_TRUE(movie.has_audio());
    std::vector<std::int16_t> sound(movie.samples().begin(), movie.samples().end());
    movie.samples().clear();
    // Quarter-second steps ask for frames 8, 16, 23 and 31. No step exceeds the 8 frames a call
    // can deliver, so each call catches up completely.
    for (int k = 1; k <= 4; ++k) {
        ASSERT_TRUE(movie.advance(k * 0.25, err)) << err;
        sound.insert(sound.end(), movie.samples().begin(), movie.samples().end());
        movie.samples().clear();
    }
    EXPECT_EQ(movie.frames(), 31u);
    expect_picture(movie, 30 % plan.frames, plan);
    const std::size_t track = static_cast<std::size_t>(plan.frames) * (48000 / plan.rate) * 2;
    // More than one full pass is required so that the comparison below also crosses a loop
    // boundary. Packets of the second track slipping in would break the sequence.
    ASSERT_GT(sound.size(), track);
    for (std::size_t k = 0; k < sound.size(); ++k) ASSERT_EQ(sound[k], movie_sample(k % track)) << k;
    EXPECT_EQ(movie.sound_frames(), sound.size() / 2);
}

// Text before a colon could be taken for a protocol name, as in "file:", so an ordinary file name
// containing one has to open too.
TEST(TitleMovieTest, PathWithAColonIsAPlainFile) {
    test_support::TempDir dir;
    TitleMovie movie = seam_movie();
    std::string err;
    EXPECT_TRUE(movie.open(written(dir, "title:screen.nut", MoviePlan{}), err)) << err;
}

TEST(TitleMovieTest, OpenRefusals) {
    test_support::TempDir dir;
    const std::string nut = written(dir, "movie.nut", MoviePlan{});
    MoviePlan mp4;
    mp4.container = "mp4";
    mp4.video_codec = "mpeg4";
    mp4.sound_rate = 0;  // MP4 holds no raw PCM
    const std::string mpeg4 = written(dir, "movie.mp4", mp4);
    // Strlen leaves out the terminating zero, so the files hold the text alone.
    const auto text = [](const char* s) { return std::vector<std::uint8_t>(s, s + std::strlen(s)); };
    // Both lists name movie.nut, which exists beside them and is playable. The refusals below
    // therefore cannot come from a missing target.
    test_support::write_bytes(dir.file("list.m3u8"),
                              text("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nmovie.nut\n#EXT-X-ENDLIST\n"));
    test_support::write_bytes(dir.file("list.ffconcat"), text("ffconcat version 1.0\nfile 'movie.nut'\n"));
    // A playable movie under the name that img%03d.png gives for number 1. Opening that pattern
    // must fail, which shows that it is taken literally and not expanded into a sequence.
    test_support::write_bytes(dir.file("img001.png"), test_support::read_bytes(nut));
    // One pixel beyond the limit of 1920 by 1080 in a single direction, with the other side kept
    // at 2 so the files stay small.
    MoviePlan wide;
    wide.width = 1921;
    wide.height = 2;
    wide.frames = 2;
    const std::string too_wide = written(dir, "wide.nut", wide);
    MoviePlan high = wide;
    high.width = 2;
    high.height = 1081;
    const std::string too_high = written(dir, "high.nut", high);
    MoviePlan widest = wide;
    widest.width = 1920;
    // The accepted sizes need a usable frame rate as well, and two frames can leave the average
    // rate unknown, so these have six.
    widest.frames = 6;
    widest.sound_rate = 0;
    const std::string at_widest = written(dir, "widest.nut", widest);
    MoviePlan highest = high;
    highest.height = 1080;
    highest.frames = 6;
    highest.sound_rate = 0;
    const std::string at_highest = written(dir, "highest.nut", highest);
    // The rates lie on either side of the limit: 120 is accepted and 240 refused. Both files last
    // the same time, 4 / 120 = 8 / 240 of a second.
    MoviePlan fast;
    fast.rate = 120;
    fast.frames = 4;
    fast.sound_rate = 0;
    const std::string at_120 = written(dir, "fast.nut", fast);
    MoviePlan faster = fast;
    faster.rate = 240;
    faster.frames = 8;
    const std::string at_240 = written(dir, "faster.nut", faster);
    // A wave file: one second of 48 kHz 16-bit stereo sound and no picture.
    std::vector<std::uint8_t> wave_bytes;
    // Appends the low n bytes of v, lowest first, as the wave format wants. For example, 48000 is
    // 0xBB80, so put(48000, 4) appends 80 BB 00 00.
    const auto put = [&](std::uint32_t v, int n) {
        for (int k = 0; k < n; ++k) wave_bytes.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    };
    const std::uint32_t sound_bytes = 48000 * 4;
    wave_bytes.insert(wave_bytes.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data header make 36, and the samples follow.
    put(36 + sound_bytes, 4);
    wave_bytes.insert(wave_bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // The format chunk in order: its size of 16, PCM, two channels, the sample rate, bytes a
    // second, 4 bytes for each stereo pair and 16 bits a sample.
    put(16, 4), put(1, 2), put(2, 2), put(48000, 4), put(48000 * 4, 4), put(4, 2), put(16, 2);
    wave_bytes.insert(wave_bytes.end(), {'d', 'a', 't', 'a'});
    put(sound_bytes, 4);
    for (std::uint32_t k = 0; k < sound_bytes / 2; ++k) put(static_cast<std::uint16_t>(movie_sample(k)), 2);
    const std::string wav = dir.file("sound.wav");
    test_support::write_bytes(wav, wave_bytes);

    struct Case {
        const char* name;
        const char* seam;  // the seam's container; null: the retail settings
        std::string path;
        const char* error;  // null: opens
    };
    // Naming the container that fits, as with "wav" and "mov", gets the file past the container
    // stage, so the refusal comes from its streams. The sizes and rates at the limit have no error
    // text and must open.
    const Case cases[] = {
        {"sound only", "wav", wav, "title movie has no video stream"},
        {"MPEG-4 file", nullptr, mpeg4, "title movie is not retail Bink video"},
        {"MPEG-4 file in the seam's settings", "mov", mpeg4, "title movie is not retail Bink video"},
        {"HLS playlist", nullptr, dir.file("list.m3u8"), "cannot open original title movie"},
        {"HLS playlist, seam", "nut", dir.file("list.m3u8"), "cannot open original title movie"},
        {"concat list", nullptr, dir.file("list.ffconcat"), "cannot open original title movie"},
        {"concat list, seam", "nut", dir.file("list.ffconcat"), "cannot open original title movie"},
        {"image sequence", "nut", dir.file("img%03d.png"), "cannot open original title movie"},
        {"the seam's file, default settings", nullptr, nut, "cannot open original title movie"},
        {"missing file", nullptr, dir.file("none.bik"), "cannot open original title movie"},
        {"too wide", "nut", too_wide, "title movie dimensions outside bounds"},
        {"too high", "nut", too_high, "title movie dimensions outside bounds"},
        {"1920 wide", "nut", at_widest, nullptr},
        {"1080 high", "nut", at_highest, nullptr},
        {"120 frames a second", "nut", at_120, nullptr},
        {"240 frames a second", "nut", at_240, "invalid title movie rate"},
        {"a file: name kept as it is", "nut", "file:" + nut, nullptr},
    };
    for (const Case& c : cases) {
        // Without a seam the default constructor is used, so the same file can be tried with both
        // settings, as the playlists are.
        TitleMovie movie = c.seam != nullptr ? TitleMovie("rawvideo", c.seam) : TitleMovie();
        std::string err;
        const bool opened = movie.open(c.path, err);
        if (c.error == nullptr) {
            EXPECT_TRUE(opened) << c.name << ": " << err;
            continue;
        }
        EXPECT_FALSE(opened) << c.name;
        EXPECT_EQ(err, c.error) << c.name;
        // A refused open must not leave the movie half open.
        EXPECT_FALSE(movie.is_open()) << c.name;
    }
}

TEST(TitleMovieTest, MovieShorterThanOneCallLoopsWithinTheCall) {
    test_support::TempDir dir;
    MoviePlan plan;
    plan.frames = 3;
    plan.sound_rate = 0;
    TitleMovie movie = seam_movie();
    std::string err;
    ASSERT_TRUE(movie.open(written(dir, "short.nut", plan), err)) << err;
    // Frames 2 to 9 in one call run through the three-frame movie three times.
    ASSERT_TRUE(movie.advance(1.0, err)) << err;
    EXPECT_EQ(movie.frames(), 9u);
    expect_picture(movie, 8 % plan.frames, plan);
    // The clock still asks for frame 31, so the same time brings another 8 frames. Index 16 is 16
    // % 3 = 1, which shows that the second call resumed in the middle of a pass.
    ASSERT_TRUE(movie.advance(1.0, err)) << err;
    EXPECT_EQ(movie.frames(), 17u);
    expect_picture(movie, 16 % plan.frames, plan);
}

// A damaged movie is refused with its reason: at open when the damage
// reaches the headers or the first frames, by advance (leaving the movie
// open) when it lies further on.
TEST(TitleMovieTest, DamagedMovieFileIsRefusedWithItsReason) {
    test_support::TempDir dir;
    MoviePlan plan;
    plan.frames = 4;
    const std::vector<std::uint8_t> bytes = test_support::read_bytes(written(dir, "whole.nut", plan));
    // Each frame's pixels are a run found nowhere else in the file; the
    // sound repeats, so its last packet is the last place the run occurs.
    const auto frame_at = [&](int index) {
        // The video is stored raw, so the frame's 16 * 8 * 4 = 512 pixel bytes appear in the file
        // as they are, and their offset says where to cut.
        std::vector<std::uint8_t> run;
        for (std::size_t k = 0; k < static_cast<std::size_t>(plan.width * plan.height * 4); ++k)
            run.push_back(movie_pixel(index, k));
        const auto at = std::search(bytes.begin(), bytes.end(), run.begin(), run.end());
        EXPECT_NE(at, bytes.end()) << "frame " << index;
        return static_cast<std::size_t>(at - bytes.begin());
    };
    // Looks for 200 values, 400 bytes with the low byte first, beginning at the given value of the
    // track.
    const auto last_sound_at = [&](std::size_t sample) {
        std::vector<std::uint8_t> run;
        for (std::size_t k = 0; k < 200; ++k) {
            const auto s = static_cast<std::uint16_t>(movie_sample(sample + k));
            run.push_back(static_cast<std::uint8_t>(s));
            run.push_back(static_cast<std::uint8_t>(s >> 8));
        }
        const auto at = std::find_end(bytes.begin(), bytes.end(), run.begin(), run.end());
        EXPECT_NE(at, bytes.end());
        return static_cast<std::size_t>(at - bytes.begin());
    };
    const std::size_t third = frame_at(2);
    const std::size_t fourth = frame_at(3);
    // Skips the sound of three frames, 3 * 1600 * 2 = 9600 values, to reach the start of the
    // fourth frame's sound.
    const std::size_t last_sound = last_sound_at(3 * (48000 / plan.rate) * 2);
    // The cuts assume that frames lie in the file in playing order.
    ASSERT_LT(third, fourth);

    struct Case {
        const char* name;
        // A cut at an offset plus 101 leaves 101 bytes of that run: part of a picture, or 50 sound
        // values and half of another.
        std::size_t keep;  // bytes left of the file
        bool opens;
        const char* error;
    };
    const Case cases[] = {
        {"cut inside the headers", 100, false, "cannot open original title movie"},
        // Two frames leave the average frame rate unknown.
        {"cut just before the third frame", third - 1, false, "invalid title movie rate"},
        {"cut inside the third frame's pixels", third + 101, true, "title movie packet rejected"},
        {"cut inside the fourth frame's header", fourth - 1, true, "title movie read failed"},
        {"cut at an odd byte of the last sound packet", last_sound + 101, true, "Bink audio decode failed"},
        {"whole file", bytes.size(), true, nullptr},
    };
    for (const Case& c : cases) {
        // Checked before the copy, because an iterator past the end of bytes would be undefined
        // behaviour.
        ASSERT_LE(c.keep, bytes.size()) << c.name;
        // The same name is overwritten for each case. The previous movie was destroyed at the end
        // of its pass, so it no longer holds the file.
        const std::string path = dir.file("damaged.nut");
        test_support::write_bytes(path, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + c.keep));
        TitleMovie movie = seam_movie();
        std::string err;
        const bool opened = movie.open(path, err);
        ASSERT_EQ(opened, c.opens) << c.name << ": " << err;
        if (!opened) {
            EXPECT_EQ(err, c.error) << c.name;
            EXPECT_FALSE(movie.is_open()) << c.name;
            continue;
        }
        // Two seconds run the whole movie through several times.
        std::string failure;
        // Clearing the queue before each call keeps the stall error out of the way, and the loop
        // ends at the first failure so that its reason is the one compared.
        for (int k = 1; k <= 8 && failure.empty(); ++k) {
            movie.samples().clear();
            // The loop and the checks take an empty string to mean success, so a failure without a
            // message is given a text of its own.
            if (!movie.advance(k * 0.25, err)) failure = err.empty() ? "(empty)" : err;
        }
        if (c.error == nullptr) {
            EXPECT_EQ(failure, "") << c.name;
            // Two seconds at 30 frames a second give 60 frames after the first one, which is 15
            // passes of the four-frame movie.
            EXPECT_EQ(movie.frames(), 61u) << c.name;
        } else {
            EXPECT_EQ(failure, c.error) << c.name;
            EXPECT_TRUE(movie.is_open()) << c.name;
        }
    }
}

TEST(TitleMovieTest, ClockOutsideTheDayIsRefused) {
    test_support::TempDir dir;
    TitleMovie movie = seam_movie();
    std::string err;
    // Before open even time zero is refused, with the same message as a bad time.
    EXPECT_FALSE(movie.advance(0.0, err));
    EXPECT_EQ(err, "invalid title movie clock");
    ASSERT_TRUE(movie.open(written(dir, "movie.nut", MoviePlan{}), err)) << err;
    // NaN compares false with everything, so it needs a check that a plain test for too small or
    // too large would not give. The last value is half a second more than the 86400 seconds of a
    // day.
    for (const double t : {-0.5, std::nan(""), std::numeric_limits<double>::infinity(), 86400.5}) {
        EXPECT_FALSE(movie.advance(t, err)) << t;
        EXPECT_EQ(err, "invalid title movie clock");
    }
    // The refused times did no lasting harm: the next valid one still plays.
    EXPECT_TRUE(movie.advance(0.1, err)) << err;
}

TEST(TitleMovieTest, RetailMovieOpensWhenAnInstallationIsGiven) {
    const char* root = std::getenv("VLR_TEST_GAME_ROOT");
    // Unset and empty both count as no installation, and the skip leaves the test here before a
    // path is built.
    if (root == nullptr || *root == '\0') GTEST_SKIP() << "VLR_TEST_GAME_ROOT not set";
    TitleMovie movie;
    std::string err;
    ASSERT_TRUE(movie.open(std::string(root) + "/mv/TitleScreen.bik", err)) << err;
    EXPECT_GE(movie.frames(), 1u);
    // The real movie's contents are not known to the test, so it asks only that one second plays
    // without an error.
    ASSERT_TRUE(movie.advance(1.0, err)) << err;
}

}  // namespace
}  // namespace velora::platform
