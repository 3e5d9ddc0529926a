// The race area's call service: its answers, refusals (soft and hard, texts
// verbatim, the first fault kept), the fallback chain, the sound requests
// of 0x44BC60, the course end position and the camera's course key query,
// and the scene-effect setters with their work closed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "d3d9/pc_soft_device.h"
#include "race/race_area_manager.h"
#include "race/race_end.h"
#include "race/race_traffic.h"
#include "race_area/race_area_service.h"
#include "support/time_mark_cases.h"
#include "render/pc_scene_renderer.h"
#include "runtime/native_runtime_context.h"
#include "support/synthetic_image.h"
#include "support/course_builder.h"
#include "translated/bulk/bulk_set.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora;
using platform::NativeRaceAreaRuntime;
using platform::NativeRuntimeContext;
using platform::PcRaceCall;
using platform::PcRaceMissingService;

PcRaceCall call_of(std::uint32_t x86, std::initializer_list<std::uint32_t> args = {}) {
    PcRaceCall c;
    c.address = x86;
    for (std::uint32_t a : args) c.args[c.count++] = a;
    return c;
}

struct ServiceFixture : ::testing::Test {
    std::unique_ptr<NativeRuntimeContext> c = std::make_unique<NativeRuntimeContext>();
    NativeRaceAreaRuntime& r = platform::native_race_area(*c);
    std::vector<std::uint32_t> effects;

    ServiceFixture() {
        c->race_area_inputs.effect_user = &effects;
        c->race_area_inputs.effect_request = [](void* user, std::uint32_t id) {
            static_cast<std::vector<std::uint32_t>*>(user)->push_back(id);
        };
    }
    std::uint32_t call(std::uint32_t x86, std::initializer_list<std::uint32_t> args = {}) {
        return platform::native_race_area_call(*c, nullptr, call_of(x86, args));
    }
    // The message of the refusal a call throws, or "" when it answers.
    std::string refusal(std::uint32_t x86, std::initializer_list<std::uint32_t> args = {}) {
        try {
            call(x86, args);
        } catch (const PcRaceMissingService& e) {
            EXPECT_EQ(e.address, x86);
            return e.what();
        }
        return "";
    }
    // A service without a race context, as the bank queries run it.
    std::uint32_t bare(const PcRaceCall& call) {
        platform::race_area::Service s;
        s.context = c.get();
        s.runtime = &r;
        return s(call);
    }
};

using RaceAreaService = ServiceFixture;

