// A carousel record and a car preview object of any bytes (the input, cut
// or padded with zeros to 280 + 148 bytes): the carousel is ticked, stepped
// both ways, selected on its own words and released; the preview is
// selected, ticked, closed and suspended on its own index and colour.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "frontend/frontend_carousel.h"
#include "frontend/frontend_vehicle_preview.h"

namespace {

using namespace velora::platform;

std::vector<FrontendCarouselEntry> entries() {
    std::vector<FrontendCarouselEntry> out;
    // Entry 3 comes out as {0x2B0003, 30, 35}. The upper half of the first word is 0x2B, the
    // number the sprite timing is bound under below.
    for (std::uint32_t k = 0; k < 10; ++k) out.push_back({0x2B0000u | k, 10 * k, 10 * k + 5});
    return out;
}

bool accept(void*, std::uint32_t) { return true; }
bool answer(void*, std::uint32_t, const std::uint32_t*, std::size_t) { return true; }
bool loaded(void*, std::uint32_t model, bool& ready) {
    // Even model numbers report ready and odd ones do not, while the call itself succeeds for
    // both, so the input's index can reach either answer.
    ready = model % 2 == 0;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::unique_ptr<FrontendSprites> sprites = [] {
        auto s = std::make_unique<FrontendSprites>();
        s->bind_timing(0x2B, std::vector<FrontendSpriteTiming>(10, {100, 0, 64, 48, 0}));
        return s;
    }();
    static const std::vector<FrontendCarouselEntry> table_entries = entries();
    std::vector<std::uint8_t> record(carousel::kSize + vehicle_preview::kSize, 0);
    // A 300-byte input fills the 280 carousel bytes and the first 20 of the preview; the rest
    // keeps its zeros. The size test keeps memcpy away from an empty input's pointer.
    if (size > 0) std::memcpy(record.data(), data, size < record.size() ? size : record.size());
    // The view writes through to the record, so each call below starts from what the one before it
    // left.
    const velora::driving::Bytes view(record.data(), carousel::kSize);

    FrontendUiResources ui;
    ui.sprites = sprites.get();
    ui.step = 0.5f;
    ui.sound.play = accept;
    FrontendCarouselServices services{&ui, 0.5f, 0};
    const FrontendCarouselTable table{table_entries.data(), 0x5C9530, 10};
    frontend_carousel_tick_51be30(view, table, services);
    frontend_carousel_move(view, table, true, services);
    frontend_carousel_move(view, table, false, services);
    frontend_carousel_select_51bdb0(view, view.i32(carousel::kPrevious));
    frontend_carousel_tick_51be30(view, table, services);
    frontend_carousel_release_51bc30(view, services);
    frontend_carousel_init_51b7b0(view, table, view.u32(carousel::kFirst), view.u32(carousel::kInUse), services);
    // The lookup below casts this pointer back and only copies from it, so dropping const is
    // harmless. It succeeds only for the table's own address, 0x5C9530.
    services.user = const_cast<FrontendCarouselTable*>(&table);
    services.table = [](void* user, std::uint32_t guest, FrontendCarouselTable& out) {
        out = *static_cast<const FrontendCarouselTable*>(user);
        return guest == out.guest;
    };
    std::uint32_t eax = 0;
    // Read once before the loop: every routine gets the same three words, even after an earlier
    // one has changed the record.
    const std::uint32_t words[3] = {view.u32(carousel::kTable), view.u32(carousel::kFirst), view.u32(carousel::kInUse)};
    // Init, tick, select and release run again here, now picked by routine number, with release
    // last.
    for (std::uint32_t routine : {0x51B7B0u, 0x51BE30u, 0x51BB10u, 0x51BBA0u, 0x51BDB0u, 0x51BC30u})
        frontend_carousel_call(routine, view, words, 3, services, eax);

    const velora::driving::Bytes preview(record.data() + carousel::kSize, vehicle_preview::kSize);
    // The services hold views of these two buffers, so they must outlive every preview call.
    std::vector<std::uint8_t> loader(vehicle_loader::kSize, 0), car(vehicle_preview_car::kSize, 0);
    FrontendVehiclePreviewServices s;
    s.loader = velora::driving::Bytes(loader.data(), loader.size());
    s.car = velora::driving::Bytes(car.data(), car.size());
    s.call = answer;
    s.model_ready = loaded;
    frontend_vehicle_preview_tick_48c3f0(preview, s);
    // Clears a fault left by the first tick so the select starts without it. Close and suspend get
    // no such reset and run with whatever the second tick leaves.
    s.fault = 0;
    // The remainder keeps the index within 0 to 30 (100 becomes 7); colour and flag go in raw.
    frontend_vehicle_preview_select_48c290(preview, preview.u32(vehicle_preview::kIndex) % 31,
                                           preview.u32(vehicle_preview::kColour), preview.u32(vehicle_preview::kFlag), s);
    s.fault = 0;
    frontend_vehicle_preview_tick_48c3f0(preview, s);
    frontend_vehicle_preview_close_48c260(preview, s);
    frontend_vehicle_preview_suspend_48c450(preview, s);
    return 0;
}
