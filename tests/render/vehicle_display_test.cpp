// The car displays over a renderer whose hooks hand out a test car, and the
// playback of draw lists.
#include "recording_device.h"
#include "render/pc_scene_renderer.h"
#include "render/pc_vehicle_display.h"
#include "runtime/event_control.h"
#include "support/pmt_bank_writer.h"
#include "support/scene_render_words.h"
#include "support/synthetic_image.h"
#include "vehicle_draw_fixture.h"

#include <gtest/gtest.h>

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using velora::test_support::CarWork;

// A bank file holding a single cube. The fixture's reader answers it for whatever bank number is
// asked.
std::vector<std::uint8_t> cube_bank() {
    velora::test_support::PmtBankPlan plan;
    plan.objects.push_back(velora::test_support::pmt_cube_object());
    return velora::test_support::write_pmt(plan);
}

class VehicleDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        // Model 0 casts both shadow volumes; its objects are all absent.
        velora::test_support::SyntheticImage image;
        // The words have to be in the image before it is installed, and the image is installed
        // before the renderer is constructed.
        velora::test_support::place_scene_render_words(image);
        image.put32(kVehicleLayouts + 8, 0x10000);
        image.put32(kVehicleLayouts + 16, 0x10000);
        std::string error;
        // If this fails, SetUp returns with no renderer, and gtest then skips the test body, so
        // the tests need not check the pointer.
        ASSERT_TRUE(velora::test_support::install_image(image, &error)) << error;
        renderer = std::make_unique<PcSceneRenderer>(device);
        // The hooks hand out views onto the fixture's own storage and answer true for success. The
        // views do not own the bytes, so camera_bytes must keep its size while one is in use.
        renderer->car_camera_views = [this](Bytes& car, Bytes& camera) {
            car = work.view();
            camera = Bytes(camera_bytes.data(), camera_bytes.size());
            return true;
        };
        renderer->physical_work_view = [this](Bytes& physical) {
            physical = work.physical_view();
            return true;
        };
        renderer->asset_reader = [this](std::uint32_t bank, std::vector<std::uint8_t>& file) {
            // Logged before the outcome is decided, so refused banks appear in the list as well.
            // With refuse_bank the read still succeeds but delivers four bytes that are no bank,
            // which puts the failure in the loader and not in the reader.
            asked.push_back(bank);
            if (refuse_bank) file = {1, 2, 3, 4};
            else file = cube_bank();
            return true;
        };
        renderer->event_state = &events;
        // Four different values, so a colour put back in the wrong channel would show.
        colour(0) = 0.5f;
        colour(1) = 0.25f;
        colour(2) = 1.0f;
        colour(3) = 0.75f;
        work.view().putf(88, 0.5f);
    }
    // A live reference to one of four floats from byte 328 of the environment; i runs from 0 to 3.
    float& colour(std::size_t i) {
        return *reinterpret_cast<float*>(renderer->environment.bytes.data() + 328 + 4 * i);
    }
    // Copies the values, so a test can hold the colour from before a display and compare it
    // afterwards.
    std::array<float, 4> colours() { return {colour(0), colour(1), colour(2), colour(3)}; }

    // Declared ahead of the renderer that is built on it, so it is destroyed after the renderer.
    velora::test_support::LoggingDevice device;
    std::unique_ptr<PcSceneRenderer> renderer;
    CarWork work{0, 1u << 14};
    std::vector<std::uint8_t> camera_bytes = std::vector<std::uint8_t>(1024, 0);
    velora::driving::PcEventControlState events;
    std::vector<std::uint32_t> asked;
    bool refuse_bank = false;
};

TEST_F(VehicleDisplay, ModelThirtyIsLeftAlone) {
    // Byte 17 of the car is its model. For 30 all four displays answer false without asking for a
    // bank, and this does not count as a loader failure.
    work.car[17] = 30;
    for (auto display : {&PcSceneRenderer::display_car, &PcSceneRenderer::display_race_car,
                         &PcSceneRenderer::display_ending_car, &PcSceneRenderer::display_select_car}) {
        EXPECT_FALSE(((*renderer).*display)());
    }
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(renderer->banks.loader_failures, 0u);
    EXPECT_TRUE(renderer->banks.installed.empty());
    EXPECT_EQ(renderer->car_displays + renderer->race_car_displays + renderer->ending_displays +
                  renderer->select_displays,
              0u);
}

