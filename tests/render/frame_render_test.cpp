// The scene renderer's frame as device and hook logs: the empty frame, the
// split-screen viewport of mode 24 and the course layer it skips, the
// environments of the passes, and the display dispatcher's counting, hook
// order and error text.
#include "bridge/x87.h"
#include "d3d9/pc_soft_device.h"
#include "flush_fixture.h"
#include "render/pc_frame_render.h"
#include "render/pc_scene_renderer.h"
#include "runtime/event_control.h"
#include "runtime/service_hole.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::driving::PcEventControlState;
using velora::test_support::FlushDevice;
using Log = std::vector<std::string>;

constexpr std::uint32_t kBackBuffer = 0x900;
constexpr std::uint32_t kDepth = 0x901;
// End routine of pass p in these tests: a marker in the leaf log.
constexpr std::uint32_t kEnd = 0x510000;

// The flush device, also logging targets, clears and viewports.
class FrameDevice : public FlushDevice {
public:
    std::uint32_t get_render_target(std::uint32_t) override { return kBackBuffer; }
    std::uint32_t get_depth_stencil_surface() override { return kDepth; }
    void set_render_target(std::uint32_t index, std::uint32_t surface) override { note("rt %u %x", index, surface); }
    void set_depth_stencil_surface(std::uint32_t surface) override { note("ds %x", surface); }
    void clear(std::uint32_t flags, std::uint32_t colour, float z, std::uint32_t stencil) override {
        note("clear %u %08x %g %u", flags, colour, static_cast<double>(z), stencil);
    }
    void set_viewport(const std::uint32_t w[6]) override {
        note("viewport %d %d %d %d %x %x", static_cast<int>(w[0]), static_cast<int>(w[1]), static_cast<int>(w[2]),
             static_cast<int>(w[3]), w[4], w[5]);
        PcD3D9Device::set_viewport(w);
    }
};

Log with_prefixes(const Log& log, const std::vector<std::string>& prefixes) {
    Log out;
    for (const std::string& line : log)
        for (const std::string& p : prefixes)
            if (line.rfind(p, 0) == 0) {
                out.push_back(line);
                break;
            }
    return out;
}

std::string hex_leaf(std::uint32_t a, std::uint32_t x) {
    char line[40];
    std::snprintf(line, sizeof line, "leaf %x %x", a, x);
    return line;
}

// The leaves between the end of pass p - 1 and the end of pass p.
std::vector<Log> leaves_by_pass(const Log& log) {
    std::vector<Log> passes(1);
    for (const std::string& line : log) {
        if (line.rfind("leaf ", 0) != 0) continue;
        unsigned a = 0, x = 0;
        std::sscanf(line.c_str(), "leaf %x %x", &a, &x);
        if (a >= kEnd && a <= kEnd + 8) {
            passes.emplace_back();
            continue;
        }
        passes.back().push_back(line);
    }
    return passes;
}

class Frame : public ::testing::Test {
protected:
    void SetUp() override {
        velora::test_support::install_scene_image();
        fresh();
    }
    // A new renderer and event state over the same device and image.
    void fresh() {
        renderer.reset();
        renderer = std::make_unique<PcSceneRenderer>(device);
        device.log.clear();
        events = std::make_unique<PcEventControlState>();
        renderer->leaf_call = [this](std::uint32_t a, std::uint32_t x) {
            device.log.push_back(hex_leaf(a, x));
            return true;
        };
        renderer->pass_end_routine = [](std::uint32_t p) { return kEnd + p; };
    }
    void run_slot(std::uint32_t slot, std::uint32_t mask, std::uint32_t display, std::uint32_t work = 0) {
        auto& s = events->slots[slot];
        s.flags = velora::driving::kEventRunning;
        s.display_scene = mask;
        s.display = display;
        s.argument = work;
        s.slot_number = slot;
    }

    FrameDevice device;
    std::unique_ptr<PcSceneRenderer> renderer;
    std::unique_ptr<PcEventControlState> events;
};

TEST_F(Frame, EmptyFrameDrawsTheClearTheReflectionTheEndRoutinesAndThe2dFlush) {
    std::uint32_t clear_colour = 0x11223344;
    renderer->clear_colour_source = &clear_colour;
    const std::uint32_t ends[9] = {0, 0x520001, 0, 0, 0x520004, 0, 0, 0, 0x520008};
    renderer->pass_end_routine = [&](std::uint32_t p) { return ends[p]; };
    renderer->render_frame(*events, 0);

    EXPECT_EQ(with_prefixes(device.log, {"clear", "viewport", "rt", "ds", "release", "leaf"}),
              (Log{"clear 7 11223344 1 0", "leaf 414340 0", "leaf 520001 0", "leaf 520004 0", "leaf 520008 0",
                   "release 900", "release 901", "viewport 0 0 640 480 0 3f800000", "leaf 42d710 15"}));
    EXPECT_EQ(renderer->frames_rendered, 1u);
    EXPECT_EQ(renderer->event_state, events.get());
    EXPECT_EQ(renderer->frame_mode, 0u);
    EXPECT_TRUE(renderer->missing_displays.empty());
    EXPECT_TRUE(renderer->missing_leaves.empty());
    EXPECT_EQ(renderer->frame_state.saved_colour_target, 0u);
    EXPECT_EQ(renderer->frame_state.passes[4].end_routine, 0x520004u);
    EXPECT_EQ(events->current, 409u);  // the last walker visited every slot
}

