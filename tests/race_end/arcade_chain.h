// Mode 10 end to end: the arcade chain in slot 4, each frame run as the
// event control runs it, with the pads a test scripts per screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "bridge/bytes.h"
#include "race/race_end.h"
#include "race_end/race_end_arcade.h"
#include "race_end/race_end_routines.h"
#include "race_end_fixture.h"
#include "runtime/mode_control.h"

namespace velora::test_support {

struct ArcadeChain : RaceEndFixture {
    std::vector<platform::RaceHudDraw> draws;
    std::vector<platform::FrontendGlyph> glyphs;
    unsigned int failed = 0xDEAD;
    std::vector<std::uint32_t> opened;  // the arcade event numbers in slot 4, in order

    // Bank 0x2E timed, mode 10 current and its banks loaded, so that the
    // control starts at the slot's opening.
    void start_chain() {
        ASSERT_TRUE(context.frontend.sprites.bind_timing(
            0x2E, std::vector<platform::FrontendSpriteTiming>(128, {2, 0, 64, 64, 0})));
        context.mode.current = 10;
        driving::Bytes(end().block_830368.data(), 4).put32(0, 6);
    }
    driving::Bytes record() { return driving::Bytes(end().block_780440.data(), 112); }

    // The routine records (init, control, display, shadow, destructor) of
    // the arcade events a test's script opens: descriptor d is event d - 1.
    void arm(std::initializer_list<unsigned> descriptors) {
        auto& r = context.routine_descriptors;
        using Record = std::remove_reference_t<decltype(r[0])>;
        static const Record kArcade[12] = {
            {},
            {0x4BFE00, 0x4C3510, 0x4BF3F0, 0, 0x49A650},
            {0x4BFF80, 0x4C3530, 0x4C1FA0, 0, 0x49A650},
            {},
            {0x4C0060, 0x4C0090, 0x4C2420, 0, 0x49A650},
            {0x4C01E0, 0x4C3DC0, 0x4C22C0, 0, 0x49A650},
            {0x4C18C0, 0x4C2D20, 0x4C1E80, 0, 0x4BFDB0},
            {0x4C1F10, 0x4C30B0, 0x4C2420, 0, 0x49A650},
            {0x4C02B0, 0x4C02E0, 0x4C2420, 0, 0x49A650},
            {0x4C04D0, 0x4C4880, 0x4C22E0, 0, 0x49A650},
            {0x4C2330, 0x4C26D0, 0x4C2420, 0, 0x49A650},
            {0x4C05F0, 0x4BF500, 0x4C2420, 0, 0x4BF510},
        };
        for (unsigned d : descriptors) r[d] = kArcade[d];
    }

    // The pads for this frame, by the screen that is open.
    virtual void pads() = 0;

    // One frame: the mode-10 control, then slot 4 as the event control runs it.
    void frame() {
        context.frontend.sprites.tick({1, 0, 0});
        pads();
        ASSERT_TRUE(platform::native_race_end_mode(context, 10, 0x48AE90, platform::NativeModePhase::control));
        driving::PcEventSlot& slot = context.events.slots[4];
        context.events.current = 4;
        if (slot.flags & driving::kEventOpenPending) {
            opened.push_back(record().u32(4));
            ASSERT_TRUE(platform::native_race_end_event_invoke(context, slot.init));
            slot.flags = static_cast<std::uint8_t>((slot.flags & ~driving::kEventOpenPending) | driving::kEventRunning);
        } else if (slot.flags & driving::kEventRunning) {
            ASSERT_TRUE(platform::native_race_end_event_invoke(context, slot.control));
            draws.clear();
            glyphs.clear();
            ASSERT_TRUE(platform::native_race_end_arcade_display(context, slot.display, draws, glyphs, failed))
                << std::hex << failed << " " << end().fault_text;
        }
        context.events.current = 409;
    }
};

}  // namespace velora::test_support