TEST_F(VehicleDisplay, AFailingBankNamesTheBankAndTheLoader) {
    refuse_bank = true;
    std::string loader_text;
    // Opens the same four bytes directly to learn the loader's own text, so the test does not have
    // to spell that wording out.
    EXPECT_EQ(renderer->open_bank({1, 2, 3, 4}, loader_text), nullptr);
    ASSERT_FALSE(loader_text.empty());
    EXPECT_FALSE(renderer->display_car());
    // One failure means the display stopped at bank 1: going on to the second bank would have been
    // refused too and made it two.
    EXPECT_EQ(renderer->banks.loader_failures, 1u);
    EXPECT_EQ(renderer->banks.last_loader_error, "bank 1: " + loader_text);
    EXPECT_EQ(renderer->car_displays, 0u);
}

TEST_F(VehicleDisplay, AMissingReaderCountsAsAFailedLoad) {
    renderer->asset_reader = nullptr;
    EXPECT_FALSE(renderer->display_race_car());
    EXPECT_EQ(renderer->banks.loader_failures, 1u);
    // Nothing reached the loader, so the text after the bank number is empty.
    EXPECT_EQ(renderer->banks.last_loader_error, "bank 1: ");
    // A reader that cannot read the bank: the same failure, the bank not
    // installed, and the next display asks again.
    renderer->asset_reader = [this](std::uint32_t bank, std::vector<std::uint8_t>&) {
        asked.push_back(bank);
        return false;
    };
    EXPECT_FALSE(renderer->display_race_car());
    EXPECT_FALSE(renderer->display_race_car());
    // Two displays, two requests: a failed load is not remembered. With the earlier failure of the
    // absent reader the count comes to three.
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{1, 1}));
    EXPECT_EQ(renderer->banks.loader_failures, 3u);
    EXPECT_EQ(renderer->banks.last_loader_error, "bank 1: ");
    EXPECT_TRUE(renderer->banks.installed.empty());
    EXPECT_EQ(renderer->race_car_displays, 0u);
}

// A display needs both views: a hook missing or answering false stops it
// before any bank is asked for; with both it loads and draws.
TEST_F(VehicleDisplay, EachMissingViewStopsTheDisplayBeforeTheBanks) {
    // Copies of the fixture's hooks, taken before the loop overwrites them, so later cases can put
    // them back.
    const auto camera_views = renderer->car_camera_views;
    const auto physical_view = renderer->physical_work_view;
    struct Case {
        const char* name;
        int camera, physical;  // 0 no hook, 1 a hook answering false, 2 the fixture's
        bool drawn;
    };
    const Case cases[] = {
        {"no camera views", 0, 2, false}, {"camera views refused", 1, 2, false},
        {"no physical view", 2, 0, false}, {"physical view refused", 2, 1, false},
        {"both views", 2, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer->car_camera_views = c.camera == 0   ? nullptr
                                     : c.camera == 1 ? [](Bytes&, Bytes&) { return false; }
                                                     : camera_views;
        renderer->physical_work_view = c.physical == 0   ? nullptr
                                       : c.physical == 1 ? [](Bytes&) { return false; }
                                                         : physical_view;
        // The renderer is shared by all cases, so the count is compared with its value before this
        // case. Clearing the installed banks makes the drawing case load them again; otherwise its
        // request list could stay empty.
        const std::uint32_t displays = renderer->car_displays;
        asked.clear();
        renderer->banks.installed.clear();
        EXPECT_EQ(renderer->display_car(), c.drawn);
        EXPECT_EQ(renderer->car_displays, displays + (c.drawn ? 1u : 0u));
        // Bank 1 is asked for before 187. A stopped display must leave the list empty.
        EXPECT_EQ(asked, c.drawn ? (std::vector<std::uint32_t>{1, 187}) : std::vector<std::uint32_t>{});
    }
    // A display stopped for want of a view is not a loader failure.
    EXPECT_EQ(renderer->banks.loader_failures, 0u);
}

TEST_F(VehicleDisplay, CarDisplayLoadsBothBanksAndPutsTheColourBack) {
    // The display may change the environment colour and the matrix stack while it draws; both must
    // be back to these values when it returns.
    const auto before = colours();
    const std::int32_t depth = renderer->matrix_stack.depth;
    EXPECT_TRUE(renderer->display_car());
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{1, 187}));
    EXPECT_EQ(renderer->car_displays, 1u);
    EXPECT_EQ(colours(), before);
    EXPECT_EQ(renderer->matrix_stack.depth, depth);
    EXPECT_TRUE(renderer->display_car());
    // Still the two requests of the first display: installed banks are reused.
    EXPECT_EQ(asked.size(), 2u);  // installed once
}