TEST_F(Frame, ModeTwentyFourDrawsEveryPassInTheLowerHalfAndRestoresTheViewport) {
    const std::uint32_t before[6] = {10, 20, 600, 400, 0, std::bit_cast<std::uint32_t>(0.5f)};
    device.set_viewport(before);
    device.log.clear();
    renderer->render_frame(*events, 24);

    const Log log = with_prefixes(device.log, {"viewport", "leaf"});
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "viewport 0 120 320 240 0 3f800000");
    // Every pass and its end routine lies inside the split viewport.
    const auto restored = std::find(log.begin(), log.end(), "viewport 10 20 600 400 0 3f000000");
    ASSERT_NE(restored, log.end());
    EXPECT_EQ(std::count(log.begin(), restored, hex_leaf(kEnd + 8, 0)), 1);
    EXPECT_EQ(Log(restored, log.end()), (Log{"viewport 10 20 600 400 0 3f000000", "viewport 10 20 600 400 0 3f000000",
                                             "leaf 42d710 15"}));
}

TEST_F(Frame, OtherModesKeepTheViewport) {
    renderer->render_frame(*events, 16);
    EXPECT_EQ(with_prefixes(device.log, {"viewport"}), (Log{"viewport 0 0 640 480 0 3f800000"}));
}

// The split viewport from scaled inputs: products in single precision,
// truncated, the integer indefinite out of range.
TEST(FrameViewport, ScaledSplitViewport) {
    velora::test_support::install_scene_image();
    struct Case {
        float h, v;
        Log expected;
    };
    const Case cases[] = {
        {1.0f, 1.0f, {"viewport 0 120 320 240 0 3f800000"}},
        {0.5f, 1.5f, {"viewport 0 180 160 360 0 3f800000"}},
        {0.3333333f, 0.9999999f, {"viewport 0 119 106 239 0 3f800000"}},
        {-0.01f, 1.0f, {"viewport 0 120 -3 240 0 3f800000"}},
        {1e10f, 1e30f, {"viewport 0 -2147483648 -2147483648 -2147483648 0 3f800000"}},
        {std::bit_cast<float>(0x7FC00000u), 1.0f, {"viewport 0 120 -2147483648 240 0 3f800000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected[0]);
        FrameDevice device;
        PcRenderGlobals globals;
        PcFlushContext flush;
        flush.device = &device;
        flush.globals = &globals;
        PcFrameState state;
        PcFrameInputs inputs;
        inputs.game_mode = 24;
        inputs.horizontal_scale = c.h;
        inputs.vertical_scale = c.v;
        PcEventControlState events;
        PcSceneDisplayGlobals display_globals;
        PcFrameServices services;
        services.leaf = {nullptr, [](void*, std::uint32_t, std::uint32_t) {}};
        services.events = &events;
        services.display_globals = &display_globals;
        frame_render_449050(flush, state, inputs, services);
        ASSERT_FALSE(device.log.empty());
        EXPECT_EQ(with_prefixes(device.log, {"viewport"}).front(), c.expected[0]);
    }
}

// The course leaves of each pass: W = 0x1000, slot 387 in state 2.
TEST_F(Frame, CourseLeavesAndTheSplitScreenPassSeven) {
    struct Case {
        std::uint32_t mode, flags;
        std::vector<Log> passes;  // leaves of passes 0 to 8, then after the frame
    };
    const Log reflection{"leaf 414340 0"};
    const Log layer{"leaf 40c1b0 10b0", "leaf 40c4a0 0"};
    const Log both{"leaf 40c1b0 10b0", "leaf 40c550 1130", "leaf 40c8d0 0", "leaf 40c4a0 0"};
    const Log shadow{"leaf 422820 10b0", "leaf 422f20 0"};
    const Log tail{"leaf 42d710 15"};
    const Case cases[] = {
        {0, 4, {reflection, {}, shadow, {}, {}, layer, layer, layer, layer, tail}},
        {24, 4, {reflection, {}, shadow, {}, {}, layer, layer, {"leaf 40c4a0 0"}, layer, tail}},
        {24, 12,
         {reflection, {}, shadow, {}, {}, both, both, {"leaf 40c8d0 0", "leaf 40c4a0 0"},
          {"leaf 40c1b0 10b0", "leaf 40c4a0 0"}, tail}},
        {0, 3,
         {reflection, {}, {}, {}, {}, {"leaf 40bf10 1010", "leaf 40c150 0"}, {"leaf 40bf10 1010", "leaf 40c150 0"},
          {"leaf 40bf10 1010", "leaf 40c150 0"}, {"leaf 40bf10 1010", "leaf 40c150 0", "leaf 40cbc0 1090"}, tail}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " flags " << c.flags);
        fresh();
        events->slots[387].flags = 2;
        renderer->course_pass_state = [&](std::uint32_t& work, std::uint32_t& flags) {
            work = 0x1000;
            flags = c.flags;
        };
        renderer->render_frame(*events, c.mode);
        EXPECT_EQ(leaves_by_pass(device.log), c.passes);
    }
}

// While a course layer draws, the pass switches say which; they are
// cleared after the pass.
TEST_F(Frame, CoursePassSwitchesAroundTheLayers) {
    events->slots[387].flags = 1;
    renderer->course_pass_state = [](std::uint32_t& work, std::uint32_t& flags) {
        work = 0x2000;
        flags = 12;
    };
    Log seen;
    renderer->leaf_call = [&](std::uint32_t a, std::uint32_t) {
        if (a == 0x40C1B0 || a == kEnd + 5) {
            char line[48];
            std::snprintf(line, sizeof line, "%x: %u %u %u %08x", a, renderer->globals.w(0x89EDD4),
                          renderer->globals.w(0x89EDD8), renderer->globals.w(0x89EDDC),
                          renderer->frame_state.course_words[0]);
            seen.push_back(line);
        }
        return true;
    };
    renderer->render_frame(*events, 0);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0], "40c1b0: 1 1 2 ffffffff");
    EXPECT_EQ(seen[1], "510005: 0 0 0 ffffffff");
}

