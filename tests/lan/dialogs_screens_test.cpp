// The course table, the course list, the race choice screen and the six
// network dialogs made by their factories and driven through their slots
// over the network module, as the frontend drives them: each opens, runs a
// frame, draws, is put aside and destroyed without a fault.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "frontend/frontend_glue.h"
#include "frontend/frontend_screen_store.h"
#include "screen_rig.h"
#include "support/lan_dialogs_harness.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace lan_test;
using velora::platform::native_network_screen_create;
using velora::platform::native_network_screen_slot;
using velora::platform::native_network_stats;

struct KindsRig : ScreenRig {
    // The course list prints in font 0, the course table in font 9.
    KindsRig() { screens.fonts = velora::widget_fixture::font_pack({0, 9}); }
    // The object over the image's class table; the frontend's input query
    // answers no action.
    u32 make(u32 factory, u32 table) {
        const u32 object = native_network_screen_create(context(), factory);
        EXPECT_NE(object, 0u) << std::hex << factory << " " << native_network_stats().last_fault;
        if (object != 0) {
            EXPECT_EQ(m.u32(object), table);
        }
        return object;
    }
    u32 slot(u32 object, u32 offset) {
        u32 out = 0xCDCDCDCD;
        EXPECT_EQ(native_network_screen_slot(context(), object, offset, out), 1u)
            << std::hex << offset << " " << native_network_stats().last_fault;
        return out;
    }
};

TEST(LanDialogScreens, TheCourseScreensOpenRunDrawAndClose) {
    KindsRig r;
    // The table's row spacing, list top and lowest row: rows 0 to 30 in the band.
    r.constants({{0x69C6A4, std::bit_cast<u32>(10.0f)}, {0x69C6A8, std::bit_cast<u32>(100.0f)},
                 {0x6280DC, std::bit_cast<u32>(400.0f)}});
    const u32 faults = native_network_stats().faults;
    for (const auto& [factory, table, key] : std::vector<std::tuple<u32, u32, u32>>{
             {0x442470, 0x5CDF3C, 27}, {0x4424D0, 0x5CE07C, 28}}) {
        const u32 screen = r.make(factory, table);
        ASSERT_NE(screen, 0u);
        EXPECT_EQ(r.m.u32(screen + 8), key);
        EXPECT_EQ(r.slot(screen, 4) & 0xFF, 1u);
        EXPECT_EQ(r.slot(screen, 8), 0u);
        r.slot(screen, 12);
        // The selected row in its own colour, the others grey; the table's
        // rows below the band keep the colour they had.
        const auto colour = [&](u32 row) { return r.m.u32(screen + 56 + 1164 * row + 0x474); };
        EXPECT_EQ(colour(0), 0xFF80FFFFu) << key;
        EXPECT_EQ(colour(29), 0xFF808080u) << key;
        if (key == 27) {
            EXPECT_NE(colour(31), 0xFF808080u);
        }
        r.slot(screen, 16);
        r.slot(screen, 0);
    }
    EXPECT_EQ(native_network_stats().faults, faults) << native_network_stats().last_fault;
}

TEST(LanDialogScreens, TheDialogsOpenWaitAndClose) {
    KindsRig r;
    const u32 faults = native_network_stats().faults;
    r.m.put32(0x659944, 0);
    for (const auto& [factory, table, key] : std::vector<std::tuple<u32, u32, u32>>{
             {0x4426B0, 0x5CEC34, 65}, {0x4427D0, 0x5CEC54, 70}, {0x442830, 0x5CEC78, 71},
             {0x442890, 0x5CEC98, 72}, {0x4428F0, 0x5CECB8, 73}, {0x442950, 0x5CECD8, 74}}) {
        const u32 dialog = r.make(factory, table);
        ASSERT_NE(dialog, 0u);
        EXPECT_EQ(r.m.u32(dialog + 8), key);
        EXPECT_EQ(r.slot(dialog, 4) & 0xFF, 1u) << key;
        EXPECT_EQ(r.m.u8(dialog + 0x1C05), 1u);
        EXPECT_EQ(r.slot(dialog, 8), 0u) << key;
        r.slot(dialog, 12);
        r.slot(dialog, 16);
        r.slot(dialog, 0);
    }
    EXPECT_EQ(native_network_stats().faults, faults) << native_network_stats().last_fault;
}