TEST_F(RaceAreaService, AnswersOfTheContextAndTheRuntime) {
    c->race_area_inputs.word_40ecb0 = 0x40EC;
    c->race_area_inputs.word_49b2d0 = 0xBEEF;
    c->race_area_inputs.external_block = 0x4872;
    c->start.g_830394[0] = 0xA5;
    platform::set_guest_word(c->start.g_656234, 59);
    c->start.owned.byte_495490 = 3;
    c->scene_world.start_words.mission_byte = 4;
    c->start.preset = 2;
    struct Row {
        std::uint32_t x86;
        std::vector<std::uint32_t> args;
        std::uint32_t eax;
    };
    const Row rows[] = {
        {0x40ECB0, {}, 0x40EC},   {0x49B2D0, {}, 0xBEEF}, {0x4872E0, {}, 0x4872}, {0x48B310, {}, 0xA5},
        {0x48B350, {}, 1},        {0x495490, {}, 3},      {0x4957F0, {}, 4},      {0x43F960, {}, 1},
        {0x448980, {}, 1},        {0x4299C0, {}, 0},      {0x42DFB0, {}, 0},      {0x4556F0, {}, 1},
        {0x455BA0, {}, 0},        {0x45AEE0, {}, 1},      {0x4103A0, {5, 12}, 0}, {0x440D50, {6}, 0},
        {0x46C360, {4}, 0},       {0x46C500, {}, 0},      {0x455B80, {}, 0},      {0x455BD0, {}, 0},
        {0x427700, {0x206}, 0},  // no sound manager ready: nothing requested
    };
    for (const Row& row : rows) {
        PcRaceCall k;
        k.address = row.x86;
        for (std::uint32_t a : row.args) k.args[k.count++] = a;
        EXPECT_EQ(platform::native_race_area_call(*c, nullptr, k), row.eax) << std::hex << row.x86;
        EXPECT_EQ(r.routed[row.x86], 1u) << std::hex << row.x86;
    }
    EXPECT_EQ(r.shader_mode, (std::array<std::uint32_t, 3>{5, 1, 2}));
    EXPECT_EQ(r.allocator_states.count_b, 1u);
    EXPECT_EQ(call(0x440D70), 0u);  // the word above the top of stack b
    EXPECT_EQ(r.allocator_states.count_b, 0u);
    EXPECT_EQ(r.allocator_states.count_a, 0u);
    // The allocator stacks as the game pops them: the word above the top.
    call(0x440D10, {7});
    call(0x440D10, {8});
    EXPECT_EQ(call(0x440D30), 0u);
    EXPECT_EQ(call(0x440D30), 8u);
    EXPECT_EQ(r.allocator_states.count_a, 0u);
    EXPECT_EQ(c->game_mode.course.mode, 4u);
    EXPECT_TRUE(r.missing.empty());
    EXPECT_EQ(r.routed_first.size(), std::size(rows) + 3);  // and 440D70, 440D10, 440D30
    EXPECT_EQ(r.routed_first[0], 0x40ECB0u);  // frame 0

    // Words that change the answer.
    platform::set_guest_word(c->start.g_656234, 60);
    EXPECT_EQ(call(0x48B350), 0u);
    c->start.preset = 1;
    EXPECT_EQ(call(0x43F960), 0u);
    platform::native_race_end(*c).guest(0x7F1960, 4)[0] = 1;
    EXPECT_EQ(call(0x45AEE0), 0u);
    platform::native_race_end(*c).guest(0x7F1960, 4)[0] = 2;
    EXPECT_EQ(call(0x45AEE0), 1u);
    platform::set_guest_word(c->start.g_7f94c0, 1);
    platform::native_race_traffic(*c).request_block[0x7F94C8 - 0x7F9460] = 1;
    EXPECT_EQ(call(0x46C500), 1u);
    platform::native_race_traffic(*c).request_block[0x7F94C8 - 0x7F9460] = 2;  // a session, not its first state
    EXPECT_EQ(call(0x46C500), 0u);
    EXPECT_EQ(call(0x4278C0, {0x0203}), 0u);
    EXPECT_EQ(call(0x4278C0, {0x0504}), 0u);
    EXPECT_EQ(c->race_area_inputs.unloaded_sound_banks, (std::vector<std::uint32_t>{0x0203, 0x0504}));
    r.sky.word = 2;
    EXPECT_EQ(call(0x451E90), 0u);  // a settled sky: no changeover runs
    c->events.slots[12].flags = 1;  // open pending: 0x4401D0 withdraws it
    EXPECT_EQ(call(0x4401D0, {12}), 0u);
    EXPECT_EQ(c->events.slots[12].flags, 0);
}