// Pass 2 keeps whatever environment pass 1 left; an environment is applied
// only when it differs from the last one of the frame. Each environment's
// fog colour (render state 34) shows when it is applied.
TEST_F(Frame, EnvironmentsOfThePasses) {
    events->slots[386].flags = 2;
    auto& env = renderer->environment;
    for (std::uint32_t e = 0; e < 3; ++e) {
        const std::uint32_t at = PcSceneEnvironment::kFogOffset + 28 * e;
        const std::uint32_t words[6] = {1, 3, 0, 0, std::bit_cast<std::uint32_t>(1e30f), 0xC0C0C0 + e};
        std::memcpy(env.bytes.data() + at, words, sizeof words);
    }
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        device.log.clear();
        renderer->render_frame(*events, 0);
        std::vector<Log> by_pass(1);
        for (const std::string& line : with_prefixes(device.log, {"rs 34 ", "leaf 51000"})) {
            if (line.rfind("leaf", 0) == 0)
                by_pass.emplace_back();
            else
                by_pass.back().push_back(line);
        }
        // The first frame starts from the device's default fog colour; the
        // second from environment 2, so that pass 0 sets environment 1 again.
        EXPECT_EQ(by_pass, (std::vector<Log>{{"rs 34 c0c0c1"}, {}, {}, {"rs 34 c0c0c0"}, {"rs 34 c0c0c1"}, {},
                                              {"rs 34 c0c0c2"}, {}, {}, {}}));
    }
}

std::vector<std::string>& hook_calls() {
    static std::vector<std::string> calls;
    return calls;
}

void record_sample(int kind, std::uint32_t address, std::uint64_t) {
    char line[32];
    std::snprintf(line, sizeof line, "perf %d %x", kind, address);
    hook_calls().push_back(line);
}

// Each display request that nothing answers counts once; answered ones,
// the dispatcher's own and the routines that need nothing do not count.
TEST_F(Frame, DisplaysCountedPerRequest) {
    renderer->hud_display = [](std::uint32_t d) { return d == 0x8888; };
    run_slot(10, (1u << 3) | (1u << 5), 0x7777, 0x100);  // drawn in two passes
    run_slot(11, 1u << 6, 0x49F500);                     // a car display not built yet
    run_slot(12, 1u << 7, 0x414A40);                     // needs nothing
    run_slot(13, 1u << 8, 0x8888);                       // answered by the 2D hook
    run_slot(14, 1u << 8, 0x405830);                     // the alpha flush
    run_slot(15, 1u << 1, 0x6666);                       // no display in pass 1
    run_slot(16, 1u << 3, 0);                            // no display routine
    events->slots[17] = events->slots[10];
    events->slots[17].flags = 0;                         // not running
    renderer->render_frame(*events, 0);
    EXPECT_EQ(renderer->missing_displays, (std::map<std::uint32_t, std::uint32_t>{{0x7777, 2}, {0x49F500, 1}}));
    EXPECT_EQ(renderer->alpha_flushes, 1u);
    renderer->render_frame(*events, 0);
    EXPECT_EQ(renderer->missing_displays, (std::map<std::uint32_t, std::uint32_t>{{0x7777, 4}, {0x49F500, 2}}));
}

// The hooks are asked in order, with the slot's work and kind, and the
// first that answers ends the search.
TEST_F(Frame, DisplayHookOrder) {
    hook_calls().clear();
    auto note = [](const char* what, std::uint32_t d, std::uint32_t w, std::uint32_t k) {
        char line[64];
        std::snprintf(line, sizeof line, "%s %x %x %x", what, d, w, k);
        hook_calls().push_back(line);
    };
    std::uint32_t answer_at = 99;
    std::uint32_t asked = 0;
    auto ask = [&](const char* what, std::uint32_t d, std::uint32_t w, std::uint32_t k) {
        note(what, d, w, k);
        return asked++ == answer_at;
    };
    renderer->breadcrumb = [&](const char* what, std::uint32_t a) {
        if (std::strcmp(what, "display") == 0) note("crumb", a, 0, 0);
    };
    renderer->perf_sample = &record_sample;
    renderer->area_display = [&](std::uint32_t d, std::uint32_t w, std::uint32_t k) { return ask("area", d, w, k); };
    renderer->cars_display = [&](std::uint32_t d, std::uint32_t w) { return ask("cars", d, w, 0); };
    renderer->robots_display = [&](std::uint32_t d, std::uint32_t w) { return ask("robots", d, w, 0); };
    renderer->effects_display = [&](std::uint32_t d) { return ask("effects", d, 0, 0); };
    renderer->race_manager_display = [&](std::uint32_t d) { return ask("manager", d, 0, 0); };
    renderer->hud_display = [&](std::uint32_t d) { return ask("hud", d, 0, 0); };
    const Log all{"crumb 4321 0 0", "area 4321 c000 2a", "cars 4321 c000 0", "robots 4321 c000 0",
                  "effects 4321 0 0", "manager 4321 0 0", "hud 4321 0 0", "perf 0 4321"};
    for (std::uint32_t answering = 0; answering <= 6; ++answering) {
        SCOPED_TRACE(answering);
        hook_calls().clear();
        asked = 0;
        answer_at = answering;
        renderer->missing_displays.clear();
        renderer->display_dispatch(0x4321, 0xC000, 42);
        Log expected(all.begin(), all.begin() + 2 + std::min<std::uint32_t>(answering, 5));
        expected.push_back("perf 0 4321");
        EXPECT_EQ(hook_calls(), expected);
        EXPECT_EQ(renderer->missing_displays.count(0x4321), answering == 6 ? 1u : 0u);
    }
}

