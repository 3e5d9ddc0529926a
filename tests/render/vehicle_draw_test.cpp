// The four car draw-list builders against kept lists, their edge cases and
// the binding of the layout tables.
#include "render/pc_vehicle_draw.h"
#include "support/guest_ranges.h"
#include "vehicle_draw_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <span>

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using velora::test_support::CarWork;
using velora::test_support::layout_object;
using velora::test_support::MatrixArena;
using velora::test_support::SyntheticImage;
namespace ts = velora::test_support;

constexpr std::uint8_t kModel = 3;
constexpr std::uint8_t kTiltModel = 5;
constexpr std::uint8_t kNoRearOther = 9;  // its rear-switch object is absent

class VehicleDraw : public ::testing::Test {
protected:
    // Binds the layout tables before each test. The assertion at the end is fatal, so a failed
    // install skips the test body instead of running the builders on unbound tables.
    void SetUp() override {
        SyntheticImage image;
        velora::test_support::place_full_layout(image, kModel, true);
        // Without a raising lamp, whose angle shares +764 with the tilt.
        velora::test_support::place_full_layout(image, kTiltModel, false);
        velora::test_support::place_full_layout(image, 7, false);
        velora::test_support::place_full_layout(image, kNoRearOther, false);
        // Has to come after the fill, which writes a real id at +132.
        image.put32(kVehicleLayouts + kVehicleLayoutBytes * kNoRearOther + 132, 0xFFFFFFFFu);
        std::string error;
        ASSERT_TRUE(velora::test_support::install_image(image, &error)) << error;
    }
};

// Packs the detail level into bits 14 and 15, so it must stay within 0 to 3. Detail 3 without
// override gives 0xC000 | 0x100 = 0xC100. Bit 0x100 makes the raising lamp go up; the raise-step
// test clears it to send the lamp down.
std::uint32_t flags_for(std::uint32_t detail, bool override_mode) {
    return (detail << 14) | (override_mode ? 0x40u : 0u) | 0x100u;
}

// Concatenates 4 x 2 x 4 = 32 labelled lists into one text and compares it whole. The loop order,
// the labels and format_list are all part of the kept text, so changing one of them changes the
// comparison.
TEST_F(VehicleDraw, ListsMatchTheKeptOnes) {
    std::string text;
    for (std::uint32_t detail = 0; detail < 4; ++detail) {
        for (int mode = 0; mode < 2; ++mode) {
            for (int builder = 0; builder < 4; ++builder) {
                // A fresh car for every list: the builders write the lamp angle and the ready flag
                // into the car, and a reused one would make each list depend on those before it.
                CarWork work(kModel, flags_for(detail, mode == 1));
                MatrixArena m;
                PcVehicleDrawList list;
                const int depth = m.stack.depth;
                switch (builder) {
                    case 0:
                        vehicle_model_draw_46ae70({work.view(), kModel, 0, work.physical_view(), -1}, m.stack, list);
                        break;
                    case 1:
                        vehicle_select_model_draw_46a560({work.view(), kModel, 0, work.physical_view(), -1}, m.stack,
                                                         list);
                        break;
                    case 2:
                        vehicle_race_model_draw_469600({work.view(), kModel, 0, work.physical_view()}, m.stack, list);
                        break;
                    default:
                        vehicle_ending_model_draw_469ff0(work.view(), kModel, m.stack, list);
                }
                // A builder has to undo its own pushes, in both the depth and the arena offset, or
                // the caller's next matrix would land in the wrong slot.
                EXPECT_EQ(m.stack.depth, depth);
                EXPECT_EQ(m.stack.offset, 0);
                text += "builder " + std::to_string(builder) + " detail " + std::to_string(detail) + " mode " +
                        std::to_string(mode) + "\n" + velora::test_support::format_list(list);
            }
        }
    }
    velora::test_support::compare_with_golden_text("render", "vehicle_draw_lists", text);
}

