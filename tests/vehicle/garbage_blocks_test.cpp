// Arbitrary bytes in every block and views of arbitrary length: each step
// either finishes or refuses with one of the standard exceptions, and never
// touches bytes outside its views.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "tests/bridge/x87_oracle.h"
#include "tests/vehicle/car_blocks.h"
#include "vehicle/race_state.h"

namespace velora::test_vehicle {
namespace {
namespace VLR_UNITY_ID {

using namespace driving;

// The steps of a round run one after another on the same blocks, so later ones also meet whatever
// the earlier ones left behind, including the state of a step that was broken off by an exception.
TEST(VehicleGarbage, EveryStepFinishesOrRefusesInsideItsViews) {
    // The fixed seed makes the rounds repeatable, so the round number printed on failure leads
    // back to the same bytes and lengths.
    test_x87::Rng rng(0xBADB10Cu);
    constexpr std::size_t kGuard = 64;
    for (int n = 0; n < 3000; ++n) {
        // Each block sits between guard bytes that must survive.
        std::vector<std::uint8_t> car(kCarWorkBytes + 2 * kGuard), phys(kPhysicalWorkBytes + 2 * kGuard),
            params(kParameterBytes + 2 * kGuard), table(1024 + 2 * kGuard);
        // The guards are filled with random bytes too. A stray write of a constant such as 0 would
        // go unnoticed in guards that already held it.
        for (auto* block : {&car, &phys, &params, &table})
            for (std::uint8_t& b : *block) b = static_cast<std::uint8_t>(rng.next());
        // Gathers the strips before and after all four blocks, 8 x 64 = 512 bytes. They are found
        // from the full block size, not from the possibly shortened view.
        const auto guards = [&] {
            std::vector<std::uint8_t> g;
            for (auto* block : {&car, &phys, &params, &table}) {
                g.insert(g.end(), block->begin(), block->begin() + kGuard);
                g.insert(g.end(), block->end() - kGuard, block->end());
            }
            return g;
        };
        const std::vector<std::uint8_t> before = guards();
        // A shortened length is drawn from 0 to `full` inclusive, so empty views occur as well.
        auto length = [&](std::size_t full) {
            return rng.chance(80) ? full : static_cast<std::size_t>(rng.next() % (full + 1));
        };
        const Bytes cw(car.data() + kGuard, length(kCarWorkBytes));
        const Bytes pw(phys.data() + kGuard, length(kPhysicalWorkBytes));
        const Bytes pv(params.data() + kGuard, length(kParameterBytes));
        const Bytes tb(table.data() + kGuard, length(1024));
        // One table view stands in all three places, so a short length affects all of them
        // together.
        const Tables tables{{tb, tb, tb}};
        std::vector<std::uint8_t> arena(128);
        // Room for exactly two 64-byte matrices. The stack is shared by the steps of a round, so a
        // push left behind by one step reduces what the next can use.
        PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 2};
        const SuspensionTuning tuning = kGameSuspension;
        // The leading plus turns each captureless lambda into a plain function pointer. Without it
        // every lambda would have its own type and the list could not be deduced, which is also
        // why all of them take the same six parameters.
        const auto steps = {
            +[](Bytes c, Bytes p, Bytes v, const Tables&, const SuspensionTuning&, PcMatrixStack&) { tire_velocity(p); steering_operation(c, p, v); },
            +[](Bytes c, Bytes p, Bytes v, const Tables&, const SuspensionTuning&, PcMatrixStack&) { toe_angle(c, p, v, 128); tire_direction(c, p); },
            +[](Bytes c, Bytes p, Bytes v, const Tables&, const SuspensionTuning&, PcMatrixStack&) { manual_transmission(c, p, v, false, false, true); auto_transmission(c, v); },
            +[](Bytes c, Bytes p, Bytes v, const Tables& t, const SuspensionTuning&, PcMatrixStack&) { accel_operation(c, p, v); auto_clutch_control(c, p, v); engine_torque(c, v, t); },
            +[](Bytes c, Bytes p, Bytes, const Tables&, const SuspensionTuning&, PcMatrixStack&) { get_road_mu(c, p, RoadMuSource{}); copy_physical_work(c, p, 0.5f); },
            +[](Bytes c, Bytes p, Bytes v, const Tables&, const SuspensionTuning& s, PcMatrixStack& m) { suspension_force(p, v, s); tire_load(c, p, v, s, m); },
            +[](Bytes, Bytes p, Bytes, const Tables&, const SuspensionTuning&, PcMatrixStack&) { contact_matrix(p); maximum_velocity_check(p); },
            +[](Bytes c, Bytes p, Bytes v, const Tables&, const SuspensionTuning&, PcMatrixStack&) { pc_manager_forced_cruise_4fb870(p, c, c, v); pc_matrix_angles_449640(p); },
            +[](Bytes c, Bytes p, Bytes v, const Tables& t, const SuspensionTuning&, PcMatrixStack&) { drivetrain_step_from_contacts(c, p, v, t); },
            +[](Bytes c, Bytes p, Bytes, const Tables&, const SuspensionTuning&, PcMatrixStack&) { running_resistance(c, p, RunningResistanceTuning{{0.0225f, 0.2f, 1.0f, 0.9f, 0.175f, 0.175f}}); },
            +[](Bytes c, Bytes p, Bytes v, const Tables&, const SuspensionTuning&, PcMatrixStack&) { rear_grip_ctrl(c, p, v, {100, 20, 255, 0}); slip_angle_ctrl(c, p, v, {1, 0.5f}); },
        };
        for (auto step : steps) {
            // A refusal ends only the step it came from, including any later calls within that
            // step. An exception of another kind is not caught here and fails the test.
            try {
                step(cw, pw, pv, tables, tuning, stack);
            } catch (const std::domain_error&) {
            } catch (const std::out_of_range&) {
            } catch (const std::invalid_argument&) {
            }
        }
        ASSERT_EQ(guards(), before) << n;
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test_vehicle