// Each of the display hooks alone answers a request the others do not
// see: with it the request is answered (asked once, with the slot's work
// where it takes one); without it, and no other hook, it counts missing.
TEST_F(Frame, EachDisplayHookAloneAnswersTheRequest) {
    std::vector<std::string> asked;
    const auto note = [&asked](const char* what, std::uint32_t d, std::uint32_t w) {
        char line[48];
        std::snprintf(line, sizeof line, "%s %x %x", what, d, w);
        asked.push_back(line);
        return true;
    };
    const std::vector<std::pair<const char*, std::function<void(bool)>>> hooks = {
        {"cars", [&](bool on) { renderer->cars_display = on ? std::function<bool(std::uint32_t, std::uint32_t)>(
                                                               [&](std::uint32_t d, std::uint32_t w) { return note("cars", d, w); })
                                                         : nullptr; }},
        {"robots", [&](bool on) { renderer->robots_display = on ? std::function<bool(std::uint32_t, std::uint32_t)>(
                                                                   [&](std::uint32_t d, std::uint32_t w) { return note("robots", d, w); })
                                                             : nullptr; }},
        {"effects", [&](bool on) { renderer->effects_display = on ? std::function<bool(std::uint32_t)>(
                                                                     [&](std::uint32_t d) { return note("effects", d, 0); })
                                                               : nullptr; }},
        {"manager", [&](bool on) { renderer->race_manager_display = on ? std::function<bool(std::uint32_t)>(
                                                                          [&](std::uint32_t d) { return note("manager", d, 0); })
                                                                    : nullptr; }},
        {"hud", [&](bool on) { renderer->hud_display = on ? std::function<bool(std::uint32_t)>(
                                                             [&](std::uint32_t d) { return note("hud", d, 0); })
                                                       : nullptr; }},
    };
    renderer->area_display = nullptr;
    for (const auto& [name, set] : hooks) {
        SCOPED_TRACE(name);
        for (const auto& [other, off] : hooks) off(false);
        for (const bool on : {false, true}) {
            set(on);
            asked.clear();
            renderer->missing_displays.clear();
            renderer->display_dispatch(0x4321, 0xC0DE5A7E, 42);
            EXPECT_EQ(renderer->missing_displays.count(0x4321), on ? 0u : 1u);
            const bool takes_work = std::string(name) == "cars" || std::string(name) == "robots";
            EXPECT_EQ(asked, on ? std::vector<std::string>{std::string(name) + " 4321 " + (takes_work ? "c0de5a7e" : "0")}
                                : std::vector<std::string>{});
        }
    }
}

// A leaf the leaf hook refuses, or with no hook, counts missing; one it
// draws does not. Each is asked with its argument.
TEST_F(Frame, ALeafTheHookRefusesCountsMissing) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> asked;
    const auto hook = [&asked](std::uint32_t a, std::uint32_t x) {
        asked.emplace_back(a, x);
        return a == 0x41A2B0;
    };
    struct Case {
        bool hook;
        std::uint32_t leaf, argument;
        std::uint32_t missing;
    };
    const Case cases[] = {{true, 0x41A2B0, 0xA1B2C3D4, 0}, {true, 0x41A2B4, 0x5E6F7081, 1}, {false, 0x41A2B0, 7, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.leaf << (c.hook ? "" : " without a hook"));
        renderer->leaf_call = c.hook ? std::function<bool(std::uint32_t, std::uint32_t)>(hook) : nullptr;
        renderer->missing_leaves.clear();
        asked.clear();
        renderer->leaf_dispatch(c.leaf, c.argument);
        EXPECT_EQ(renderer->missing_leaves.count(c.leaf) != 0 ? renderer->missing_leaves[c.leaf] : 0u, c.missing);
        EXPECT_EQ(asked.size(), c.hook ? 1u : 0u);
        if (c.hook && !asked.empty()) { EXPECT_EQ(asked[0], std::make_pair(c.leaf, c.argument)); }
    }
}

// The renderer's own displays: the car displays without a car, a camera or
// a physical work answer nothing and are counted missing; the two empty
// displays and the headlight display of a frame without the car-select slot
// answer, and none of them is offered to the hooks.
TEST_F(Frame, TheRenderersOwnDisplays) {
    bool asked_a_hook = false;
    renderer->cars_display = [&](std::uint32_t, std::uint32_t) { return asked_a_hook = true; };
    renderer->hud_display = [&](std::uint32_t) { return asked_a_hook = true; };
    std::vector<std::uint8_t> car(4096, 0), camera(512, 0), physical(4096, 0);
    struct Case {
        const char* name;
        bool views_hook, views, physical;
    };
    const Case without[] = {
        {"no view hook", false, false, false},
        {"no car view", true, false, true},
        {"no physical work", true, true, false},
    };
    for (const std::uint32_t display : {0x49F3E0u, 0x49F4C0u, 0x49F4D0u, 0x49F500u}) {
        for (const Case& c : without) {
            SCOPED_TRACE(testing::Message() << std::hex << display << " " << c.name);
            renderer->missing_displays.clear();
            renderer->car_camera_views = nullptr;
            if (c.views_hook)
                renderer->car_camera_views = [&, c](velora::driving::Bytes& a, velora::driving::Bytes& b) {
                    a = velora::driving::Bytes(car.data(), car.size());
                    b = velora::driving::Bytes(camera.data(), camera.size());
                    return c.views;
                };
            renderer->physical_work_view = [&, c](velora::driving::Bytes& p) {
                p = velora::driving::Bytes(physical.data(), physical.size());
                return c.physical;
            };
            renderer->display_dispatch(display, 0xC000, 0);
            EXPECT_EQ(renderer->missing_displays.count(display), 1u);
        }
    }
    renderer->render_frame(*events, 0);
    for (const std::uint32_t display : {0x49A650u, 0x414A40u, 0x49F400u}) {
        SCOPED_TRACE(testing::Message() << std::hex << display);
        renderer->missing_displays.clear();
        renderer->display_dispatch(display, 0xC000, 0);
        EXPECT_TRUE(renderer->missing_displays.empty());
    }
    EXPECT_FALSE(asked_a_hook);
    EXPECT_EQ(renderer->headlight_draws, 0u);
}

