// The inline services as tables of cases: arguments, answer, what they
// write, how they are counted, and their refusals.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "bridge/translated_bridge.h"
#include "d3d9/pc_soft_device.h"
#include "install/category_files.h"
#include "install/retail_asset_store.h"
#include "vehicle/course_surface.h"
#include "support/course_builder.h"
#include "support/guest_ranges.h"
#include "tests/vehicle/driving_pack.h"
#include "support/scene_render_words.h"
#include "support/synthetic_image.h"
#include "support/thrown.h"
#include "support/translated_fixture.h"
#include "support/twin_rulings_traffic.h"
#include "race/race_area_manager.h"
#include "race_core/race_variants.h"
#include "race_core/player_car_runner.h"
#include "render/pc_car_reflection.h"
#include "render/pc_scene_renderer.h"
#include "traffic/traffic_frame.h"
#include "traffic_rig.h"
#include "translated/bulk/bulk_set.h"
#include "translated/network/network_set.h"

namespace {

using velora::platform::PcRaceUnmapped;
using velora::platform::traffic_module::TrafficUnported;
using velora::test_support::GuestDiff;
using velora::test_support::GuestWrites;
using velora::test_support::thrown;
using velora::test_support::TrafficRig;

// Every writable guest byte but the scratch stack's, whose words a call
// leaves behind as its temporaries.
GuestDiff inline_diff(const velora::platform::PcRaceMemory& m) {
    namespace tm = velora::platform::traffic_module;
    return GuestDiff::writable_but(m, tm::kScratchFloor, tm::kScratchTop - tm::kScratchFloor);
}

TEST(TrafficInline, EventWorkOf440A60) {
    struct Case {
        std::uint32_t slot, size;
        std::uint32_t work;  // 0: refused
        const char* text;
    };
    const Case cases[] = {
        {3, 1272, 0x5F000000 + 3 * 1280, nullptr},
        {3, 1273, 0, "PC 440A60: 440A60 work of event 3 size 1273"},
        {409, 16, 0x5F07FD00, nullptr},
        {410, 16, 0, "PC 440A60: 440A60 work of event 410 size 16"},
        // a0 + 8 wraps to 0 in 32 bits; the test is made in 64.
        {3, 0xFFFFFFF8, 0, "PC 440A60: 440A60 work of event 3 size 4294967288"},
    };
    for (const Case& c : cases) {
        TrafficRig rig;
        rig.context.events.current = c.slot;
        if (c.work != 0) {
            const auto diff = velora::test_support::GuestDiff::writable(rig.memory());
            EXPECT_EQ(rig.call(0x440A60, {c.size}), c.work);
            EXPECT_EQ(rig.context.events.slots[c.slot].argument, c.work);
            EXPECT_EQ(rig.context.events.slots[c.slot].work_end, c.work + c.size);
            // Mirrored in the slot's guest record: the work and its end, nothing else.
            EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()
                                       .u32(0x799B38 + 60 * c.slot, c.work)
                                       .u32(0x799B38 + 60 * c.slot + 28, c.work + c.size)));
            rig.memory().put32(c.work + c.size - 4, 1);                  // inside the arena
            EXPECT_EQ(rig.missing(0x440A60), 0u);
        } else {
            EXPECT_EQ(thrown<TrafficUnported>([&] { rig.call(0x440A60, {c.size}); }), c.text);
            EXPECT_EQ(rig.missing(0x440A60), 1u);
        }
        EXPECT_EQ(rig.routed(0x440A60), 1u);  // a refusing row counts both
    }
}

// Event control rows reach the slot they name, or the running one: the
// close-pending bit, a control routine replaced (only for slots up to 409),
// and the race variant word; the counted rows answer 0.
TEST(TrafficInline, EventControlRowsReachTheirSlot) {
    TrafficRig rig;
    rig.context.events.current = 5;
    rig.memory().put8(0x79FB48 + 6, 4 | 2);
    rig.memory().put8(0x79FB48 + 7, 2 | 1);
    EXPECT_EQ(rig.call(0x440370, {6}), 4u);
    EXPECT_EQ(rig.call(0x440370, {7}), 0u);
    rig.call(0x440B90, {0x4AE5F0});
    rig.call(0x440BB0, {8, 0x47E780});
    rig.call(0x440BB0, {410, 0x4758C0});
    EXPECT_EQ(rig.context.events.slots[5].control, 0x4AE5F0u);
    EXPECT_EQ(rig.context.events.slots[8].control, 0x47E780u);
    EXPECT_EQ(rig.context.events.slots[6].control, 0u);
    EXPECT_EQ(rig.context.events.slots[409].control, 0u);
    rig.call(0x43F940, {7});
    EXPECT_EQ(rig.context.frontend.event.race_variant, 7u);
    for (const std::uint32_t address : {0x440370u, 0x440B90u, 0x440BB0u, 0x43F940u})
        EXPECT_EQ(rig.routed(address), address == 0x440BB0u || address == 0x440370u ? 2u : 1u) << std::hex << address;
    for (const std::uint32_t address : {0x417F70u, 0x49A650u, 0x440D30u, 0x440D50u, 0x440D70u}) {
        EXPECT_EQ(rig.call(address, {1, 2}), 0u) << std::hex << address;
        EXPECT_EQ(rig.routed(address), 1u) << std::hex << address;
        EXPECT_EQ(rig.missing(address), 0u) << std::hex << address;
    }
}

// The restart's hitch point: 0x40A290 translates the current matrix by its
// three floats and 0x40A250 stores the current origin's three floats.
TEST(TrafficInline, HitchTranslateAndOriginOfTheCurrentMatrix) {
    TrafficRig rig;
    velora::driving::pc_matrix_identity(rig.stack);
    rig.block(0x62000000, 16);
    rig.memory().put32(0x62000000 + 12, 0xA5A5A5A5);
    {
        const auto diff = velora::test_support::GuestDiff::writable(rig.memory());
        rig.call(0x40A290, {std::bit_cast<std::uint32_t>(1.5f), std::bit_cast<std::uint32_t>(-2.0f),
                            std::bit_cast<std::uint32_t>(0.25f)});
        rig.call(0x40A290, {std::bit_cast<std::uint32_t>(1.0f), 0, std::bit_cast<std::uint32_t>(4.0f)});
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites())) << "the translation is the matrix stack's alone";
    }
    const auto diff = velora::test_support::GuestDiff::writable(rig.memory());
    rig.call(0x40A250, {0x62000000});
    // The origin's three floats, and not the word after them.
    EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites().f32(0x62000000, 2.5f).f32(0x62000004, -2.0f).f32(0x62000008, 4.25f)));
    EXPECT_EQ(rig.routed(0x40A290), 2u);
    EXPECT_EQ(rig.routed(0x40A250), 1u);
}

// The frontend sprite rows hand their words to the frontend's sprites; a
// call with fewer words than its routine takes is refused and counted.
TEST(TrafficInline, SpriteRowsRefuseACallShortOfItsWords) {
    for (const std::uint32_t address :
         {0x428320u, 0x428460u, 0x4285A0u, 0x428770u, 0x4287B0u, 0x428800u, 0x428880u, 0x428940u, 0x4294C0u,
          0x429780u}) {
        SCOPED_TRACE(::testing::Message() << std::hex << address);
        TrafficRig rig;
        EXPECT_EQ(thrown<TrafficUnported>([&] { rig.call(address, {}); }),
                  "PC " + (::testing::Message() << std::uppercase << std::hex << address).GetString() +
                      ": sprite call arguments");
        EXPECT_EQ(rig.routed(address), 1u);
        EXPECT_EQ(rig.missing(address), 1u);
    }
    // With its words: a bank with no scene answers -1 and writes no size.
    TrafficRig rig;
    rig.block(0x62000000, 8);
    rig.memory().put32(0x62000000, 0x11111111);
    EXPECT_EQ(rig.call(0x4294C0, {3, 0x62000000, 0x62000004}), 0xFFFFFFFFu);
    EXPECT_EQ(rig.memory().u32(0x62000000), 0x11111111u);
    EXPECT_EQ(rig.missing(0x4294C0), 0u);
    EXPECT_EQ(rig.call(0x428880, {0xFFFFFFFF}), 0u);  // a negative handle has no status
    EXPECT_EQ(rig.missing(0x428880), 0u);
}

// The HUD draws: inside a Thrill Chase binding with a draw list, 0x4289E0
// goes to the binding's list and 0x429530 only while the display runs; the
// rest join the pending draws. The draws of 0x4289E0 and 0x428AC0 carry the
// matrix their words name (the third and the second word).
TEST(TrafficInline, HudDrawsGoToTheBindingOrThePendingDraws) {
    struct Case {
        const char* what;
        std::uint32_t address;
        bool bound, display, to_binding;
    };
    const Case cases[] = {
        {"4289E0 unbound", 0x4289E0, false, false, false}, {"4289E0 bound", 0x4289E0, true, false, true},
        {"429530 bound", 0x429530, true, false, false},    {"429530 in the display", 0x429530, true, true, true},
        {"428AC0 in the display", 0x428AC0, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrafficRig rig;
        rig.block(0x62000000, 64);
        rig.block(0x62000040, 64);
        for (std::uint32_t i = 0; i < 16; ++i) {
            rig.memory().putf(0x62000000 + 4 * i, static_cast<float>(i + 1));
            rig.memory().putf(0x62000040 + 4 * i, -static_cast<float>(i + 1));
        }
        std::vector<velora::platform::RaceHudDraw> hud;
        velora::platform::NativeThrillBinding binding;
        binding.hud_draws = &hud;
        binding.display = c.display;
        if (c.bound) rig.run.binding = &binding;
        rig.call(c.address, {7, 0x62000040, 0x62000000, 4});
        const std::vector<velora::platform::RaceHudDraw>& list = c.to_binding ? hud : rig.traffic.pending_draws;
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ((c.to_binding ? rig.traffic.pending_draws : hud).size(), 0u);
        EXPECT_EQ(list[0].kind, c.address);
        EXPECT_EQ(list[0].params[0], 7u);
        const float first = c.address == 0x4289E0 ? 1.0f : c.address == 0x428AC0 ? -1.0f : 0.0f;
        EXPECT_EQ(list[0].matrix[0], first);
        EXPECT_EQ(list[0].matrix[15], 16 * first);
        EXPECT_EQ(rig.routed(c.address), 1u);
    }
}

// Small routes and what each reads or writes: the mission word, a byte of
// the table at 0x8367C0 by a signed index, a course record's word, the
// display matrix by course type, the random seed, and a texture swap with
// no renderer counted as not applied.
TEST(TrafficInline, SmallRoutesReadAndWriteTheirWords) {
    TrafficRig rig;
    velora::platform::set_guest_word(rig.context.mission.g_836388, 77);
    EXPECT_EQ(rig.call(0x495800, {}), 77u);
    rig.block(0x836700, 0x200);
    rig.memory().put8(0x8367BF, 0x31);
    rig.memory().put8(0x8367C5, 0x35);
    EXPECT_EQ(rig.call(0x499BA0, {0xFF}), 0x31u);
    EXPECT_EQ(rig.call(0x499BA0, {0x105}), 0x35u);  // the low byte, signed
    rig.block(0x6A54E0, 16);
    rig.block(0x930000, 256);
    rig.memory().put32(0x6A54E0 + 8, 0x930000);
    rig.memory().put16(0x930000 + 126, 0x4321);
    EXPECT_EQ(rig.call(0x44C990, {2}), 0x4321u);
    EXPECT_EQ(rig.call(0x44BED0, {1}), 0x7D3190u);
    EXPECT_EQ(rig.call(0x44BED0, {0}), 0x7D2DA0u);
    rig.call(0x580F33, {0x12345});
    EXPECT_EQ(rig.context.frontend.random_seed, 0x12345u);
    ASSERT_EQ(rig.context.car_events.scene_renderer, nullptr);
    rig.call(0x406630, {1, 2});
    EXPECT_EQ(rig.traffic.swaps_not_applied, 1u);
    for (const std::uint32_t address : {0x495800u, 0x44C990u, 0x580F33u, 0x406630u})
        EXPECT_EQ(rig.routed(address), 1u) << std::hex << address;
    EXPECT_EQ(rig.routed(0x499BA0), 2u);
}

TEST(TrafficInline, Generator44B750UsesOnlyTheLowHalfOfItsSeed) {
    for (std::uint32_t seed : {0x5u, 0xABCD0005u, 0xFFFFu, 0xFFFFFFFFu}) {
        TrafficRig rig;
        rig.memory().put32(0x6A4E2C + 4, seed);
        const std::uint32_t expect = ((seed & 0xFFFF) * 1509 + 41) & 0xFFFF;
        const velora::test_support::GuestDiff diff = velora::test_support::GuestDiff::writable_but(rig.memory(), velora::platform::traffic_module::kScratchFloor,
            velora::platform::traffic_module::kScratchTop - velora::platform::traffic_module::kScratchFloor);
        EXPECT_EQ(rig.call(0x44B750, {1}), expect);
        // Its own seed word, the whole word below 0x10000; the others untouched.
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites().u32(0x6A4E30, expect))) << seed;
    }
}