TEST(LanDialogScreens, TheRaceChoiceScreenOpensRunsAndCloses) {
    KindsRig r;
    const u32 faults = native_network_stats().faults;
    // Courses 1 and 4 only, the chosen course 4.
    r.m.put8(0x655B59, 4);
    r.m.put8(0x655B5A, 0);
    const u32 screen = r.make(0x4434C0, 0x59DABC);
    ASSERT_NE(screen, 0u);
    EXPECT_EQ(r.slot(screen, 4) & 0xFF, 1u);
    r.slot(screen, 12);
    EXPECT_EQ(r.slot(screen, 8), 0u);
    // Without an action nothing is stored.
    EXPECT_EQ(r.m.u8(0x655B59), 4u);
    EXPECT_EQ(r.m.u8(0x655B5A), 0u);
    r.slot(screen, 16);
    r.slot(screen, 0);
    EXPECT_EQ(native_network_stats().faults, faults) << native_network_stats().last_fault;
}

// Right on the course row, then accept: the race choice screen commits the
// next allowed course, the car it kept, the row 1 and row 3 picks and the
// course half flag, and ends.
TEST(LanDialogScreens, RightOnTheCourseRowAndAcceptCommitThePicks) {
    KindsRig r;
    const u32 faults = native_network_stats().faults;
    for (u32 i = 0; i < 40; ++i) r.m.put8(0x65A7A4 + i, 0);  // courses 1 and 4 only
    r.m.put8(0x655B59, 1);
    r.m.put8(0x655B5A, 0x77);
    r.m.put8(0x830374, 1);
    r.m.put8(0x830364, 0xEE);  // no entry of row 3: entry 0
    r.m.put8(0x83036D, 0x55);
    const u32 screen = r.make(0x4434C0, 0x59DABC);
    ASSERT_NE(screen, 0u);
    EXPECT_EQ(r.slot(screen, 4) & 0xFF, 1u);
    velora::platform::FrontendInputSnapshot& input = context().frontend.event.input;
    input = {};
    input.buttons = 0x2000;  // right
    EXPECT_EQ(r.slot(screen, 8), 0u);
    EXPECT_EQ(r.m.u8(0x655B59), 1u) << "nothing stored before the accept";
    input = {};
    EXPECT_EQ(r.slot(screen, 8), 0u);
    input.buttons = 1;  // accept
    EXPECT_EQ(r.slot(screen, 8), 2u);
    input = {};
    EXPECT_EQ(r.m.u8(0x655B59), 4u);
    EXPECT_EQ(r.m.u8(0x655B5A), r.m.u8(screen + 0x297C));
    EXPECT_EQ(r.m.u8(0x830374), 1u);
    EXPECT_EQ(r.m.u8(0x830364), r.m.u8(0x68F370));
    EXPECT_EQ(r.m.u8(0x83036D), 0u) << "course 4 is in the lower half";
    r.slot(screen, 16);
    r.slot(screen, 0);
    EXPECT_EQ(native_network_stats().faults, faults) << native_network_stats().last_fault;
}