TEST_F(RaceAreaService, RefusalsSoftAndHardWithTheFirstFaultKept) {
    std::string error;  // the bulk set's code-data lines read the image
    ASSERT_TRUE(test_support::install_default_synthetic_image(&error)) << error;
    // Soft: counted, latched, 0.
    EXPECT_EQ(call(0x407C30, {0, 0, 0, 1}), 0u);
    EXPECT_EQ(r.first_fault, "PC 407c30: no renderer (light tables 899B98)");
    EXPECT_EQ(r.first_fault_pc, 0x407C30u);
    struct Row {
        std::uint32_t x86;
        std::vector<std::uint32_t> args;
        std::uint32_t network;
        const char* message;
        std::uint32_t refused = 0;  // where the refusal falls, when not x86
    };
    const Row rows[] = {
        {0x43D470, {4}, 0, "PC 43d470: course type outside 0..3"},
        {0x451350, {3}, 0, "PC 451350: 451350 index 3: race manager hook unset"},
        {0x4556F0, {}, 1, "PC 4556f0: 7F1930/7F1884 with a network manager"},
        {0x455BD0, {}, 1, "PC 455bd0: 7F1930 with a network manager"},
        {0x45E000, {}, 0, "PC 45e000: 45e000: course record table (7D33BC) not identified"},
        {0x4F21C0, {2}, 0, "PC 4f21c0: 4F21C0 before the RobMotion tables"},
        {0x450630, {}, 0, "PC 450630: race manager (event 359, 7D39xx) not ported: hook unset"},
        {0x123456, {}, 0, "PC 123456: not ported"},
        // The request manager's routines decline, then take the fallback: the
        // bulk set's translation, refused at the first callee the area does
        // not answer.
        {0x46C240, {}, 0, "PC 44c940: not ported", 0x44C940},
    };
    // The manager's two rows refuse as they do while no manager answers.
    const auto hook = r.manager_hook;
    for (const Row& row : rows) {
        c->race_area_inputs.network_manager = static_cast<std::uint8_t>(row.network);
        r.manager_hook = row.x86 == 0x451350 || row.x86 == 0x450630 ? nullptr : hook;
        PcRaceCall k;
        k.address = row.x86;
        for (std::uint32_t a : row.args) k.args[k.count++] = a;
        try {
            platform::native_race_area_call(*c, nullptr, k);
            ADD_FAILURE() << std::hex << row.x86 << " answered";
        } catch (const PcRaceMissingService& e) {
            EXPECT_EQ(std::string(e.what()), row.message);
            EXPECT_EQ(e.address, row.refused != 0 ? row.refused : row.x86);
        }
        EXPECT_EQ(r.missing[row.refused != 0 ? row.refused : row.x86], 1u) << std::hex << row.x86;
    }
    c->race_area_inputs.network_manager = 0;
    r.manager_hook = hook;
    EXPECT_EQ(r.first_fault, "PC 407c30: no renderer (light tables 899B98)");
    EXPECT_EQ(r.missing_first.size(), 1u + std::size(rows));
    // Routed before the refusal where the answer starts routed.
    EXPECT_EQ(r.routed[0x43D470], 1u);
    EXPECT_EQ(r.routed.count(0x4556F0), 0u);
    // The manager's soft addresses: answered by the manager, or refused with
    // the hook unset.
    EXPECT_EQ(call(0x4502D0), 0u);
    EXPECT_EQ(r.missing.count(0x4502D0), 0u);
    r.manager_hook = nullptr;
    EXPECT_EQ(call(0x450310), 0u);
    EXPECT_EQ(r.missing[0x450310], 1u);
    EXPECT_EQ(call(0x46C4C0), 0u);  // a soft one of them, answered by its translation
    EXPECT_EQ(r.missing.count(0x46C4C0), 0u);
    // A second refusal of the same address counts without a second first.
    EXPECT_EQ(call(0x407C30), 0u);
    EXPECT_EQ(r.missing[0x407C30], 2u);
    EXPECT_EQ(r.missing_first.size(), 2u + std::size(rows));
}

TEST_F(RaceAreaService, AnEventTextWithoutAddressGivesWayToTheFirstRefusal) {
    r.first_fault = "area control: stage step";
    EXPECT_EQ(call(0x4AF560), 0u);
    EXPECT_EQ(r.first_fault, "PC 4af560: SCN_EFC (event 387) work not open");
    EXPECT_EQ(r.missing_first, (std::vector<std::uint64_t>{0x4AF560}));
    EXPECT_EQ(refusal(0x4AF5A0), "PC 4af5a0: SCN_EFC (event 387) work not open");
    EXPECT_EQ(r.first_fault, "PC 4af560: SCN_EFC (event 387) work not open");
}

TEST_F(RaceAreaService, FallbackOrderManagerThenCrtThenTranslated) {
    std::vector<std::uint32_t> asked;
    r.manager_hook = [&asked](const PcRaceCall& k, std::uint32_t& eax) {
        asked.push_back(k.address);
        eax = 42;
        return k.address == 0x450630 || (k.address == 0x451350 && k.args[0] == 0);
    };
    EXPECT_EQ(call(0x450630, {1}), 42u);
    EXPECT_EQ(call(0x451350, {0}), 42u);  // 0x451350 asks the hook too
    // The hook declining is as its absence.
    EXPECT_EQ(refusal(0x44FF10), "PC 44ff10: race manager (event 359, 7D39xx) not ported: hook unset");
    EXPECT_EQ(refusal(0x451350, {5}), "PC 451350: 451350 index 5: race manager hook unset");
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{0x450630, 0x451350, 0x44FF10, 0x451350}));
    EXPECT_EQ(r.routed[0x450630], 1u);
    EXPECT_EQ(r.routed.count(0x44FF10), 0u);
    EXPECT_EQ(r.routed[0x451350], 1u);

    // The C runtime answers on the request heap, which the requests' map
    // makes on first use: without it, the allocation is not answered.
    PcRaceCall malloc16 = call_of(0x580253, {16});
    platform::native_race_traffic(*c).request_heap.reset();
    EXPECT_THROW(bare(malloc16), PcRaceMissingService);
    EXPECT_EQ(r.routed.count(0x580253), 0u);
    call(0x448980);  // a rebuild maps the heap
    const std::uint32_t block = bare(malloc16);
    EXPECT_GE(block, 0xD000000u);
    EXPECT_LT(block, 0xD800000u);

    // A translated routine runs only under a race context.
    const std::uint32_t translated = platform::bulk_functions[0].x86;
    ASSERT_TRUE(platform::bulk_translated(translated));
    try {
        bare(call_of(translated));
        ADD_FAILURE() << "a bulk routine ran without a race context";
    } catch (const PcRaceMissingService& e) {
        EXPECT_EQ(std::string(e.what()), "PC " + platform::race_area::hex(translated) + ": not ported");
    }
}