// The cache's key and value words are one 8-byte block here and two words
// of their own in a runtime context's map (the race area lends them so).
TEST(TrafficInline, StageLevel44C940AnswersACachedKeyWithoutTheRecords) {
    for (const bool two_words : {false, true}) {
        SCOPED_TRACE(two_words ? "two words" : "one block");
        TrafficRig rig;
        std::uint8_t* key = rig.block(0x635F2C, two_words ? 4 : 8);
        std::uint8_t* value = two_words ? rig.block(0x635F30, 4) : key + 4;
        std::uint8_t* words = rig.block(0x7D33BC, 12);  // 0x7D33BC address, 0x7D33C4 count
        std::uint8_t* records = rig.block(0x920000, 240);
        velora::driving::Bytes::store32(words, 0x920000);
        velora::driving::Bytes::store32(words + 8, 2);
        velora::driving::Bytes::store32(records + 120 + 4, 0x55);
        velora::driving::Bytes::store32(records + 120 + 8, 3);
        EXPECT_EQ(rig.call(0x44C940, {0x55}), 3u);
        EXPECT_EQ(velora::driving::Bytes::load32(key), 0x55u);
        EXPECT_EQ(velora::driving::Bytes::load32(value), 3u);
        // The cached key answers even when the records are gone.
        velora::driving::Bytes::store32(words + 8, 0);
        velora::driving::Bytes::store32(records + 120 + 8, 9);
        EXPECT_EQ(rig.call(0x44C940, {0x55}), 3u);
        EXPECT_EQ(velora::driving::Bytes::load32(value), 3u);
        EXPECT_EQ(rig.call(0x44C940, {0x56}), 0u);  // none: 0, and cached
        EXPECT_EQ(velora::driving::Bytes::load32(key), 0x56u);
        EXPECT_EQ(rig.routed(0x44C940), 3u);
    }
}

// 0x4F6E40 takes the model's collision record from the image's table at
// 0x5E8A88, which a runtime context lends read-only.
TEST(TrafficInline, CollisionSetUpReadsTheModelsRecordFromReadOnlyBytes) {
    TrafficRig rig;
    std::array<std::uint8_t, 60 * 3> table{};
    table[60 * 2] = 1;  // model 2: one body
    const float body[7] = {1.0f, 0.0f, 2.0f, 1.0f, 0.0f, -2.0f, 0.5f};
    std::memcpy(table.data() + 60 * 2 + 4, body, sizeof body);
    const std::array<std::uint8_t, 60 * 3> before = table;
    rig.traffic.memory.map_const(0x5E8A88, table.data(), table.size());
    std::uint8_t* car = rig.block(0x900000, 4336);
    car[17] = 2;
    EXPECT_EQ(rig.call(0x4F6E40, {0x900000}), 0u);
    EXPECT_EQ(car[820], 2u);
    EXPECT_EQ(car[821], 1u);
    EXPECT_EQ(table, before);
    EXPECT_EQ(rig.routed(0x4F6E40), 1u);
}

// 0x455670 and 0x455C10 read the context's copy of the LAN race block:
// the word at 0x7DF1A4, and the local machine's byte at 0x7DF10B as a
// signed byte plus one.
TEST(TrafficInline, LanBlockWordAndLocalMachineAreTheContexts) {
    struct Case {
        std::uint8_t machine;
        std::uint32_t word, next;
    } cases[] = {{0, 7, 1}, {3, 0xFFFFFFFF, 4}, {0x7F, 0x80000000, 0x80}, {0xFF, 0, 0}, {0x80, 1, 0xFFFFFF81}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.machine);
        TrafficRig rig;
        auto& lan = rig.context.race.car_world.car_block_7de418;
        lan[0x7DF10B - 0x7DE418] = c.machine;
        velora::driving::Bytes::store32(lan.data() + (0x7DF1A4 - 0x7DE418), c.word);
        EXPECT_EQ(rig.call(0x455C10, {}), c.next);
        EXPECT_EQ(rig.call(0x455670, {}), c.word);
        EXPECT_EQ(rig.routed(0x455C10) + rig.routed(0x455670), 2u);
        EXPECT_EQ(rig.missing(0x455C10) + rig.missing(0x455670), 0u);
        // The bulk set's body reads the same word from guest memory.
        velora::platform::PcRaceMemory guest;
        guest.map(0x7DE418, lan.data(), lan.size());
        velora::platform::TranslatedModule set;
        set.functions = velora::platform::bulk_functions;
        set.pops = velora::platform::bulk_pops_table();
        const velora::platform::PcCallService none = [](const velora::platform::PcRaceCall&) -> std::uint32_t {
            throw std::runtime_error("no call leaves the agreement word");
        };
        EXPECT_EQ(velora::platform::translated_call(guest, none, set, 0x455670, 0, {}), c.word);
    }
}

// 0x4957F0: the context's mission-active byte, the byte the game keeps at
// 0x836374.
TEST(TrafficInline, MissionByte4957F0IsTheContexts) {
    for (const std::uint8_t byte : {0, 1, 0xFF}) {
        TrafficRig rig;
        rig.context.race.manager.g_836374[0] = byte;
        EXPECT_EQ(rig.call(0x4957F0, {}), byte);
        EXPECT_EQ(rig.routed(0x4957F0), 1u);
        EXPECT_EQ(rig.missing(0x4957F0), 0u);
    }
}

TEST(TrafficInline, StageProgressHistory) {
    struct Case {
        std::vector<std::array<std::uint16_t, 2>> history;
        std::uint32_t address, key;
        std::uint32_t answer;
        const char* text;  // null: answered
    };
    const std::vector<std::array<std::uint16_t, 2>> three = {{10, 100}, {20, 200}, {30, 300}};
    std::vector<std::array<std::uint16_t, 2>> thirty_one(31, {1, 1});
    const Case cases[] = {
        {{}, 0x4A20F0, 5, 0xFFFFFFFF, nullptr},
        {three, 0x4A20F0, 0xFFFF0015, 200, nullptr},  // only the low half is compared
        {three, 0x4A20F0, 30, 0xFFFFFFFF, nullptr},
        {three, 0x4A20F0, 5, 0, "PC 4A20F0: stage progress word 841B4E (before the history)"},
        {thirty_one, 0x4A20F0, 0, 0, "PC 4A20F0: stage progress history count past 30"},
        {three, 0x4A2120, 0, 300, nullptr},
        {{}, 0x4A2120, 0, 0, "PC 4A2120: stage progress word 841B4E (before the history)"},
    };
    for (const Case& c : cases) {
        TrafficRig rig;
        rig.context.race_mode.stage_progress = c.history;
        if (c.text == nullptr)
            EXPECT_EQ(rig.call(c.address, {c.key}), c.answer) << std::hex << c.address << " " << c.key;
        else
            EXPECT_EQ(thrown<TrafficUnported>([&] { rig.call(c.address, {c.key}); }), c.text);
    }
}

TEST(TrafficInline, PendingSpriteDrawsStopAt4096WithoutError) {
    TrafficRig rig;
    const float one_and_half = 1.5f;
    std::memcpy(rig.block(0x900000, 64), &one_and_half, 4);
    for (int i = 0; i < 4097; ++i) rig.call(0x4289E0, {1, 2, i == 0 ? 0x900000u : 0u});
    EXPECT_EQ(rig.traffic.pending_draws.size(), 4096u);
    EXPECT_EQ(rig.traffic.pending_draws[0].matrix[0], 1.5f);
    EXPECT_EQ(rig.traffic.pending_draws[1].matrix[0], 0.0f);
    EXPECT_EQ(rig.routed(0x4289E0), 4097u);
}

TEST(TrafficInline, TextSubmission4BC990TakesFifteenCharacters) {
    TrafficRig rig;
    std::vector<velora::platform::RaceHudDraw> draws;
    velora::platform::NativeThrillBinding binding;
    binding.hud_draws = &draws;
    binding.display = true;
    std::uint8_t* text = rig.block(0x900000, 32);
    // Outside a display it joins the pending draws.
    rig.traffic.pending_draws.clear();
    rig.call(0x4BC990, {1, 2, 3, 0x900000});
    ASSERT_EQ(rig.traffic.pending_draws.size(), 1u);
    EXPECT_EQ(rig.traffic.pending_draws[0].kind, 0x4BC990u);
    rig.run.binding = &binding;
    std::memset(text, 'a', 15);
    rig.call(0x4BC990, {1, 2, 3, 0x900000});
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(draws[0].data)), std::string(15, 'a'));
    text[15] = 'b';
    EXPECT_EQ(thrown<TrafficUnported>([&] { rig.call(0x4BC990, {1, 2, 3, 0x900000}); }),
              "PC 4BC990: 4BC990 text longer than 15 characters");
    EXPECT_EQ(draws.size(), 1u);
}

// The 3D sprite outside a Thrill Chase display joins the pending draws in
// call order: the scene, the words after the position's address, the point
// copied as it stood and the last word in the matrix words; inside the
// display it goes to the display's list in the same form.
TEST(TrafficInline, SpriteSubmission4295D0QueuesItsPoint) {
    TrafficRig rig;
    std::uint8_t* point = rig.block(0x900000, 32);
    const float at[3] = {1.5f, -2.0f, 40.0f};
    std::memcpy(point, at, 12);
    const std::uint32_t half = std::bit_cast<std::uint32_t>(0.5f), size = std::bit_cast<std::uint32_t>(1.5f),
                        fifth = std::bit_cast<std::uint32_t>(0.2f);
    rig.traffic.pending_draws.clear();
    rig.call(0x4295D0, {0x4C0002, 0x900000, 0xFFFFFFFF, 0, size, 0, half, 1, fifth});
    std::memset(point, 0, 12);  // the sign's point is a caller's local
    rig.call(0x4295D0, {0x470007, 0x900000, 0xFFFFFFFF, 0, size, 0, 0, 1, half});
    ASSERT_EQ(rig.traffic.pending_draws.size(), 2u);
    const velora::platform::RaceHudDraw& d = rig.traffic.pending_draws[0];
    EXPECT_EQ(d.kind, 0x4295D0u);
    EXPECT_EQ(d.params[0], 0x4C0002u);
    EXPECT_EQ(d.params[1], 0xFFFFFFFFu);
    EXPECT_EQ(d.params[2], 0u);
    EXPECT_EQ(d.params[3], size);
    EXPECT_EQ(d.params[5], half);
    EXPECT_EQ(d.params[6], 1u);
    EXPECT_EQ(d.matrix[0], 1.5f);
    EXPECT_EQ(d.matrix[1], -2.0f);
    EXPECT_EQ(d.matrix[2], 40.0f);
    EXPECT_EQ(d.matrix[3], 0.2f);
    EXPECT_EQ(rig.traffic.pending_draws[1].params[0], 0x470007u);
    EXPECT_EQ(rig.traffic.pending_draws[1].matrix[0], 0.0f);
    EXPECT_EQ(rig.routed(0x4295D0), 2u);

    std::vector<velora::platform::RaceHudDraw> draws;
    velora::platform::NativeThrillBinding binding;
    binding.hud_draws = &draws;
    binding.display = true;
    rig.run.binding = &binding;
    rig.call(0x4295D0, {0x2C00E5, 0x900000, 0xFFFFFFFF, 3, size, 0, 0, 0, 0});
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].params[2], 3u) << "the frame word";
    EXPECT_EQ(rig.traffic.pending_draws.size(), 2u);
    EXPECT_EQ(thrown<TrafficUnported>([&] { rig.call(0x4295D0, {1, 0x900000}); }),
              "PC 4295D0: 4295D0 with fewer than nine arguments");
}

TEST(TrafficInline, ArrayRowsCallEachElementOrRefuseBeforeTheFirst) {
    struct Case {
        std::uint32_t routine, base, size, count;
        std::vector<std::uint32_t> slots;  // the slot answers in order; empty when refused
    };
    // 0x440B80 answers the current slot; the element routine sees ecx, so
    // the test counts the calls and checks the refusal instead.
    const Case cases[] = {
        {0x5816BD, 0x900000, 16, 3, {1, 1, 1}},
        {0x58165D, 0x900000, 16, 3, {1, 1, 1}},
        {0x5816BD, 0x900000, 16, 0, {}},
        {0x5816BD, 0x900000, 0, 0, {}},
        {0x5816BD, 0x900000, 0, 5, {}},          // size 0 needs count 0
        {0x5816BD, 0x900000, 16, 0x10000, {}},  // past the mapping
        {0x58165D, 0xFFFFFFF0, 16, 0x10000000, {}},  // past 2^32
    };
    for (const Case& c : cases) {
        TrafficRig rig;
        rig.block(0x900000, 64);
        const bool refused = c.slots.empty() && c.count != 0;
        if (refused) {
            EXPECT_EQ(thrown<TrafficUnported>([&] { rig.call(c.routine, {c.base, c.size, c.count, 0x417F70}); }),
                      (c.routine == 0x5816BD ? std::string("PC 5816BD") : std::string("PC 58165D")) +
                          ": array outside the guest map");
            EXPECT_EQ(rig.routed(0x417F70), 0u);
        } else {
            EXPECT_EQ(rig.call(c.routine, {c.base, c.size, c.count, 0x417F70}), 0u);
            EXPECT_EQ(rig.routed(0x417F70), c.count);
        }
    }
}

TEST(TrafficInline, ArrayElementsReceiveTheirOwnAddressInEcx) {
    for (std::uint32_t routine : {0x5816BDu, 0x58165Du}) {
        TrafficRig rig;
        rig.block(0x900000, 3 * 160);
        // The resource constructor writes its three -1 words into the object
        // in ecx: every element is built, and nothing outside them.
        EXPECT_EQ(rig.call(routine, {0x900000, 160, 2, 0x465160}), 0u);
        for (std::uint32_t e = 0; e < 3; ++e) {
            int none = 0;
            for (std::uint32_t o = 0; o < 160; o += 4) none += rig.memory().u32(0x900000 + 160 * e + o) == 0xFFFFFFFFu;
            EXPECT_EQ(none, e < 2 ? 3 : 0) << e;
        }
        EXPECT_EQ(rig.routed(0x465160), 2u);
    }
}