// The walkers hand each display the slot's work and kind; the current slot
// index is the slot being drawn.
TEST_F(Frame, DisplaysGetTheSlotsWorkAndKind) {
    run_slot(200, 1u << 5, 0x4444, 0xABC0);
    events->slots[200].slot_number = 7;
    std::vector<std::uint32_t> seen;
    renderer->cars_display = [&](std::uint32_t d, std::uint32_t w) {
        seen.insert(seen.end(), {d, w, events->current});
        return true;
    };
    renderer->area_display = [&](std::uint32_t, std::uint32_t, std::uint32_t k) {
        seen.push_back(k);
        return false;
    };
    renderer->render_frame(*events, 0);
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{7, 0x4444, 0xABC0, 200}));
}

// A display that fails ends the frame with its address before the text;
// the passes after it are not drawn and the frame is not counted.
TEST_F(Frame, DisplayErrorNamesTheDisplay) {
    hook_calls().clear();
    renderer->perf_sample = &record_sample;
    run_slot(30, 1u << 5, 0xABCDEF);
    renderer->cars_display = [](std::uint32_t, std::uint32_t) -> bool { throw std::out_of_range("work outside"); };
    try {
        renderer->render_frame(*events, 0);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "display 00abcdef: work outside");
    }
    EXPECT_EQ(renderer->frames_rendered, 0u);
    const Log leaves = with_prefixes(device.log, {"leaf"});
    EXPECT_EQ(std::count(leaves.begin(), leaves.end(), hex_leaf(kEnd + 4, 0)), 1);
    EXPECT_EQ(std::count(leaves.begin(), leaves.end(), hex_leaf(kEnd + 5, 0)), 0);
    EXPECT_EQ(std::count(leaves.begin(), leaves.end(), "leaf 42d710 15"), 0);
    EXPECT_EQ(with_prefixes(hook_calls(), {"perf 0"}), (Log{"perf 0 abcdef"}));
}

// Leaves nothing answers are counted by address; the car-select leaf is
// the car display and counts as a display.
TEST_F(Frame, UnansweredLeavesAndTheCarSelect) {
    renderer->leaf_call = nullptr;
    renderer->race_end_value = [] { return 2u; };
    events->slots[8].flags = 2;
    events->slots[8].argument = 0x7000;
    renderer->render_frame(*events, 32);
    EXPECT_EQ(renderer->missing_leaves,
              (std::map<std::uint32_t, std::uint32_t>{{0x414340, 1}, {0x4C50A0, 1}, {0x42D710, 1},
                                                      {kEnd + 0, 1}, {kEnd + 1, 1}, {kEnd + 2, 1}, {kEnd + 3, 1},
                                                      {kEnd + 4, 1}, {kEnd + 5, 1}, {kEnd + 6, 1}, {kEnd + 7, 1},
                                                      {kEnd + 8, 1}}));
    EXPECT_EQ(renderer->missing_displays, (std::map<std::uint32_t, std::uint32_t>{{0x49F4D0, 1}}));
}

// The race-end value chooses the car-select leaf; without the hook the
// inputs' fallback (0) is used.
TEST_F(Frame, CarSelectLeafNeedsRaceEndTwoAndSlotEightInStateTwo) {
    struct Case {
        bool hook;
        std::uint32_t value;
        std::uint8_t slot_flags;
        bool asked;
    };
    const Case cases[] = {{true, 2, 2, true}, {true, 2, 3, false}, {true, 1, 2, false}, {false, 2, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hook << " " << c.value << " " << int(c.slot_flags));
        fresh();
        if (c.hook) renderer->race_end_value = [&] { return c.value; };
        events->slots[8].flags = c.slot_flags;
        renderer->render_frame(*events, 0);
        EXPECT_EQ(renderer->missing_displays.count(0x49F4D0), c.asked ? 1u : 0u);
    }
}

// Frame services without a leaf dispatcher raise as an empty function
// object does.
TEST_F(Frame, EmptyLeafDispatcherRaises) {
    PcFrameState state;
    PcFrameInputs inputs;
    PcSceneDisplayGlobals display_globals;
    PcFrameServices services;
    services.events = events.get();
    services.display_globals = &display_globals;
    EXPECT_THROW(frame_render_449050(*renderer->flush_context, state, inputs, services), std::bad_function_call);
}