TEST_F(VehicleDisplay, FailedSelectBuildRestoresDepthAndColour) {
    const auto before = colours();
    const std::int32_t depth = renderer->matrix_stack.depth;
    // Long enough for the model byte and the world matrix, too short for
    // the builder.
    renderer->car_camera_views = [this](Bytes& car, Bytes& camera) {
        // Cuts the car view to 2000 bytes, so the failure comes halfway through the display, after
        // it has begun its work.
        car = Bytes(work.car.data(), 2000);
        camera = Bytes(camera_bytes.data(), camera_bytes.size());
        return true;
    };
    EXPECT_FALSE(renderer->display_select_car());
    // rfind with position 0 matches at the very start, so this is a prefix test. The builder's
    // exception does not leave the display: its text ends up in last_loader_error and the display
    // answers false.
    EXPECT_EQ(renderer->banks.last_loader_error.rfind("46A560: PC field outside view", 0), 0u)
        << renderer->banks.last_loader_error;
    // The early exit has to undo the same state as a finished display, or the next draw would
    // start with a wrong depth or colour.
    EXPECT_EQ(renderer->matrix_stack.depth, depth);
    EXPECT_EQ(colours(), before);
    EXPECT_EQ(renderer->select_displays, 0u);
}

TEST_F(VehicleDisplay, SelectListsCastNoShadowVolumes) {
    // The select display comes first because its check needs missing_leaves to be empty, and the
    // race display fills it.
    EXPECT_TRUE(renderer->display_select_car());
    EXPECT_EQ(renderer->select_displays, 1u);
    EXPECT_TRUE(renderer->missing_leaves.empty());
    // The race list of the same car darkens, so its volumes reach the
    // shadow code; with shadows off they are counted as not drawn.
    EXPECT_TRUE(renderer->display_race_car());
    EXPECT_EQ(renderer->race_car_displays, 1u);
    // Both shadow volumes of model 0 and the one darken that follows from them.
    EXPECT_EQ(renderer->missing_leaves[kDrawShadowVolume], 2u);
    EXPECT_EQ(renderer->missing_leaves[kDrawShadowDarken], 1u);
}

TEST_F(VehicleDisplay, HeadlightDisplayAnswersTrueBothWays) {
    renderer->event_state = nullptr;
    // True means the call was answered, not that something was drawn: no event state, a closed
    // slot and an open slot without a texture all give it. False is left for the car's views not
    // being available.
    EXPECT_TRUE(renderer->display_headlight_49f400());
    renderer->event_state = &events;
    EXPECT_TRUE(renderer->display_headlight_49f400());  // slot 8 closed
    // Flags of 2 open slot 8, the one the headlight display looks at.
    events.slots[8].flags = 2;
    // Open, but no texture: nothing drawn, still answered.
    EXPECT_TRUE(renderer->display_headlight_49f400());
    EXPECT_EQ(renderer->headlight_draws, 0u);
    EXPECT_EQ(renderer->headlight_vertices.size(), 3840u);
    // Supplies the texture that was lacking, and together with the car word below this brings the
    // first real draw.
    renderer->headlight_input = [] { return 7u; };
    work.view().put32(4, 0x900);
    EXPECT_TRUE(renderer->display_headlight_49f400());
    EXPECT_EQ(renderer->headlight_draws, 1u);
    // The car's views refused, then missing: not answered, nothing drawn.
    renderer->car_camera_views = [](Bytes&, Bytes&) { return false; };
    EXPECT_FALSE(renderer->display_headlight_49f400());
    renderer->car_camera_views = nullptr;
    EXPECT_FALSE(renderer->display_headlight_49f400());
    // Still 1 after both refusals, so neither of them drew.
    EXPECT_EQ(renderer->headlight_draws, 1u);
}

