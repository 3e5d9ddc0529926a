// One frame of the three robot characters: the driver's, the passenger's
// and the flagman's controls and the two displays, over a scripted call
// service that answers the flag's step and draw with their native bodies
// (the draw on a state-keeping device) and every other game call with 0.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "robots/robot_chars.h"
#include "robots/robot_flag.h"
#include "support/null_state_device.h"

namespace {

using namespace velora;
using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kCar = 0x600000, kModel = 0x610000, kCamera = 0x630000;
constexpr u32 kDriver = 0x7A01E0, kPassenger = kDriver + 144, kFlagman = kDriver + 288;

struct Block {
    u32 at;
    std::vector<std::uint8_t> bytes;
};

void BM_RobotCharactersFrame(benchmark::State& state) {
    std::vector<Block> blocks = {{0x82F0F0, std::vector<std::uint8_t>(2592)}, {0x7A01E0, std::vector<std::uint8_t>(1152)},
                                 {0x654568, std::vector<std::uint8_t>(1120 + 1024)},
                                 {kCar, std::vector<std::uint8_t>(4336)},  {kModel, std::vector<std::uint8_t>(512)},
                                 {0x5B2F68, std::vector<std::uint8_t>(128)}, {0x5C0B80, std::vector<std::uint8_t>(2736)},
                                 {0x780240, std::vector<std::uint8_t>(64)}, {0x79FB00, std::vector<std::uint8_t>(512)},
                                 {0x79F000, std::vector<std::uint8_t>(64)}, {kCamera, std::vector<std::uint8_t>(512)},
                                 {0x95B270, std::vector<std::uint8_t>(3248)}, {0x85FF20, std::vector<std::uint8_t>(1688)},
                                 {0x95AEAC, std::vector<std::uint8_t>(24)}, {0x6280C4, std::vector<std::uint8_t>(484)},
                                 {0x8A92C0, std::vector<std::uint8_t>(64)}, {0x8BC2F0, std::vector<std::uint8_t>(4)},
                                 {0x8D12F8, std::vector<std::uint8_t>(12)}, {0x8DE308, std::vector<std::uint8_t>(20)},
                                 {0x8FA320, std::vector<std::uint8_t>(12)}, {0x680000, std::vector<std::uint8_t>(848 * 30)},
                                 {0x7D3800, std::vector<std::uint8_t>(512)}};
    std::vector<std::uint8_t> words(64);
    PcRaceMemory m;
    for (Block& b : blocks) m.map(b.at, b.bytes.data(), b.bytes.size());
    m.map(0x799D18, words.data(), 4);
    m.map(0x7C2400, words.data() + 4, 4);
    m.map(0x79F574, words.data() + 8, 4);
    m.map(0x5B4320, words.data() + 12, 4);
    m.map(0x619A34, words.data() + 16, 4);
    m.map(0x7F94C0, words.data() + 20, 4);
    m.map(0x85A714, words.data() + 24, 4);
    m.map(0x84D974, words.data() + 28, 4);
    m.map(0x84D970, words.data() + 32, 4);
    m.map(0x6A81E4, words.data() + 36, 4);
    m.put32(0x799D18, kCar);
    m.put32(0x79F010, kDriver);
    m.put32(0x79F574, kCamera);
    m.put32(0x5B4320, 0x37800080);
    for (u32 i = 0; i < 32; ++i) m.put32(0x5B2F68 + 4 * i, kModel);
    for (u32 t : {0x6549E0u, 0x654A30u, 0x654B08u}) m.put16(t + 8, 0x8000);
    m.put32(kCar + 4, 0x4000);  // the driver is drawn
    m.put32(kCar + 92, 1);
    m.put32(kCar + 388, 1);
    m.putf(0x654850, 1000.0f);  // the flagman always in sight
    m.putf(kCamera + 260, 1.0f);
    m.putf(0x5C1628, 100.0f);
    test_support::NullStateDevice device;
    PcRaceMemory slots;
    std::vector<std::uint8_t> slot_bytes(0x955C30 - 0x8A8CE4);
    slots.map(0x8A8CE4, slot_bytes.data(), slot_bytes.size());
    std::vector<std::uint8_t> arena(64 * 32);
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 32};
    PcRaceContext* self = nullptr;
    PcRobFlagDraw draw{&m, &slots, &device, 0, [](void*, u32, u32) {}, nullptr};
    PcRaceContext ctx{m, stack,
                      [&](const PcRaceCall& c) -> u32 {
                          switch (c.address) {
                          case 0x402100: rob_flag_init_402100(*self); return 0;
                          case 0x402140: rob_flag_ctrl_402140(*self); return 0;
                          case 0x402170: rob_flag_draw_401b80(draw, kRobFlagVertices, kRobFlagIndices, 5, 7); return 0;
                          case 0x4082B0: return 0x8A92C0;
                          default: return 0;
                          }
                      },
                      nullptr};
    self = &ctx;
    race_robot_driver_init_4884d0(ctx, kDriver);
    race_robot_passenger_init_4885a0(ctx, kPassenger);
    race_robot_flagman_init_488710(ctx, kFlagman);
    // The flag bone exists: 30 bones.
    m.put16(0x82F5F0 + 2 * 164 + 104, 30);
    m.put32(0x82F5F0 + 2 * 164 + 116, 0x680000);
    std::int16_t steer = 0;
    for (auto _ : state) {
        m.put16(kCar + 516, static_cast<std::uint16_t>(steer));
        steer = static_cast<std::int16_t>(steer + 331);
        race_robot_driver_control_488dd0(ctx, kDriver);
        race_robot_passenger_control_489a90(ctx, kPassenger);
        race_robot_flagman_control_488820(ctx, kFlagman);
        race_robot_driver_display_4879b0(ctx, kDriver);
        race_robot_flagman_display_4879d0(ctx, kFlagman);
    }
    state.counters["frame_fraction"] = benchmark::Counter(
        static_cast<double>(state.iterations()) / 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RobotCharactersFrame);

}  // namespace