// Services without the event state or the display globals are refused
// before anything is drawn.
TEST_F(Frame, ServicesWithoutTheirRecordsAreRefused) {
    PcFrameState state;
    PcFrameInputs inputs;
    PcSceneDisplayGlobals display_globals;
    for (int missing = 0; missing < 2; ++missing) {
        SCOPED_TRACE(missing);
        device.log.clear();
        PcFrameServices services;
        services.leaf = {nullptr, [](void*, std::uint32_t, std::uint32_t) {}};
        services.events = missing == 0 ? nullptr : events.get();
        services.display_globals = missing == 1 ? nullptr : &display_globals;
        EXPECT_THROW(frame_render_449050(*renderer->flush_context, state, inputs, services), std::invalid_argument);
        EXPECT_TRUE(device.log.empty());
    }
}

// Pass 6's two extra leaves run after pass 6 alone, and only when the
// inputs ask for them.
TEST_F(Frame, PassSixLeavesOnlyAfterPassSixWhenAsked) {
    for (const std::uint8_t asked : {0, 1}) {
        SCOPED_TRACE(int(asked));
        PcFrameState state;
        PcFrameInputs inputs;
        inputs.pass6_leaves = asked;
        PcSceneDisplayGlobals display_globals;
        PcFrameServices services;
        Log leaves;
        services.leaf = {&leaves, [](void* u, std::uint32_t a, std::uint32_t x) {
                             static_cast<Log*>(u)->push_back(hex_leaf(a, x));
                         }};
        services.events = events.get();
        services.display_globals = &display_globals;
        frame_render_449050(*renderer->flush_context, state, inputs, services);
        const auto first = std::find(leaves.begin(), leaves.end(), hex_leaf(0x414E50, 0));
        EXPECT_EQ(std::count(leaves.begin(), leaves.end(), hex_leaf(0x414E50, 0)), asked);
        EXPECT_EQ(std::count(leaves.begin(), leaves.end(), hex_leaf(0x414F00, 0)), asked);
        if (asked) {
            ASSERT_NE(first, leaves.end());
            ASSERT_NE(first + 1, leaves.end());
            EXPECT_EQ(first[1], hex_leaf(0x414F00, 0));
        }
    }
}

TEST_F(Frame, PassTargetsOutsideTheNinePasses) {
    EXPECT_THROW(frame_targets_448ed0(*renderer->flush_context, renderer->frame_state, 0, 9), std::out_of_range);
}

// A pass with its own target changes targets and clears (without colour
// when an earlier pass drew to it), and the end puts the frame's own back.
TEST_F(Frame, PassTargets) {
    renderer->frame_state.passes[3].colour_target = 0x777;
    renderer->frame_state.passes[5].colour_target = 0x777;
    renderer->frame_state.passes[5].depth_stencil = 0x778;
    renderer->render_frame(*events, 0);
    EXPECT_EQ(with_prefixes(device.log, {"clear", "rt", "ds", "release", "viewport"}),
              (Log{"clear 7 00000000 1 0", "rt 0 777", "clear 7 00000000 1 0", "ds 778", "rt 0 777",
                   "clear 6 00000000 1 0", "ds 901", "rt 0 900", "release 900", "release 901",
                   "viewport 0 0 640 480 0 3f800000"}));
}

