// One race frame of the HUD, set up for its init and its frames: the tests
// keep its device calls and picture, the benchmark times its frames.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "d3d9/pc_d3d9_device.h"
#include "hud/navi_n.h"
#include "hud/race_hud_runtime.h"
#include "race/race_hud_sprites.h"
#include "race/sprite_2d_entries.h"
#include "runtime/frontend_records.h"
#include "runtime/native_runtime_context.h"
#include "support/sprite_bank_writers.h"
#include "support/sprite_target_rig.h"

namespace velora::test_support {

using platform::FrontendSprites;
using platform::FrontendSpriteTiming;
using platform::NativeRaceHudRuntime;
using platform::NativeRuntimeContext;
using platform::NativeSprite2d;
using platform::NaviPubServices;
using platform::PcD3D9Device;
using platform::PcRaceMemory;
using platform::PcSprite2dState;

// The player's car at `car` in object slot 8, on stage 6 of the course
// table at 0xB00000 (one stage), with its cluster's read-outs (187.4 at half
// throttle, 6400 rpm in gear 4) over the limits record at `limits`.
inline void place_player_car(PcRaceMemory& memory, std::uint32_t car, std::uint32_t limits) {
    memory.put32(0x799D18, car);
    memory.put32(car, 8);
    memory.put32(0x799B38 + 60 * 8, car);
    memory.put32(car + 0x68, 6);
    memory.put32(0x635F2C, 0xFFFFFFFFu);
    memory.put32(0x7D33BC, 0xB00000);
    memory.put32(0x7D33C4, 1);
    memory.put32(0xB00004, 6);
    memory.put32(car + 0x2B4, limits);
    memory.put32(limits + 0x10A0, 6);
    memory.putf(car + 0x1F8, 187.4f);
    memory.putf(car + 0xE68, 0.5f);
    memory.put32(car + 0x20C, 6400);
    memory.put32(car + 0x208, 4);
    memory.put8(car + 0x13, 1);
}

// The race the frame shows: the player in object slot 8, on stage 6 of a
// one-stage course table, in a running time-attack race with the countdown
// under way, over the HUD bank (four textures, two images, a two-frame
// animation) loaded on `device`; `error` tells why the bank did not load.
struct HudRaceFrame {
    static constexpr std::uint32_t kCar = 0x900000, kLimits = 0xA00000, kHudBank = 0x2C;

    PcD3D9Device& device;
    Sprite2dTargetRig rig{device};
    std::unique_ptr<NativeRuntimeContext> context = std::make_unique<NativeRuntimeContext>();
    PcRaceMemory memory;
    std::vector<std::vector<std::uint8_t>> owned;
    NaviPubServices s;
    std::string error;

    void block(std::uint32_t guest, std::uint32_t length) {
        owned.emplace_back(length, 0);
        memory.map(guest, owned.back().data(), length);
    }

    explicit HudRaceFrame(PcD3D9Device& d) : device(d) {
        NativeRaceHudRuntime& hud = native_race_hud(*context);
        NativeSprite2d& rt = native_sprite2d(*context);
        for (std::uint32_t b = 0; b < platform::kSpriteBankCount; ++b) rt.bank_status[b] = "test";
        XstPlan plan;
        for (std::uint8_t k = 0; k < 4; ++k) plan.textures.push_back({small_dds(k)});
        plan.images = {{0, 0, 0, 16, 16}, {1, 0, 0, 8, 8}};
        PcSprite2dState& s2 = rt.sprite_state;
        if (!pc_sprite_bank_load_xst(s2.banks[kHudBank], device, write_xst(plan).bytes, error) ||
            !pc_sprite_bank_load_animation(
                s2.banks[kHudBank], kHudBank,
                write_ani(simple_ani(3)).bytes, error))
            return;
        FrontendSprites& sprites = context->frontend.sprites;
        sprites.bind_timing(kHudBank, std::vector<FrontendSpriteTiming>(0x120, {30.0f, 0.0f, 64.0f, 32.0f, 0.0f}));

        hud.navi.map(memory);
        block(0x5C6C00, 1216);
        for (std::uint32_t g : {0x755100u, 0x956B00u, 0x7C2400u, 0x95AF00u, 0x635F00u, 0x836300u, 0x830300u,
                                0x656200u, 0x7DE700u, 0x680A00u, 0x79FB00u, 0x813700u, 0x7DF100u, 0x836100u, 0x79FC00u, 0x79FD00u, 0x79FE00u, 0x79FF00u})
            block(g, 0x100);
        block(0x780000, 0x400);
        block(0x799B00, 0x4A00);
        block(0x7D2D00, 0xD00);
        block(0x80FB00, 0x1000);
        block(0xB00000, 0x2000);
        block(kCar, 0x1100);
        block(kLimits, 0x1100);
        place_player_car(memory, kCar, kLimits);
        memory.put32(0xB00008, 3);
        memory.put32(0xB00014, 0xB01800);  // the stage's course value cell: 1
        memory.put32(0xB01800, 1);
        memory.put32(0x7D3188, 0xB01000);
        // The course table's default slot, value 99.
        memory.put32(0x7D2DF4, 0xB01F00);
        memory.put32(0xB01F00, 99);
        memory.put32(0x78026C, 16);
        memory.put32(0x780278, 1);
        memory.put32(0x7D394C, 3000);
        memory.put32(0x7D39DC, 4000);
        memory.put32(0x7D3930, 1200);
        memory.put32(0x688B38, 999);
        for (std::uint32_t st : {0u, 2u, 10u, 11u}) {
            memory.put32(0x5C6DF8 + 16 * st, 0x2C0100 + st);
            memory.put32(0x5C6DF8 + 16 * st + 4, 12);
        }
        for (std::uint32_t k = 0; k < 8; ++k) memory.put32(0x5C6C00 + 4 * k, 0x2C0050 + k);
        for (std::uint32_t k = 0; k <= 6; ++k) memory.put32(0x5C6DA8 + 4 * k, 0x2C0060 + k);
        for (std::uint32_t k = 0; k < 10; ++k) memory.put32(0x5C7058 + 4 * k, 0x2C0001);

        s.memory = &memory;
        s.sprites = &sprites;
        s.matrix_stack = &rig.stack;
        s.draws = &hud.draws;
        s.sprani_draws = &hud.sprani_draws;
        s.sprani_globals = &hud.sprani;
        s.sprani_transform = &hud.saved_2d_transform;
        s.sounds = &hud.sound_requests;
        s.call = [](void*, unsigned) { return true; };
    }

    // The race under way: the display on, no variant sprite, the route at
    // its third position.
    void race_under_way() {
        memory.put32(0x8447F8, 1);
        memory.put32(0x844700, 0xFFFFFFFFu);
        memory.put32(0x84488C, 2);
    }
};

}  // namespace velora::test_support