// A category file as the request loader leaves it in its block: the count,
// no relocations, the entries {hash, count, offset} and the one entry past
// the count the file check asks room for, then the records; the loaded
// file record {data, block, state 3, byte count} beside it. The block's
// mapping runs on past the file, so a search that leaves the file reads
// words of the heap there.
struct LoadedCategories {
    struct Entry {
        std::uint32_t hash, count, offset;
    };
    static constexpr std::uint32_t kName = 0x900000, kRecord = 0x900100, kBlock = 0x900300;
    TrafficRig rig;
    std::uint8_t* block;
    std::uint32_t bytes;
    LoadedCategories(std::uint32_t count, std::vector<Entry> entries, std::uint32_t extra = 16,
                     std::vector<Entry> past = {}) {
        bytes = 8 + 12 * static_cast<std::uint32_t>(entries.size()) + extra;
        block = rig.block(kBlock, bytes + 64);
        velora::driving::Bytes::store32(block, count);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            velora::driving::Bytes::store32(block + 8 + 12 * i, entries[i].hash);
            velora::driving::Bytes::store32(block + 12 + 12 * i, entries[i].count);
            velora::driving::Bytes::store32(block + 16 + 12 * i, entries[i].offset);
        }
        for (std::size_t i = 0; i < past.size(); ++i) {
            velora::driving::Bytes::store32(block + bytes + 12 * i, past[i].hash);
            velora::driving::Bytes::store32(block + bytes + 4 + 12 * i, past[i].count);
            velora::driving::Bytes::store32(block + bytes + 8 + 12 * i, past[i].offset);
        }
        std::uint8_t* record = rig.block(kRecord, 16);
        velora::driving::Bytes::store32(record, kBlock + 8);
        velora::driving::Bytes::store32(record + 4, kBlock);
        velora::driving::Bytes::store32(record + 8, 3);
        velora::driving::Bytes::store32(record + 12, bytes);
        rig.block(kName, 32);
    }
    std::uint32_t ask(std::uint32_t routine, const char* name) {
        std::memcpy(rig.memory().at(kName, 32, true), name, std::strlen(name) + 1);
        return rig.call(routine, {kName, kRecord});
    }
};