TEST_F(VehicleDisplay, EffectsPixelShaderIsMadeOnce) {
    const std::uint32_t first = renderer->pixel_shader_95af9c();
    EXPECT_NE(first, 0u);
    // The count is taken after the first call, so the second has to return the stored handle
    // without reaching the device.
    const std::size_t made = device.pixel_shaders.size();
    EXPECT_EQ(renderer->pixel_shader_95af9c(), first);
    EXPECT_EQ(device.pixel_shaders.size(), made);
    // The version token of a pixel shader 1.1 program.
    EXPECT_EQ(device.pixel_shaders.back().front(), 0xFFFF0101u);
}

// A context over the renderer with a leaf and a report that note calls.
struct Playback {
    PcSceneRenderer& r;
    std::vector<std::uint32_t> leaves, reports;
    // What the shadow leaf answers. False says the call was not drawn, and playback then passes
    // the routine on to the report.
    bool leaf_answer = true;
    // Works on the renderer's own flush and render contexts and matrix stack, so playback changes
    // show in the renderer. It is initialised from r, which therefore has to be declared before
    // it.
    PcVehicleDisplayContext context{*r.flush_context, *r.render_context, r.environment.tables(), 0, 0,
                                    r.matrix_stack, Bytes(), nullptr, nullptr};
    explicit Playback(PcSceneRenderer& renderer) : r(renderer) {
        // Both hooks capture this object's address, so a Playback must stay where it was built and
        // not be copied.
        context.shadow_leaf = [this](const PcVehicleDrawCall& call) {
            leaves.push_back(call.routine);
            return leaf_answer;
        };
        context.report = [this](std::uint32_t routine) { reports.push_back(routine); };
    }
};

// Builds one draw list entry with an identity matrix. The count follows from the arguments given,
// which must fit the call's fixed args array; entries past the count are left as they were
// initialised.
PcVehicleDrawCall call(std::uint32_t routine, std::initializer_list<std::uint32_t> args = {}) {
    PcVehicleDrawCall c;
    c.routine = routine;
    c.count = static_cast<std::uint32_t>(args.size());
    std::size_t i = 0;
    for (std::uint32_t a : args) c.args[i++] = a;
    c.matrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return c;
}

TEST_F(VehicleDisplay, AnUnreadVolumeIsSkipped) {
    // The tests rely on the skip being on by default.
    ASSERT_TRUE(g_pc_skip_unread_shadow_volumes);
    Playback p(*renderer);
    // The list has no darken, so nothing would read the volume. It is dropped silently: not handed
    // to the leaf and not reported as undrawn.
    vehicle_draw_calls_execute(p.context, {call(kDrawImmediateOff), call(kDrawShadowVolume, {0xA700, 0x899C7C}),
                                           call(kDrawQueueFlush)});
    EXPECT_TRUE(p.leaves.empty());
    EXPECT_TRUE(p.reports.empty());
    // With a darken in the list both calls reach the leaf; what it does not
    // draw is reported.
    p.leaf_answer = false;
    vehicle_draw_calls_execute(p.context,
                               {call(kDrawShadowVolume, {0xA700, 0x899C7C}), call(kDrawShadowDarken, {0xA700})});
    EXPECT_EQ(p.leaves, (std::vector<std::uint32_t>{kDrawShadowVolume, kDrawShadowDarken}));
    EXPECT_EQ(p.reports, (std::vector<std::uint32_t>{kDrawShadowVolume, kDrawShadowDarken}));
    // With the skip switched off an unread volume reaches the leaf as well.
    struct SkipOff {
        // Restores the global flag in its destructor, so it comes back even if playback throws and
        // other tests still find the skip on.
        SkipOff() { g_pc_skip_unread_shadow_volumes = false; }
        ~SkipOff() { g_pc_skip_unread_shadow_volumes = true; }
    };
    p.leaves.clear();
    p.reports.clear();
    {
        const SkipOff off;
        vehicle_draw_calls_execute(p.context, {call(kDrawShadowVolume, {0xA700, 0x899C7C})});
    }
    // Same volume without a darken as at the start, but now it reaches the leaf. As leaf_answer is
    // still false, it is reported too.
    EXPECT_EQ(p.leaves, std::vector<std::uint32_t>{kDrawShadowVolume});
    EXPECT_EQ(p.reports, std::vector<std::uint32_t>{kDrawShadowVolume});
}

