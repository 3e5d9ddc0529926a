// The frontend session over a synthetic installation: what open_frontend
// builds and links into the context, where it stops with which phase, what
// close_frontend takes down, the menu callbacks and the title movie clock.
#include "frontend/frontend_session.h"

#include <bit>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/audio_thread.h"
#include "app/autoplay.h"
#include "app/game_data.h"
#include "app/game_host.h"
#include "app/host_records.h"
#include "app/status_report.h"
#include "frontend/frontend_license_owners.h"
#include "frontend/frontend_title_widgets.h"
#include "runtime/native_runtime_context.h"
#include "support/pack_writers_frontend.h"
#include "support/sound_bank_writer.h"
#include "support/synthetic_image.h"
#include "support/synthetic_image_sound.h"
#include "support/synthetic_install.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora;
using test_support::SyntheticInstall;
using test_support::TempDir;

// Stands in for the sound device: it takes every block handed to it, reports no frames queued or
// submitted, and counts its opens and closes so that a test can check that the session pairs them.
class Output final : public runtime::AudioOutput {
public:
    // Set before the session opens, it makes open fail with a reason, which the session has to
    // pass on as its own error text. The attempt is still counted in opens.
    bool refuse = false;
    int opens = 0, closes = 0;
    bool open(std::string& error) override {
        ++opens;
        if (refuse) error = "no sound device";
        return !refuse;
    }
    bool submit(const std::vector<short>&, std::string&) override { return true; }
    void close() override { ++closes; }
    std::uint64_t submitted_frames() const override { return 0; }
    std::uint32_t queued_frames() const override { return 0; }
};

// A sound MENU.pak holds.
std::uint32_t menu_sound() { return static_cast<std::uint32_t>(platform::MenuAudio::menu_table().front().id); }

// Two entries are enough to tell the indices apart: PLAY is text 0 and QUIT is text 1, and the
// opening test reads text 1 back through the session's table.
std::vector<std::uint8_t> text_file() {
    return test_support::write_text_table({{'P', 'L', 'A', 'Y'}, {'Q', 'U', 'I', 'T'}});
}

// Everything open_frontend needs, kept apart from the gtest fixture so that a test can also build
// one on its own: the failing-step test makes a fresh one for each case. The context, host and
// font pack live here because the session and its links point into them, so they have to outlive
// an open session.
struct Rig {
    SyntheticInstall install;
    TempDir save;
    platform::RetailAssetStore store;
    std::unique_ptr<platform::NativeRuntimeContext> context = std::make_unique<platform::NativeRuntimeContext>();
    runtime::GameHost host;
    Output output;
    platform::FrontendFontPack fonts;
    runtime::FrontendSession session;
    // Stays null until open_frontend names a step, which is why the failing cases assert that it
    // is set before they compare its text.
    const char* phase = nullptr;
    std::string error;

    // The store is opened over files that are already written, yet the failing-step test removes
    // or replaces some of them afterwards and expects the open to notice. The save folder is a
    // path below the temporary directory that is not created here, so finding it after an open
    // shows that the open made it.
    Rig() {
        install.write("Text/English_US.bin", text_file());
        install.write("Sound/MENU.pak", test_support::write_menu_bank(false));
        install.write("Sound/FE.PAK", test_support::write_menu_bank(true));
        std::string e;
        EXPECT_TRUE(platform::retail_asset_store_open(store, install.root(), &e)) << e;
        host.context = context.get();
        host.audio_output = &output;
        host.save_folder = save.path() + "/Saves";
    }
    // Runs while all members are still alive, so the links and the audio thread are gone before
    // the host and context they use. It also runs after an open that failed, after no open at all,
    // and a second time in tests that close the frontend themselves; close_frontend has to accept
    // each of these.
    ~Rig() { runtime::close_frontend(host, *context, session); }

    // A null argument selects the rig's own font pack, so this helper cannot be used to open
    // without fonts; the case that needs that calls open_frontend directly.
    bool open(const platform::FrontendFontPack* with = nullptr) {
        return runtime::open_frontend(host, *context, store, with != nullptr ? with : &fonts, session, phase, error);
    }
};

