// The car showroom over a licence record of any bytes (the input's first
// 1,036 bytes, padded with zeros) and a script of button words (the rest,
// four bytes a frame, at most 256 frames): construct, init, a control and a
// display each frame, then suspend and destroy. The miles may be any float
// and any item may be owned; every slot answers true or false, and whatever
// the script buys changes only the licence record.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "frontend/frontend_showroom.h"
#include "tests/frontend/widget_fixture.h"

namespace {

using namespace velora::platform;

bool accept(void*, std::uint32_t) { return true; }
bool answer(void*, std::uint32_t, const std::uint32_t*, std::size_t) { return true; }
bool loaded(void*, std::uint32_t, bool& ready) {
    ready = true;
    return true;
}

// Texts 0 to 933, each "T": the dialog's title (933) and the window's
// captions (497, 498) are there.
FrontendTextTable texts() {
    constexpr std::uint32_t kCount = 934;
    std::vector<std::uint8_t> file(8 + 4 * (kCount + 1), 0);
    std::vector<std::uint32_t> offsets;
    for (std::uint32_t i = 0; i < kCount; ++i) {
        offsets.push_back(static_cast<std::uint32_t>(file.size()));
        file.insert(file.end(), {'T', 0, 0, 0});
    }
    std::memcpy(file.data(), "txet", 4);
    const auto length = static_cast<std::uint32_t>(file.size());
    std::memcpy(file.data() + 4, &length, 4);
    std::memcpy(file.data() + 8, offsets.data(), 4 * offsets.size());
    FrontendTextTable table;
    table.parse(file.data(), file.size());
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::unique_ptr<FrontendSprites> sprites = [] {
        auto s = std::make_unique<FrontendSprites>();
        s->bind_timing(0x44, std::vector<FrontendSpriteTiming>(0xE0, {40, 0, 64, 48, 0}));
        return s;
    }();
    static const FrontendFontPack fonts = [] {
        FrontendFontPack pack = velora::widget_fixture::fuzz_font_pack(0);
        pack.fonts[0] = pack.fonts[9];
        pack.fonts[0].index = 0;
        return pack;
    }();
    static const FrontendTextTable table = texts();
    sprites->reset();

    std::vector<std::uint8_t> licence(1036, 0);
    const std::size_t head = size < licence.size() ? size : licence.size();
    if (head > 0) std::memcpy(licence.data(), data, head);
    std::vector<std::uint8_t> owner(4096, 0);
    std::vector<std::uint8_t> loader(52, 0), car(12, 0);
    velora::driving::PcUiNotifyGlobals notify;
    std::array<std::uint32_t, showroom::kItems> prices{};
    for (std::uint32_t i = 0; i < prices.size(); ++i) prices[i] = 10 * i;
    FrontendVehiclePreviewServices preview;
    preview.loader = velora::driving::Bytes(loader.data(), loader.size());
    preview.car = velora::driving::Bytes(car.data(), car.size());
    preview.call = answer;
    preview.model_ready = loaded;
    std::uint32_t last_action = 12;
    std::int32_t shown = 0;

    FrontendShowroom state;
    FrontendShowroomServices services;
    services.owner = owner.data();
    services.owner_size = owner.size();
    services.notify = &notify;
    services.licence = velora::driving::Bytes(licence.data(), licence.size());
    services.last_action = &last_action;
    services.fonts = &fonts;
    services.texts = &table;
    services.prices = &prices;
    services.preview = &preview;
    services.preview_shown = &shown;
    services.step = 1.0f;
    services.window_step = 1.0f;
    services.external.call = answer;
    if (!frontend_showroom_construct_4d4230(state, sprites.get(), last_action)) return 0;
    state.ui->sound.play = accept;
    frontend_showroom_init_4d4a30(state, services);
    std::size_t at = head;
    for (int frame = 0; frame < 256 && at + 4 <= size; ++frame, at += 4) {
        std::memcpy(&services.input.buttons, data + at, 4);
        services.fault_out = 0;
        std::uint32_t out = 0;
        if (!frontend_showroom_control_4d5880(state, services, out)) break;
        frontend_showroom_display_4d4350(state, services);
        sprites->tick(FrontendSpriteClock{1, 0, 0});
        if (out != 0) break;
    }
    frontend_showroom_suspend_4d4b70(state, services);
    frontend_showroom_destroy_4d5760(state, services);
    return 0;
}