// Dialog 70 on a guest (role 2, the runtime's word +536 at 2) without a
// lobby: it waits for the accept, then shuts the service down, clears the
// leave byte and the finish byte and unwinds to the screen the choice names
// (none here: the frontend stack is empty).
TEST(LanDialogScreens, DialogSeventyOnAGuestWaitsThenTearsDown) {
    KindsRig r;
    const u32 faults = native_network_stats().faults;
    constexpr u32 kRuntime = 0xEF00000;  // what 0x4035F0 answers
    const u32 role = r.m.u32(0x659944), word = r.m.u32(kRuntime + 536);
    r.m.put32(0x659944, 2);
    r.m.put32(kRuntime + 536, 2);
    r.m.put32(0x7D68AC, 0);
    r.m.put32(0x7D68B0, 0);
    r.m.put8(0x7D68D1, 0);
    r.m.put8(0x7D68D2, 1);
    const u32 dialog = r.make(0x4427D0, 0x5CEC54);
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ(r.slot(dialog, 4) & 0xFF, 1u);
    velora::platform::FrontendInputSnapshot& input = context().frontend.event.input;
    input = {};
    for (int f = 0; f < 3; ++f) EXPECT_EQ(r.slot(dialog, 8), 0u) << "waiting";
    EXPECT_EQ(r.m.u8(0x7D68D2), 1u);
    input.buttons = 1;
    const u32 result = r.slot(dialog, 8);
    input = {};
    EXPECT_EQ(result, 3u) << native_network_stats().last_fault;
    EXPECT_EQ(r.m.u8(0x7D68D1), 0u) << "the choice clears the finish byte";
    EXPECT_EQ(r.m.u8(0x7D68D2), 0u) << "no lobby: the leave byte cleared";
    EXPECT_EQ(r.m.u32(dialog + 4), 83u) << "an empty frontend stack names no screen";
    r.slot(dialog, 12);
    r.slot(dialog, 16);
    r.slot(dialog, 0);
    r.m.put32(0x659944, role);
    r.m.put32(kRuntime + 536, word);
    EXPECT_EQ(native_network_stats().faults, faults) << native_network_stats().last_fault;
}

// The frontend builds these kinds through their factories and runs init,
// control, display and suspend through their class tables with no missing
// routine, then deletes them: the dialogs, the course screens and the race
// choice screen open through the frontend's own entry.
TEST(LanDialogScreens, TheKindsRunThroughTheFrontend) {
    KindsRig r;
    r.m.put32(0x659944, 0);
    velora::platform::NativeEventFunction36State& fe = context().frontend;
    velora::platform::NativeRuntimeContext* before = fe.context;
    fe.context = &context();
    const u32 faults = native_network_stats().faults;
    struct Kind {
        u32 cls, factory;
    };
    for (const Kind k : {Kind{17, 0x4434C0}, Kind{27, 0x442470}, Kind{28, 0x4424D0}, Kind{65, 0x4426B0},
                         Kind{70, 0x4427D0}, Kind{71, 0x442830}, Kind{72, 0x442890}, Kind{73, 0x4428F0},
                         Kind{74, 0x442950}}) {
        fe.event.missing = 0;
        const u32 handle = velora::platform::native_stage12_callback(&fe, k.factory, k.cls);
        ASSERT_EQ(handle, velora::platform::screen_handle::kNetworkBase + k.cls)
            << k.cls << " " << native_network_stats().last_fault;
        for (u32 slot : {4u, 8u, 12u, 8u, 12u, 16u}) {
            velora::platform::native_stage12_handle_virtual(&fe, handle, slot);
            EXPECT_EQ(fe.event.missing, 0u) << k.cls << " slot " << slot << " " << native_network_stats().last_fault;
        }
        velora::platform::native_stage12_handle_virtual(&fe, handle, 0);
        EXPECT_EQ(fe.event.missing, 0u) << k.cls;
    }
    fe.context = before;
    EXPECT_EQ(native_network_stats().faults, faults) << native_network_stats().last_fault;
}