struct Session : ::testing::Test, Rig {};

// A sound file of the installation: the name as given, else the one of the
// Sound folder that matches it ignoring letter case; a missing file or
// folder is refused with its reason.
TEST_F(Session, SoundFilesAreFoundIgnoringLetterCase) {
    const std::vector<std::uint8_t> menu = test_support::write_menu_bank(false);
    struct Case {
        const char* name;
        bool found;
        const char* error;
    };
    // The last name is a true prefix of MENU.pak and must still be refused: letter case may
    // differ, but the length may not.
    const Case cases[] = {
        {"MENU.pak", true, ""},
        {"menu.PAK", true, ""},
        {"fe.pak", true, ""},
        {"MENU.pa", false, "Sound/MENU.pa missing"},
    };
    // Set by hand because this test never opens the frontend, which would otherwise link the store
    // into the host.
    host.sound_store = &store;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes;
        std::string e;
        EXPECT_EQ(runtime::read_sound_file(host, c.name, bytes, e), c.found);
        if (c.found) EXPECT_FALSE(bytes.empty());
        else EXPECT_EQ(e, c.error);
        // Both banks lie in the same folder, so comparing the whole content shows that the match
        // returned MENU.pak's bytes and not merely some file.
        if (std::string(c.name) == "menu.PAK") { EXPECT_EQ(bytes, menu); }
    }
    std::vector<std::uint8_t> bytes;
    std::string e;
    std::filesystem::remove_all(install.path("Sound"));
    EXPECT_FALSE(runtime::read_sound_file(host, "menu.PAK", bytes, e));
    EXPECT_EQ(e, "Sound folder missing");
    host.sound_store = nullptr;
    // Cleared so that the message of the previous call, which is the same text, cannot satisfy the
    // next check. Having no store is reported just like a missing folder.
    e.clear();
    EXPECT_FALSE(runtime::read_sound_file(host, "MENU.pak", bytes, e));
    EXPECT_EQ(e, "Sound folder missing");
}

TEST_F(Session, TheReportsOwnerLineShowsBothLicenceScreensStorageOnceOpen) {
    TempDir home;
    runtime::fix_home(home.path());
    // Writes the whole final report with standard output captured and cuts out the one line that
    // starts with "license owners ", without its line break. If the line is absent the full output
    // is returned, so a failing comparison shows what was printed instead.
    const auto owner_line = [&] {
        runtime::GameData data;
        runtime::RuntimeBinding binding;
        mac_runtime::MacRendererStats stats;
        std::string device_error, summary;
        testing::internal::CaptureStdout();
        runtime::write_final_status_report(
            runtime::StatusReportInputs{host, *context, data, store, binding, stats, device_error, summary, 0});
        const std::string out = testing::internal::GetCapturedStdout();
        const std::size_t at = out.find("license owners ");
        return at == std::string::npos ? out : out.substr(at, out.find('\n', at) - at);
    };
    // The same helper is read before and after the open: both keys go from 0 to 1 while the rest
    // of the line stays the same, so the change comes from the owners that the open links.
    EXPECT_EQ(owner_line(), "license owners key21=0 key24=0 shared_missing=00000000 (effect provider pending)");
    ASSERT_TRUE(open()) << phase << ": " << error;
    EXPECT_EQ(owner_line(), "license owners key21=1 key24=1 shared_missing=00000000 (effect provider pending)");
}