// A pass's own surfaces are set only where they differ from those in use (a
// null one never); the clear keeps the colour of pass 3 when the target
// flags ask for it.
TEST_F(Frame, PassTargetsChangeOnlyWhatDiffers) {
    struct Row {
        const char* name;
        std::uint32_t colour, depth, pass;
        std::uint8_t target_flags;
        Log log;
    };
    const Row rows[] = {
        {"nothing differs", 0x900, 0x901, 4, 0, {}},
        {"no surfaces", 0, 0, 4, 0, {}},
        {"the depth differs", 0, 0x778, 4, 0, {"ds 778", "clear 6 00000000 1 0"}},
        {"the colour differs", 0x777, 0x901, 4, 0, {"ds 901", "rt 0 777", "clear 7 00000000 1 0"}},
        {"pass 3 keeping its colour", 0x777, 0, 3, 2, {"rt 0 777", "clear 6 00000000 1 0"}},
        {"pass 3 clearing it", 0x777, 0, 3, 1, {"rt 0 777", "clear 7 00000000 1 0"}},
        {"pass 4 under flags 2", 0x777, 0, 4, 2, {"rt 0 777", "clear 7 00000000 1 0"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        PcFrameState state;
        state.saved_colour_target = state.colour_target = 0x900;
        state.saved_depth_stencil = state.depth_stencil = 0x901;
        state.passes[r.pass] = {r.colour, r.depth, 0};
        device.log.clear();
        frame_targets_448ed0(*renderer->flush_context, state, r.target_flags, r.pass);
        EXPECT_EQ(with_prefixes(device.log, {"clear", "rt", "ds"}), r.log);
    }
}

// The frame's end puts the frame's own surfaces back when either differs.
TEST_F(Frame, FrameEndPutsBackWhicheverSurfaceDiffers) {
    struct Row {
        const char* name;
        std::uint32_t colour, depth;
        bool put_back;
    };
    for (const Row& r : {Row{"both its own", 0x900, 0x901, false}, Row{"another depth", 0x900, 0x778, true},
                         Row{"another colour", 0x777, 0x901, true}}) {
        SCOPED_TRACE(r.name);
        PcFrameState state;
        state.saved_colour_target = 0x900;
        state.saved_depth_stencil = 0x901;
        state.colour_target = r.colour;
        state.depth_stencil = r.depth;
        device.log.clear();
        frame_end_448e40(*renderer->flush_context, state);
        Log expected = {"release 900", "release 901"};
        if (r.put_back) expected.insert(expected.begin(), {"ds 901", "rt 0 900"});
        EXPECT_EQ(with_prefixes(device.log, {"rt", "ds", "release"}), expected);
        EXPECT_EQ(state.saved_colour_target, 0u);
        EXPECT_EQ(state.saved_depth_stencil, 0u);
    }
}

struct PulseServices {
    std::uint8_t* light = nullptr;
    std::vector<float> seen;
    int resets = 0, adds = 0, flushes = 0;
    PcSceneDisplayServices services() {
        PcSceneDisplayServices s;
        s.user = this;
        s.display = [](void* u, std::uint32_t, std::uint32_t, std::uint32_t) {
            auto& self = *static_cast<PulseServices*>(u);
            float c;
            std::memcpy(&c, self.light + 40, 4);
            self.seen.push_back(c);
        };
        s.lights_reset = [](void* u) { ++static_cast<PulseServices*>(u)->resets; };
        s.light_add = [](void* u, std::uint8_t*) { ++static_cast<PulseServices*>(u)->adds; };
        s.flush_alpha = [](void* u) { ++static_cast<PulseServices*>(u)->flushes; };
        return s;
    }
};

// With the pulse switched on, the walker of pass 6 tints the light record
// by the sine of the slow phase while the displays draw and puts its
// colours back after them; other passes only advance the phase, and a
// frozen display keeps it.
TEST(EventDisplay, PulseTintsPassSixAndRestoresTheLight) {
    auto events = std::make_unique<PcEventControlState>();
    events->slots[5].flags = velora::driving::kEventRunning;
    events->slots[5].display_scene = 64 | 32;
    events->slots[5].display = 0x1234;
    std::array<std::uint8_t, 148> light{};
    for (std::size_t at : {8u, 24u, 40u}) {
        const float c[4] = {0.5f, 0.25f, 1.0f, 0.75f};
        std::memcpy(light.data() + at, c, 16);
    }
    const auto before = light;
    PcSceneDisplayGlobals globals;
    globals.pulse = 1;
    PulseServices rec;
    rec.light = light.data();
    const PcSceneDisplayServices services = rec.services();

    event_display_43fb40(*events, 64, 0, 409, light.data(), globals, services);
    EXPECT_EQ(globals.slow_phase, 0.02094395f);
    const float sine = static_cast<float>(velora::driving::x87_sin(velora::driving::X87(0.02094395f)));
    ASSERT_EQ(rec.seen.size(), 1u);
    EXPECT_EQ(rec.seen[0], (velora::driving::X87(0.5f) * velora::driving::X87(sine)).stored());
    EXPECT_EQ(light, before);
    EXPECT_EQ(rec.resets, 2);
    EXPECT_EQ(rec.adds, 2);
    EXPECT_EQ(rec.flushes, 1);

    event_display_43fb40(*events, 32, 0, 409, light.data(), globals, services);
    EXPECT_EQ(globals.slow_phase, (velora::driving::X87(0.02094395f) + velora::driving::X87(0.02094395f)).stored());
    EXPECT_EQ(rec.seen.back(), 0.5f);
    EXPECT_EQ(rec.resets, 2);

    globals.freeze = 1;
    const float phase = globals.slow_phase;
    event_display_43fb40(*events, 64, 0, 409, light.data(), globals, services);
    EXPECT_EQ(globals.slow_phase, phase);
    EXPECT_EQ(light, before);
}

// Display mode 2 pulses without the pulse switch, on the fast phase.
TEST(EventDisplay, DisplayModeTwoPulsesOnTheFastPhase) {
    auto events = std::make_unique<PcEventControlState>();
    events->slots[5].flags = velora::driving::kEventRunning;
    events->slots[5].display_scene = 64;
    events->slots[5].display = 0x1234;
    std::array<std::uint8_t, 148> light{};
    for (std::size_t at : {8u, 24u, 40u}) {
        const float c[4] = {0.5f, 0.25f, 1.0f, 0.75f};
        std::memcpy(light.data() + at, c, 16);
    }
    const auto before = light;
    for (const std::int32_t mode : {1, 2}) {
        SCOPED_TRACE(mode);
        PcSceneDisplayGlobals globals;
        globals.display_mode = mode;
        PulseServices rec;
        rec.light = light.data();
        event_display_43fb40(*events, 64, 0, 409, light.data(), globals, rec.services());
        ASSERT_EQ(rec.seen.size(), 1u);
        EXPECT_EQ(light, before);
        if (mode == 1) {
            EXPECT_EQ(globals.fast_phase, 0.0f);
            EXPECT_EQ(globals.slow_phase, 0.0f);
            EXPECT_EQ(rec.seen[0], 0.5f);
            EXPECT_EQ(rec.resets, 0);
            continue;
        }
        EXPECT_EQ(globals.fast_phase, 0.10471975f);
        EXPECT_EQ(globals.slow_phase, 0.0f);
        const float sine = static_cast<float>(velora::driving::x87_sin(velora::driving::X87(0.10471975f)));
        EXPECT_EQ(rec.seen[0], (velora::driving::X87(0.5f) * velora::driving::X87(sine)).stored());
        EXPECT_EQ(rec.resets, 2);
    }
}

// With the pulse on but no light record, pass 6 neither advances the phase
// nor tints, resets or adds a light, nor flushes; the display draws all
// the same.
TEST(EventDisplay, PulseWithoutALightRecordOnlyDraws) {
    auto events = std::make_unique<PcEventControlState>();
    events->slots[5].flags = velora::driving::kEventRunning;
    events->slots[5].display_scene = 64;
    events->slots[5].display = 0x1234;
    events->slots[5].argument = 0xA5B6C7D8;
    PcSceneDisplayGlobals globals;
    globals.pulse = 1;
    PulseServices rec;
    PcSceneDisplayServices services = rec.services();
    std::vector<std::pair<std::uint32_t, std::uint32_t>> drawn;
    services.user = &drawn;
    services.display = [](void* u, std::uint32_t display, std::uint32_t argument, std::uint32_t) {
        static_cast<std::vector<std::pair<std::uint32_t, std::uint32_t>>*>(u)->emplace_back(display, argument);
    };
    services.lights_reset = [](void* u) { static_cast<std::vector<std::pair<std::uint32_t, std::uint32_t>>*>(u)->emplace_back(0, 1); };
    services.light_add = [](void* u, std::uint8_t*) { static_cast<std::vector<std::pair<std::uint32_t, std::uint32_t>>*>(u)->emplace_back(0, 2); };
    services.flush_alpha = [](void* u) { static_cast<std::vector<std::pair<std::uint32_t, std::uint32_t>>*>(u)->emplace_back(0, 3); };
    const std::uint64_t untinted = velora::driving::service_hole_count("event_display_43fb40", "s.work_d10");
    event_display_43fb40(*events, 64, 0, 409, nullptr, globals, services);
    EXPECT_EQ(globals.slow_phase, 0.0f);
    // Not tinted: no slot asks which of them keeps the untinted light.
    EXPECT_EQ(velora::driving::service_hole_count("event_display_43fb40", "s.work_d10"), untinted);
    EXPECT_EQ(drawn, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0x1234, 0xA5B6C7D8}}));
}