// Real names fall on both sides of 2^31 in one file: the search compares
// hashes unsigned. What lies past the file's table or length is never an
// answer, and a file out of order is refused whole.
TEST(TrafficInline, CategoryLookupSearchesTheLoadedFile) {
    const char* const abc = "ABC";                          // 0x00112752
    const char* const ta = "csc_data_2_ren_course_TA";      // 0x30FD64D7
    const char* const course = "csc_data_2_ren_course";     // 0x86293179
    const std::uint32_t h_abc = velora::driving::runtime_category_hash_4f1260(abc);
    const std::uint32_t h_ta = velora::driving::runtime_category_hash_4f1260(ta);
    const std::uint32_t h_course = velora::driving::runtime_category_hash_4f1260(course);
    ASSERT_EQ(h_ta, 0x30FD64D7u);
    ASSERT_EQ(h_course, 0x86293179u);
    struct Case {
        const char* what;
        std::uint32_t count;
        std::vector<LoadedCategories::Entry> entries;
        std::uint32_t extra;  // file bytes after the table
        std::vector<LoadedCategories::Entry> past;  // heap words after the file
        const char* name;
        std::uint32_t records, found;  // 0x4F1A90's offset in the block (0: none), 0x4F1BA0's count
    };
    const Case cases[] = {
        {"below 2^31", 3, {{h_abc, 4, 0x30}, {h_ta, 5, 0x34}, {h_course, 6, 0x38}, {0, 0, 0}}, 16, {}, ta, 0x34, 5},
        {"above 2^31", 3, {{h_abc, 4, 0x30}, {h_ta, 5, 0x34}, {h_course, 6, 0x38}, {0, 0, 0}}, 16, {}, course, 0x38, 6},
        {"the first", 3, {{h_abc, 4, 0x30}, {h_ta, 5, 0x34}, {h_course, 6, 0x38}, {0, 0, 0}}, 16, {}, abc, 0x30, 4},
        {"a hash between the entries", 2, {{h_abc, 4, 0x30}, {h_course, 6, 0x38}, {0, 0, 0}}, 16, {}, ta, 0, 0},
        {"an offset at the file's end", 1, {{h_course, 6, 0x24}, {0, 0, 0}}, 4, {}, course, 0x24, 6},
        // The count claims an entry past the file, which holds the name.
        {"a count past the file", 3, {{h_abc, 4, 0x30}, {h_ta, 5, 0x34}}, 0, {{h_course, 6, 0x10}}, course, 0, 0},
        {"an offset past the file", 3, {{h_abc, 4, 0x30}, {h_ta, 5, 0x34}, {h_course, 6, 0x100}, {0, 0, 0}}, 16, {},
         course, 0, 0},
        {"a file out of order", 3, {{h_abc, 4, 0x30}, {h_course, 6, 0x38}, {h_ta, 5, 0x34}, {0, 0, 0}}, 16, {},
         course, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadedCategories file(c.count, c.entries, c.extra, c.past);
        EXPECT_EQ(file.ask(0x4F1A90, c.name), c.records == 0 ? 0u : LoadedCategories::kBlock + c.records);
        EXPECT_EQ(file.ask(0x4F1BA0, c.name), c.found);
        EXPECT_EQ(file.rig.routed(0x4F1A90), 1u);
        EXPECT_EQ(file.rig.routed(0x4F1BA0), 1u);
    }
}

// The record's byte count bounds the block: a record with none, or one
// past the mapped block, answers none.
TEST(TrafficInline, CategoryLookupKeepsToTheRecordedByteCount) {
    const std::uint32_t h = velora::driving::runtime_category_hash_4f1260("ABC");
    for (const std::uint32_t bytes : {0u, 7u, 0x10000u}) {
        SCOPED_TRACE(bytes);
        LoadedCategories file(1, {{h, 9, 0x20}, {0, 0, 0}});
        velora::driving::Bytes::store32(file.rig.memory().at(LoadedCategories::kRecord + 12, 4, true), bytes);
        EXPECT_EQ(file.ask(0x4F1A90, "ABC"), 0u);
        EXPECT_EQ(file.ask(0x4F1BA0, "ABC"), 0u);
    }
    // A record without its data or its block word is no loaded file: the
    // lookup leaves the call to the order, uncounted, which has no other
    // answer for it.
    for (const std::uint32_t word : {0u, 4u}) {
        SCOPED_TRACE(word);
        LoadedCategories file(1, {{h, 9, 0x20}, {0, 0, 0}});
        velora::driving::Bytes::store32(file.rig.memory().at(LoadedCategories::kRecord + word, 4, true), 0);
        EXPECT_EQ(thrown<TrafficUnported>([&] { file.ask(0x4F1BA0, "ABC"); }),
                  "PC 4F1BA0: traffic service not ported");
        EXPECT_EQ(file.rig.routed(0x4F1BA0), 0u);
    }
    LoadedCategories file(1, {{h, 9, 0x20}, {0, 0, 0}});
    EXPECT_EQ(file.ask(0x4F1BA0, "abc"), 9u) << "names hash upper-cased";
    EXPECT_EQ(file.ask(0x4F1A90, "ABC"), LoadedCategories::kBlock + 0x20);
    // The file is only read: a block mapped read-only answers the same.
    std::vector<std::uint8_t> copy(file.block, file.block + file.bytes);
    file.rig.memory().map_const(LoadedCategories::kBlock, copy.data(), copy.size());
    EXPECT_EQ(file.ask(0x4F1A90, "ABC"), LoadedCategories::kBlock + 0x20);
}

// A name whose hash lies above every entry's is looked for in the further
// entry after the table, as the game's search reads it; that entry's offset
// is no part of the file check, and one past the file is the file's fault.
TEST(TrafficInline, CategoryLookupReadsTheFurtherEntry) {
    const std::uint32_t h = velora::driving::runtime_category_hash_4f1260("ABC");
    LoadedCategories file(1, {{h - 1, 9, 0x20}, {h, 4, 0x24}}, 8);
    EXPECT_EQ(file.ask(0x4F1A90, "ABC"), LoadedCategories::kBlock + 0x24);
    EXPECT_EQ(file.ask(0x4F1BA0, "ABC"), 4u);
    velora::driving::Bytes::store32(file.block + 8 + 12 + 8, 0x2C);
    EXPECT_EQ(thrown<TrafficUnported>([&] { file.ask(0x4F1A90, "ABC"); }),
              "PC 4F1A90: ABC: category record offset past the file");
    EXPECT_EQ(file.ask(0x4F1BA0, "ABC"), 4u);
    EXPECT_EQ(file.rig.missing(0x4F1A90), 1u);
    // A record whose byte count lies past its mapping is a fault of the map.
    LoadedCategories cut(1, {{h, 9, 0x20}, {0, 0, 0}});
    cut.rig.block(0x900500, 12);
    std::memcpy(cut.rig.memory().at(0x900500, 8, true), cut.rig.memory().at(LoadedCategories::kRecord, 8, false), 8);
    std::memcpy(cut.rig.memory().at(LoadedCategories::kName, 4, true), "ABC", 4);
    EXPECT_THROW(cut.rig.call(0x4F1A90, {LoadedCategories::kName, 0x900500}), PcRaceUnmapped);
}

// The same loaded file and name on both twins: the router's row as above
// and the network set's search over a copy of the guest blocks, the name's
// hash answered as the router answers the set's call for it.
struct TwinCategories {
    LoadedCategories native;
    velora::test::TranslatedFixture f{velora::platform::network_functions, velora::platform::network_pops_table()};
    TwinCategories(std::uint32_t count, std::vector<LoadedCategories::Entry> entries, std::uint32_t extra = 16,
                   std::vector<LoadedCategories::Entry> past = {})
        : native(count, std::move(entries), extra, std::move(past)) {
        for (const auto& [at, n] : {std::pair{LoadedCategories::kName, 32u}, std::pair{LoadedCategories::kRecord, 16u},
                                    std::pair{LoadedCategories::kBlock, native.bytes + 64}}) {
            f.block(at, n);
            for (std::uint32_t i = 0; i < n; ++i) f.put8(at + i, native.rig.memory().u8(at + i));
        }
        f.stand_in(0x4F1260, 0, [](velora::test::TranslatedFixture& g, const velora::platform::PcRaceCall& c) {
            std::string name;
            for (std::uint32_t a = c.eax; g.memory.u8(a) != 0; ++a) name.push_back(static_cast<char>(g.memory.u8(a)));
            return velora::driving::runtime_category_hash_4f1260(name.c_str());
        });
    }
    std::uint32_t translated(std::uint32_t routine, const char* name) {
        for (std::size_t i = 0; i <= std::strlen(name); ++i) f.put8(LoadedCategories::kName + static_cast<std::uint32_t>(i), name[i]);
        return f.run(routine, 0, {LoadedCategories::kName, LoadedCategories::kRecord}).eax;
    }
    bool ruled() const {
        return velora::test_support::traffic_rulings::category_file_refused(f.memory, LoadedCategories::kBlock,
                                                                           f.memory.u32(LoadedCategories::kRecord + 12));
    }
};

// Where the name's hash lies above every entry, both twins look at the
// further entry after the table, which the file holds for that lookup (an
// empty index's entry 0 is the same entry). A file the category file check
// refuses is ruled (category_file_refused): the router's row answers none,
// the game's search bisects the index all the same.
TEST(TrafficInline, CategorySearchTwinsOverOneFileAndTheirRuling) {
    const std::uint32_t h = velora::driving::runtime_category_hash_4f1260("ABC");
    struct Case {
        const char* what;
        std::uint32_t count;
        std::vector<LoadedCategories::Entry> entries;
        std::uint32_t extra;
        std::vector<LoadedCategories::Entry> past;
        bool ruled;
        std::uint32_t records, found;  // each twin's offset in the block (0: none) and count
        std::uint32_t translated_records, translated_found;  // where ruled
    };
    const Case cases[] = {
        {"above every entry: the further entry holds it", 1, {{h - 1, 9, 0x20}, {h, 4, 0x24}}, 8, {}, false, 0x24, 4, 0, 0},
        {"above every entry: the further entry another", 1, {{h - 1, 9, 0x20}, {h + 1, 4, 0x24}}, 8, {}, false, 0, 0, 0, 0},
        {"above two entries: the further entry holds it", 2, {{h - 2, 9, 0x20}, {h - 1, 3, 0x28}, {h, 4, 0x24}}, 8, {},
         false, 0x24, 4, 0, 0},
        {"an empty index: its further entry holds it", 0, {{h, 7, 0x14}}, 8, {}, false, 0x14, 7, 0, 0},
        {"the first of two", 2, {{h, 5, 0x30}, {h + 1, 6, 0x34}, {0, 0, 0}}, 16, {}, false, 0x30, 5, 0, 0},
        {"a file out of order", 2, {{h, 5, 0x30}, {h - 1, 6, 0x34}, {0, 0, 0}}, 16, {}, true, 0, 0, 0x30, 5},
        {"a count past the file", 3, {{h - 2, 4, 0x20}, {h - 1, 5, 0x24}}, 0, {{h, 6, 0x10}}, true, 0, 0, 0x10, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TwinCategories file(c.count, c.entries, c.extra, c.past);
        EXPECT_EQ(file.ruled(), c.ruled);
        const std::uint32_t none_or = c.records == 0 ? 0u : LoadedCategories::kBlock + c.records;
        EXPECT_EQ(file.native.ask(0x4F1A90, "ABC"), none_or);
        EXPECT_EQ(file.native.ask(0x4F1BA0, "ABC"), c.found);
        if (c.ruled) {
            EXPECT_EQ(file.translated(0x4F1A90, "ABC"), LoadedCategories::kBlock + c.translated_records);
            EXPECT_EQ(file.translated(0x4F1BA0, "ABC"), c.translated_found);
        } else {
            EXPECT_EQ(file.translated(0x4F1A90, "ABC"), none_or);
            EXPECT_EQ(file.translated(0x4F1BA0, "ABC"), c.found);
        }
        EXPECT_FALSE(velora::test_support::traffic_rulings::further_entry_offset_past_file(
            file.f.memory, 0x4F1A90, LoadedCategories::kBlock, file.native.bytes, h));
        // Both lookups of both twins, asked again over the name already in
        // place, write no guest byte.
        const auto native_diff = velora::test_support::GuestDiff::writable(file.native.rig.memory());
        const auto translated_diff = velora::test_support::GuestDiff::writable(file.f.memory);
        for (const std::uint32_t routine : {0x4F1A90u, 0x4F1BA0u}) {
            file.native.ask(routine, "ABC");
            file.translated(routine, "ABC");
        }
        EXPECT_TRUE(native_diff.wrote(velora::test_support::GuestWrites()));
        EXPECT_TRUE(translated_diff.wrote(velora::test_support::GuestWrites()));
    }
    // further_entry_offset_past_file: the further entry holds the name with
    // an offset past the file. The router's row refuses the records with a
    // clear error and still answers the count; the game's search answers the
    // data base plus the offset. One at the file's end is no part of it.
    for (const std::uint32_t offset : {0x29u, 0x100u, 0x28u}) {
        SCOPED_TRACE(offset);
        TwinCategories file(1, {{h - 1, 9, 0x10}, {h, 4, offset}}, 8);
        const bool ruled = offset > file.native.bytes;
        EXPECT_EQ(velora::test_support::traffic_rulings::further_entry_offset_past_file(
                      file.f.memory, 0x4F1A90, LoadedCategories::kBlock, file.native.bytes, h),
                  ruled);
        EXPECT_FALSE(file.ruled());
        EXPECT_EQ(file.translated(0x4F1A90, "ABC"), LoadedCategories::kBlock + offset);
        if (ruled)
            EXPECT_EQ(thrown<TrafficUnported>([&] { file.native.ask(0x4F1A90, "ABC"); }),
                      "PC 4F1A90: ABC: category record offset past the file");
        else
            EXPECT_EQ(file.native.ask(0x4F1A90, "ABC"), LoadedCategories::kBlock + offset);
        EXPECT_EQ(file.native.ask(0x4F1BA0, "ABC"), 4u);
        EXPECT_EQ(file.translated(0x4F1BA0, "ABC"), 4u);
    }
}

TEST(TrafficInline, CategoryLookupFallsThroughWithoutItsTable) {
    TrafficRig rig;
    std::uint8_t* name = rig.block(0x900000, 16);
    std::memcpy(name, "ABC", 4);
    // No record: not answered here and not counted as routed.
    EXPECT_EQ(thrown<TrafficUnported>([&] { rig.call(0x4F1A90, {0x900000, 0}); }),
              "PC 4F1A90: traffic service not ported");
    EXPECT_EQ(rig.routed(0x4F1A90), 0u);
    EXPECT_EQ(rig.missing(0x4F1A90), 1u);
}

struct RequestFiles {
    std::filesystem::path root = std::filesystem::temp_directory_path() /
                                 ("vlr_traffic_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                  "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    velora::platform::RetailAssetStore store;
    RequestFiles() {
        std::filesystem::create_directories(root / "Scripts" / "bin");
        store.root = root.string() + "/";
    }
    ~RequestFiles() { std::filesystem::remove_all(root); }
    void write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(root / "Scripts" / "bin" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

std::vector<std::uint8_t> words(std::initializer_list<std::uint32_t> w) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t v : w)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return out;
}

// The load answers 0 for no record or one not in the requested state (1);
// it drops leading separators of either kind, and without a file store it
// loads nothing and lets the caller go on.
TEST(TrafficInline, RequestFileLoad4F12A0AsksARequestedRecordAndAStore) {
    struct Case {
        const char* what;
        const char* path;
        std::uint32_t record, state;
        bool store;
        std::uint32_t answer, state_after;
        bool loaded;
    };
    const Case cases[] = {
        {"the plain load", "\\Scripts\\bin\\good.bin", 0x900100, 1, true, 1, 3, true},
        {"no record", "\\Scripts\\bin\\good.bin", 0, 1, true, 0, 1, false},
        {"a record in state 2", "\\Scripts\\bin\\good.bin", 0x900100, 2, true, 0, 2, false},
        {"a record in state 0", "\\Scripts\\bin\\good.bin", 0x900100, 0, true, 0, 0, false},
        {"a leading forward slash", "/Scripts/bin/good.bin", 0x900100, 1, true, 1, 3, true},
        {"leading separators of both kinds", "\\//Scripts\\bin/good.bin", 0x900100, 1, true, 1, 3, true},
        {"no leading separator", "Scripts\\bin\\good.bin", 0x900100, 1, true, 1, 3, true},
        {"separators alone", "\\/", 0x900100, 1, true, 1, 3, false},
        {"no file store", "\\Scripts\\bin\\good.bin", 0x900100, 1, false, 1, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RequestFiles files;
        files.write("good.bin", words({0, 1, 16, 4, 0xAA}));
        TrafficRig rig;
        if (c.store) rig.context.game_mode.retail_store = &files.store;
        std::uint8_t* path = rig.block(0x900000, 64);
        std::memcpy(path, c.path, std::strlen(c.path) + 1);
        std::uint8_t* record = rig.block(0x900100, 16);
        velora::driving::Bytes::store32(record + 8, c.state);
        EXPECT_EQ(rig.call(0x4F12A0, {0x900000, c.record, 0}), c.answer);
        EXPECT_EQ(velora::driving::Bytes::load32(record + 8), c.state_after);
        EXPECT_EQ(velora::driving::Bytes::load32(record + 4) != 0, c.loaded);
    }
    // The refusal names the path without its leading separators.
    RequestFiles files;
    files.write("table.bin", words({0, 2, 16, 4}));
    TrafficRig rig;
    rig.context.game_mode.retail_store = &files.store;
    const char* path = "/\\Scripts/bin/table.bin";
    std::memcpy(rig.block(0x900000, 64), path, std::strlen(path) + 1);
    velora::driving::Bytes::store32(rig.block(0x900100, 16) + 8, 1);
    EXPECT_EQ(thrown<TrafficUnported>([&] { rig.call(0x4F12A0, {0x900000, 0x900100, 0}); }),
              "PC 4F12A0: Scripts/bin/table.bin: relocation outside the file");
}

TEST(TrafficInline, RequestFileLoad4F12A0) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;  // empty: no file
        std::uint32_t keep_waiting;
        std::uint32_t answer;
        const char* text;  // refusal
    };
    const std::vector<std::uint8_t> seven(7, 1);
    const Case cases[] = {
        {"missing.bin", {}, 0, 1, nullptr},
        {"missing.bin", {}, 1, 0, nullptr},
        {"seven.bin", seven, 0, 1, nullptr},
        {"eight.bin", words({0, 0}), 0, 1, nullptr},  // the header alone: loaded, no pairs
        {"good.bin", words({0, 1, 16, 4, 0xAA}), 0, 1, nullptr},
        // Two entries claimed, one present: the table leaves the file.
        {"table.bin", words({0, 2, 16, 4}), 0, 0, "PC 4F12A0: Scripts/bin/table.bin: relocation outside the file"},
        {"offset.bin", words({0, 1, 17, 4, 0}), 0, 0, "PC 4F12A0: Scripts/bin/offset.bin: relocation outside the file"},
        {"target.bin", words({0, 1, 16, 21, 0}), 0, 0, "PC 4F12A0: Scripts/bin/target.bin: relocation outside the file"},
        // The first pair rewrites the second's target with a guest address:
        // read as the game reads it, the second then leaves the file.
        {"chain.bin", words({0, 2, 20, 4, 8, 4}), 0, 0, "PC 4F12A0: Scripts/bin/chain.bin: relocation outside the file"},
        {"huge.bin", words({0, 0x20000000, 16, 4}), 0, 0,
         "PC 4F12A0: Scripts/bin/huge.bin: relocation outside the file"},
    };
    for (const Case& c : cases) {
        RequestFiles files;
        if (!c.bytes.empty()) files.write(c.name, c.bytes);
        TrafficRig rig;
        rig.context.game_mode.retail_store = &files.store;
        std::uint8_t* path = rig.block(0x900000, 64);
        const std::string p = std::string("\\Scripts\\bin\\") + c.name;
        std::memcpy(path, p.c_str(), p.size() + 1);
        // A loaded file record: data, file, state and the file's byte count.
        std::uint8_t* record = rig.block(0x900100, 16);
        velora::driving::Bytes::store32(record + 8, 1);
        velora::driving::Bytes::store32(record + 12, 0x5A5A);
        if (c.text != nullptr) {
            EXPECT_EQ(thrown<TrafficUnported>([&] { rig.call(0x4F12A0, {0x900000, 0x900100, c.keep_waiting}); }),
                      c.text);
            EXPECT_EQ(velora::driving::Bytes::load32(record + 8), 1u) << c.name;  // still requested
            continue;
        }
        EXPECT_EQ(rig.call(0x4F12A0, {0x900000, 0x900100, c.keep_waiting}), c.answer) << c.name;
        const std::uint32_t data = velora::driving::Bytes::load32(record);
        const std::uint32_t file = velora::driving::Bytes::load32(record + 4);
        const std::uint32_t state = velora::driving::Bytes::load32(record + 8);
        const std::uint32_t bytes = velora::driving::Bytes::load32(record + 12);
        if (c.answer == 0) {
            EXPECT_EQ(state, 1u) << c.name;
            EXPECT_EQ(bytes, 0x5A5Au) << c.name;
        } else if (c.bytes.size() < 8) {
            EXPECT_EQ(state, 3u) << c.name;
            EXPECT_EQ(data, 0u);
            EXPECT_EQ(file, 0u);
            EXPECT_EQ(bytes, 0u);
        } else {
            const std::uint32_t pairs = velora::driving::Bytes::load32(c.bytes.data() + 4);
            EXPECT_EQ(state, 3u);
            EXPECT_GE(file, 0xD000000u);
            EXPECT_EQ(data, file + 8 + 8 * pairs) << c.name;
            if (pairs != 0) {
                EXPECT_EQ(rig.memory().u32(file + 16), file + 4);  // relocated
            }
            EXPECT_EQ(bytes, c.bytes.size()) << "the extent of the block the file's records lie in";
        }
    }
}

// The course preset test and the stage-record lookup answer through the
// race area's bodies: the preset from the course-set word, the record by
// its key among the stage records the map lends.
TEST(TrafficInline, PresetTestAndStageRecordAnswerThroughTheRaceArea) {
    const std::pair<std::uint32_t, std::uint32_t> presets[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 0}, {0x102, 0}};
    for (const auto& [word, answer] : presets) {
        TrafficRig rig;
        rig.context.start.preset = word;  // mirrored read-only at 0x78024C
        ++rig.context.frame_number;        // the race area's map is made once a frame
        rig.rebuild();
        EXPECT_EQ(rig.call(0x43F960, {}), answer) << word;
        EXPECT_EQ(rig.routed(0x43F960), 1u);
        EXPECT_EQ(rig.missing(0x43F960), 0u);
    }
    TrafficRig rig;
    std::uint8_t* words = rig.block(0x7D33BC, 12);  // 0x7D33BC address, 0x7D33C4 count
    rig.block(0x920000, 360);
    velora::driving::Bytes::store32(words, 0x920000);
    velora::driving::Bytes::store32(words + 8, 3);
    for (std::uint32_t i = 0; i < 3; ++i) rig.memory().put32(0x920000 + 120 * i + 4, 0x50 + i);
    rig.memory().put32(0x920000 + 120 * 2 + 4, 0x51);  // a later record with the same key
    EXPECT_EQ(rig.call(0x44C8D0, {0x51}), 0x920000u + 120);
    EXPECT_EQ(rig.call(0x44C8D0, {0x50}), 0x920000u);
    EXPECT_EQ(rig.call(0x44C8D0, {0x52}), 0u);
    velora::driving::Bytes::store32(words + 8, 0);
    EXPECT_EQ(rig.call(0x44C8D0, {0x50}), 0u);  // no records
    EXPECT_EQ(rig.routed(0x44C8D0), 4u);
    EXPECT_EQ(rig.missing(0x44C8D0), 0u);
}

// Race variant 9's rows answer through the race core's value service, over
// the block the map lends at 0x686254, and the relocated races are lent
// read-only at 0x30000000.
TEST(TrafficInline, VariantNineRowsAndTheRacesWindow) {
    TrafficRig rig;
    rig.context.mission_events.relocated_races.assign(96, 0x5A);
    rig.rebuild();
    EXPECT_EQ(rig.memory().u8(0x30000000 + 95), 0x5Au);
    EXPECT_THROW(rig.memory().put8(0x30000000, 1), std::exception);
    // The last rank is the word the variant keeps at 0x68625C.
    rig.memory().put32(0x68625C, 3);
    EXPECT_EQ(rig.call(0x4B00F0, {}), 3u);
    // Not running: no share of the rival's speed.
    EXPECT_EQ(rig.call(0x4B01A0, {0x42C80000u, 2}), 0u);
    rig.context.race.manager.variant9_state = 5;
    EXPECT_EQ(rig.call(0x4B01A0, {0x42C80000u, 2}), 0x42C80000u);  // not the active variant: as given
    EXPECT_EQ(rig.routed(0x4B00F0), 1u);
    EXPECT_EQ(rig.routed(0x4B01A0), 2u);
    EXPECT_EQ(rig.missing(0x4B00F0) + rig.missing(0x4B01A0), 0u);
}

// 0x4B01A0 over one laid race: variant 9's state and start flag, the
// player car's speed and the rank, as the router's context holds them and
// as the bulk set reads them. A rank past the seven-entry factor table
// while a race runs with its start flag up is ruled
// (start_speed_rank_past_table): the native row refuses, the game's routine
// takes the word past the table as the factor. Outside a race, or with the
// flag down, the rank is never read and both answer alike.
TEST(TrafficInline, StartSpeedTwinsAndTheirRuling) {
    using velora::driving::X87;
    struct Case {
        const char* what;
        std::uint32_t state;
        std::uint8_t flag;
        std::uint32_t rank;
        bool ruled;
    };
    const Case cases[] = {
        {"the last rank of the table", 5, 1, 6, false},
        {"one past the table", 5, 1, 7, true},
        {"far past the table, its low byte past it", 5, 2, 0x107, true},
        {"past the table, the flag down", 5, 0, 7, false},
        {"past the table, no race", 1, 1, 7, false},
    };
    const float speed = 1.5f, car_speed = 2.75f, past_factor = 0.0625f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(velora::test_support::traffic_rulings::start_speed_rank_past_table(0x4B01A0, c.state, c.flag, c.rank),
                  c.ruled);
        TrafficRig rig;
        velora::platform::variant9(rig.context).active = c.flag;
        rig.context.race.manager.variant9_state = c.state;
        velora::driving::Bytes::store32(rig.context.frontend.g_7804b0.data() + 452, std::bit_cast<std::uint32_t>(car_speed));
        bool native_refused = false;
        std::uint32_t native = 0;
        const auto native_diff = velora::test_support::GuestDiff::writable(rig.memory());
        try {
            native = rig.call(0x4B01A0, {std::bit_cast<std::uint32_t>(speed), c.rank});
        } catch (const std::exception&) {
            native_refused = true;
        }
        // A query: neither twin writes a guest byte.
        EXPECT_TRUE(native_diff.wrote(velora::test_support::GuestWrites()));

        velora::test::TranslatedFixture f(velora::platform::bulk_functions, velora::platform::bulk_pops_table());
        f.block(0x686000, 0x1000);
        f.block(0x842000, 0x1000);
        f.block(0x799000, 0x1000);
        f.block(0x0C100000, 0x1000);
        const float factors[] = {0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f};
        for (std::uint32_t i = 0; i < 7; ++i) f.memory.putf(0x686274 + 4 * i, factors[i]);
        // The word the game's routine reads as the factor of a rank past
        // the table: the whole rank's, not its low byte's.
        if (c.rank > 6) f.memory.putf(0x686274 + 4 * c.rank, past_factor);
        f.image32(0x5B43C8, {std::bit_cast<std::uint32_t>(0.95f)});
        f.image32(0x619A34, {0});
        f.put32(0x799D18, 0x0C100000);
        f.put32(0x8421C0, c.state);
        f.put8(0x8421C4, c.flag);
        f.memory.putf(0x0C100000 + 452, car_speed);
        const auto translated_diff = velora::test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x4B01A0, 0, {std::bit_cast<std::uint32_t>(speed), c.rank});
        EXPECT_TRUE(translated_diff.wrote(velora::test_support::GuestWrites()));
        const std::uint32_t translated = std::bit_cast<std::uint32_t>(static_cast<float>(r.st0));
        EXPECT_TRUE(f.calls.empty());
        if (c.ruled) {
            EXPECT_TRUE(native_refused);
            const float factor = (X87(past_factor) + X87(0.95f)).stored();
            EXPECT_EQ(translated, std::bit_cast<std::uint32_t>((X87(factor) * X87(car_speed)).stored()))
                << "the word past the table as the factor";
        } else {
            ASSERT_FALSE(native_refused);
            EXPECT_EQ(translated, native);
        }
    }
}

