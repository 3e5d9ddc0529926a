// The race area's event and display entries and the draw-list executor:
// refusals before a completed init, the abort texts, the executor leaf by
// leaf on a recording device, the matrix stack after a throwing list, and
// the status line and report.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "install/retail_asset_store.h"
#include "race/race_area_manager.h"
#include "race/race_hud_draws.h"
#include "race_area/race_area_events.h"
#include "race_area/race_area_service.h"
#include "render/pc_flush.h"
#include "render/pc_render_globals.h"
#include "render/pc_scene_display_entries.h"
#include "render/pc_scene_renderer.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"
#include "support/pmt_bank_writer.h"
#include "render/recording_device.h"
#include "support/synthetic_image.h"

namespace {

using namespace velora;
using platform::NativeRaceAreaRuntime;
using platform::PcVehicleDrawCall;

constexpr std::uint32_t kBank = 17;
constexpr std::uint32_t kBankPath = 0x5F2C00;  // free room in the image's first data range

void place_bank_path(test_support::SyntheticImage& image) {
    const char path[] = "CARS/events17.pmt";
    image.put(kBankPath, path, sizeof path);
    image.put32(0x633558 + 4 * kBank, kBankPath);
}
const test_support::SyntheticImagePlacer bank_path_placer(place_bank_path);

struct Events : ::testing::Test {
    std::unique_ptr<platform::NativeRuntimeContext> c;
    platform::RetailAssetStore store;
    test_support::LoggingDevice device;
    std::unique_ptr<platform::PcSceneRenderer> renderer;