TEST_F(VehicleDraw, OverrideModeUsesTheMaterialWordAndFinishesEachWheel) {
    // Flag 0x40 is clear here, so the override draws come from the builder's last argument, 1,
    // alone.
    CarWork work(kModel, flags_for(1, false));
    MatrixArena m;
    PcVehicleDrawList list;
    vehicle_model_draw_46ae70({work.view(), kModel, 0, work.physical_view(), 1}, m.stack, list);
    std::size_t objects = 0, in_order = 0;
    for (const PcVehicleDrawCall& c : list) {
        EXPECT_NE(c.routine, kDrawObject);
        if (c.routine == kDrawObjectOverride) {
            ++objects;
            // 0x55 is the word CarWork puts at +2920.
            EXPECT_EQ(c.args[1], 0x55u);
        }
        if (c.routine == kDrawQueueInOrder) ++in_order;
    }
    EXPECT_GT(objects, 0u);
    EXPECT_EQ(in_order, 5u);  // after the body group and after each wheel
}

TEST_F(VehicleDraw, DetailZeroDrawsOnlyTheLampObject) {
    // Both levels leave out the body and the wheels. Layout 7 has no raising lamp to add at level
    // 3, so the two must draw the same single object.
    for (std::uint32_t detail : {0u, 3u}) {
        CarWork work(7, flags_for(detail, false) | 0x800);
        MatrixArena m;
        PcVehicleDrawList list;
        vehicle_model_draw_46ae70({work.view(), 7, 0, work.physical_view(), 0}, m.stack, list);
        // A set, so the check is on which objects are drawn, not on how often.
        std::set<std::uint32_t> drawn;
        for (const PcVehicleDrawCall& c : list) {
            EXPECT_TRUE(c.routine == kDrawPassRecord || c.routine == kDrawPassDefaults ||
                        c.routine == kDrawImmediateOff || c.routine == kDrawQueueFlush || c.routine == kDrawObject)
                << std::hex << c.routine;
            if (c.routine == kDrawObject) drawn.insert(c.args[0]);
        }
        // Layout 7 has no raising lamp, so the lamps are ready and the lamp
        // object shows; nothing else is drawn.
        EXPECT_EQ(drawn, std::set<std::uint32_t>{layout_object(7, 96)});
    }
}

// The car starts without the ready flag 0x800, so the lamp object at +96 seen in the test above is
// missing and only the raising lamp at +100 is drawn.
TEST_F(VehicleDraw, DetailThreeAddsTheRaisingLamp) {
    CarWork work(kModel, flags_for(3, false));
    MatrixArena m;
    PcVehicleDrawList list;
    vehicle_model_draw_46ae70({work.view(), kModel, 0, work.physical_view(), 0}, m.stack, list);
    std::set<std::uint32_t> drawn;
    for (const PcVehicleDrawCall& c : list)
        if (c.routine == kDrawObject) drawn.insert(c.args[0]);
    EXPECT_EQ(drawn, std::set<std::uint32_t>{layout_object(kModel, 100)});
}

TEST_F(VehicleDraw, ALayoutWithoutRaisingLampIsAlwaysReady) {
    CarWork work(7, flags_for(1, false));
    MatrixArena m;
    PcVehicleDrawList list;
    // The snapshots must be taken before the build they are compared with. With base 0, the
    // addresses given to wrote() are plain record offsets, and an empty GuestWrites demands that
    // nothing changed.
    const ts::GuestDiff car(std::span<const std::uint8_t>(work.car), 0), physical(std::span<const std::uint8_t>(work.physical), 0);
    const std::uint32_t flags = work.view().u32(4);
    vehicle_race_model_draw_469600({work.view(), 7, 0, work.physical_view()}, m.stack, list);
    // The lamps-ready flag only; the physical record is read.
    EXPECT_TRUE(car.wrote(ts::GuestWrites().u32(4, flags | 0x800u)));
    EXPECT_TRUE(physical.wrote(ts::GuestWrites()));
}

