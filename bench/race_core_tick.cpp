// One tick of the race manager's rules over four running cars against
// services that answer at once and record nothing, and one tick of the race
// input mapping (keyboard layout, digital steering held). The time per
// iteration is the time per tick.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "race/race_core.h"
#include "race_core/race_input.h"
#include "race_core/race_manager.h"
#include "runtime/native_runtime_context.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;

// Every operation answers a constant: a single car race in game mode 16
// with its clock running, readiness everywhere.
class QuietServices final : public RaceManagerServices {
public:
    void pc_46fab0() override {}
    void pc_47dac0() override {}
    void pc_47dc00() override {}
    void pc_47ec00() override {}
    std::uint32_t pc_44c2c0() override { return 0; }
    std::uint8_t pc_43f860() override { return 0; }
    std::uint8_t pc_48b1a0() override { return 0; }
    bool pc_43f960() override { return false; }
    std::uint8_t pc_456d60() override { return 2; }  // the rank rule for several cars
    void pc_4f0dd0() override {}
    void pc_4f0e40() override {}
    std::uint32_t pc_456720(std::uint32_t) override { return 0; }
    void pc_4f2ac0() override {}
    void pc_4f2df0() override {}
    void pc_4f2b20(std::int32_t) override {}
    // Keeps the two low bits, so the answer stays in 0 to 3 whatever the car number: car 3 gives
    // 3, car 4 gives 0 and car 9 gives 1.
    std::uint8_t pc_45a2b0(std::uint8_t car) override { return static_cast<std::uint8_t>(car & 3); }
    std::uint32_t pc_55a930() override { return 0; }
    bool pc_48b350() override { return false; }
    std::uint32_t pc_46c500() override { return 0; }
    std::uint32_t pc_44bec0() override { return 0x7D3190; }
    void pc_409f90(std::uint32_t) override {}
    void pc_40a240() override {}
    // Returns its input unchanged, so the three floats reach the caller exactly as passed.
    std::array<float, 3> pc_40a7d0(const std::array<float, 3>& p) override { return p; }
    void pc_40a010() override {}
    void pc_44b900(std::uint32_t) override {}
    void pc_46c410(std::uint32_t) override {}
    void pc_46c400(std::uint32_t) override {}
    bool pc_44b7b0(std::uint32_t) override { return false; }
    std::uint8_t pc_4957f0() override { return 0; }
    std::uint8_t pc_48b310() override { return 0; }
    std::uint8_t pc_495490() override { return 0; }
    std::uint32_t pc_44bdd0() override { return 1; }
    void pc_495b60() override {}
    std::uint32_t pc_495b10() override { return 0; }
    std::uint32_t pc_495b70() override { return 0; }
    std::uint32_t pc_495b30() override { return 0; }
    bool pc_4b00d0() override { return false; }
    std::uint32_t pc_4b0190() override { return 0; }
    std::uint32_t pc_4b0110(std::uint32_t, std::uint32_t) override { return 0; }
    void pc_48b3a0() override {}
    void pc_495610() override {}
    std::uint32_t pc_45a0a0() override { return 0; }
    std::uint32_t pc_456d10() override { return 0; }
    void pc_456d20(std::uint32_t) override {}
    void pc_476760(Bytes) override {}
    bool pc_456dc0(std::uint32_t, std::uint32_t&, std::uint32_t) override { return false; }
    std::uint16_t pc_49b2d0() override { return 0; }
    bool pc_456d50() override { return false; }
    std::uint32_t pc_456d40() override { return 0; }
    bool pc_456de0(std::int32_t) override { return false; }
    std::uint16_t pc_43d470(std::uint32_t) override { return 1000; }
    void pc_4aeef0(std::uint32_t, std::uint32_t, float) override {}
    void pc_458450() override {}
    void pc_467190() override {}
    std::uint32_t pc_4962a0() override { return 0; }
    void pc_453080(std::uint32_t) override {}
    std::uint32_t pc_4ef710() override { return 4; }
    void pc_465f20() override {}
    std::uint32_t pc_44dc50(std::uint32_t) override { return 3; }
    std::uint32_t pc_48b330() override { return 0; }
    void pc_48b340() override {}
    // The same pair comes back for any arguments, so a tick's steering inputs do not depend on how
    // far the run has got.
    std::pair<float, float> pc_4a4440(std::uint32_t, const std::array<float, 3>&,
                                      const std::array<float, 3>&) override {
        return {1.5f, -0.5f};
    }
    std::uint32_t pc_48b3d0() override { return 0; }
    void pc_467e00() override {}
};