TEST(TrafficInline, DisplayBlendIsOneWhileTheCameraBlendWordHoldsIt) {
    TrafficRig rig;
    const float free = std::bit_cast<float>(rig.call(0x4493E0, {}));
    EXPECT_EQ(free, velora::platform::player_camera_blend(0, 0));
    rig.context.mission_events.camera_override.bytes[24] = 1;
    EXPECT_EQ(std::bit_cast<float>(rig.call(0x4493E0, {})), 1.0f);
    EXPECT_EQ(rig.routed(0x4493E0), 2u);
    EXPECT_EQ(rig.missing(0x4493E0), 0u);
}

// 0x4493E0 over one laid state: the override word and the slot-6 flags as
// the router's context holds them and as the guest words the network set's
// translation reads, the automatic scene's state word and the frame weight.
// The ruling names exactly the rows whose answers differ: there the native
// row answers 1.0 and the translation the frame weight. (Slot 6 running is
// the automatic scene's own refusal, not laid here.)
TEST(TrafficInline, CameraBlendWeightTwinsAndTheirRuling) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::uint32_t override_word;
        std::uint8_t flags;
        std::uint32_t state;
        float weight;
        bool ruled;
    };
    const Case cases[] = {
        {"a frame weight of one", 0, 0, 0, 1.0f, false},
        {"a frame weight of a quarter", 0, 0, 3, 0.25f, true},
        {"the override", 1, 0, 0, 0.25f, false},
        {"the override's high byte", 0x01000000, 1, 0, 0.25f, false},
        {"slot 6 stopped, its state 3", 0, 3, 3, 0.5f, true},
        {"slot 6 in a state of bit 2", 0, 4, 3, 0.5f, true},
        {"a NaN frame weight", 0, 1, 0, nan, true},
        {"a signalling NaN frame weight", 0, 0, 5, std::bit_cast<float>(0xFFA30000u), true},
        {"a frame weight of minus one", 0, 0, 0, -1.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TrafficRig rig;
        velora::driving::Bytes::store32(rig.context.mission_events.camera_override.bytes.data() + 24, c.override_word);
        rig.context.events.slots[6].flags = c.flags;
        const auto native_diff = velora::test_support::GuestDiff::writable(rig.memory());
        const std::uint32_t native = rig.call(0x4493E0, {});
        // A query: neither twin writes a guest byte.
        EXPECT_TRUE(native_diff.wrote(velora::test_support::GuestWrites()));

        velora::test::TranslatedFixture f(velora::platform::network_functions, velora::platform::network_pops_table());
        f.block(0x82E7D8, 4);
        f.block(0x79FB4E, 2);
        f.block(0x799CA0, 4);
        f.block(0x0C000000, 64);
        f.block(0x634B34, 4);
        f.image32(0x62806C, {std::bit_cast<std::uint32_t>(1.0f)});
        f.put32(0x82E7D8, c.override_word);
        f.put8(0x79FB4E, c.flags);
        f.put32(0x799CA0, 0x0C000000);
        f.put32(0x0C000000 + 28, c.state);
        f.memory.putf(0x634B34, c.weight);
        const auto translated_diff = velora::test_support::GuestDiff::writable(f.memory);
        const std::uint32_t translated = std::bit_cast<std::uint32_t>(static_cast<float>(f.run(0x4493E0, 0, {}).st0));
        EXPECT_TRUE(translated_diff.wrote(velora::test_support::GuestWrites()));

        EXPECT_EQ(velora::test_support::traffic_rulings::camera_blend_frame_weight(f.memory, 0x4493E0), c.ruled);
        EXPECT_EQ(native, 0x3F800000u) << "the native row's whole weight";
        if (c.ruled)
            EXPECT_EQ(translated, velora::test_support::traffic_rulings::frame_weight_as_loaded(std::bit_cast<std::uint32_t>(c.weight)))
                << "the frame weight the translation reads";
        else
            EXPECT_EQ(translated, native);
    }
}

TEST(TrafficInline, CrashStartAndWallCollisionReachTheRaceCore) {
    // Unmapped operands: the rows read them (a fault of the map), where
    // they used to refuse before reading anything.
    for (std::uint32_t y : {0x4A6EA0u, 0x4A2270u, 0x5041B0u}) {
        TrafficRig rig;
        EXPECT_THROW(rig.call(y, {0x900000, 0x910000, 0x920000, 0, 0x3FC00000}), velora::platform::PcRaceUnmapped)
            << std::hex << y;
        EXPECT_EQ(rig.routed(y), 1u);
        EXPECT_EQ(rig.missing(y), 0u);
    }
}

TEST(TrafficInline, SecondRoadWindowReadsTheStageEndOfTheCurrentRecord) {
    TrafficRig rig;
    rig.block(0x6A55C8, 4);
    rig.block(0x900000, 0x100);
    rig.memory().put32(0x6A55C8, 0x900000);
    rig.memory().put16(0x900000 + 126, 1000);
    struct Case {
        std::uint32_t stage, section, answer;
    } cases[] = {{28, 96, 1275},   {28, 574, 1275},  {28, 95, 0xFFFFFFFF}, {28, 0x10000 + 100, 1275},
                 {58, 427, 1275},  {58, 905, 1275},  {58, 426, 0xFFFFFFFF}, {58, 906, 0xFFFFFFFF},
                 {3, 300, 0xFFFFFFFF}};
    for (const Case& c : cases) EXPECT_EQ(rig.call(0x44DDC0, {c.stage, c.section}), c.answer) << c.stage << " " << c.section;
    EXPECT_EQ(rig.routed(0x44DDC0), 9u);
    EXPECT_EQ(rig.missing(0x44DDC0), 0u);
}

TEST(TrafficInline, CarRowsReadTheirCarAndTheContextValues) {
    constexpr std::uint32_t kCar = 0x900000;
    {
        // Night and tunnel bits of the word 0x79F5EC names, no stage lighting.
        TrafficRig rig;
        rig.block(0x79F5EC, 4);
        rig.block(0x7D3188, 4);
        rig.block(0x910000, 4);
        rig.block(kCar, 4336);
        rig.memory().put32(0x79F5EC, 0x910000);
        rig.memory().put8(0x910000, 0x18);
        rig.memory().put8(kCar + 5, 0xF8);
        rig.call(0x4A25F0, {kCar});
        EXPECT_EQ(rig.memory().u8(kCar + 5), 0xFBu);
        EXPECT_EQ(rig.missing(0x4A25F0), 0u);
    }
    {
        // The tick blend: 1 from the context, a refusal while slot 6 runs
        // its scene; the display matrix alike.
        TrafficRig rig;
        rig.block(kCar, 4336);
        EXPECT_EQ(rig.call(0x4493E0, {}), 0x3F800000u);
        rig.context.events.slots[6].flags = 2;
        for (std::uint32_t y : {0x4493E0u, 0x4A2650u}) {
            EXPECT_EQ(thrown<TrafficUnported>([&] { rig.call(y, {kCar}); }),
                      "PC 4B5FD0: 4B5FD0 needs the active AUTOSCENE work 799CA0");
        }
        EXPECT_EQ(rig.missing(0x4B5FD0), 2u);
        rig.context.events.slots[6].flags = 0;
        const std::int32_t depth = rig.stack.depth;
        rig.call(0x4A2650, {kCar});
        EXPECT_EQ(rig.stack.depth, depth);
        EXPECT_EQ(rig.missing(0x4A2650), 0u);
    }
    {
        // A car work that is not mapped is a fault of the map; without the
        // driving data the constructor refuses.
        TrafficRig rig;
        for (std::uint32_t y : {0x4A2400u, 0x4A2130u, 0x4A45F0u})
            EXPECT_THROW(rig.call(y, {kCar}), velora::platform::PcRaceUnmapped) << std::hex << y;
        rig.block(kCar, 4336);
        EXPECT_EQ(thrown<TrafficUnported>([&] { rig.call(0x4A5830, {kCar}); }),
                  "PC 4A5830: driving data pack not loaded");
        // The stage progress of a car off both numbered roads: its index
        // plus its offset, the previous progress kept.
        rig.memory().put32(kCar + 92, 2);
        rig.memory().put16(kCar + 100, 30);
        rig.memory().put16(kCar + 606, 5);
        rig.memory().put16(kCar + 608, 7);
        rig.call(0x4A2130, {kCar});
        EXPECT_EQ(rig.memory().u16(kCar + 608), 35u);
        EXPECT_EQ(rig.memory().u16(kCar + 610), 7u);
        rig.memory().put32(kCar + 0x230, 0);
        rig.memory().put32(kCar + 0x5C, 4);
        EXPECT_EQ(thrown<TrafficUnported>([&] { rig.call(0x4A45F0, {kCar}); }),
                  "PC 4A45F0: course type outside the tables");
        // The crash tables are the image's: none is installed here.
        EXPECT_EQ(thrown<std::out_of_range>([&] { rig.call(0x4A2400, {kCar}); }),
                  "EXE table outside the embedded ranges");
        EXPECT_EQ(rig.missing(0x4A2400), 0u);
    }
}