    void SetUp() override {
        test_support::SyntheticImage image;
        std::string error;
        ASSERT_TRUE(
            test_support::install_synthetic_image(image.bytes, test_support::synthetic_identity(image.bytes), &error))
            << error;
        c = std::make_unique<platform::NativeRuntimeContext>();
        c->game_mode.retail_store = &store;
        renderer = std::make_unique<platform::PcSceneRenderer>(device);
    }
    NativeRaceAreaRuntime& r() { return platform::native_race_area(*c); }
    bool invoke(std::uint32_t x86, std::uint32_t work = 0) {
        return platform::native_race_area_event_invoke(*c, x86, work, 0, renderer->matrix_stack, renderer.get());
    }
    bool display(std::uint32_t x86) { return platform::native_race_area_display(*c, *renderer, x86, 0, 0); }
    static PcVehicleDrawCall leaf(std::uint32_t routine, std::initializer_list<std::uint32_t> args = {}) {
        PcVehicleDrawCall call;
        call.routine = routine;
        for (std::uint32_t a : args) call.args[call.count++] = a;
        for (std::uint32_t i = 0; i < 16; ++i) call.matrix[i] = i % 5 == 0 ? 1.0f : 0.0f;
        return call;
    }
    std::string thrown(const std::vector<PcVehicleDrawCall>& list) {
        try {
            platform::native_race_draw_list_execute(*c, *renderer, list);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(Events, OnlyTheAreaAndSkyRoutinesAreClaimed) {
    EXPECT_FALSE(invoke(0x44F7C1));
    EXPECT_FALSE(display(0x44F121));
    EXPECT_FALSE(c->race_area);  // nothing made for a routine not claimed
    for (std::uint32_t x86 : {0x44B7F0u, 0x44CB00u, 0x44F7C0u, 0x451A30u, 0x451B40u}) EXPECT_TRUE(invoke(x86));
    for (std::uint32_t x86 : {0x44F120u, 0x4521C0u, 0x44F830u}) EXPECT_TRUE(display(x86));
}

TEST_F(Events, ControlAndDisplayAreRefusedEveryFrameUntilAnInit) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(invoke(0x44F7C0));
        EXPECT_TRUE(display(0x44F120));
        EXPECT_TRUE(invoke(0x451B40));
        EXPECT_TRUE(display(0x4521C0));
    }
    EXPECT_EQ(r().aborts.at("44F7C0 without a completed 44CB00"), 3u);
    EXPECT_EQ(r().aborts.at("44F120 without a completed 44CB00"), 3u);
    EXPECT_EQ(r().aborts.at("451B40 without a completed 451A30"), 3u);
    EXPECT_EQ(r().aborts.at("4521C0 without a completed 451A30"), 3u);
    EXPECT_EQ(r().control_aborts, 3u);
    EXPECT_EQ(r().display_aborts, 3u);
    EXPECT_EQ(r().sky_control_aborts, 3u);
    EXPECT_EQ(r().sky_display_aborts, 3u);
    EXPECT_TRUE(r().routed.empty());  // no game code ran
    EXPECT_EQ(r().first_fault, "");   // counted only
    EXPECT_EQ(r().last_error, "");
}

TEST_F(Events, AFailedInitLatchesAndKeepsRefusing) {
    EXPECT_TRUE(invoke(0x44CB00));
    const std::string text = "44CB00: course record table not identified (7D33BC)";
    EXPECT_EQ(r().aborts.at(text), 1u);
    EXPECT_EQ(r().first_fault, text);
    EXPECT_EQ(r().last_error, text);
    EXPECT_TRUE(r().area_failed);
    r().area_ready = true;  // a failed flag alone refuses
    invoke(0x44F7C0);
    EXPECT_EQ(r().aborts.at("44F7C0 without a completed 44CB00"), 1u);
    EXPECT_EQ(r().init_count, 0u);
}

TEST_F(Events, ControlInStateZeroAndASkyTokenMismatch) {
    r().area_ready = true;
    invoke(0x44F7C0);
    EXPECT_EQ(r().aborts.at("44F7C0: 44E590 entered in state 0: needs the PC ECX"), 1u);
    EXPECT_EQ(r().control_aborts, 1u);
    EXPECT_EQ(r().control_count, 0u);

    c->events.slots[391].argument = 0x7D3B00;
    for (std::uint32_t work : {0u, 0x7D3B04u}) invoke(0x451A30, work);
    EXPECT_EQ(r().aborts.at("451A30: sky work token mismatch"), 2u);
    EXPECT_TRUE(r().sky_failed);
    EXPECT_EQ(r().sky.word, 0u);  // not run
    EXPECT_EQ(r().routed.count(0x407C30), 0u);
    invoke(0x451A30, 0x7D3B00);
    EXPECT_TRUE(r().sky_ready) << r().last_error;
    EXPECT_EQ(r().sky.word, 2u);
    EXPECT_FALSE(r().sky_failed);
    EXPECT_EQ(r().sky_init_count, 1u);
    // A sky control over no current course record is an abort of its own,
    // counted as the sky control's; the sky stays ready.
    invoke(0x451B40, 0x7D3B00);
    EXPECT_EQ(r().sky_control_aborts, 1u);
    EXPECT_EQ(r().control_aborts, 1u);
    const std::string tail = "null course record leaves [esp+14]/[esp+18] unwritten";
    ASSERT_GE(r().last_error.size(), tail.size());
    EXPECT_EQ(r().last_error.substr(r().last_error.size() - tail.size()), tail);
    EXPECT_TRUE(r().sky_ready);
}

TEST_F(Events, TheLoadingTextIsOnlyCounted) {
    display(0x44F830);  // no map yet: nothing to read
    EXPECT_TRUE(r().aborts.empty());
    platform::native_race_area_memory(*c).put32(0x7D34C4, 1);
    display(0x44F830);
    display(0x44F830);
    EXPECT_EQ(r().aborts.at("44F830 LOADING text (debug font not ported)"), 2u);
    EXPECT_EQ(r().last_error, "");
}

TEST_F(Events, ExecutorLeafByLeaf) {
    platform::PcRenderContext& rc = *renderer->render_context;
    rc.detail_threshold = 7;
    rc.immediate = 1;
    const int depth = renderer->matrix_stack.depth;
    device.log.clear();
    const std::vector<PcVehicleDrawCall> list = {
        leaf(0xE4, {7, 1}), leaf(0x4044A0), leaf(0x4044E0, {3}), leaf(0x4044A0), leaf(0x4044E0, {5}),
        leaf(0x4044C0), leaf(0x4052B0), leaf(0x405360, {0xFFFFFFFF}), leaf(0x4056D0, {(99u << 16) | 1}),
        leaf(0x4056D0, {0xFFFFFFFF}),
    };
    EXPECT_EQ(platform::native_race_draw_list_execute(*c, *renderer, list), 0u);
    EXPECT_EQ(rc.detail_threshold, 3);  // the pop gave back the word pushed after the first set
    EXPECT_EQ(r().render_word_stack, (std::vector<std::uint32_t>{7}));
    EXPECT_EQ(rc.immediate, 0u);
    ASSERT_FALSE(device.log.empty());
    EXPECT_EQ(device.log.front(), "rs 7 1");
    EXPECT_EQ(r().draw_leaves.at(0x4044A0), 2u);
    EXPECT_EQ(r().draw_leaves.at(0x405360), 1u);
    EXPECT_EQ(r().draw_records, 10u);
    // The skipped object: a bank not allowed; no object asks for no bank.
    EXPECT_EQ(r().not_resident, (std::map<std::uint32_t, std::uint32_t>{{99, 1}}));
    EXPECT_EQ(r().skipped_banks, 1u);
    EXPECT_EQ(renderer->matrix_stack.depth, depth);

    // Objects of an allowed bank are drawn, and counted.
    store.guest_file_cache["I:CARS/events17.pmt"] = test_support::write_pmt({});
    r().requested_banks.insert(kBank);
    EXPECT_EQ(platform::native_race_draw_list_execute(*c, *renderer,
                                                      {leaf(0x4056D0, {kBank << 16, 0, 0, 0}), leaf(0x4056D0, {0xFFFFFFFF}),
                                                       leaf(0x405360, {kBank << 16, 0, 0, 0, 0, 0})}),
              2u);
    EXPECT_EQ(r().loaded_banks, (std::set<std::uint32_t>{kBank}));
    EXPECT_EQ(renderer->matrix_stack.depth, depth);
}

TEST_F(Events, ThrowingListsLeaveTheMatrixStackBalanced) {
    const int depth = renderer->matrix_stack.depth;
    EXPECT_EQ(thrown({leaf(0x4044C0)}), "4044C0 without a 4044A0");
    EXPECT_EQ(renderer->matrix_stack.depth, depth);
    EXPECT_EQ(thrown({leaf(0x4052B0), leaf(0x123456)}), "race draw list leaf 123456 not handled");
    EXPECT_EQ(renderer->matrix_stack.depth, depth);
    for (int frame = 0; frame < 100; ++frame) thrown({leaf(0x999)});  // would overflow the stack otherwise
    EXPECT_EQ(renderer->matrix_stack.depth, depth);
    EXPECT_EQ(r().draw_records, 0u);  // a list that throws is not counted
}

TEST_F(Events, AMeshListWithoutItsTerminatorIsRefusedAtItsAddress) {
    store.guest_file_cache["I:CARS/events17.pmt"] = test_support::write_pmt({});
    r().requested_banks.insert(kBank);
    std::vector<std::uint8_t> list = {1, 0, 2, 0, 3, 0};  // no 0xFFFF before the mapping ends
    r().windows[0x42000000] = list;
    platform::native_race_area_memory(*c);  // the executor itself rebuilds nothing
    const std::uint32_t object = kBank << 16;
    try {
        platform::native_race_draw_list_execute(*c, *renderer, {leaf(0x405360, {object, 1, 0x42000000})});
        FAIL() << "no refusal";
    } catch (const platform::PcRaceUnmapped& e) {
        EXPECT_NE(std::string(e.what()).find("42000000"), std::string::npos) << e.what();
    }
    EXPECT_EQ(r().loaded_banks.count(kBank), 1u);
}

// Only a whole 0xFFFF word ends a mesh list: a word with one half 0xFF is
// an entry, and a list of it alone runs off its mapping.
TEST_F(Events, OnlyAWholeFFFFWordEndsAMeshList) {
    store.guest_file_cache["I:CARS/events17.pmt"] = test_support::write_pmt({});
    r().requested_banks.insert(kBank);
    struct Case {
        std::vector<std::uint8_t> list;
        bool refused;
    };
    const Case cases[] = {
        {{0xFF, 0x00}, true},
        {{0x00, 0xFF}, true},
        {{0xFF, 0x00, 0x00, 0xFF, 0xFF}, true},
        {{0xFF, 0xFF}, false},
        {{0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.list.size());
        r().windows[0x42000000] = k.list;
        ++c->frame_number;
        platform::native_race_area_memory(*c);
        const std::uint32_t object = kBank << 16;
        bool unmapped = false;
        try {
            platform::native_race_draw_list_execute(*c, *renderer, {leaf(0x405360, {object, 1, 0x42000000})});
        } catch (const platform::PcRaceUnmapped&) {
            unmapped = true;
        }
        EXPECT_EQ(unmapped, k.refused);
    }
}

// The renderer's bank lookup, wrapped once per renderer object: it asks
// the renderer first, then makes an allowed bank resident; it finds the
// runtime through the context at each call, so it outlives a released one.
TEST_F(Events, TheBankLookupWrapFindsTheRuntimeAtEachCall) {
    store.guest_file_cache["I:CARS/events17.pmt"] = test_support::write_pmt({});
    platform::PcFlushContext& flush = *renderer->flush_context;
    const platform::PcBankResourcesFn original = flush.bank_resources;
    EXPECT_EQ(original(flush.bank_resources_user, kBank), nullptr);
    invoke(0x44B7F0);
    const platform::PcBankResourcesFn wrapped = flush.bank_resources;
    void* const user = flush.bank_resources_user;
    EXPECT_NE(wrapped, original);
    invoke(0x44B7F0);
    display(0x44F120);
    EXPECT_EQ(flush.bank_resources_user, user);  // the same renderer: hooked once
    EXPECT_EQ(c->race_area_inputs.lookup_hooks.size(), 1u);

    // Either lookup replaced behind the hooks' back: the renderer is hooked
    // again, over the lookups it holds now.
    flush.bank_resources = original;
    invoke(0x44B7F0);
    EXPECT_EQ(c->race_area_inputs.lookup_hooks.size(), 2u);
    EXPECT_EQ(flush.bank_resources, wrapped);
    const platform::PcColourListFn colours = flush.colour_list;
    flush.colour_list = nullptr;
    invoke(0x44B7F0);
    EXPECT_EQ(c->race_area_inputs.lookup_hooks.size(), 3u);
    EXPECT_EQ(flush.colour_list, colours);
    invoke(0x44B7F0);
    EXPECT_EQ(c->race_area_inputs.lookup_hooks.size(), 3u);
    void* const rehooked = flush.bank_resources_user;
    EXPECT_NE(rehooked, user);

    EXPECT_EQ(wrapped(user, kBank), nullptr);  // not requested: not allowed
    r().requested_banks.insert(kBank);
    EXPECT_NE(wrapped(user, kBank), nullptr);  // made resident on demand
    EXPECT_EQ(r().loaded_banks.count(kBank), 1u);

    c->race_area.reset();  // released while the renderer lives
    EXPECT_NE(wrapped(user, kBank), nullptr);
    EXPECT_EQ(wrapped(user, kBank + 1), nullptr);
    EXPECT_FALSE(c->race_area);

    test_support::LoggingDevice other_device;
    platform::PcSceneRenderer other(other_device);
    platform::native_race_area_event_invoke(*c, 0x44B7F0, 0, 0, other.matrix_stack, &other);
    EXPECT_EQ(c->race_area_inputs.lookup_hooks.size(), 4u);  // three for the first renderer
    EXPECT_NE(other.flush_context->bank_resources_user, user);
}

// A lookup standing for the renderer's own: it notes every list asked.
bool noted_colour_list(void* user, std::uint32_t list, std::uint32_t, std::uint32_t, std::uint32_t& value) {
    static_cast<std::vector<std::uint32_t>*>(user)->push_back(list);
    value = 0xABCD;
    return true;
}

// The colour hooks: the context's colour block and float list reach a
// renderer once per renderer object; the wrapped colour-list lookup reads
// the race's lists through the race map, refuses a list that runs off its
// mapping at the address, and asks the lookup it replaced for a list
// outside the map or once the runtime is released.
TEST_F(Events, TheColourHooksHandOverTheBlockAndReadTheRacesLists) {
    platform::NativeFrontendLoaderState& loader = c->frontend.loader;
    for (std::uint32_t i = 0; i < 3072; ++i) driving::Bytes::store32(loader.morph_table.data() + 4 * i, 0x1000 + i);
    loader.morph_values = {0.5f, 1.5f, -2.0f};
    platform::PcFlushContext& flush = *renderer->flush_context;
    platform::PcRenderGlobals& g = *flush.globals;
    g.w(0x89BDB4) = 0x77;  // the key-frame word before the block
    g.w(0x89EDB8) = 0x88;  // the animation clock after it
    std::vector<std::uint32_t> asked;
    flush.colour_list = &noted_colour_list;
    flush.colour_list_user = &asked;
    invoke(0x44B7F0);
    EXPECT_EQ(g.w(0x89BDB4), 0x77u);
    EXPECT_EQ(g.w(0x89BDB8), 0x1000u);
    EXPECT_EQ(g.w(0x89BDB8 + 12 * 1023 + 8), 0x1000u + 3071);
    EXPECT_EQ(g.w(0x89EDB8), 0x88u);
    EXPECT_EQ(g.morph_values, loader.morph_values);
    // The same renderer is not handed the block again.
    driving::Bytes::store32(loader.morph_table.data(), 7);
    display(0x44F120);
    invoke(0x44B7F0);
    EXPECT_EQ(g.w(0x89BDB8), 0x1000u);

    const platform::PcColourListFn lookup = flush.colour_list;
    void* const user = flush.colour_list_user;
    ASSERT_NE(lookup, &noted_colour_list);
    // Table {R1, R2, 0} at W; records {key, three words}; a second table at
    // W + 0x40 whose list runs to the window's end without its zero.
    constexpr std::uint32_t kWindow = 0x42000000;
    std::vector<std::uint8_t> window(0x48);
    const auto put = [&window](std::uint32_t at, std::uint32_t v) { driving::Bytes::store32(window.data() + at, v); };
    put(0, kWindow + 0x10);
    put(4, kWindow + 0x20);
    put(0x10, 0x50001);
    put(0x14, 0x60001);
    put(0x20, 0x50002);
    put(0x28, 0x60002);
    put(0x40, kWindow + 0x10);
    put(0x44, kWindow + 0x20);
    r().windows[kWindow] = window;
    ++c->frame_number;  // the map is built once a frame
    platform::native_race_area_memory(*c);
    std::uint32_t value = 0;
    EXPECT_TRUE(lookup(user, kWindow, 0x50002, 2, value));
    EXPECT_EQ(value, 0x60002u);
    EXPECT_TRUE(lookup(user, kWindow, 0x50001, 0, value));
    EXPECT_EQ(value, 0x50001u);
    EXPECT_FALSE(lookup(user, kWindow, 0x50003, 1, value));
    try {
        lookup(user, kWindow + 0x40, 0x50003, 1, value);
        ADD_FAILURE() << "no refusal";
    } catch (const platform::PcRaceUnmapped& e) {
        EXPECT_NE(std::string(e.what()).find("42000048"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(asked.empty());
    value = 0;
    EXPECT_TRUE(lookup(user, 0x5000, 1, 1, value));  // outside the map
    EXPECT_EQ(value, 0xABCDu);
    c->race_area.reset();  // released while the renderer lives
    EXPECT_TRUE(lookup(user, kWindow, 0x50002, 2, value));
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{0x5000, kWindow}));
    EXPECT_FALSE(c->race_area);

    // Another renderer is handed the block as it is now.
    test_support::LoggingDevice other_device;
    platform::PcSceneRenderer other(other_device);
    platform::native_race_area_event_invoke(*c, 0x44B7F0, 0, 0, other.matrix_stack, &other);
    EXPECT_EQ(other.flush_context->globals->w(0x89BDB8), 7u);
    EXPECT_NE(other.flush_context->colour_list_user, user);

    // A list outside the map with no lookup replaced, or with one that
    // refuses, has no answer.
    platform::native_race_area(*c);
    for (const platform::PcColourListFn before :
         {platform::PcColourListFn{}, platform::PcColourListFn{&noted_colour_list},
          platform::PcColourListFn{[](void*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t& v) {
              v = 0x1234;
              return false;
          }}}) {
        test_support::LoggingDevice third_device;
        platform::PcSceneRenderer third(third_device);
        asked.clear();
        third.flush_context->colour_list = before;
        third.flush_context->colour_list_user = &asked;
        platform::native_race_area_event_invoke(*c, 0x44B7F0, 0, 0, third.matrix_stack, &third);
        const platform::PcFlushContext& f = *third.flush_context;
        value = 0;
        EXPECT_EQ(f.colour_list(f.colour_list_user, 0x5000, 1, 1, value), before == &noted_colour_list);
        EXPECT_EQ(asked.size(), before == &noted_colour_list ? 1u : 0u);
    }
}

TEST_F(Events, StatusAndReportWithoutAndWithARuntime) {
    EXPECT_EQ(platform::native_race_area_status(*c), "area: no owner");
    EXPECT_EQ(platform::native_race_area_report(*c), "area: no owner\n");
    EXPECT_FALSE(c->race_area);
    NativeRaceAreaRuntime& rt = r();
    rt.init_count = 2;
    rt.area_failed = true;
    rt.control_count = 5;
    rt.control_aborts = 1;
    rt.sky_draws = 4;
    rt.loaded_banks = {0x1A, 3};
    rt.skipped_banks = 2;
    rt.not_resident = {{0x20, 1}, {0x1F, 3}};
    driving::Bytes::store32(c->race.g_7d2e80.data(), 0x14);
    driving::Bytes::store32(rt.area.globals.data() + (0x7D306C - 0x7D2D80), 0xABC);
    const std::string status =
        "area 7D2E80=14 7D2E88=0 7D2D80=0 7D306C=abc 7D3070=0 init=2(failed) object_events_opened=0 "
        "object_ranges_closed=0 ctl=5/abort 1 disp=0/abort 0 draws=0 | sky init=0 ctl=0/abort 0 disp=0/abort 0 "
        "draws=4 banks=2 skipped=2 (not resident: 1fx3 20x1)";
    EXPECT_EQ(platform::native_race_area_status(*c), status);
    EXPECT_EQ(platform::native_race_area_report(*c),
              status + "\n  table: \n  routed (first frame):\n  missing (first frame):\n  draw leaves:\n  banks: 3 1a"
                       "\n  road tables: requests=0 bytes=0 sound 4249F0=0\n  aborts:\n  first fault: \n");
    rt.frame = 12;
    platform::race_area::Service s;
    s.context = c.get();
    s.runtime = &rt;
    for (int i = 0; i < 3; ++i) s.routed(0x44F880);
    s.count_missing(0x4103F0, "no renderer");
    rt.aborts["b"] = 1;
    rt.aborts["a"] = 2;
    rt.last_error = "oops";
    rt.draw_leaves = {{0x4056D0, 2}, {0xE4, 1}};
    const std::string report = platform::native_race_area_report(*c);
    EXPECT_NE(report.find(" last=oops\n"), std::string::npos);
    EXPECT_NE(report.find("\n  routed (first frame): 44f880@12x3\n"), std::string::npos);
    EXPECT_NE(report.find("\n  missing (first frame): 4103f0@12x1\n"), std::string::npos);
    EXPECT_NE(report.find("\n  draw leaves: e4x1 4056d0x2\n"), std::string::npos);
    EXPECT_NE(report.find("\n  aborts:\n    x2 a\n    x1 b\n  first fault: PC 4103f0: no renderer\n"),
              std::string::npos);
}

}  // namespace

namespace {

// The trace switch is read once per process, so the case runs in a fresh
// copy of this executable (a death-test child started anew, not forked):
// there the switch is read for the first time.
TEST_F(Events, TheTracePrintsOnlyWhenItsLineChanges) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto run = [this] {
        ::setenv("VLR_HOST_AREA_TRACE", "1", 1);
        NativeRaceAreaRuntime& rt = r();
        rt.area_ready = true;
        rt.manager_hook = [](const platform::PcRaceCall&, std::uint32_t& eax) {
            eax = 0;
            return true;
        };
        driving::Bytes::store32(c->race.g_7d2e80.data(), 20);
        driving::Bytes::store32(rt.area.globals.data() + (0x7D3188 - 0x7D2D80), 0x7D30A8);
        c->events.slots[8].argument = 0x7804B0;  // the player's car work for the statistics
        testing::internal::CaptureStderr();
        for (int i = 0; i < 3; ++i) invoke(0x44F7C0);
        driving::Bytes::store32(c->race.g_7d2e80.data(), 18);
        invoke(0x44F7C0);
        const std::string err = testing::internal::GetCapturedStderr();
        std::size_t lines = 0;
        for (std::size_t at = err.find("AREA f"); at != std::string::npos; at = err.find("AREA f", at + 1)) ++lines;
        const bool ok = lines == 2 && err.find(" 2E80=12 ") != std::string::npos;
        std::fprintf(stderr, "%s%s", err.c_str(), ok ? "" : "(not two lines, or no state 18 line)\n");
        std::fflush(stderr);
        // exit, not _Exit: the child's exit handlers run, among them the one
        // that writes an instrumented build's profile of what the child took.
        std::exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(0),
                "AREA f0 2E80=14 2E88=0 2D80=0 2E5C=0 33B4=0 3188=7d30a8 2E7C=0 306C=0 3070=0 lanes=0000\n");
}

}  // namespace