// Builds the manager's state and world once, then ticks them over and over. Nothing is reset
// between iterations, so each tick starts from what the previous one left, and the setup stays
// outside the timed loop.
void RaceManagerControl(benchmark::State& state) {
    RaceManagerState s;
    RaceManagerWorld world;
    // Owns the work buffers that world.works points into, so it has to outlive the last tick.
    // Entries 0 to 7 stay empty and get no pointer here; only 8 to 31 are filled.
    std::vector<std::vector<std::uint8_t>> works(32);
    for (std::uint32_t k = 8; k < 32; ++k) {
        works[k].assign(race_manager::kWorkBytes, 0);
        world.works[k] = works[k].data();
        // A view over the same buffer, not a second one: the puts below are what the manager reads
        // through world.works[k].
        Bytes w(works[k].data(), works[k].size());
        w.put32(race_work::kSlot, k);
        w.putf(race_work::kSpeed, 30.0f);
        w.put32(race_work::kPosition, 300);  // a sector already timed
    }
    // All 24 works are filled above, but only slots 8 to 11 are marked open, which gives the four
    // running cars.
    for (std::uint32_t k = 8; k < 12; ++k) world.open[k] = 2;
    std::vector<std::uint8_t> table(450, 10);
    // The world receives a pointer and a length, so the 450-byte table must stay alive and
    // unresized until the loop ends.
    world.area_time_table = Bytes(table.data(), table.size());
    world.race_mode = 1;
    world.game_mode = 16;
    world.timer_running = 1;
    world.event_loop = 1;
    QuietServices services;
    // Runs after the world is filled, because it takes the world and the services as arguments,
    // and once only, so its cost is not part of the tick.
    race_manager_init_450790(s, world, services);
    // Has to follow the init call, so that nothing init stores in this field can replace it. The
    // value is the largest a signed 32-bit integer holds.
    s.put32(RaceManagerState::kBase + race_manager::kRaceTime, 0x7FFFFFFF);
    for (auto _ : state) {
        race_manager_control_4515b0(s, world, services);
        benchmark::DoNotOptimize(s.bytes.data());
    }
}
BENCHMARK(RaceManagerControl);

// Times the input mapping alone, with the device changed a little on every pass so that the
// mapping does not see one frozen input.
void RaceInputUpdate(benchmark::State& state) {
    auto context = std::make_unique<NativeRuntimeContext>();
    context->mode.current = 16;
    // The array stands for the block starting at 0x7C23E0, so the subtraction turns a full address
    // into an index: 0xEB, byte 235.
    context->frontend.g_7c23e0[0x7C24CB - 0x7C23E0] = 4;
    PcInputDevice device{};
    std::uint32_t n = 0;
    for (auto _ : state) {
        // Bit 6 of the counter flips every 64 ticks: n from 1 to 63 gives 0x100, 64 to 127 gives
        // 0x80, 128 to 191 gives 0x100 again. The increment sits here, so the next line uses the
        // same n.
        device.buttons = (++n & 64) != 0 ? 0x80 : 0x100;
        // A ramp that restarts every 256 ticks: n = 255 gives 255 and n = 256 gives 0.
        device.values[13] = static_cast<std::uint16_t>(n & 255);
        race_input_update_453bb0(*context, device, true);
        benchmark::DoNotOptimize(context->race.car_world.input.analog.current.steer);
    }
}
BENCHMARK(RaceInputUpdate);

}  // namespace