TEST_F(VehicleDraw, RaisingLampMovesByTheRaiseStep) {
    CarWork work(kModel, flags_for(1, false));
    MatrixArena m;
    PcVehicleDrawList list;
    const ts::GuestDiff car(std::span<const std::uint8_t>(work.car), 0), physical(std::span<const std::uint8_t>(work.physical), 0);
    vehicle_model_draw_46ae70({work.view(), kModel, 0, work.physical_view(), 0}, m.stack, list);
    // The raised angle, 1 over 4 builds, and not yet ready: the flag stays
    // clear.
    EXPECT_TRUE(car.wrote(ts::GuestWrites().f32(764, 0.25f)));
    EXPECT_TRUE(physical.wrote(ts::GuestWrites()));
    EXPECT_EQ(work.view().u32(4) & 0x800u, 0u);
    // With the angle already at its full value of 1, the next build sets the ready flag.
    work.view().putf(764, 1.0f);
    vehicle_model_draw_46ae70({work.view(), kModel, 0, work.physical_view(), 0}, m.stack, list);
    EXPECT_EQ(work.view().u32(4) & 0x800u, 0x800u);
    // Clearing 0x100 sends the lamp down, and rewriting the word also drops the ready flag. A step
    // of 0.25 from 0.1 would pass zero, so the result must stop at exactly 0.
    work.view().put32(4, flags_for(1, false) & ~0x100u);
    work.view().putf(764, 0.1f);
    vehicle_model_draw_46ae70({work.view(), kModel, 0, work.physical_view(), 0}, m.stack, list);
    EXPECT_EQ(work.view().f32(764), 0.0f);
}

// The speed whose scaled value is exactly `v`, found by walking floats.
float speed_for(float v) {
    // The division gives only a starting guess, because the two products below are each rounded
    // and may miss `v` by a few representable values. The loop then steps one float at a time, up
    // or down as needed. After 64 misses it returns the last candidate, so the caller has to check
    // the result itself.
    float s = v / (216.72f * 0.7291667f);
    for (int i = 0; i < 64; ++i) {
        const float got = (s * 216.72f) * 0.7291667f;
        if (got == v) return s;
        s = std::nextafter(s, got < v ? 1e9f : -1e9f);
    }
    return s;
}

TEST_F(VehicleDraw, TiltOfModelFiveFollowsSpeed) {
    struct Case {
        float v;
        float tilt;
    };
    // Of these speeds only 300 tilts the part, by about 17.5 degrees in radians; standing still,
    // 350 and 400 all leave it at 0. The scaled speeds are hit exactly, so the tilt can be
    // compared without a tolerance.
    for (const Case& c : {Case{300.0f, -0.30543262f}, Case{350.0f, 0.0f}, Case{400.0f, 0.0f}, Case{0.0f, 0.0f}}) {
        CarWork work(kTiltModel, flags_for(1, false));
        const float s = speed_for(c.v);
        ASSERT_EQ((s * 216.72f) * 0.7291667f, c.v);
        work.view().putf(452, s);
        // A non-zero word at +56 turns the rear switch on.
        work.view().puti(56, 1);
        MatrixArena m;
        PcVehicleDrawList list;
        vehicle_race_model_draw_469600({work.view(), kTiltModel, 0, work.physical_view()}, m.stack, list);
        EXPECT_EQ(work.view().f32(764), c.tilt) << c.v;
        // The tilting part is painted and the extra object drawn plain.
        bool painted = false, extra = false;
        for (const PcVehicleDrawCall& call : list) {
            if (call.routine != kDrawObject) continue;
            // In a plain object draw the colour list is the fourth argument: 0x7A0000 plus the
            // model for a painted part, 0 for an unpainted one.
            if (call.args[0] == layout_object(kTiltModel, 24)) painted = call.args[3] == 0x7A0005u;
            if (call.args[0] == 0x4001Au) extra = call.args[3] == 0;
        }
        EXPECT_TRUE(painted);
        EXPECT_TRUE(extra);
    }
}