// 0x4B00D0 and 0x4B00E0 answer from the variant-9 state word at 0x8421C0
// (non-zero; equal to 5) while its known flag's bit 0 is set; otherwise
// they are refused and counted as missing only.
TEST(TrafficInline, Word8421C0FromTheManagerOrCountedAsMissingOnly) {
    struct Case {
        std::uint32_t known, state, d0, e0;
    } cases[] = {{0, 5, 0, 0}, {2, 5, 0, 0}, {1, 0, 0, 0}, {1, 1, 1, 0}, {1, 5, 1, 1}, {1, 4, 1, 0}, {1, 6, 1, 0},
                 {3, 0xFFFFFFFF, 1, 0}};
    for (const Case& c : cases) {
        for (std::uint32_t y : {0x4B00D0u, 0x4B00E0u}) {
            SCOPED_TRACE(std::to_string(c.known) + "/" + std::to_string(c.state) + " " + std::to_string(y));
            TrafficRig rig;
            rig.context.race.manager.variant9_known = c.known;
            rig.context.race.manager.variant9_state = c.state;
            if ((c.known & 1u) == 0) {
                char text[40];
                std::snprintf(text, sizeof text, "PC %X: 8421C0 unknown", y);
                EXPECT_EQ(thrown<TrafficUnported>([&] { rig.call(y, {}); }), text);
                EXPECT_EQ(rig.routed(y), 0u);
                EXPECT_EQ(rig.missing(y), 1u);
            } else {
                EXPECT_EQ(rig.call(y, {}), y == 0x4B00D0 ? c.d0 : c.e0);
                EXPECT_EQ(rig.routed(y), 1u);
                EXPECT_EQ(rig.missing(y), 0u);
            }
        }
    }
}

TEST(TrafficInline, NetworkRowsAnswerZeroOnlyWithoutASession) {
    struct Case {
        std::uint32_t address, network;
        bool refused, counted;
    };
    const Case cases[] = {{0x45AFF0, 0, false, true}, {0x45AFF0, 1, true, true}, {0x45B510, 0, false, true},
                          {0x45B510, 1, true, true},  {0x45B810, 0, false, true}, {0x45B810, 1, true, true},
                          {0x45D820, 0, false, true}, {0x45D820, 1, true, true},  {0x46C500, 0, false, true},
                          {0x46C500, 1, true, false}};
    for (const Case& c : cases) {
        TrafficRig rig;
        velora::platform::set_guest_word(rig.context.start.g_7f94c0, c.network);
        if (c.refused)
            EXPECT_THROW(rig.call(c.address, {}), TrafficUnported);
        else
            EXPECT_EQ(rig.call(c.address, {}), 0u);
        EXPECT_EQ(rig.routed(c.address), c.counted ? 1u : 0u) << std::hex << c.address;
    }
}

}  // namespace

namespace {

TEST(TrafficInline, CachedRoadInfo4A3F80) {
    TrafficRig rig;
    std::uint8_t* car = rig.block(0x900000, 4336);
    const velora::driving::Bytes c(car, 4336);
    c.put32(0x5C, 0);
    c.put32(0x64, 0x120033);
    c.put32(0x68, 7);
    for (std::uint32_t i = 0; i < 4; ++i) c.put32(0x10C0 + 4 * i, c.u32(0x5C + 4 * i));
    c.put32(0x10D0, 40);
    // Current for section length 40: answered from the cache, which is left
    // as it is (no guest byte changes).
    {
        const auto diff = velora::test_support::GuestDiff::writable(rig.memory());
        EXPECT_EQ(rig.call(0x4A3F80, {0x900000, 40}), 1u);
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()));
    }
    // The upper half of +0x64 is not part of the key.
    c.put32(0x64, 0x990033);
    {
        const auto diff = velora::test_support::GuestDiff::writable(rig.memory());
        EXPECT_EQ(rig.call(0x4A3F80, {0x900000, 40}), 1u);
        EXPECT_TRUE(diff.wrote(velora::test_support::GuestWrites()));
    }
    // Another length: the cache is dropped before the road is asked; no
    // course is loaded, so nothing is found and it stays dropped.
    const std::uint32_t answer = rig.call(0x4A3F80, {0x900000, 41});
    if (answer == 0) { EXPECT_EQ(c.u32(0x10D0), 0xFFFFFFFFu); }
    else EXPECT_EQ(c.u32(0x10D0), 41u);
    EXPECT_EQ(rig.routed(0x4A3F80), 3u);
}

// Each word of the cache's key must match for the cached answer: the course
// type, the position's low half and the road piece, and a cached length at
// all (a dropped cache, -1, never matches); a miss drops the cache and,
// with no course loaded, finds no road.
TEST(TrafficInline, CachedRoadInfoNeedsItsWholeKey) {
    struct Case {
        const char* what;
        std::uint32_t at, value, length;
    };
    const Case cases[] = {
        {"another course type", 0x5C, 1, 40},
        {"another position", 0x64, 0x120034, 40},
        {"another road piece", 0x68, 8, 40},
        {"a dropped cache", 0x10D0, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TrafficRig rig;
        std::uint8_t* car = rig.block(0x900000, 4336);
        const velora::driving::Bytes c(car, 4336);
        c.put32(0x5C, 0);
        c.put32(0x64, 0x120033);
        c.put32(0x68, 7);
        for (std::uint32_t i = 0; i < 4; ++i) c.put32(0x10C0 + 4 * i, c.u32(0x5C + 4 * i));
        c.put32(0x10D0, 40);
        c.put32(k.at, k.value);
        const auto diff = velora::test_support::GuestDiff::writable(rig.memory());
        EXPECT_EQ(rig.call(0x4A3F80, {0x900000, k.length}), 0u);
        EXPECT_EQ(c.u32(0x10D0), 0xFFFFFFFFu);
        // The miss drops the cache's length alone (a dropped one stays).
        velora::test_support::GuestWrites w;
        if (k.at != 0x10D0) w.u32(0x900000 + 0x10D0, 0xFFFFFFFFu);
        EXPECT_TRUE(diff.wrote(w));
    }
}

TEST(TrafficInline, PolygonWord43D440) {
    TrafficRig rig;
    EXPECT_EQ(rig.call(0x43D440, {2, 5}), 0u);  // no table: the lane's upper half
    EXPECT_EQ(velora::test_support::thrown<TrafficUnported>([&] { rig.call(0x43D440, {4, 5}); }),
              "PC 43D440: course type outside 0..3");
}

}  // namespace

namespace {

TEST(TrafficInline, RaceRecordWordsStayInsideRacesBin) {
    velora::platform::RaceAssetPack pack;
    pack.records_offset = 16;
    pack.count = 3;
    pack.bytes.assign(16 + 2 * 68 + 0x24, 0);  // the third record is cut after +0x20
    velora::driving::Bytes::store32(pack.bytes.data() + 16 + 68 + 0x20, 3);
    velora::driving::Bytes::store32(pack.bytes.data() + 16 + 68 + 0x34, 0x77);
    velora::driving::Bytes::store32(pack.bytes.data() + 16 + 2 * 68 + 0x20, 5);
    velora::driving::Bytes::store32(pack.bytes.data() + 16 + 68 + 0x08, 0x1234);
    velora::driving::Bytes::store32(pack.bytes.data() + 16 + 68 + 0x0C, 9);
    struct Case {
        std::int32_t index;
        std::uint32_t address;
        std::uint32_t answer;
        bool refused;
        std::uint32_t variant = 0;  // 4: network play
    };
    const Case cases[] = {
        {1, 0x495880, 0x77, false}, {1, 0x495B20, 3, false}, {2, 0x495B20, 5, false},
        {2, 0x495880, 0, true},     {3, 0x495880, 0, false},  // not selected: 0
        {-1, 0x495B20, 0, false},
        // Word +8 outside network play only; in it, whether word +12 is set.
        {1, 0x496390, 0x1234, false}, {1, 0x496390, 0, false, 4}, {3, 0x496390, 0, false},
        {1, 0x4963B0, 1, false, 4},   {0, 0x4963B0, 0, false, 4}, {3, 0x4963B0, 1, false, 4},
        {0, 0x4963B0, 1, false},      {1, 0x495B00, 1, false, 4}, {1, 0x495B00, 0, false, 3},
    };
    for (const Case& c : cases) {
        TrafficRig rig;
        rig.context.start.race_pack = &pack;
        rig.context.scene_world.start_words.mission_race_index = c.index;
        rig.context.frontend.event.race_variant = c.variant;
        if (c.refused)
            EXPECT_EQ(thrown<TrafficUnported>([&] { rig.call(c.address, {}); }),
                      "PC 4F1A90: Races record outside Races.bin");
        else
            EXPECT_EQ(rig.call(c.address, {}), c.answer) << c.index << " " << std::hex << c.address;
    }
}

}  // namespace

namespace {

TEST(TrafficInline, WallFaceTakesItsFourPointsFromGuestMemory) {
    TrafficRig rig;
    rig.block(0x900000, 48);
    const float one = 1.0f;
    std::uint32_t bits;
    std::memcpy(&bits, &one, 4);
    EXPECT_EQ(rig.call(0x502E20, {bits, bits, 0x900000, 0x90000C, 0x900018, 0x900024}), 0u);
    EXPECT_EQ(rig.routed(0x502E20), 1u);
    // A point outside the map is the map's error, counted as routed only.
    EXPECT_THROW(rig.call(0x502E20, {bits, bits, 0x900000, 0x90000C, 0x900018, 0x900028}), PcRaceUnmapped);
    EXPECT_EQ(rig.routed(0x502E20), 2u);
    EXPECT_EQ(rig.missing(0x502E20), 0u);
}

}  // namespace

