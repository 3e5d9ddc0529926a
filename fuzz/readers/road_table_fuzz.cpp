// The road-table queries on any loaded bytes: the first bytes of the input
// are the position record and car-work fields, the rest fills the arena.
// Every sample, route width, route flag set and lane rate is taken.
#include <cstdint>
#include <cstring>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "vehicle/road_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velora::driving;
    if (size < 16) return 0;
    std::vector<std::uint8_t> position(data, data + 11);
    std::vector<std::uint8_t> car(0x68, 0);
    std::memcpy(car.data() + 0x64, data + 11, 2);
    const int group = static_cast<std::int8_t>(data[13]);
    const signed char line = static_cast<signed char>(data[14]);
    const int lane = static_cast<std::int8_t>(data[15]);
    std::vector<std::uint8_t> a(24864, 0), b(8288, 0), c(21648, 0);
    const std::size_t rest = size - 16;
    for (std::size_t i = 0; i < rest; ++i) {
        a[i % a.size()] ^= data[16 + i];
        c[(i * 7) % c.size()] ^= data[16 + i];
    }
    const PcRoadTableArena arena{Bytes(a.data(), a.size()), Bytes(b.data(), b.size()), Bytes(c.data(), c.size())};
    std::vector<std::uint8_t> stack_bytes(256, 0), unit(64, 0);
    for (int i = 0; i < 4; ++i) Bytes(unit.data(), 64).putf(20 * static_cast<std::size_t>(i), 1.0f);
    PcMatrixStack stack;
    stack.arena = stack_bytes.data();
    stack.size = stack_bytes.size();
    stack.limit = 4;
    try {
        pc_route_width_479d90(Bytes(position.data(), position.size()), group, line, arena, Bytes(unit.data(), 64),
                              Bytes(unit.data(), 64), stack);
    } catch (const std::exception&) {
    }
    try {
        pc_route_flags_46f7a0(Bytes(car.data(), car.size()), arena);
    } catch (const std::exception&) {
    }
    const Bytes table(a.data(), 64);
    try {
        pc_lane_rates_43d130(lane, &table);
    } catch (const std::exception&) {
    }
    for (std::size_t o = 0; o + 6 <= 64; o += 6) decode_sample(table, o);
    return 0;
}