// With the rear switch on and no object for it, the model and select
// builders still draw the absent id while the race builder skips it.
TEST_F(VehicleDraw, AnAbsentRearSwitchObjectIsSkippedOnlyInTheRace) {
    struct Case {
        int builder;
        bool draws_absent;
    };
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, false}}) {
        CarWork work(kNoRearOther, flags_for(1, false));
        work.view().puti(56, 1);
        MatrixArena m;
        PcVehicleDrawList list;
        if (c.builder == 0)
            vehicle_model_draw_46ae70({work.view(), kNoRearOther, 0, work.physical_view(), 0}, m.stack, list);
        else if (c.builder == 1)
            vehicle_select_model_draw_46a560({work.view(), kNoRearOther, 0, work.physical_view(), 0}, m.stack, list);
        else
            vehicle_race_model_draw_469600({work.view(), kNoRearOther, 0, work.physical_view()}, m.stack, list);
        // Searches the plain object draws for the absent id itself, which is what a builder
        // records when it doesn't test the switch object first.
        const bool absent = std::any_of(list.begin(), list.end(), [](const PcVehicleDrawCall& call) {
            return call.routine == kDrawObject && call.args[0] == 0xFFFFFFFFu;
        });
        EXPECT_EQ(absent, c.draws_absent) << "builder " << c.builder;
    }
}

// Each wheel's tyre is the alternative one (+12) only while the car's
// damage (+56, signed) is past 200 and its alternative-tyre word (+500) is
// set; otherwise the plain one (+8).
TEST_F(VehicleDraw, TheAlternativeTyreNeedsDamagePast200AndItsWord) {
    struct Case {
        std::int32_t damage;
        std::uint32_t word;
        bool alternative;
    };
    // 201 against 200 fixes the comparison as strictly greater. -5 would pass if the damage were
    // read unsigned, and 0x80000000 shows that the word only has to be non-zero, whatever its
    // sign. The third case has the damage without the word.
    const Case cases[] = {{201, 1, true},  {200, 1, false},         {201, 0, false},
                          {0x7FFFFFFF, 0x80000000u, true}, {-5, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.damage << " " << c.word);
        CarWork work(kModel, flags_for(1, false));
        work.view().puti(56, c.damage);
        work.view().put32(500, c.word);
        MatrixArena m;
        PcVehicleDrawList list;
        vehicle_model_draw_46ae70({work.view(), kModel, 0, work.physical_view(), -1}, m.stack, list);
        std::uint32_t plain = 0, alternative = 0;
        for (const PcVehicleDrawCall& call : list) {
            if (call.routine != kDrawObject) continue;
            for (std::uint32_t w = 0; w < 4; ++w) {
                // Wheel 2, for example, has its plain tyre at 136 + 64 + 8 = 208 and its
                // alternative at 212, giving ids 0x210CD0 and 0x210CD4.
                if (call.args[0] == layout_object(kModel, 136 + 32 * w + 8)) ++plain;
                if (call.args[0] == layout_object(kModel, 136 + 32 * w + 12)) ++alternative;
            }
        }
        // The condition belongs to the car, so the four wheels change together and a mix is a
        // failure.
        EXPECT_EQ(plain, c.alternative ? 0u : 4u);
        EXPECT_EQ(alternative, c.alternative ? 4u : 0u);
    }
}