// A pad recording still running when the frontend closes is closed with
// it: the records still buffered reach the file, and recording stops.
TEST_F(Session, CloseEndsAPadRecordingWithEveryRecordWritten) {
    TempDir dir;
    const std::string path = dir.path() + "/run.bin";
    runtime::InputReplay& replay = runtime::input_replay();
    // The replay state is shared by the whole process, so it is copied here and put back at the
    // end; otherwise later tests would inherit the recording.
    const runtime::InputReplay kept = replay;
    // Puts the replay straight into a running recording on a file of the test's own, without going
    // through whatever normally starts one.
    replay.loaded = true;
    replay.file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(replay.file, nullptr);
    replay.state = runtime::InputReplay::State::recording;
    runtime::PadSnapshot pad;
    pad.held = 5;
    for (int i = 0; i < 3; ++i) replay.filter(pad);
    runtime::close_frontend(host, *context, session);
    EXPECT_EQ(replay.state, runtime::InputReplay::State::off);
    EXPECT_EQ(replay.file, nullptr);
    // Each of the three filter calls adds one record. Writes through a FILE may sit in its buffer
    // until it is flushed or closed, so the full size on disk shows that the close wrote them out.
    EXPECT_EQ(std::filesystem::file_size(path), 3 * runtime::kReplayRecordBytes);
    if (replay.file != nullptr) std::fclose(replay.file);
    replay = kept;
}

TEST_F(Session, OpensOverTheTextsAndBothSoundBanksAndLinksTheContext) {
    ASSERT_TRUE(open()) << phase << ": " << error;
    // A reference into the context, not a copy, so the checks after close_frontend further down
    // see the links as they have become.
    const platform::NativeFrontendLinks& links = context->session;
    ASSERT_NE(session.widgets, nullptr);
    ASSERT_NE(session.owners, nullptr);
    EXPECT_EQ(links.title_widgets, session.widgets.get());
    EXPECT_EQ(links.license_owners, session.owners.get());
    EXPECT_EQ(links.text_table, &session.texts);
    EXPECT_STREQ(session.texts.get(1), "QUIT");
    EXPECT_EQ(context->frontend.font_pack, &fonts);
    // The widgets work in the context's title block.
    EXPECT_EQ(session.widgets->state().data, links.title_state.data());
    EXPECT_EQ(session.widgets->state().size, platform::title_state::kSize);

    EXPECT_EQ(context->frontend.save_folder, host.save_folder);
    EXPECT_TRUE(std::filesystem::is_directory(host.save_folder));
    EXPECT_EQ(session.owners->folder(), host.save_folder);

    EXPECT_TRUE(host.audio_open);
    EXPECT_EQ(output.opens, 1);
    EXPECT_TRUE(runtime::audio_thread().running());
    EXPECT_EQ(context->sound.ready, 1);
    EXPECT_TRUE(static_cast<bool>(context->sound.reader));
    EXPECT_EQ(host.menu_mixer.sound_manager, &context->sound);
    EXPECT_EQ(host.sound_store, &store);
    EXPECT_NE(links.effect.play, nullptr);
    EXPECT_NE(links.music.play, nullptr);
    EXPECT_NE(links.music.stop, nullptr);
    ASSERT_NE(links.rankings.call, nullptr);
    EXPECT_EQ(links.rankings.user, context.get());
    EXPECT_EQ(links.rankings.call(links.rankings.user, 1), 0u);  // the rankings are not built
    // Only the end of the path is compared, since the part before it depends on where the
    // temporary installation lies.
    const std::string movie = "mv/TitleScreen.bik";
    EXPECT_EQ(host.movie_path.substr(host.movie_path.size() - movie.size()), movie);

    // The widgets' menu sounds reach the menu mixer through the host.
    EXPECT_TRUE(session.widgets->play_effect(menu_sound()));

    // Closed explicitly, while the context and host can still be inspected. Callbacks and owner
    // pointers must be null afterwards, since the objects behind them belong to the session; the
    // text table, font pack, save folder and sound reader are expected to remain.
    runtime::close_frontend(host, *context, session);
    EXPECT_EQ(links.title_widgets, nullptr);
    EXPECT_EQ(links.license_owners, nullptr);
    EXPECT_EQ(links.effect.play, nullptr);
    EXPECT_EQ(links.music.play, nullptr);
    EXPECT_EQ(links.rankings.call, nullptr);
    EXPECT_EQ(context->sound.ready, 0);
    EXPECT_EQ(host.menu_mixer.sound_manager, nullptr);
    EXPECT_FALSE(host.audio_open);
    EXPECT_FALSE(runtime::audio_thread().running());
    EXPECT_EQ(output.closes, 1);
    // What stays known to the context.
    EXPECT_EQ(links.text_table, &session.texts);
    EXPECT_EQ(context->frontend.font_pack, &fonts);
    EXPECT_EQ(context->frontend.save_folder, host.save_folder);
    EXPECT_TRUE(static_cast<bool>(context->sound.reader));
}