// Without a loaded primary lane the camera finds no road and no keyed
// polygon: no key.
TEST_F(RaceAreaService, TheCameraKeyWithoutAPrimaryLane) {
    test_support::SyntheticImage image;
    std::string error;
    ASSERT_TRUE(test_support::replace_synthetic_image(image.bytes, &error)) << error;
    platform::PcSoftD3D9Device device(64, 48);
    platform::PcSceneRenderer renderer(device);
    c->race_area_inputs.camera_query_mode = 1;
    c->race_area_inputs.camera_position = {1.0f, 2.0f, 3.0f};
    EXPECT_EQ(platform::native_race_area_call(*c, &renderer, call_of(0x487320)), 0xFFFFu);
    EXPECT_EQ(r.routed[0x487320], 1u);
}

// A geometry load asked for a lane the area left idle empties what the last
// stage put there first; a lane the area holds keeps its bytes; a lane past
// the two is the scene owner's refusal and touches neither.
TEST_F(RaceAreaService, AGeometryLoadEmptiesOnlyAnIdleLane) {
    struct Case {
        std::uint32_t lane;
        std::uint32_t slot_word;  // the area's word for the lane at 0x7D2E70
        std::uint32_t result;
        bool emptied;
    };
    const Case cases[] = {
        {0, 0, 0, true},
        {1, 0, 0, true},
        {0, 0x42000000, 0, false},
        {1, 0x42000000, 0, false},
        {2, 0, 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.lane) + " " + std::to_string(k.slot_word));
        c = std::make_unique<NativeRuntimeContext>();
        platform::NativeRaceAreaRuntime& area = platform::native_race_area(*c);
        for (platform::NativeSceneByteLane& lane : c->scene_world.geometry.lanes) {
            lane.state = platform::kLaneAdmitted;
            lane.bytes = {0x11, 0x22, 0x33};
        }
        driving::Bytes globals(area.area.globals.data(), area.area.globals.size());
        for (std::uint32_t i = 0; i < 3; ++i) globals.put32(0x7D2E70 + 4 * i - 0x7D2D80, i == k.lane ? k.slot_word : 0x43000000);
        platform::NativeSceneGeometry& g = c->scene_world.geometry;
        g.requests = 7;
        g.allocations = 3;
        g.bytes = 0x99;
        EXPECT_EQ(call(0x44C310, {0, k.lane}), k.result);
        EXPECT_EQ(g.requests, 7u);
        EXPECT_EQ(g.allocations, 3u);
        EXPECT_EQ(g.bytes, 0x99u);
        for (std::uint32_t i = 0; i < 2; ++i) {
            const platform::NativeSceneByteLane& lane = c->scene_world.geometry.lanes[i];
            const bool empty = k.emptied && i == k.lane;
            EXPECT_EQ(lane.bytes.empty(), empty) << i;
            EXPECT_EQ(lane.state, platform::kLaneAdmitted) << i;
        }
        EXPECT_EQ(c->start.first_missing_service != 0, k.lane >= 2);
    }
}

TEST_F(RaceAreaService, LapSoundsOf44bc60) {
    for (const test_support::TimeMarkCase& k : test_support::time_mark_cases()) {
        r.sound_requests.clear();
        effects.clear();
        EXPECT_EQ(call(0x44BC60, {static_cast<std::uint32_t>(k.value)}), 0u);
        EXPECT_EQ(r.sound_requests, k.sounds) << k.value;
        EXPECT_EQ(effects, k.sounds) << k.value;
    }
    EXPECT_EQ(r.routed.count(0x4249F0), 0u);
    EXPECT_EQ(call(0x4249F0, {77}), 0u);
    EXPECT_EQ(effects.back(), 77u);
    EXPECT_EQ(r.routed[0x4249F0], 1u);
}