namespace {

using velora::driving::Bytes;

// A rig whose course world holds the standard lane as course type 0.
struct CourseRig : TrafficRig {
    velora::test_support::BuiltCourseLane lane;
    CourseRig() {
        velora::test_support::CourseWorldFixture f;
        lane = f.admit(0, velora::test_support::flat_and_sloped_lane());
        context.game_mode.world = std::move(f.world);
    }
};

const velora::platform::DrivingDataPack& pack() {
    static const velora::platform::DrivingDataPack p = velora::test_vehicle::default_pack();
    return p;
}

// The course, sound, light, reflection and parameter rows: arguments,
// answer, what they write, their counts and refusals.
TEST(TrafficInline, CourseSoundLightAndCarRows) {
    struct Case {
        const char* name;
        std::uint32_t address;
        std::vector<std::uint32_t> args;
        bool course;                                 // the standard lane loaded as type 0
        std::function<void(TrafficRig&)> setup;      // may be empty
        std::uint32_t answer;                        // checked when `text` is null
        const char* text;                            // the refusal
        std::function<void(TrafficRig&, CourseRig*)> check;  // may be empty
        std::uint32_t missing = 0;                   // missing count after the call
    };
    constexpr std::uint32_t kOut = 0x900000;  // 256 writable bytes
    constexpr std::uint32_t kCar = 0x910000;
    const Case cases[] = {
        {"end position of type 0", 0x43D470, {0}, true, {}, 5, nullptr, {}},
        {"end position without a course", 0x43D470, {2}, false, {}, 0, nullptr, {}},
        {"end position of type 4", 0x43D470, {4}, false, {}, 0, "PC 43D470: course type outside 0..3", {}, 1},
        {"four corners of polygon 4",
         0x43D1D0,
         {4, 0, kOut, kOut + 12, kOut + 24, kOut + 36},
         true,
         {},
         0,
         nullptr,
         [](TrafficRig& r, CourseRig* c) {
             const Bytes corners = velora::driving::course_quad_vertices(
                 r.context.game_mode.world.tables().lanes[0], 4);
             for (std::uint32_t i = 0; i < 12; ++i)
                 EXPECT_EQ(r.memory().u32(kOut + 4 * i), corners.u32(4 * i)) << i;
             EXPECT_EQ(c->lane.runs.size(), 6u);
         }},
        {"corners of type 5", 0x43D1D0, {4, 5, kOut, kOut, kOut, kOut}, true, {}, 0,
         "PC 43D1D0: course type outside 0..3", {}, 1},
        {"normal of a flat polygon",
         0x43D390,
         {1, 0, kOut + 100},
         true,
         {},
         0,
         nullptr,
         [](TrafficRig& r, CourseRig*) {
             EXPECT_EQ(r.memory().f32(kOut + 100), 0.0f);
             EXPECT_EQ(r.memory().f32(kOut + 104), 1.0f);
             EXPECT_EQ(r.memory().f32(kOut + 108), 0.0f);
             EXPECT_EQ(r.stack.depth, 0);  // the stack is left as it was
         }},
        {"run geometry at key 2",
         0x43E570,
         {kOut + 64, kOut, 0xFFFFFFFF},
         true,
         [](TrafficRig& r) {
             r.memory().put32(kOut, 0);
             r.memory().put32(kOut + 4, 0xFFFFFFFF);
             r.memory().put32(kOut + 8, 2);
         },
         1,
         nullptr,
         [](TrafficRig& r, CourseRig* c) {
             EXPECT_EQ(r.memory().u32(kOut + 64), c->lane.runs[2].first);
             EXPECT_EQ(r.memory().u32(kOut + 68), c->lane.runs[2].last);
         }},
        {"run of type 7", 0x43E6C0, {kOut + 64, kOut, 0}, true,
         [](TrafficRig& r) { r.memory().put32(kOut, 7); }, 0, "PC 43E6C0: course type outside 0..3", {}, 1},
        {"ground height with default words",
         0x43EB60,
         {256, kOut, 0, 0, 0},
         true,
         [](TrafficRig& r) {
             r.memory().putf(kOut, -4.0f);
             r.memory().putf(kOut + 4, 10.0f);
             r.memory().putf(kOut + 8, -2.0f);
         },
         0,
         nullptr,
         [](TrafficRig& r, CourseRig*) {
             EXPECT_EQ(r.memory().f32(kOut), -4.0f);
             EXPECT_EQ(r.memory().f32(kOut + 4), 0.0f);  // the ground under the point
             EXPECT_EQ(r.memory().f32(kOut + 8), -2.0f);
         }},
        {"ground height writes its segment word back",
         0x43EB60,
         {256, kOut, kOut + 16, 0, 0},
         true,
         [](TrafficRig& r) {
             r.memory().putf(kOut, -4.0f);
             r.memory().putf(kOut + 4, 10.0f);
             r.memory().putf(kOut + 8, -2.0f);
             r.memory().put32(kOut + 16, 0xFFFFFFFF);
         },
         0,
         nullptr,
         [](TrafficRig& r, CourseRig* c) {
             EXPECT_EQ(r.memory().u32(kOut + 16), c->lane.runs[0].first);
         }},
        {"ground height of a given type",
         0x43ED20,
         {0, 256, kOut, 0, 0, 0},
         true,
         [](TrafficRig& r) {
             r.block(0x599440, 4);  // the image's default height
             r.memory().putf(kOut, -4.0f);
             r.memory().putf(kOut + 4, 10.0f);
             r.memory().putf(kOut + 8, -2.0f);
         },
         0,
         nullptr,
         [](TrafficRig& r, CourseRig*) { EXPECT_EQ(r.memory().f32(kOut + 4), 0.0f); }},
        {"sound queued while the gate is open",
         0x424940,
         {0x92},
         false,
         [](TrafficRig& r) {
             r.context.race.sound.ring.fill(0xFF);
             r.context.race.sound.ring_indices.fill(0);
             r.context.race.sound.ring_indices[0] = 31;
             r.context.race.sound.ring_gate = 2;
         },
         0,
         nullptr,
         [](TrafficRig& r, CourseRig*) {
             EXPECT_EQ(Bytes::load32(r.context.race.sound.ring.data()), 0x92u);
             EXPECT_EQ(Bytes::load32(r.context.race.sound.ring_indices.data() + 4), 1u);
         }},
        {"sound dropped while the gate is closed",
         0x424940,
         {0x92},
         false,
         [](TrafficRig& r) {
             r.context.race.sound.ring.fill(0xFF);
             r.context.race.sound.ring_indices[0] = 31;
             r.context.race.sound.ring_gate = 3;
         },
         0,
         nullptr,
         [](TrafficRig& r, CourseRig*) {
             EXPECT_EQ(Bytes::load32(r.context.race.sound.ring.data()), 0xFFFFFFFFu);
             EXPECT_EQ(Bytes::load32(r.context.race.sound.ring_indices.data() + 4), 0u);
         }},
        {"light reset outside a display", 0x410740, {}, false, {}, 0, "PC 410740: 410740 outside a display", {}, 1},
        {"light add outside a display", 0x4107A0, {kOut}, false, {}, 0, "PC 4107A0: 4107A0 outside a display", {}, 1},
        {"reflection without a renderer: the context's word", 0x414040, {}, false,
         [](TrafficRig& r) { r.context.car_events.reflection_texture = 0xE0014; }, 0xE0014, nullptr,
         [](TrafficRig& r, CourseRig*) { EXPECT_EQ(r.context.car_events.reflection_texture, 0xE0014u); }, 0},
        {"reflection without a renderer, the word unset", 0x414040, {}, false, {}, 0, nullptr, {}, 0},
        {"parameter choice without the pack", 0x5051D0, {kOut, 3}, false, {}, 0,
         "PC 5051D0: driving data pack not loaded", {}, 1},
        {"parameter choice stores the record's address",
         0x5051D0,
         {kCar, 0x103},  // only the low byte is the model
         false,
         [](TrafficRig& r) {
             r.context.game_mode.driving_data = &pack();
             r.block(kCar, 4336);
         },
         0,
         nullptr,
         [](TrafficRig& r, CourseRig*) {
             const std::uint32_t window = r.memory().u32(kCar + 0x2B4);
             EXPECT_GE(window, 0x5E3140u);
             EXPECT_LT(window, 0x5E3140u + 4 * 19);
             EXPECT_EQ(window % 4, 0u);
         }},
        {"parameter choice of model 30",
         0x5051D0,
         {kCar, 30},
         false,
         [](TrafficRig& r) {
             r.context.game_mode.driving_data = &pack();
             r.block(kCar, 4336);
         },
         0,
         "PC 5051D0: model outside the parameter maps",
         [](TrafficRig& r, CourseRig*) { EXPECT_EQ(r.memory().u32(kCar + 0x2B4), 0u); },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CourseRig> course;
        std::unique_ptr<TrafficRig> plain;
        if (c.course) course = std::make_unique<CourseRig>();
        else plain = std::make_unique<TrafficRig>();
        TrafficRig& rig = c.course ? *course : *plain;
        rig.rebuild();
        rig.block(kOut, 256);
        if (c.setup) c.setup(rig);
        velora::platform::PcRaceCall call;
        call.address = c.address;
        call.count = static_cast<std::uint32_t>(c.args.size());
        std::copy(c.args.begin(), c.args.end(), call.args);
        if (c.text == nullptr)
            EXPECT_EQ(rig.run(call), c.answer);
        else
            EXPECT_EQ(thrown<TrafficUnported>([&] { rig.run(call); }), c.text);
        EXPECT_EQ(rig.routed(c.address), 1u);
        EXPECT_EQ(rig.missing(c.address), c.missing);
        if (c.check) c.check(rig, course.get());
    }
}

// With a scene renderer, 0x414040 makes the car reflection cube (once) and
// answers the renderer's cube texture, not the context's fallback word.
TEST(TrafficInline, ReflectionWithARendererMakesTheCubeOnceAndAnswersItsTexture) {
    velora::test_support::SyntheticImage image;
    velora::test_support::place_scene_render_words(image);
    std::string error;
    ASSERT_TRUE(velora::test_support::install_synthetic_image(
        image.bytes, velora::test_support::synthetic_identity(image.bytes), &error))
        << error;
    velora::platform::PcSoftD3D9Device device(64, 48);
    velora::platform::PcSceneRenderer renderer(device);
    ASSERT_EQ(renderer.globals.w(velora::platform::car_cube::kFlags) & 1u, 0u);
    TrafficRig rig;
    rig.rebuild();
    rig.context.car_events.scene_renderer = &renderer;
    rig.context.car_events.reflection_texture = 0xE0014;
    velora::platform::PcRaceCall call;
    call.address = 0x414040;
    const std::uint32_t first = rig.run(call);
    EXPECT_EQ(renderer.globals.w(velora::platform::car_cube::kFlags) & 1u, 1u) << "the cube was made";
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, 0xE0014u);
    EXPECT_EQ(first, renderer.globals.w(velora::platform::car_cube::kTexture));
    EXPECT_EQ(rig.run(call), first) << "made once, the same texture again";
    EXPECT_EQ(rig.routed(0x414040), 2u);
    EXPECT_EQ(rig.missing(0x414040), 0u);
    rig.context.car_events.scene_renderer = nullptr;
}

// Inside a display the light calls reach the renderer's own lights: the
// reset clears the counts, a guest light record is counted in, and a light
// record's address is answered.
TEST(TrafficInline, LightCallsInsideADisplayReachTheRenderersLights) {
    velora::test_support::SyntheticImage image;
    velora::test_support::place_scene_render_words(image);
    std::string error;
    ASSERT_TRUE(velora::test_support::install_synthetic_image(
        image.bytes, velora::test_support::synthetic_identity(image.bytes), &error))
        << error;
    velora::platform::PcSoftD3D9Device device(64, 48);
    velora::platform::PcSceneRenderer renderer(device);
    TrafficRig rig;
    rig.rebuild();
    rig.run.display = &renderer;
    constexpr std::uint32_t kLight = 0x900000;
    rig.block(kLight, 160);
    rig.memory().put32(kLight, 1);      // enabled
    rig.memory().put32(kLight + 4, 1);  // a point light
    renderer.globals.w(0x95DC64) = 3;   // the point lights counted so far
    velora::platform::PcRaceCall call;
    call.address = 0x410740;
    rig.run(call);
    EXPECT_EQ(renderer.globals.w(0x95DC64), 0u);
    call.address = 0x4107A0;
    call.count = 1;
    call.args[0] = kLight;
    rig.run(call);
    EXPECT_EQ(renderer.globals.w(0x95DC64), 1u);
    EXPECT_EQ(rig.missing(0x410740), 0u);
    EXPECT_EQ(rig.missing(0x4107A0), 0u);
    // The light record's address: kind 0 in the 160-byte table, kind 1 and
    // others in their 320-byte pairs.
    const struct {
        std::uint32_t index, kind, sub, address;
    } lights[] = {{2, 0, 1, 0x899B98 + 3 * 160}, {2, 1, 1, 0x89A138 + 2 * 320 + 160}, {1, 2, 0, 0x899D78 + 320}};
    call.address = 0x4082B0;
    call.count = 3;
    for (const auto& l : lights) {
        call.args[0] = l.index;
        call.args[1] = l.kind;
        call.args[2] = l.sub;
        EXPECT_EQ(rig.run(call), l.address) << l.kind;
    }
    EXPECT_EQ(rig.missing(0x4082B0), 0u);
    rig.run.display = nullptr;
}

// The branch ground height takes its route from the race manager: the
// stage key of the player's piece, its level through the stage cache (the
// race area's two words) and the route of that level, then the height.
TEST(TrafficInline, BranchGroundHeightTakesTheRouteFromTheManager) {
    CourseRig rig;
    rig.rebuild();
    constexpr std::uint32_t kOut = 0x900000;
    rig.block(kOut, 256);
    rig.context.events.slots[8].argument = 0x7804B0;
    velora::platform::native_race_area_memory(rig.context);
    velora::platform::PcRaceCall call;
    call.address = 0x43F110;
    const std::uint32_t args[] = {0, 256, kOut, 0, 0, 0};
    call.count = 6;
    std::copy(std::begin(args), std::end(args), call.args);
    EXPECT_NO_THROW(rig.run(call));
    EXPECT_EQ(rig.context.race.manager.accessor_calls, 2u);
    for (std::uint32_t x86 : {0x450380u, 0x44C940u, 0x451350u, 0x43F110u}) EXPECT_EQ(rig.routed(x86), 1u) << std::hex << x86;
}

}  // namespace