TEST_F(VehicleDraw, FadedRaceCarUsesTheFadeAsMaterialWord) {
    CarWork work(kModel, flags_for(2, false));
    // Zero at +3740 selects the faded path. Flag 0x40 stays clear, so the override routine
    // expected below comes from the fade alone.
    work.view().puti(3740, 0);
    MatrixArena m;
    PcVehicleDrawList list;
    vehicle_race_model_draw_469600({work.view(), kModel, 0, work.physical_view()}, m.stack, list);
    // Matches on the object id only, leaving the routine to be checked afterwards; a plain draw of
    // the same object would be found and then fail on its routine.
    const auto reduced = std::find_if(list.begin(), list.end(), [](const PcVehicleDrawCall& c) {
        return c.args[0] == layout_object(kModel, 4);
    });
    ASSERT_NE(reduced, list.end());
    EXPECT_EQ(reduced->routine, kDrawObjectOverride);
    // The fade value, 0, takes the place of the car's own material word 0x55.
    EXPECT_EQ(reduced->args[1], 0u);
    // An override draw carries the colour list as its third argument, where a plain draw has it as
    // its fourth.
    EXPECT_EQ(reduced->args[2], 0x7A0003u);
    // Stepping back seven from the end is valid only with at least seven calls, so this has to
    // stop the test otherwise.
    ASSERT_GE(list.size(), 7u);
    const std::vector<std::uint32_t> tail = {kDrawPassRecord, kDrawPassRecord,  kDrawQueueInOrder, kDrawPassRecord,
                                             kDrawPassRecord, kDrawQueueFlush, kDrawPassDefaults};
    std::vector<std::uint32_t> got;
    for (auto it = list.end() - 7; it != list.end(); ++it) got.push_back(it->routine);
    EXPECT_EQ(got, tail);
}

TEST_F(VehicleDraw, FullMatrixStackStillRecords) {
    CarWork work(kModel, flags_for(1, false));
    MatrixArena m;
    // From depth 0, 63 pushes reach the last level below the limit of 64, so the builder's own
    // pushes find no room.
    for (int i = 0; i < 63; ++i) velora::driving::pc_matrix_push(m.stack);
    PcVehicleDrawList list;
    vehicle_model_draw_46ae70({work.view(), kModel, 0, work.physical_view(), 0}, m.stack, list);
    // Fatal, because front() on an empty list is undefined.
    ASSERT_FALSE(list.empty());
    // The depth comes back; the slot does not, as the game's pops at the
    // limit step down without the pushes having stepped up.
    EXPECT_EQ(m.stack.depth, 63);
    // The body matrix was not applied: the first call carries the identity.
    const std::array<float, 16> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(list.front().matrix, identity);
}

TEST_F(VehicleDraw, BodyMatrixIsAppliedWithRoom) {
    CarWork work(kModel, flags_for(1, false));
    MatrixArena m;
    PcVehicleDrawList list;
    vehicle_model_draw_46ae70({work.view(), kModel, 0, work.physical_view(), 0}, m.stack, list);
    // Element 12 is the x of the body's translation, and element 2 comes from its quarter turn; in
    // an identity matrix both would be 0.
    EXPECT_EQ(list.front().matrix[12], 5.0f);
    EXPECT_EQ(list.front().matrix[2], 1.0f);
}

