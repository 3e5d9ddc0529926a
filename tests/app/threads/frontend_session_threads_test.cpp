// The frontend session opened and closed with the real audio thread: the
// thread starts inside open_frontend, mixes the menu sounds and the sound
// manager while the main thread presents and plays, and close_frontend
// takes the session down under it. Built and run under ThreadSanitizer as
// its own step of the test command.
#include "app/audio_thread.h"
#include "app/game_host.h"
#include "audio/menu_audio.h"
#include "frontend/frontend_session.h"
#include "frontend/frontend_title_widgets.h"
#include "runtime/native_runtime_context.h"

#include "support/accepting_presenter.h"
#include "support/pack_writers_frontend.h"
#include "support/sound_bank_writer.h"
#include "support/synthetic_image.h"
#include "support/synthetic_install.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace velora;

class CountingOutput final : public runtime::AudioOutput {
public:
    std::atomic<std::uint64_t> frames{0};
    int opens = 0, closes = 0;
    bool open(std::string&) override {
        ++opens;
        return true;
    }
    bool submit(const std::vector<short>& block, std::string&) override {
        frames += block.size() / 2;
        return true;
    }
    void close() override { ++closes; }
    std::uint64_t submitted_frames() const override { return frames.load(); }
    std::uint32_t queued_frames() const override { return 0; }
};

TEST(FrontendSessionThreads, OpenAndCloseWithTheAudioThreadMixing) {
    std::string error;
    ASSERT_TRUE(test_support::install_default_synthetic_image(&error)) << error;
    test_support::SyntheticInstall install;
    test_support::TempDir save;
    install.write("Text/English_US.bin", test_support::write_text_table({{'P', 'L', 'A', 'Y'}}));
    install.write("Sound/MENU.pak", test_support::write_menu_bank(false));
    install.write("Sound/FE.PAK", test_support::write_menu_bank(true));
    platform::RetailAssetStore store;
    ASSERT_TRUE(platform::retail_asset_store_open(store, install.root(), &error)) << error;
    platform::FrontendFontPack fonts;
    const auto menu_sound = static_cast<std::uint32_t>(platform::MenuAudio::menu_table().front().id);

    auto context = std::make_unique<platform::NativeRuntimeContext>();
    runtime::GameHost host;
    test_support::SlowPresenter presenter;
    CountingOutput output;
    host.context = context.get();
    host.presenter = &presenter;
    host.audio_output = &output;
    host.save_folder = save.path() + "/Saves";

    // Two sessions in a row: the second starts a new thread over the state
    // the first one's close left.
    for (int session_number = 0; session_number < 2; ++session_number) {
        SCOPED_TRACE(session_number);
        runtime::FrontendSession session;
        const char* phase = nullptr;
        ASSERT_TRUE(runtime::open_frontend(host, *context, store, &fonts, session, phase, error))
            << phase << ": " << error;
        ASSERT_TRUE(runtime::audio_thread().running());
        const std::uint64_t pumps = runtime::audio_thread().pumps();
        for (std::uint32_t frame = 0; frame < 60; ++frame) {
            if (frame % 5 == 0) { EXPECT_TRUE(session.widgets->play_effect(menu_sound)); }
            if (frame % 20 == 0) context->sound.effect_42f0d0(1 | 0x800);
            runtime::frame_call(&host, 0x449050, nullptr, 0);
            ASSERT_FALSE(host.host_failure) << host.audio_error;
        }
        EXPECT_GT(runtime::audio_thread().pumps(), pumps);
        runtime::close_frontend(host, *context, session);
        EXPECT_FALSE(runtime::audio_thread().running());
        EXPECT_FALSE(runtime::audio_main_holds());
        EXPECT_FALSE(host.audio_open);
        EXPECT_EQ(host.menu_mixer.sound_manager, nullptr);
        EXPECT_EQ(context->sound.ready, 0);
    }
    EXPECT_FALSE(runtime::audio_thread().failed());
    EXPECT_EQ(output.opens, 2);
    EXPECT_EQ(output.closes, 2);
    EXPECT_GT(output.frames.load(), 0u);
}

}  // namespace