namespace {

// The course-lane helper rows reach the traffic module's own bodies: a
// course position stepped within its piece (and a negative index made 0),
// and a lane point decoded into its road sample, as the bodies do it.
TEST(TrafficInline, CourseLaneHelperRows) {
    constexpr std::uint32_t kOut = 0x900000;
    CourseRig c;
    c.rebuild();
    c.block(kOut, 256);
    velora::platform::traffic_module::T t(*c.race);
    const auto place = [&](std::uint32_t at, std::uint16_t index) {
        c.memory().put32(at, 0);
        c.memory().put32(at + 4, 0);
        c.memory().put16(at + 8, index);
        c.memory().put8(at + 10, 1);
        c.memory().put32(at + 12, 0x111);
    };
    for (const std::int32_t steps : {3, -200}) {
        place(kOut, 1);
        place(kOut + 16, 1);
        const GuestDiff diff = inline_diff(c.memory());
        const std::uint32_t row = c.call(0x46FE70, {kOut, static_cast<std::uint32_t>(steps)});
        // The position index alone, 3 on or held at the lane's start.
        EXPECT_TRUE(diff.wrote(GuestWrites().u16(kOut + 8, steps > 0 ? 4 : 0))) << steps;
        EXPECT_EQ(row, t.advance_46fe70(kOut + 16, steps)) << steps;
        EXPECT_EQ(row, 1u) << steps;
        EXPECT_EQ(c.memory().u16(kOut + 8), c.memory().u16(kOut + 24));
    }
    EXPECT_EQ(c.routed(0x46FE70), 2u);

    // The image's sample scales and lane speeds, values of the test's own.
    c.block(0x628100, 0x100);
    c.block(0x5A2900, 0x100);
    c.block(0x5B4300, 0x100);
    c.memory().putf(0x62818C, 0.5f);
    c.memory().putf(0x5A29EC, 0.25f);
    c.memory().putf(0x5B4378, 10.0f);
    c.memory().putf(0x5B437C, 20.0f);
    c.memory().put16(kOut + 64, static_cast<std::uint16_t>(-16));
    c.memory().put16(kOut + 66, 24);
    c.memory().put16(kOut + 68, 0x8000u | 0x7FF8u);
    for (std::uint32_t o = 80; o < 136; o += 4) c.memory().put32(kOut + o, 0xCCCCCCCC);
    {
        const GuestDiff diff = inline_diff(c.memory());
        c.call(0x46FFC0, {kOut + 64, kOut + 80});
        // x, y and z scaled, bit 15's fast lane speed, the fifth word 0; the
        // word after the point keeps its fill.
        EXPECT_TRUE(diff.wrote(
            GuestWrites().f32(kOut + 80, -2.0f).f32(kOut + 84, -1.0f).f32(kOut + 88, 3.0f).f32(kOut + 92, 20.0f).u32(kOut + 96, 0)));
    }
    t.decode_46ffc0(kOut + 64, kOut + 112);
    for (std::uint32_t o = 0; o < 20; o += 4) EXPECT_EQ(c.memory().u32(kOut + 80 + o), c.memory().u32(kOut + 112 + o)) << o;
    EXPECT_EQ(c.routed(0x46FFC0), 1u);
    EXPECT_EQ(c.missing(0x46FFC0), 0u);
}

// The course events' road rows: the section pair of a course position, the
// side of a fork a point lies on, and the road pose under a position.
TEST(TrafficInline, CourseEventRoadRows) {
    constexpr std::uint32_t kOut = 0x900000;
    CourseRig c;
    c.rebuild();
    c.block(kOut, 256);
    // {type 0, hint -1, road point 2}: the run of key 2, its first and last
    // polygons in a and b; hint 1275 lies past the polygons, so the run
    // table answers alike.
    for (const std::uint32_t hint : {0xFFFFFFFFu, 1275u}) {
        c.memory().put32(kOut, 0);
        c.memory().put32(kOut + 4, 0xFFFFFFFF);
        c.memory().put16(kOut + 8, 2);
        c.memory().put32(kOut + 16, 0xAAAA);
        c.memory().put32(kOut + 20, 0xBBBB);
        const GuestDiff diff = inline_diff(c.memory());
        const std::uint32_t count = c.call(0x43D920, {kOut + 16, kOut + 20, kOut, hint});
        EXPECT_EQ(count, c.lane.runs[2].last - c.lane.runs[2].first + 1) << hint;
        // a and b alone.
        EXPECT_TRUE(diff.wrote(GuestWrites().u32(kOut + 16, c.lane.runs[2].first).u32(kOut + 20, c.lane.runs[2].last)))
            << hint;
    }
    EXPECT_EQ(c.routed(0x43D920), 2u);
    // Type 4 is refused as the corner query refuses it.
    c.memory().put32(kOut, 4);
    EXPECT_EQ(thrown<TrafficUnported>([&] { c.call(0x43D920, {kOut + 16, kOut + 20, kOut, 0xFFFFFFFF}); }),
              "PC 43D920: course type outside 0..3");
    // Without a course no run is found: a and b are left.
    TrafficRig bare;
    bare.rebuild();
    bare.block(kOut, 256);
    bare.memory().put32(kOut + 16, 0xAAAA);
    bare.memory().put32(kOut + 20, 0xBBBB);
    {
        const GuestDiff diff = inline_diff(bare.memory());
        EXPECT_EQ(bare.call(0x43D920, {kOut + 16, kOut + 20, kOut, 0xFFFFFFFF}), 0u);
        EXPECT_TRUE(diff.wrote(GuestWrites()));
    }

    // The side test over the race area's road samples: the point (x, z) at
    // 20, 0 lies nearer row 0's sample (24.4, 0) than row 3's (-24.4, 0).
    std::vector<std::uint8_t>& main = velora::platform::native_race_area(c.context).road_blocks[0];
    const auto sample = [&](std::size_t row, std::uint16_t index, std::int16_t x, std::int16_t z) {
        const std::size_t table = 4144 * row;
        main[table] = 0x53;
        main[table + 1] = 0x4F;
        const std::size_t at = table + 4 + 6 * index;
        main[at] = static_cast<std::uint8_t>(x);
        main[at + 1] = static_cast<std::uint8_t>(x >> 8);
        main[at + 2] = static_cast<std::uint8_t>(z);
        main[at + 3] = static_cast<std::uint8_t>(z >> 8);
    };
    sample(0, 2, 100, 0);
    sample(3, 2, -100, 0);
    c.memory().put32(kOut + 32, 0);   // the course position: the main set, index 2
    c.memory().put16(kOut + 40, 2);
    c.memory().putf(kOut + 64, 20.0f);
    c.memory().putf(kOut + 72, 0.0f);
    EXPECT_EQ(c.call(0x479A70, {kOut + 64, kOut + 32, 0, 3}), 1u);
    c.memory().putf(kOut + 64, -20.0f);
    EXPECT_EQ(c.call(0x479A70, {kOut + 64, kOut + 32, 0, 3}), 0u);
    EXPECT_EQ(c.call(0x479A70, {kOut + 64, kOut + 32, 3, 0}), 1u) << "the rows swapped";
    main[4144 * 3] = 0;
    EXPECT_EQ(c.call(0x479A70, {kOut + 64, kOut + 32, 0, 3}), 1u) << "no usable sample in the second row";
    EXPECT_EQ(c.routed(0x479A70), 4u);

    // The pose of a position whose road point is missing: 0, nothing
    // written; a lift other than 0.0 is refused.
    c.memory().put32(kOut + 128, 0xCCCC);
    c.memory().put32(kOut + 96, 0);
    c.memory().put16(kOut + 104, 7);
    c.memory().put8(kOut + 106, 1);
    for (std::uint32_t o = 128; o < 176; o += 4) c.memory().put32(kOut + o, 0xCCCC);
    {
        const GuestDiff diff = inline_diff(c.memory());
        EXPECT_EQ(c.call(0x470240, {kOut + 96, 0, kOut + 128, kOut + 144, kOut + 160}), 0u);
        EXPECT_TRUE(diff.wrote(GuestWrites()));
    }
    EXPECT_EQ(thrown<TrafficUnported>([&] { c.call(0x470240, {kOut + 96, 0x3F800000, kOut + 128, kOut + 144, kOut + 160}); }),
              "PC 470240: 470240 with a lift other than 0.0");
}

// The stage that follows a stage by a route: the pyramid of levels, key + 1
// under the two presets that run the stages in a row.
TEST(TrafficInline, NextStageKeyClimbsThePyramidByItsRoute) {
    struct Case {
        std::uint32_t preset, key, side, next;
    };
    const Case cases[] = {
        {0, 0, 0, 1},  {0, 0, 1, 2},  {0, 1, 0, 3},  {0, 1, 1, 4},  {0, 4, 0, 7},          {0, 4, 1, 8},
        {0, 6, 0, 10}, {0, 6, 1, 11}, {0, 6, 2, 10}, {0, 12, 0, 0xFFFFFFFF}, {0, 12, 1, 0xFFFFFFFF},
        {2, 4, 1, 5},  {3, 12, 0, 13}, {0x103, 6, 1, 11}, {0x10002, 6, 1, 7}, {1, 4, 1, 8},
        // Level 3 with a key whose sum with it is 0xFFFFFFFE: none, not the
        // wrapped 0 of the second route.
        {0, 0xFFFFFFFB, 1, 0xFFFFFFFF}, {0, 0xFFFFFFFA, 0, 0xFFFFFFFE},
    };
    // Stage records (key, level): the level of each key the cases ask.
    const std::pair<std::uint32_t, std::uint32_t> levels[] = {{0, 0},  {1, 1}, {4, 2}, {6, 3}, {12, 4},
                                                              {0xFFFFFFFB, 3}, {0xFFFFFFFA, 3}};
    for (const Case& c : cases) {
        TrafficRig rig;
        rig.context.start.preset = c.preset;
        ++rig.context.frame_number;
        rig.rebuild();
        std::uint8_t* words = rig.block(0x7D33BC, 12);
        rig.block(0x920000, 120 * 7);
        velora::driving::Bytes::store32(words, 0x920000);
        velora::driving::Bytes::store32(words + 8, 7);
        for (std::uint32_t i = 0; i < 7; ++i) {
            rig.memory().put32(0x920000 + 120 * i + 4, levels[i].first);
            rig.memory().put32(0x920000 + 120 * i + 8, levels[i].second);
        }
        EXPECT_EQ(rig.call(0x450250, {c.key, c.side}), c.next) << c.preset << " " << c.key << " " << c.side;
        EXPECT_EQ(rig.missing(0x450250), 0u);
    }
}

// The race area's end of course: set once when the current area record has
// no successor, answered while set to argument 0 only.
TEST(TrafficInline, EndOfTheAreasIsLatchedByARecordWithoutSuccessor) {
    struct Case {
        const char* why;
        std::uint8_t latched;
        std::uint32_t arg, next, other, answer;
        std::uint8_t after;
    };
    const Case cases[] = {
        {"latched", 1, 0, 5, 5, 1, 1},
        {"latched, asked with an argument", 1, 1, 0xFFFFFFFF, 0xFFFFFFFF, 0, 1},
        {"no successor", 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 1, 1},
        {"a successor", 0, 0, 5, 0xFFFFFFFF, 0, 0},
        {"a second successor", 0, 0, 0xFFFFFFFF, 5, 0, 0},
        {"no successor, asked with an argument", 0, 1, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0},
    };
    for (const Case& c : cases) {
        TrafficRig rig;
        std::uint8_t* area = rig.block(0x7D3188, 0x300);
        rig.block(0x920000, 64);
        velora::driving::Bytes::store32(area, 0x920000);
        area[0x7D33D0 - 0x7D3188] = c.latched;
        area[0x7D33D1 - 0x7D3188] = 0x5A;  // beside the latch: a wider store shows
        rig.memory().put32(0x920000 + 44, c.next);
        rig.memory().put32(0x920000 + 48, c.other);
        const GuestDiff diff = inline_diff(rig.memory());
        EXPECT_EQ(rig.call(0x44B7B0, {c.arg}), c.answer) << c.why;
        // The latch set, or nothing stored.
        GuestWrites w;
        if (c.after != c.latched) w.u8(0x7D33D0, c.after);
        EXPECT_TRUE(diff.wrote(w)) << c.why;
    }
}

// The stage-key words of the race area: the current record's key past
// area 8, else the next record's, else the stored key; the window of the
// Thrill Chase mode from its record.
TEST(TrafficInline, AreaKeysAndTheChaseWindow) {
    struct Case {
        const char* why;
        std::uint32_t current, next, area;
        std::uint32_t key, next_key;
    };
    const Case cases[] = {
        {"past area 8: the current record's", 0x920000, 0x920100, 9, 0x11, 0x22},
        {"area 8: the next record's", 0x920000, 0x920100, 8, 0x22, 0x22},
        {"no next record: the stored key", 0x920000, 0, 8, 0x33, 15},
        {"no current record", 0, 0x920100, 9, 0x33, 0x22},
    };
    for (const Case& c : cases) {
        TrafficRig rig;
        std::uint8_t* area = rig.block(0x7D2DA0, 0x700);
        rig.block(0x920000, 0x200);
        rig.memory().put32(0x920000 + 4, 0x11);
        rig.memory().put32(0x920100 + 4, 0x22);
        (void)area;
        rig.memory().put32(0x7D3188, c.current);
        rig.memory().put32(0x7D31DC, c.next);
        rig.memory().put32(0x7D2E80, c.area);
        rig.memory().put32(0x7D30AC, 0x33);
        EXPECT_EQ(rig.call(0x44BDD0, {}), c.key) << c.why;
        EXPECT_EQ(rig.call(0x44BE10, {}), c.next_key) << c.why;
    }
    // Past area 17 the last leg; the second record base.
    for (const std::int32_t at : {17, 18, -1}) {
        TrafficRig rig;
        rig.block(0x7D2DA0, 0x700);
        rig.memory().put32(0x7D2E80, static_cast<std::uint32_t>(at));
        EXPECT_EQ(rig.call(0x44BE30, {}), at > 17 ? 1u : 0u) << at;
        EXPECT_EQ(rig.call(0x44BEC0, {}), 0x7D3190u);
    }
    // 0x44BE50 tests, and writes nothing: with a flag (a car's course type
    // off the main road) whether the stage step is idle (state 20), without
    // one whether the area state is above 9.
    struct Gate {
        std::uint32_t flag, area, step, answer;
    };
    for (const Gate& g : {Gate{1, 5, 20, 1}, Gate{1, 15, 7, 0}, Gate{0, 10, 7, 1}, Gate{0, 9, 20, 0}}) {
        TrafficRig rig;
        rig.memory().put32(0x7D2E80, g.area);
        rig.memory().put32(0x7D2E88, g.step);
        const GuestDiff diff = inline_diff(rig.memory());
        EXPECT_EQ(rig.call(0x44BE50, {g.flag}), g.answer) << g.flag << " " << g.area << " " << g.step;
        EXPECT_TRUE(diff.wrote(GuestWrites())) << g.flag << " " << g.area << " " << g.step;
    }
    TrafficRig rig;
    rig.block(0x7F2430, 4);
    rig.block(0x920000, 4);
    rig.memory().put32(0x7F2430, 0x920000);
    rig.memory().put16(0x920000, 120);
    rig.memory().put16(0x920002, 480);
    EXPECT_EQ(rig.call(0x45C450, {}), 0x00920000u | 120);
    EXPECT_EQ(rig.call(0x45C460, {}), 0x00920000u | 480);
    EXPECT_EQ(rig.missing(0x45C450) + rig.missing(0x45C460), 0u);
}

}  // namespace