// The first and last slots come from the game's stack: a range that leaves
// the 410 slots is refused, at either end.
TEST(EventDisplay, SlotsOutsideTheTableAreRefused) {
    auto events = std::make_unique<PcEventControlState>();
    for (std::uint32_t i : {0u, 409u}) {
        events->slots[i].flags = velora::driving::kEventRunning;
        events->slots[i].display_scene = 8;
        events->slots[i].display = 0x5000 + i;
    }
    std::vector<std::uint32_t> shown;
    PcSceneDisplayServices services;
    services.user = &shown;
    services.display = [](void* u, std::uint32_t d, std::uint32_t, std::uint32_t) {
        static_cast<std::vector<std::uint32_t>*>(u)->push_back(d);
    };
    PcSceneDisplayGlobals globals;
    const std::array<std::int32_t, 2> cases[] = {{-1, 0}, {408, 410}, {410, 410}, {-5, -2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        EXPECT_THROW(event_display_43fb40(*events, 8, c[0], c[1], nullptr, globals, services), std::out_of_range);
    }
    // The two ends of the table are inside it.
    shown.clear();
    event_display_43fb40(*events, 8, 0, 409, nullptr, globals, services);
    EXPECT_EQ(shown, (std::vector<std::uint32_t>{0x5000, 0x5000 + 409}));
}

// The shadow walk runs only with bit 2 of the display flags: each running
// slot with a shadow routine has it called with its work and kind, the
// current slot index being that slot's.
TEST(EventDisplay, ShadowDisplaysOnlyWithTheirFlag) {
    auto events = std::make_unique<PcEventControlState>();
    auto set = [&](std::uint32_t i, bool running, std::uint32_t shadow) {
        auto& s = events->slots[i];
        s.flags = running ? velora::driving::kEventRunning : 0;
        s.shadow = shadow;
        s.argument = 0xA000 + i;
        s.slot_number = 7 * i;
    };
    set(0, true, 0x111);
    set(3, false, 0x333);
    set(4, true, 0);
    set(409, true, 0x409);
    struct Seen {
        std::vector<std::array<std::uint32_t, 4>> calls;
        PcEventControlState* events;
    } seen{{}, events.get()};
    PcSceneDisplayServices services;
    services.user = &seen;
    services.display = [](void* u, std::uint32_t d, std::uint32_t w, std::uint32_t k) {
        auto& self = *static_cast<Seen*>(u);
        self.calls.push_back({d, w, k, self.events->current});
    };
    PcSceneDisplayGlobals globals;
    globals.flags = 0x3;
    event_shadow_display_4400c0(*events, globals, services);
    EXPECT_TRUE(seen.calls.empty());
    globals.flags = 0x4;
    event_shadow_display_4400c0(*events, globals, services);
    using Call = std::array<std::uint32_t, 4>;
    EXPECT_EQ(seen.calls, (std::vector<Call>{Call{0x111, 0xA000, 0, 0}, Call{0x409, 0xA000 + 409, 7 * 409, 409}}));
    EXPECT_EQ(events->current, 409u);
}

// On the software device a frame leaves no device error and holds no
// reference to the frame's targets.
TEST(FrameSoftDevice, FrameLeavesNoErrorAndNoReference) {
    velora::test_support::install_scene_image();
    PcSoftD3D9Device soft(64, 48);
    PcSceneRenderer renderer(soft);
    PcEventControlState events;
    const std::uint32_t live = soft.live_objects();
    const std::size_t errors = soft.errors().size();
    renderer.render_frame(events, 24);
    renderer.render_frame(events, 0);
    EXPECT_EQ(soft.errors().size(), errors) << soft.errors().back();
    EXPECT_EQ(soft.live_objects(), live);
    std::uint32_t viewport[6];
    soft.get_viewport(viewport);
    EXPECT_EQ(viewport[2], 64u);
    EXPECT_EQ(renderer.frames_rendered, 2u);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
