// The scene router's race camera road, seen from the camera's side: which
// control modes ask the host for the race inputs, the AUTOSCENE work the
// camera blend needs, the copy kept for interpolated display frames, the
// reset's need of the host's inputs, and the native environment list.
#include "render/pc_scene_renderer.h"
#include "runtime/display_rate.h"
#include "runtime/event_control.h"
#include "tests/render/flush_fixture.h"
#include "vehicle/pc_scene_router.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace velora::platform;
using velora::driving::Bytes;

// Fixture for the camera road: one renderer whose car and camera views are byte vectors held here,
// so a test sets bytes, invokes a routine and reads the result back from the same vectors. Success
// and refusal are told apart by the renderer's camera_controls, camera_faults and last_fault. The
// renderer keeps a raw pointer to events, and its hooks capture this, so both must stay valid
// while it is used.
class SceneRouterModes : public velora::test_support::FlushTest {
protected:
    void SetUp() override {
        FlushTest::SetUp();
        fresh();
    }
    // Called at the start of each table case, so that counters and fault text left by one case
    // cannot satisfy the next. The new renderer has no race_camera_inputs hook; a case that wants
    // one calls host_inputs afterwards. The car bytes are not cleared.
    void fresh() {
        // Destroys the old renderer first; assigning the new one directly would have two alive on
        // the same device during construction.
        renderer.reset();
        renderer = std::make_unique<PcSceneRenderer>(device);
        camera.assign(1024, 0);
        events = velora::driving::PcEventControlState{};
        renderer->event_state = &events;
        // The views are built at each call, not captured once, so a test may resize the camera
        // after fresh() and the router sees the new size.
        renderer->car_camera_views = [this](Bytes& c, Bytes& v) {
            c = Bytes(car.data(), car.size());
            v = Bytes(camera.data(), camera.size());
            return true;
        };
        asked = 0;
    }
    // The host's race inputs: counted, and given (the ground at -0.1 with
    // no course under the camera) or refused.
    void host_inputs(bool given) {
        // The answer is captured by value because the hook runs after this function has returned.
        // The hook belongs to the current renderer, so the next fresh() drops it.
        renderer->race_camera_inputs = [this, given](velora::driving::PcRaceCameraInputs& in) {
            ++asked;
            in.course_query = [](void*, velora::driving::CourseProbe& p) { p.y = -0.1f; };
            return given;
        };
    }
    // True does not mean that the camera ran: the refused cases below expect true as well, and
    // show their failure only in the counters and last_fault.
    bool invoke(std::uint32_t routine, std::uint32_t mode) { return pc_scene_invoke(*renderer, routine, 0, 0, mode, 0); }

    std::unique_ptr<PcSceneRenderer> renderer;
    std::vector<std::uint8_t> car = std::vector<std::uint8_t>(4336, 0);
    std::vector<std::uint8_t> camera = std::vector<std::uint8_t>(1024, 0);
    velora::driving::PcEventControlState events;
    int asked = 0;
};