// The session layer lists dialog 70 through 0x49E4D0: the runtime builds it
// as the only entry of its callback list and opens it; on a guest it waits
// for the accept there and then tears the session down (result 3).
TEST(LanDialogScreens, DialogSeventyListedBySessionLayerWaitsForTheAccept) {
    KindsRig r;
    NativeRuntimeContext& c = context();
    velora::platform::NativeEventFunction36State& fe = c.frontend;
    velora::platform::NativeRuntimeContext* before = fe.context;
    fe.context = &c;
    // The runtime object's bytes: its word +536, its callback list at +1176
    // and the list's count at +1304 (ScreenRig puts them back).
    auto& owner = c.frontend.object_arena;
    const auto word_at = [&](std::size_t at) {
        u32 v = 0;
        std::memcpy(&v, owner.data() + at, 4);
        return v;
    };
    const auto put_at = [&](std::size_t at, u32 v) { std::memcpy(owner.data() + at, &v, 4); };
    const u32 role = r.m.u32(0x659944);
    r.m.put32(0x659944, 2);
    put_at(536, 2);
    put_at(1304, 0);
    r.m.put32(0x7D68AC, 0);
    r.m.put32(0x7D68B0, 0);
    // The runtime's class table row of kind 70, as its init enters it.
    const auto row = fe.event.callbacks.at(70);
    fe.event.callbacks.at(70) = {70, 0x4427D0};
    const u32 faults = native_network_stats().faults;
    const u32 key = 70;
    u32 out = 0;
    EXPECT_EQ(velora::platform::native_network_invoke(c, 0x49E4D0, 0, &key, 1, out), 1u)
        << native_network_stats().last_fault;
    ASSERT_EQ(word_at(1304), 1u) << "listed";
    const u32 handle = word_at(1176);
    EXPECT_EQ(handle, velora::platform::screen_handle::kNetworkBase + 70);
    velora::platform::FrontendInputSnapshot& input = fe.event.input;
    input = {};
    fe.event.missing = 0;
    for (int f = 0; f < 3; ++f) EXPECT_EQ(velora::platform::native_stage12_handle_virtual(&fe, handle, 8), 0u);
    input.buttons = 1;
    EXPECT_EQ(velora::platform::native_stage12_handle_virtual(&fe, handle, 8), 3u) << native_network_stats().last_fault;
    input = {};
    EXPECT_EQ(fe.event.missing, 0u);
    velora::platform::native_stage12_handle_virtual(&fe, handle, 16);
    velora::platform::native_stage12_handle_virtual(&fe, handle, 0);
    r.m.put32(0x659944, role);
    fe.event.callbacks.at(70) = row;
    fe.context = before;
    EXPECT_EQ(native_network_stats().faults, faults) << native_network_stats().last_fault;
}

// The fuzz target's harness over fixed inputs: an empty one, settings in
// class form with every flag byte 0xFF and all unlock bits, bytes that walk
// the rows and step every value, and error codes of every shape.
TEST(LanDialogScreens, TheRaceChoiceAndErrorDialogHarnessOverFixedInputs) {
    velora::test_support::LanDialogsHarness harness;
    std::vector<std::vector<std::uint8_t>> inputs;
    inputs.push_back({});
    std::vector<std::uint8_t> full(80, 0xFF);
    full[8] = 1;  // class form
    inputs.push_back(full);
    std::vector<std::uint8_t> walk(40, 0);
    walk[7] = 4;
    walk[16] = 0xFF;
    walk[17] = 0xFF;
    for (std::uint8_t b : {0, 0xFF, 0x7F, 0}) walk.push_back(b);
    for (int i = 0; i < 8; ++i) walk.push_back(0xFF);
    for (std::uint8_t b : {0x40, 0x20, 0x20, 0x80, 0x10, 0x40, 0x20, 0x10, 0x80, 0x01, 0x02, 0x04}) walk.push_back(b);
    for (std::uint8_t b : {0x3B, 0x02, 0xFD, 0xFF}) walk.push_back(b);
    inputs.push_back(walk);
    for (std::uint32_t i = 0; i < 64; ++i) {
        std::vector<std::uint8_t> in(70);
        for (std::uint32_t k = 0; k < in.size(); ++k) in[k] = static_cast<std::uint8_t>(i * 37 + k * 11);
        inputs.push_back(in);
    }
    for (const auto& in : inputs) ASSERT_TRUE(harness.run(in.data(), in.size())) << harness.failure;
    // Most inputs run to their end.
    EXPECT_GT(harness.passes, inputs.size() / 2) << harness.last_stop;
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