TEST_F(Session, WithoutAHostSaveFolderTheHomesSaveGameFolderIsUsed) {
    host.save_folder.clear();
    ASSERT_TRUE(open()) << phase << ": " << error;
    const std::string tail = "/SaveGame";
    // Checked with an assertion that ends the test, because the subtraction below is unsigned: a
    // path shorter than the tail would wrap to a huge start position.
    ASSERT_GE(context->frontend.save_folder.size(), tail.size());
    EXPECT_EQ(context->frontend.save_folder.substr(context->frontend.save_folder.size() - tail.size()), tail);
}

TEST_F(Session, EachFailingStepStopsWithItsPhase) {
    struct Case {
        const char* name;
        // Applied after the rig is built and its store is open, and before the frontend is opened,
        // so each case breaks exactly one thing in an otherwise complete setup.
        std::function<void(Rig&)> spoil;
        const char* phase;
        const char* error;  // part of the error text
    };
    const Case cases[] = {
        {"no font pack", [](Rig&) {}, "frontend-text", "Missing frontend fonts"},
        {"no text table", [](Rig& s) { std::filesystem::remove(s.install.path("Text/English_US.bin")); },
         "frontend-text", ""},
        {"a text table that is no text table",
         [](Rig& s) { s.install.write("Text/English_US.bin", std::vector<std::uint8_t>(3, 0)); }, "frontend-text",
         ""},
        {"no MENU.pak", [](Rig& s) { std::filesystem::remove(s.install.path("Sound/MENU.pak")); }, "menu-audio",
         ""},
        {"no FE.PAK", [](Rig& s) { std::filesystem::remove(s.install.path("Sound/FE.PAK")); }, "menu-audio", ""},
        {"no audio output although both banks load", [](Rig& s) { s.host.audio_output = nullptr; }, "menu-audio",
         "no audio output"},
        {"an audio output that does not open", [](Rig& s) { s.output.refuse = true; }, "menu-audio",
         "no sound device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case keeps one case's damage out of the next. The fixture's own rig
        // stays unopened throughout this test.
        Rig s;
        c.spoil(s);
        const bool without_fonts = std::string(c.name) == "no font pack";
        const bool opened = without_fonts ? runtime::open_frontend(s.host, *s.context, s.store, nullptr, s.session,
                                                                   s.phase, s.error)
                                          : s.open();
        EXPECT_FALSE(opened);
        ASSERT_NE(s.phase, nullptr);
        EXPECT_STREQ(s.phase, c.phase);
        EXPECT_FALSE(s.error.empty());
        EXPECT_NE(s.error.find(c.error), std::string::npos) << s.error;
        // The exit code follows from the phase alone: 5 for "frontend-text" and 6 for
        // "menu-audio".
        EXPECT_EQ(runtime::frontend_exit_code(s.phase), std::string(c.phase) == "frontend-text" ? 5 : 6);
        // Nothing of a failed session is left linked, and no audio runs.
        EXPECT_EQ(s.context->session.title_widgets, nullptr);
        EXPECT_EQ(s.context->session.license_owners, nullptr);
        EXPECT_FALSE(s.host.audio_open);
        EXPECT_FALSE(runtime::audio_thread().running());
    }
}

// The menu callbacks without the audio thread: the pump runs on the calling
// thread.
struct Callbacks : ::testing::Test {
    std::unique_ptr<platform::NativeRuntimeContext> context = std::make_unique<platform::NativeRuntimeContext>();
    runtime::GameHost host;
    Output output;

    // Sets up by hand the little that the callbacks use: a context, an output marked as open and a
    // mixer with MENU.pak loaded. Clearing audio_open or audio_output later is how the tests
    // switch the pump off or make it fail.
    void SetUp() override {
        host.context = context.get();
        host.audio_output = &output;
        host.audio_open = true;
        std::string e;
        ASSERT_TRUE(host.menu_mixer.load(test_support::write_menu_bank(false), e)) << e;
    }
    // A command for a sound that MENU.pak does not hold.
    std::uint32_t foreign() {
        // Tries the ids from 1 to 0x7FE in turn, each on a newly loaded bank so that an earlier
        // command cannot influence the answer. Only a refusal that names another bank counts; ids
        // refused for a different reason are passed over. The result fits in the low 11 bits, so
        // it is also its own index into unplayed_effects.
        std::string e;
        for (std::uint32_t id = 1; id < 0x7FF; ++id) {
            if (id == 1193) continue;
            platform::MenuAudio probe;
            std::string err;
            EXPECT_TRUE(probe.load(test_support::write_menu_bank(false), err));
            if (!probe.command(id, err) && err.find("bank other than MENU.pak") != std::string::npos) return id;
        }
        // This marks the test as failed without stopping it, so a value still has to be returned.
        ADD_FAILURE() << "every sound is in MENU.pak";
        return 0;
    }
};

TEST_F(Callbacks, AnUnplayableMenuSoundEndsTheRunOnlyOnTheTitleScreen) {
    const std::uint32_t command = foreign();
    context->mode.current = 16;
    EXPECT_FALSE(runtime::menu_effect(&host, command));
    EXPECT_FALSE(host.host_failure);
    EXPECT_EQ(host.unplayed_effects[command & 0x7FF], 1u);
    EXPECT_TRUE(host.audio_error.empty());

    // In mode 32 the same command ends the run instead of being counted, so the counter keeps the
    // 1 it got from the call in mode 16.
    context->mode.current = 32;
    EXPECT_FALSE(runtime::menu_effect(&host, command));
    EXPECT_TRUE(host.host_failure);
    EXPECT_EQ(host.unplayed_effects[command & 0x7FF], 1u);
}

TEST_F(Callbacks, APlayableMenuSoundPlaysAndAFailedPumpEndsTheRun) {
    context->mode.current = 32;
    EXPECT_TRUE(runtime::menu_effect(&host, menu_sound()));
    EXPECT_FALSE(host.host_failure);
    // The sound is the one that has just played, so the refusal can only come from the pump, and
    // that failure sets host_failure.
    host.audio_open = false;  // the pump refuses
    EXPECT_FALSE(runtime::menu_effect(&host, menu_sound()));
    EXPECT_TRUE(host.host_failure);
}

// With audio closed the music calls run without a pump (one would fail
// here: there is no output either) and answer for themselves.
TEST_F(Callbacks, WithAudioClosedTheMusicCallsRunWithoutAPump) {
    host.audio_open = false;
    host.audio_output = nullptr;
    // Stopping succeeds with nothing playing and is not counted as a stop. The play call fails on
    // its track number, 0xFFFF, which the message shows as 65535; a failed track is counted and
    // described but does not end the run.
    EXPECT_TRUE(runtime::menu_music_stop(&host, 0x42FB40));
    EXPECT_EQ(host.music_stops, 0u);
    EXPECT_FALSE(runtime::menu_music_play(&host, 0x42FB00, 0xFFFF, 1));
    EXPECT_EQ(host.music_failed, 1u);
    EXPECT_EQ(host.music_error, "music: track 65535 outside 771AD8");
    EXPECT_FALSE(host.host_failure);
}

TEST_F(Callbacks, MenuPlatformAnswersOnlyTheSoundRoutineWithOneWord) {
    const std::uint64_t before = host.menu_mixer.counters().commands;
    const std::uint32_t two[] = {menu_sound(), menu_sound()};
    // A marker value: still finding 9 after the refused calls shows that menu_platform writes the
    // result only when it answers.
    std::uint32_t result = 9;
    // First the right routine with two words, then a neighbouring address with one word. Neither
    // may reach the mixer, so its command counter must not move until the call that has both
    // right.
    EXPECT_FALSE(runtime::menu_platform(&host, 0x4249F0, two, 2, result));
    EXPECT_FALSE(runtime::menu_platform(&host, 0x4249F1, two, 1, result));
    EXPECT_EQ(host.menu_mixer.counters().commands, before);
    EXPECT_EQ(result, 9u);
    EXPECT_TRUE(runtime::menu_platform(&host, 0x4249F0, two, 1, result));
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(host.menu_mixer.counters().commands, before + 1);
}

TEST_F(Callbacks, VolumesReachTheMusicAndTheSoundManager) {
    struct Case {
        std::uint32_t value;
        std::int32_t volume;
    } cases[] = {{200, 101}, {0xFFFE, 0}, {0x1FFFF, 0}, {0x7FFF, 16384}};
    for (const Case& c : cases) {
        EXPECT_TRUE(runtime::menu_volume(&host, 0x42EFA0, c.value));
        EXPECT_EQ(context->sound.effect_volume, c.volume) << c.value;
    }
    // This routine takes its volume as the bit pattern of a float, here 0x3F000000 for 0.5, unlike
    // the integer of the effect volume. An address that is neither of the two routines is refused.
    EXPECT_TRUE(runtime::menu_volume(&host, 0x42FC90, std::bit_cast<std::uint32_t>(0.5f)));
    EXPECT_FALSE(runtime::menu_volume(&host, 0x42F000, 1));
}

TEST_F(Callbacks, ATrackBeyondTheTableFailsWithItsNumber) {
    // The number is checked before anything is started: the failure is counted, the message names
    // the track, and music_started stays 0.
    EXPECT_FALSE(runtime::menu_music_play(&host, 0x42FB00, 9999, 1));
    EXPECT_EQ(host.music_error, "music: track 9999 outside 771AD8");
    EXPECT_EQ(host.music_failed, 1u);
    EXPECT_EQ(host.music_started, 0u);
    // Stopping music that does not play counts nothing.
    EXPECT_TRUE(runtime::menu_music_stop(&host, 0x42FB40));
    EXPECT_EQ(host.music_stops, 0u);
}

// The volumes with audio not open run no pump; with audio open a pump that
// fails refuses them. The effect volume needs a context.
TEST_F(Callbacks, VolumesWithoutAPumpOrAContext) {
    host.audio_open = false;
    EXPECT_TRUE(runtime::menu_volume(&host, 0x42FC90, std::bit_cast<std::uint32_t>(0.25f)));
    EXPECT_TRUE(runtime::menu_volume(&host, 0x42EFA0, 200));
    EXPECT_EQ(context->sound.effect_volume, 101);
    host.context = nullptr;
    // Had it been accepted, 300 would have stored (300 + 2) / 2 = 151, so the 101 left from the
    // earlier call shows that a refusal changes nothing. The same value is used again below for
    // the failing pump.
    EXPECT_FALSE(runtime::menu_volume(&host, 0x42EFA0, 300));
    EXPECT_EQ(context->sound.effect_volume, 101);
    host.context = context.get();
    host.audio_open = true;
    host.audio_output = nullptr;  // the pump refuses
    EXPECT_FALSE(runtime::menu_volume(&host, 0x42EFA0, 300));
    EXPECT_EQ(context->sound.effect_volume, 101);
    EXPECT_FALSE(runtime::menu_music_stop(&host, 0x42FB40));
    // Refused because of the pump, not because of the track, so it does not count as a failed
    // track and music_failed stays 0.
    EXPECT_FALSE(runtime::menu_music_play(&host, 0x42FB00, 1, 1));
    EXPECT_EQ(host.music_failed, 0u);
}

// The sound routine's call without its word is not answered; a sound that
// MENU.pak lacks outside the title, with no context, is counted unplayed.
TEST_F(Callbacks, MenuPlatformWithoutWordsAndAnEffectWithoutAContext) {
    std::uint32_t result = 9;
    // The count claims one word but the pointer is null; the call must be refused without reading
    // it.
    EXPECT_FALSE(runtime::menu_platform(&host, 0x4249F0, nullptr, 1, result));
    EXPECT_EQ(result, 9u);
    const std::uint32_t command = foreign();
    // Without a context there is no mode that could say the title is showing, so the missing sound
    // is treated as outside the title: counted, and the run goes on.
    host.context = nullptr;
    EXPECT_FALSE(runtime::menu_effect(&host, command));
    EXPECT_FALSE(host.host_failure);
    EXPECT_EQ(host.unplayed_effects[command & 0x7FF], 1u);
}

// A track of the image's table is read from the installation's Sound
// folder; without an installation, or without the file, it fails with the
// reason and counts the failure.
TEST_F(Callbacks, AMusicTrackIsReadFromTheInstallation) {
    const test_support::ImageStateScope image_state;
    std::string e;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&e)) << e;
    const std::string name = test_support::default_music_name(3);
    // No store is set on the host yet, so the track is known by name from the image's table but
    // there is nowhere to read it from.
    EXPECT_FALSE(runtime::menu_music_play(&host, 0x42FB00, 3, 0));
    EXPECT_EQ(host.music_error, "music: no installation to read " + name + " from");
    SyntheticInstall install;
    // Some other file is written so that the Sound folder exists; the failure is then about the
    // missing track and not about a missing folder.
    install.write("Sound/OTHER.ogg", {1, 2, 3});
    platform::RetailAssetStore store;
    ASSERT_TRUE(platform::retail_asset_store_open(store, install.root(), &e)) << e;
    host.sound_store = &store;
    EXPECT_FALSE(runtime::menu_music_play(&host, 0x42FB00, 3, 0));
    EXPECT_EQ(host.music_error, "Sound/" + name + " missing");
    // One failure from the call without a store and one from the call without the file.
    EXPECT_EQ(host.music_failed, 2u);
    EXPECT_EQ(host.music_started, 0u);
}