TEST_F(SceneRouterModes, OnlyTheRaceModesAskTheHostForItsInputs) {
    struct Case {
        std::uint32_t mode;
        bool race;
    };
    // Each race mode on its own, and the modes beside them that are not.
    const Case cases[] = {
        {3, true},   {19, true},  {20, true},  {21, true},  {22, true},  {27, true},  {34, true},
        {35, true},  {13, true},  {14, true},  {16, true},  {17, true},  {18, true},  {2, false},
        {4, false},  {10, false}, {12, false}, {15, false}, {23, false}, {26, false}, {28, false},
        {33, false}, {36, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        fresh();
        // Refusing is enough here, since the hook counts the request before it answers. The count
        // must be exactly 1 for a race mode, so asking twice fails too.
        host_inputs(false);
        EXPECT_TRUE(invoke(0x485FE0, c.mode));
        EXPECT_EQ(asked, c.race ? 1 : 0);
    }
}
TEST_F(SceneRouterModes, ARaceModeRunsOnlyWithTheInputsTheHostGives) {
    struct Case {
        const char* name;
        bool hook;
        bool given;
        bool controlled;
    };
    const Case cases[] = {
        {"inputs given", true, true, true},
        {"inputs refused", true, false, false},
        {"no host hook", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        if (c.hook) host_inputs(c.given);
        EXPECT_TRUE(invoke(0x485FE0, 3));
        EXPECT_EQ(renderer->camera_controls, c.controlled ? 1u : 0u) << renderer->last_fault;
        EXPECT_EQ(renderer->camera_faults, c.controlled ? 0u : 1u);
        if (!c.controlled) {
            // rfind with position 0 matches only at the start, so this is a prefix test and the
            // text after the mode number stays unchecked.
            EXPECT_EQ(renderer->last_fault.rfind("485FE0 debug camera or race mode without inputs: mode 3 ", 0), 0u)
                << renderer->last_fault;
        }
    }
}

TEST_F(SceneRouterModes, AutosceneBlendNeedsBothItsWorkAndItsSlotArgument) {
    std::array<std::uint8_t, 64> work{};
    Bytes(work.data(), work.size()).put32(28, 0x00050003);
    struct Case {
        const char* name;
        std::uint8_t flags;  // slot 6's state; (flags & 3) == 2 while AUTOSCENE runs
        bool work;
        std::uint32_t argument;
        bool controlled;
    };
    // State 6 counts as running because 6 & 3 = 2, while 3 & 3 = 3 and 1 & 3 = 1 do not. A running
    // slot lacking either its work or its argument gives the same fault text.
    const Case cases[] = {
        {"running with its work and argument", 2, true, 0x799CA0, true},
        {"running with its work, argument 0", 2, true, 0, false},
        {"running without its work", 2, false, 0x799CA0, false},
        {"state 6 runs as 2 does, without its work", 6, false, 0x799CA0, false},
        {"not running (state 3), nothing needed", 3, false, 0, true},
        {"not running (state 1), nothing needed", 1, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        events.slots[6].flags = c.flags;
        events.slots[6].argument = c.argument;
        renderer->autoscene_work = c.work ? work.data() : nullptr;
        // Mode 10 is not a race mode, so the absent host hook cannot cause a fault and the result
        // depends on the AUTOSCENE state alone.
        EXPECT_TRUE(invoke(0x485FE0, 10));
        EXPECT_EQ(renderer->camera_controls, c.controlled ? 1u : 0u) << renderer->last_fault;
        EXPECT_EQ(renderer->last_fault, c.controlled ? "" : "4B5FD0 needs the active AUTOSCENE work 799CA0");
    }
}

TEST_F(SceneRouterModes, OnlyAWholeCameraIsKeptForDisplayFrames) {
    namespace fx = velora::enhancements;
    struct Case {
        const char* name;
        unsigned rate;
        std::size_t bytes;
        bool controlled;
        float shown;  // the eye's height on the display frame a quarter into the tick
    };
    // The control leaves the eye at 4.65 over a camera that starts at 0.
    const Case cases[] = {
        {"120 Hz, the whole work and more", 120, 1024, true, 4.65f * 0.25f},
        {"120 Hz, exactly the work", 120, 948, true, 4.65f * 0.25f},
        {"120 Hz, a byte short: refused, nothing kept", 120, 947, false, 0.0f},
        {"60 Hz: shown as it is", 60, 1024, true, 4.65f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // The display rate is set through a free function and outlives the renderer, so fresh()
        // does not reset it; the end of the loop body puts 60 back for later cases and tests.
        fx::set_display_rate(c.rate);
        camera.assign(c.bytes, 0);
        EXPECT_TRUE(invoke(0x485FE0, 10));
        EXPECT_EQ(renderer->camera_controls, c.controlled ? 1u : 0u) << renderer->last_fault;
        if (!c.controlled) { EXPECT_EQ(renderer->last_fault.rfind("485FE0 failed (view 0): PC field outside view", 0), 0u); }
        // Taken after the control and before any display frame, this is the state the next tick
        // must start from.
        const std::vector<std::uint8_t> exact = camera;
        fx::display_after_ticks(0.25f, 1);
        // At 120 Hz a quarter of the way from 0 to 4.65 gives 1.1625; at 60 Hz the full 4.65
        // stays.
        EXPECT_FLOAT_EQ(Bytes(camera.data(), camera.size()).f32(252), c.shown);
        fx::display_before_tick();
        // The whole buffer is compared, so a blended value left in any byte would show, not just
        // one in the eye's height.
        EXPECT_EQ(camera, exact);
        fx::set_display_rate(60);
    }
}

TEST_F(SceneRouterModes, TheResetNeedsTheInputsTheHostGives) {
    struct Case {
        const char* name;
        bool hook;
        bool given;
        std::string fault;
    };
    const Case cases[] = {
        {"inputs given", true, true, ""},
        {"inputs refused", true, false, "4857C0 without the race camera inputs"},
        {"no host hook", false, false, "4857C0 without the race camera inputs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        renderer->camera_tables[0].assign(1612, 0);
        if (c.hook) host_inputs(c.given);
        // A nonzero marker separates the outcomes: a completed reset turns it into 26, a refused
        // one must leave it at 1.
        camera[842] = 1;
        camera_reset_4857c0(*renderer);
        EXPECT_EQ(renderer->last_fault, c.fault);
        EXPECT_EQ(renderer->camera_faults, c.fault.empty() ? 0u : 1u);
        EXPECT_EQ(camera[842], c.fault.empty() ? 26u : 1u);
        EXPECT_EQ(asked, c.hook ? 1 : 0);
    }
}

TEST_F(SceneRouterModes, TheNativeListResolvesOnlyWhenItHasBytes) {
    std::vector<std::uint8_t> empty, held(20, 0x5A);
    struct Case {
        const char* name;
        std::uint32_t token;
        std::vector<std::uint8_t>* source;
        bool resolves;
    };
    // The last case has bytes available and still throws, so holding a source does not make a
    // neighbouring token resolve.
    const Case cases[] = {
        {"native token, bytes held", kNativeEnvironmentListToken, &held, true},
        {"native token, no source", kNativeEnvironmentListToken, nullptr, false},
        {"native token, empty source", kNativeEnvironmentListToken, &empty, false},
        {"the next token, bytes held", kNativeEnvironmentListToken + 4, &held, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer->environment_list_source = c.source;
        if (c.resolves) {
            const Bytes list = environment_list(*renderer, c.token);
            // Comparing addresses shows that the list is a view of the source's own storage, not a
            // copy.
            EXPECT_EQ(list.data, held.data());
            EXPECT_EQ(list.size, held.size());
        } else {
            EXPECT_THROW(environment_list(*renderer, c.token), std::runtime_error);
        }
    }
}

}  // namespace