TEST_F(VehicleDisplay, PlaybackRefusesWhatItCannotDo) {
    Playback p(*renderer);
    // Plays a list and returns the text of the exception, or an empty string when playback goes
    // through, so an expected refusal that does not come fails the comparison.
    auto message = [&](const PcVehicleDrawList& list) -> std::string {
        try {
            vehicle_draw_calls_execute(p.context, list);
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    };
    EXPECT_EQ(message({call(0x405830)}), "46AE70 draw list leaf not handled");
    // With neither a leaf to draw the call nor a report to note it, playback must throw instead of
    // losing it.
    p.context.shadow_leaf = nullptr;
    p.context.report = nullptr;
    EXPECT_EQ(message({call(kDrawShadowDarken, {1})}), "shadow volume leaf without a report");
    // An object's matrix goes to the stack's current slot: refused below
    // the stack's first slot, at its limit and without a stack.
    struct Depth {
        std::int32_t depth;
        bool stack;
        const char* refusal;
    };
    // Usable depths run from 0 to limit - 1, which is why the cases sit on both sides of each end.
    const std::int32_t limit = renderer->matrix_stack.limit;
    // Placed, the draw goes on to the object's bank, which is not loaded.
    const char* placed = "405360 object bank not loaded";
    const Depth depths[] = {{-1, true, "vehicle draw matrix stack"}, {0, true, placed},
                            {limit - 1, true, placed},               {limit, true, "vehicle draw matrix stack"},
                            {0, false, "vehicle draw matrix stack"}};
    PcVehicleDrawCall object = call(kDrawObject, {0x10000, 1, 0, 0, 0xFFFFFFFF, 0});
    // Sixteen different values, 0.5 to 15.5, that a float holds exactly, so the copy can be
    // compared with plain equality.
    for (std::size_t i = 0; i < 16; ++i) object.matrix[i] = 0.5f + static_cast<float>(i);
    for (const Depth& d : depths) {
        SCOPED_TRACE(testing::Message() << "depth " << d.depth << (d.stack ? "" : " without a stack"));
        renderer->matrix_stack.depth = d.depth;
        // The current slot is touched at valid depths alone; at -1 or at the limit it would lie
        // outside the stack. The -1 fill matches no expected value, so an object matrix that was
        // not copied shows up.
        if (d.depth >= 0 && d.depth < limit)
            for (std::size_t i = 0; i < 16; ++i) renderer->matrix_stack.current().putf(4 * i, -1.0f);
        p.context.render.matrix_stack = d.stack ? &renderer->matrix_stack : nullptr;
        EXPECT_EQ(message({object}), d.refusal);
        // Compares pointers, not text: the cases that get past the matrix step hold this very
        // pointer. The exception for the unloaded bank comes after the copy, so the slot already
        // has the object's matrix.
        if (d.refusal == placed) {
            for (std::size_t i = 0; i < 16; ++i)
                EXPECT_EQ(renderer->matrix_stack.current().f32(4 * i), 0.5f + static_cast<float>(i)) << i;
        }
    }
    p.context.render.matrix_stack = &renderer->matrix_stack;
    renderer->matrix_stack.depth = 0;
}

TEST_F(VehicleDisplay, PlaybackSetsPassRecordsAndImmediateMode) {
    Playback p(*renderer);
    // Starts switched on, so the 0 afterwards can come from the list's immediate-off call.
    renderer->render_context->immediate = 1;
    vehicle_draw_calls_execute(p.context, {call(kDrawPassRecord, {1, 1, 0, 8, 15}), call(kDrawImmediateOff)});
    EXPECT_EQ(renderer->render_context->immediate, 0u);
    // The first word of the second record, one record size past the start of the table.
    EXPECT_EQ(renderer->globals.w(kRenderPassRecords + kRenderPassRecordSize), 1u);
    // A separate list, which shows that the switched-off state outlasts the list that set it and
    // that the queue flush turns immediate mode on again.
    vehicle_draw_calls_execute(p.context, {call(kDrawQueueFlush)});
    EXPECT_EQ(renderer->render_context->immediate, 1u);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