TEST(TitleMovieClock, APauseAdvancesTheMovieByOneFrameAndReportsAResume) {
    runtime::TitleMovieClock clock;
    const auto start = runtime::TitleMovieClock::Clock::time_point{} + std::chrono::seconds(100);
    clock.reset(start);
    // Starts out true so that the first advance has to write false itself.
    bool resumed = true;
    EXPECT_DOUBLE_EQ(clock.advance(start + std::chrono::milliseconds(50), resumed), 0.05);
    EXPECT_FALSE(resumed);
    testing::internal::CaptureStdout();
    // The clock has moved 500 ms since the last call, which is taken as a pause: the movie goes on
    // by 1/60 s to about 0.067 s instead of jumping to 0.55 s. The notice on standard output is
    // captured because its exact text is part of the check.
    EXPECT_DOUBLE_EQ(clock.advance(start + std::chrono::milliseconds(550), resumed), 0.05 + 1.0 / 60.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Title movie: resumed after window/scheduling pause\n");
    EXPECT_TRUE(resumed);
    // A clock that did not move leaves the movie where it is.
    EXPECT_DOUBLE_EQ(clock.advance(start + std::chrono::milliseconds(550), resumed), 0.05 + 1.0 / 60.0);
    // The resume is reported for a single call only; the next advance clears it again.
    EXPECT_FALSE(resumed);
    clock.reset(start);
    EXPECT_EQ(clock.seconds, 0.0);
}

TEST(FrontendTiming, AnimationsWithoutScenesAreRefused) {
    platform::FrontendSprites sprites;
    runtime::GameData data;
    // Neither the sprites nor the game data has been filled, so there are no scenes to take timing
    // from and the binding must report failure.
    EXPECT_FALSE(runtime::bind_frontend_timing(sprites, data));
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
