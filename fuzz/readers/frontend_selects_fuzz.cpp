// The transmission and the music select over guest words of any value: the
// input gives the music selection state (9 bytes), the random seed (4) and
// the licence's unlock bytes 40 to 79 (40), then frames of 19 bytes: the
// input snapshot (16) and one byte of either object to overwrite (offset
// u16, value), as game code may write into them. Both screens are built,
// started and run frame by frame until they leave or fail, then suspended.
// A byte view error is caught as the runtime's entries catch it.
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

#include "frontend/frontend_music.h"
#include "frontend/frontend_transmission.h"

namespace {

using namespace velora::platform;

bool accept(void*, std::uint32_t) { return true; }
bool play(void*, std::uint32_t, std::uint32_t, std::uint32_t) { return true; }
bool stop(void*, std::uint32_t) { return true; }

constexpr std::size_t kHead = 9 + 4 + 40;
constexpr std::size_t kFrame = 19;

template <class Run>
void guarded(Run&& run) {
    try {
        run();
    } catch (const std::exception&) {
        // The entry answers as for a failed slot.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::unique_ptr<FrontendSprites> sprites = [] {
        auto s = std::make_unique<FrontendSprites>();
        s->bind_timing(0x44, std::vector<FrontendSpriteTiming>(256, {2000, 0, 64, 48, 0}));
        return s;
    }();
    sprites->reset();
    std::vector<std::uint8_t> head(kHead, 0);
    if (size > 0) std::memcpy(head.data(), data, size < kHead ? size : kHead);

    FrontendUiResources ui;
    ui.sprites = sprites.get();
    ui.step = 1.0f;
    ui.sound.play = accept;
    std::vector<std::uint8_t> owner(kScreenOwnerSize, 0);
    velora::driving::PcFloatTransitionGlobals transitions;
    velora::driving::PcUiNotifyGlobals notify;
    std::uint32_t last_action = kNoAction;
    std::array<std::uint8_t, music_selection::kSize> selection{};
    std::memcpy(selection.data(), head.data(), selection.size());
    std::uint32_t seed = 0;
    std::memcpy(&seed, head.data() + 9, 4);
    std::vector<std::uint8_t> licence(kMusicLicenceSize, 0);
    std::memcpy(licence.data() + 40, head.data() + 13, 40);
    std::int32_t leave_code = 0;
    std::uint8_t transmission = 0;

    auto gear = std::make_unique<FrontendTransmission>();
    auto music = std::make_unique<FrontendMusic>();
    FrontendTransmissionServices ts;
    ts.ui = &ui;
    ts.owner = owner.data();
    ts.owner_size = owner.size();
    ts.transitions = &transitions;
    ts.last_action = &last_action;
    ts.leave_code = &leave_code;
    ts.transmission = &transmission;
    ts.step = 1.0f;
    FrontendMusicServices ms;
    ms.ui = &ui;
    ms.owner = owner.data();
    ms.owner_size = owner.size();
    ms.notify = &notify;
    ms.licence = licence.data();
    ms.last_action = &last_action;
    ms.selection = selection.data();
    ms.seed = &seed;
    ms.step = 1.0f;
    ms.hooks = {nullptr, play, stop};

    bool gear_on = frontend_transmission_construct_4dd410(*gear, last_action);
    bool music_on = frontend_music_construct_4c9a90(*music, last_action);
    // A slot that throws counts as failed, as the entries take it.
    if (gear_on) {
        gear_on = false;
        guarded([&] { gear_on = frontend_transmission_init_4dd250(*gear, ts); });
    }
    if (music_on) {
        music_on = false;
        guarded([&] { music_on = frontend_music_init_4c9790(*music, ms); });
    }

    for (std::size_t at = kHead; at + kFrame <= size && (gear_on || music_on); at += kFrame) {
        FrontendInputSnapshot input;
        std::memcpy(&input, data + at, sizeof input);
        const std::uint32_t offset = data[at + 16] | static_cast<std::uint32_t>(data[at + 17]) << 8;
        if (offset < gear->object.size()) gear->object[offset] = data[at + 18];
        else if (offset - gear->object.size() < music->object.size())
            music->object[offset - gear->object.size()] = data[at + 18];
        ui.error = 0;
        ts.input = input;
        ms.input = input;
        ms.random = (input.second & 0x10) != 0 ? 1 : 0;
        std::uint32_t out = 0;
        if (gear_on) {
            gear_on = false;
            guarded([&] { gear_on = frontend_transmission_control_4dd4a0(*gear, ts, out) && out == 0; });
        }
        if (music_on) {
            music_on = false;
            guarded([&] { music_on = frontend_music_control_4c9c20(*music, ms, out) && out == 0; });
        }
        sprites->tick({1, 0, 0});
    }
    ui.error = 0;
    guarded([&] { frontend_transmission_suspend_4dd2e0(*gear, ts); });
    guarded([&] { frontend_music_suspend_4c9910(*music, ms); });
    return 0;
}