// A hand-made primary lane: keys 0..5 in six runs of three quads.
struct CourseService : ServiceFixture {
    test_support::BuiltCourseLane lane = test_support::build_course_lane(test_support::flat_and_sloped_lane());

    CourseService() {
        std::string error;
        EXPECT_TRUE(c->game_mode.world.admit_lane(0, lane.block.data(), lane.block.size(), {}, &error)) << error;
        EXPECT_TRUE(c->game_mode.world.set_transform(0, platform::course_world_identity_transform(), &error)) << error;
    }
    driving::Bytes car() { return driving::Bytes(c->frontend.g_7804b0.data(), c->frontend.g_7804b0.size()); }
};

TEST_F(CourseService, EndPositionAndTheCameraKeyInEveryMode) {
    const std::uint32_t end = lane.runs.back().key;
    EXPECT_EQ(call(0x43D470, {0}), end);
    EXPECT_EQ(call(0x43D470, {2}), 0u);  // a lane not loaded
    auto& in = c->race_area_inputs;
    in.camera_query_mode = 3;
    in.camera_key = 0x1234;
    EXPECT_EQ(call(0x487320), 0x1234u);
    in.camera_query_mode = 0;
    car().put32(92, 0);
    car().put32(100, 0xABCD);
    EXPECT_EQ(call(0x487320), 0xABCDu);
    car().put32(92, 1);
    EXPECT_EQ(call(0x487320), end);
    driving::Bytes(r.area.globals.data(), r.area.globals.size()).put32(0x7D3064 - 0x7D2D80, 1);
    EXPECT_EQ(call(0x487320), 0u);
    in.camera_query_mode = 2;
    EXPECT_EQ(call(0x487320), 0xFFFFu);
    in.camera_query_mode = 1;
    EXPECT_EQ(refusal(0x487320), "PC 487320: camera course query needs the renderer matrices");
}

TEST_F(CourseService, CameraKeyFromTheCameraPosition) {
    test_support::SyntheticImage image;
    std::string error;
    ASSERT_TRUE(test_support::install_synthetic_image(image.bytes, test_support::synthetic_identity(image.bytes), &error))
        << error;
    platform::PcSoftD3D9Device device(64, 48);
    platform::PcSceneRenderer renderer(device);
    auto& in = c->race_area_inputs;
    in.camera_query_mode = 1;
    // On the road: the key of the run under the camera.
    const test_support::CourseRunPlace& run = lane.runs[2];
    in.camera_position = {0.0f, 0.0f, 0.5f * (run.back_z + run.front_z)};
    EXPECT_EQ(platform::native_race_area_call(*c, &renderer, call_of(0x487320)), run.key);

    // Off the road: the keyed polygon whose centre lies nearest; of two at
    // the same distance the later one.
    const driving::CourseWorldTables tables = c->game_mode.world.tables();
    const driving::Bytes polygons = tables.lanes[0].polygon_table;
    const std::uint32_t keyed = static_cast<std::uint32_t>(tables.lanes[0].header.i32(12));
    ASSERT_GT(keyed, 13u);
    const float x = 500.0f, y = 0.0f, z = 500.0f;
    for (std::uint32_t p = 0; p < keyed; ++p)
        for (std::uint32_t k = 0; k < 3; ++k) polygons.putf(64 * p + 48 + 4 * k, 2000.0f);
    auto centre = [&](std::uint32_t p, float px, float py, float pz) {
        polygons.putf(64 * p + 48, px);
        polygons.putf(64 * p + 52, py);
        polygons.putf(64 * p + 56, pz);
    };
    centre(1, x + 3.0f, y, z);
    centre(13, x, y, z - 3.0f);
    in.camera_position = {x, y, z};
    const std::uint16_t key13 = tables.lanes[0].length_table.u16(2 * 13);
    EXPECT_NE(key13, tables.lanes[0].length_table.u16(2));
    EXPECT_EQ(platform::native_race_area_call(*c, &renderer, call_of(0x487320)), key13);
    centre(1, x + 2.0f, y, z);  // now strictly nearer
    EXPECT_EQ(platform::native_race_area_call(*c, &renderer, call_of(0x487320)), tables.lanes[0].length_table.u16(2));
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