// Each refusal must come before anything is recorded. One list is shared by all the calls, so its
// being empty afterwards covers them together.
TEST_F(VehicleDraw, RefusesBadInputs) {
    CarWork work(kModel, flags_for(1, false));
    MatrixArena m;
    PcVehicleDrawList list;
    // Returns the exception's text, or an empty string when nothing was thrown, so a missing
    // refusal shows up as a text mismatch.
    auto message = [&](auto&& f) -> std::string {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    };
    EXPECT_EQ(message([&] {
                  // The layout index is the sum of the second and third members: 29 + 1 = 30, one
                  // past the last record, although each is in range by itself.
                  vehicle_model_draw_46ae70({work.view(), 29, 1, work.physical_view(), 0}, m.stack, list);
              }),
              "46AE70 layout index outside 5B2F68's thirty records");
    EXPECT_EQ(message([&] { vehicle_ending_model_draw_469ff0(work.view(), -1, m.stack, list); }),
              "469FF0 layout index outside 5B2F68's thirty records");
    // The layout index passed stays valid, so what is refused is the car's own model byte used as
    // a colour index.
    work.car[17] = 30;
    EXPECT_EQ(message([&] {
                  vehicle_race_model_draw_469600({work.view(), kModel, 0, work.physical_view()}, m.stack, list);
              }),
              "469600 colour table index");
    EXPECT_EQ(message([&] {
                  vehicle_select_model_draw_46a560({Bytes(), kModel, 0, work.physical_view(), 0}, m.stack, list);
              }),
              "46A560 without a car (the PC faults on the colour bytes)");
    EXPECT_THROW(vehicle_race_model_draw_469600({Bytes(work.car.data(), 3743), kModel, 0, work.physical_view()},
                                                m.stack, list),
                 std::out_of_range);
    EXPECT_TRUE(list.empty());
    // The select draw reads 1,384 bytes of the physical work: exactly that
    // many draw, one fewer is refused.
    CarWork whole(kModel, flags_for(1, false));
    // The last wheel's second angle lies at 648 + 244 * 3 + 2 = 1382 and takes two bytes, hence
    // 1384 in all.
    EXPECT_THROW(vehicle_select_model_draw_46a560({whole.view(), kModel, 0, Bytes(whole.physical.data(), 1383), 0},
                                                  m.stack, list),
                 std::out_of_range);
    EXPECT_TRUE(list.empty());
    vehicle_select_model_draw_46a560({whole.view(), kModel, 0, Bytes(whole.physical.data(), 1384), 0}, m.stack, list);
    EXPECT_FALSE(list.empty());
}

// A plain TEST, so no SetUp installs an image for it. Index 0 is within the thirty records, which
// leaves the unbound tables as the reason for the refusal.
TEST(VehicleDrawTables, UnboundTablesAreRefused) {
    CarWork work(0, 0);
    MatrixArena m;
    PcVehicleDrawList list;
    EXPECT_THROW(vehicle_ending_model_draw_469ff0(work.view(), 0, m.stack, list), std::invalid_argument);
}

TEST(VehicleDrawTables, BindingRefusesAWrongPointer) {
    SyntheticImage image;
    // Entry 17 is moved four bytes past its record. Binding needs entry i to point at
    // kVehicleLayouts + kVehicleLayoutBytes * i, because the builders then index the records as
    // one block.
    image.put32(kVehicleLayoutTable + 4 * 17, kVehicleLayouts + kVehicleLayoutBytes * 17 + 4);
    std::string error;
    try {
        velora::test_support::install_image(image, &error);
        ADD_FAILURE() << "installed";
    } catch (const std::exception& e) {
        // This refusal arrives as an exception, not as a false return with `error` filled.
        EXPECT_STREQ(e.what(), "vehicle layout table is not consecutive");
    }
    // A refused table must leave the pointer null, so that no builder can use it.
    EXPECT_EQ(EmbeddedVehicleLayouts, nullptr);
}

TEST(VehicleDrawTables, BindingTakesTheColourLists) {
    SyntheticImage image;
    // Patches the last of the thirty entries, so a table bound too short or off by one would show;
    // entry 0 is left alone and must read 0.
    image.put32(kVehicleColourIds + 4 * 29, 0x12345678);
    std::string error;
    ASSERT_TRUE(velora::test_support::install_image(image, &error)) << error;
    EXPECT_EQ(EmbeddedVehicleColourIds[29], 0x12345678u);
    EXPECT_EQ(EmbeddedVehicleColourIds[0], 0u);
    ASSERT_NE(EmbeddedVehicleLayouts, nullptr);
    // 8880 is 30 records of 296 bytes. Record 2 was never filled here, so its first object still
    // holds the absent id. The const_cast only satisfies the view's constructor; the bytes are
    // just read.
    EXPECT_EQ(Bytes(const_cast<std::uint8_t*>(EmbeddedVehicleLayouts), 8880).u32(296 * 2), 0xFFFFFFFFu);
}

}  // namespace
