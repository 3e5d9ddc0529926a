// Every refusal of the physics steps and race-state routines: its class,
// its exact text, and a byte compare of all blocks showing what the step
// wrote before it failed, and nothing else.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "tests/vehicle/car_blocks.h"
#include "vehicle/race_state.h"

namespace velora::test_vehicle {
namespace {
namespace VLR_UNITY_ID {

using namespace driving;

// In the standard library the classes behind the first three kinds all derive from logic_error, so
// Kind::logic would accept any of them as well.
enum class Kind { domain, range, argument, logic };

// One refusal. The test applies setup to fresh blocks, copies them, applies written to the copy
// and run to the original, and then expects both to be equal byte for byte.
struct ErrorCase {
    const char* text;
    Kind kind;
    std::function<void(CarBlocks&)> setup;
    std::function<void(CarBlocks&)> run;
    std::function<void(CarBlocks&)> written;  // applied to the snapshot; empty: nothing
};

// The arguments do not follow the row order: w goes to row 5, after hyp in row 85. The geometry
// refusals come from b against hyp: 2 over 1, then 1 equal to 1, then a tiny 1e-6. With b 1 and
// hyp 2 the geometry passes, and zero r1 and r2 reach the response denominator instead.
void steering_rows(CarBlocks& c, float b, float hyp, float w, float r1, float r2) {
    c.row(4, b);
    c.row(85, hyp);
    c.row(5, w);
    c.row(83, r1);
    c.row(84, r2);
}

void steer(CarBlocks& c) { steering_operation(c.cw(), c.pw(), c.pv()); }

// Upright body with all headings along -z. The NaN contact matrix case counts on this heading,
// because it expects the same vector as the velocity direction of wheel 0.
void at_rest(CarBlocks& c) {
    c.identity_body();
    c.vec(c.pw(), phys::ground_normal, 0.0f, 1.0f, 0.0f);
    for (int i = 0; i < 4; ++i) c.vec(c.wheel(i), wheel::heading_direction, 0.0f, 0.0f, -1.0f);
}

// Brings engine_torque as far as its table, so that a case can then spoil a single value. It
// writes the accelerator itself, so a case that needs another accelerator has to set it after this
// call.
void torque_rows(CarBlocks& c) {
    c.pv().putf(5776, 200.0f);
    c.pv().putf(5700, 100.0f);
    c.cw().putf(car::engine_speed, 100.0f);
    c.cw().put32(car::accelerator, 100);
}

// Sets the rear wheels rolling but leaves the wheel radius rows alone; the zero radius cases
// depend on that, so do not fill in a radius here.
void rolling_rear(CarBlocks& c) {
    c.wheel(2).putf(wheel::road_speed, 10.0f);
    c.wheel(3).putf(wheel::road_speed, 10.0f);
    c.row(60, 2.0f);
    c.row(65, 3.0f);
    c.row(57, 1.0f);
}

// The order of the entries does not matter, since each one runs on its own blocks. Some texts
// appear more than once because different inputs or steps lead to the same refusal.
std::vector<ErrorCase> cases() {
    std::vector<ErrorCase> v;
    v.push_back({"negative steering geometry radicand", Kind::domain,
                 [](CarBlocks& c) { steering_rows(c, 2, 1, 0, 1, 1); }, steer, {}});
    v.push_back({"invalid steering geometry denominator", Kind::domain,
                 [](CarBlocks& c) { steering_rows(c, 1, 1, 0, 1, 1); }, steer, {}});
    v.push_back({"zero steering geometry angle", Kind::domain,
                 [](CarBlocks& c) { steering_rows(c, 1e-6f, 1, 0, 1, 1); }, steer, {}});
    v.push_back({"invalid steering response denominator", Kind::domain,
                 [](CarBlocks& c) { steering_rows(c, 1, 2, 0, 0, 0); }, steer, {}});
    v.push_back({"steering integer conversion outside validated finite domain", Kind::domain,
                 [](CarBlocks& c) {
                     // The geometry is the pair that passes, so the step gets as far as the
                     // conversion. The input -32767 is stored as its 16-bit pattern, 0x8001.
                     steering_rows(c, 1, 2, 0, 1e6f, 1);
                     put_u16(c.cw(), car::steering_input, static_cast<std::uint16_t>(-32767));
                 },
                 steer, {}});
    v.push_back({"steering integer conversion outside validated finite domain", Kind::domain,
                 [](CarBlocks& c) {
                     // The toe of 1e30 is finite, so it is the range of the conversion that
                     // refuses it and not a NaN check. Wheels 0 and 1 take the steering angle of
                     // 100 as their heading first; wheels 2 and 3 must stay untouched.
                     put_u16(c.cw(), car::steering_angle, 100);
                     c.wheel(2).putf(wheel::toe, 1e30f);
                 },
                 [](CarBlocks& c) { tire_direction_angles(c.cw(), c.pw()); },
                 [](CarBlocks& c) {  // the wheels before the failing one keep their headings
                     put_u16(c.wheel(0), wheel::heading, 100);
                     put_u16(c.wheel(1), wheel::heading, 100);
                 }});
    v.push_back({"invalid tire velocity homogeneous w", Kind::domain,
                 [](CarBlocks& c) { c.vec(c.pw(), phys::ground_normal, 0.0f, 1.0f, 0.0f); },
                 [](CarBlocks& c) { tire_velocity(c.pw()); },
                 [](CarBlocks& c) { c.vec(c.wheel(0), wheel::ground_normal, 0.0f, 1.0f, 0.0f); }});
    v.push_back({"tire velocity angle outside validated finite domain", Kind::domain,
                 [](CarBlocks& c) {
                     at_rest(c);
                     // All 16 floats are spoiled, so the case does not depend on which elements of
                     // the matrix the step reads.
                     for (int i = 0; i < 16; ++i)
                         c.pw().putf(phys::contact_matrix + 4 * static_cast<std::size_t>(i),
                                     std::numeric_limits<float>::quiet_NaN());
                 },
                 [](CarBlocks& c) { tire_velocity(c.pw()); },
                 [](CarBlocks& c) {
                     // The velocity normal is the cross product of the two vectors before it: (0,
                     // 1, 0) x (0, 0, -1) = (-1, 0, 0). The compare is by bytes, so even the sign
                     // of each zero has to match.
                     c.vec(c.wheel(0), wheel::ground_normal, 0.0f, 1.0f, 0.0f);
                     c.vec(c.wheel(0), wheel::velocity_direction, 0.0f, 0.0f, -1.0f);
                     c.vec(c.wheel(0), wheel::velocity_normal, -1.0f, 0.0f, 0.0f);
                 }});
    v.push_back({"automatic transmission gear outside validated table", Kind::domain,
                 [](CarBlocks& c) { c.cw().put32(car::gear, 8); },
                 [](CarBlocks& c) { auto_transmission(c.cw(), c.pv()); }, {}});
    v.push_back({"road Mu service marked available without lookup", Kind::argument, [](CarBlocks&) {},
                 [](CarBlocks& c) { get_road_mu(c.cw(), c.pw(), RoadMuSource{true, nullptr, nullptr}); }, {}});
    v.push_back({"zero/nonfinite total reference tire load", Kind::domain,
                 [](CarBlocks& c) {
                     // Starting from 7 makes the zeros the step stores visible; loads that were
                     // already 0 would match whether or not it wrote them.
                     for (int i = 0; i < 4; ++i) c.wheel(i).putf(wheel::load, 7.0f);
                 },
                 [](CarBlocks& c) { tire_load(c.cw(), c.pw(), c.pv(), kGameSuspension); },
                 [](CarBlocks& c) {
                     for (int i = 0; i < 4; ++i) c.wheel(i).putf(wheel::load, 0.0f);
                 }});
    v.push_back({"zero/nonfinite diagonal-load parameter", Kind::domain,
                 [](CarBlocks& c) {
                     // Reference loads of 1 add up to 4 and pass the total check, so the step goes
                     // on to store the loads and fails at the next divisor.
                     for (int i = 0; i < 4; ++i) c.wheel(i).putf(wheel::reference_load, 1.0f);
                 },
                 [](CarBlocks& c) { tire_load(c.cw(), c.pw(), c.pv(), kGameSuspension); },
                 [](CarBlocks& c) {
                     for (int i = 0; i < 4; ++i) c.wheel(i).putf(wheel::load, 1.0f);
                 }});
    v.push_back({"MaximumVelocityCheck angle outside validated finite domain", Kind::domain,
                 [](CarBlocks& c) {
                     c.identity_body();
                     c.vec(c.pw(), phys::ground_normal, 0.0f, -1e30f, 0.0f);
                     c.vec(c.pw(), phys::linear_velocity, 1000.0f, 0.0f, 0.0f);
                 },
                 [](CarBlocks& c) { maximum_velocity_check(c.pw()); },
                 [](CarBlocks& c) {  // the capped velocity stays
                     // The ratio is formed first and then multiplied, since the byte compare needs
                     // the same float rounding as the step; writing 166.66667f directly could
                     // differ in the last bit.
                     c.pw().putf(phys::linear_velocity, 1000.0f * (166.66667f / 1000.0f));
                 }});
    v.push_back({"torque table id", Kind::range, [](CarBlocks& c) { put_u8(c.cw(), car::transmission, 2); },
                 [](CarBlocks& c) { engine_torque(c.cw(), c.pv(), c.tables()); }, {}});
    v.push_back({"integer conversion outside validated driving domain", Kind::domain,
                 [](CarBlocks& c) {
                     torque_rows(c);
                     // The first float of the table goes through an integer conversion. 1e30 does
                     // not fit and fails there, while the -1 of a later case converts and is
                     // refused as an index.
                     Bytes(c.torque0.data(), 648).putf(0, 1e30f);
                 },
                 [](CarBlocks& c) { engine_torque(c.cw(), c.pv(), c.tables()); }, {}});
    v.push_back({"integer conversion outside validated driving domain", Kind::domain,
                 [](CarBlocks& c) {  // the rewritten accelerator
                     // The conversion is refused before the result is stored: nothing is listed as
                     // written, so the accelerator must still read 128 afterwards.
                     torque_rows(c);
                     c.cw().put32(car::gear, 1);
                     c.cw().put32(car::accelerator, 128);
                     c.cw().putf(car::clutch_engagement, -1e38f);
                 },
                 [](CarBlocks& c) { engine_torque(c.cw(), c.pv(), c.tables()); }, {}});
    v.push_back({"negative torque sample index", Kind::range,
                 [](CarBlocks& c) {
                     torque_rows(c);
                     Bytes(c.torque0.data(), 648).putf(0, -1.0f);
                 },
                 [](CarBlocks& c) { engine_torque(c.cw(), c.pv(), c.tables()); }, {}});
    v.push_back({"torque table has no samples", Kind::range, torque_rows,
                 [](CarBlocks& c) {
                     // Only the view in this local copy is cut to 8 bytes. The bytes of torque0
                     // stay whole, so the final compare still holds.
                     Tables t = c.tables();
                     t.views[0] = Bytes(c.torque0.data(), 8);
                     engine_torque(c.cw(), c.pv(), t);
                 },
                 {}});
    v.push_back({"accelerator outside 0..255", Kind::domain,
                 [](CarBlocks& c) {
                     torque_rows(c);
                     c.cw().put32(car::accelerator, 256);
                 },
                 [](CarBlocks& c) { engine_torque(c.cw(), c.pv(), c.tables()); }, {}});
    // Gear 17 is passed as an argument, so no setup is needed. Gear 2 in the next case passes this
    // range check and gets as far as the radius.
    v.push_back({"gear outside validated parameter view", Kind::range, [](CarBlocks&) {},
                 [](CarBlocks& c) { predicted_engine_speed(c.cw(), c.pw(), c.pv(), 17); }, {}});
    v.push_back({"zero wheel radius parameter", Kind::domain, rolling_rear,
                 [](CarBlocks& c) { predicted_engine_speed(c.cw(), c.pw(), c.pv(), 2); }, {}});
    v.push_back({"zero wheel radius parameter", Kind::domain,
                 [](CarBlocks& c) {  // a manual downshift has changed gear and cleared its flag
                     // The last argument of the call asks for the downshift. Gear 2 is stored
                     // before the predicted engine speed for it is refused, so the car stays in 2
                     // and does not return to 3.
                     rolling_rear(c);
                     c.cw().put32(car::gear, 3);
                     c.cw().put32(car::auto_in_manual, 0);
                 },
                 [](CarBlocks& c) { manual_transmission(c.cw(), c.pw(), c.pv(), false, false, true); },
                 [](CarBlocks& c) { c.cw().put32(car::gear, 2); }});
    // The numbers in the text are hexadecimal: d36 is 3382, the length of the shortened view. The
    // refused field is one byte wide and starts exactly at the end, so a view one byte longer
    // would contain it.
    v.push_back({"PC field outside view (+d36/1 of d36)", Kind::range, [](CarBlocks&) {},
                 [](CarBlocks& c) { copy_physical_work(c.cw().sub(0, 3382), c.pw(), 1.0f); }, {}});
    v.push_back({"null byte view", Kind::argument, [](CarBlocks&) {},
                 [](CarBlocks& c) {
                     // 128 bytes hold two matrices of 64 bytes, matching the 2 given to the stack.
                     // The stack is sound, which leaves the null physical work as the reason for
                     // the refusal.
                     std::vector<std::uint8_t> arena(128);
                     PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 2};
                     Bytes null_view;
                     tire_load(c.cw(), null_view, c.pv(), kGameSuspension, stack);
                 },
                 {}});
    v.push_back({"456BB0 slot record view missing", Kind::range, [](CarBlocks& c) { c.cw().put32(0, 1); },
                 [](CarBlocks& c) { pc_reference_course_position_456bb0(c.cw(), nullptr, 0, 0, 0); }, {}});
    v.push_back({"road-mu manager context", Kind::argument, [](CarBlocks&) {},
                 [](CarBlocks&) { pc_manager_road_mu_lookup(nullptr, 0, 4); }, {}});
    return v;
}

// The casts also accept classes derived from the expected one, so this checks the family of the
// exception and not its exact type.
bool kind_matches(const std::exception& e, Kind k) {
    switch (k) {
    case Kind::domain:
        return dynamic_cast<const std::domain_error*>(&e) != nullptr;
    case Kind::range:
        return dynamic_cast<const std::out_of_range*>(&e) != nullptr;
    case Kind::argument:
        return dynamic_cast<const std::invalid_argument*>(&e) != nullptr;
    case Kind::logic:
        return dynamic_cast<const std::logic_error*>(&e) != nullptr;
    }
    // Reached only by a value outside the enumerators, since every case above returns.
    return false;
}

TEST(VehicleErrors, TextsAndWhatIsWrittenBeforeTheFailure) {
    for (const ErrorCase& k : cases()) {
        CarBlocks c;
        k.setup(c);
        // The copy has to be taken after setup and before run: earlier, the setup values would
        // count as writes of the step; later, the step's own writes would be hidden.
        CarBlocks expected = c;
        if (k.written) k.written(expected);
        // Stays empty when nothing is thrown, so a step that wrongly succeeds fails the text
        // compare below.
        std::string caught;
        try {
            k.run(c);
        } catch (const std::exception& e) {
            caught = e.what();
            EXPECT_TRUE(kind_matches(e, k.kind)) << k.text << ": " << typeid(e).name();
        }
        EXPECT_EQ(caught, k.text);
        // These compares are by bytes, not by float value, so a NaN placed by setup equals itself
        // and a zero that changes sign is noticed.
        EXPECT_EQ(c.car, expected.car) << k.text;
        EXPECT_EQ(c.phys, expected.phys) << k.text;
        EXPECT_EQ(c.params, expected.params) << k.text;
        EXPECT_EQ(c.torque0, expected.torque0) << k.text;
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test_vehicle
