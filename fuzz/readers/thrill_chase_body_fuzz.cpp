// A movable's rigid body driven by course-file data: the body block, the
// ground plane and the contact point table come from the input (the count
// word included), the game's constants from its first bytes; contacts, the
// contact point, the contact force, a force at that point and the
// integration run for 60 rounds. Then a movable's physics step runs on a
// work holding that body and table, its step counter, type and ground from
// the input's last bytes, for 60 more rounds. Unmapped reads of a count past
// the table end the input as the runner would latch them.
#include <array>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "thrill_chase/rigid_body.h"
#include "traffic/traffic_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace velora::platform;
    namespace body = traffic_module::body;
    constexpr std::size_t kConstants = 8 * 4;
    constexpr std::size_t kNeed = kConstants + body::kBytes + body::plane::kBytes + body::points::kBytes;
    if (size < kNeed) return 0;
    const std::uint8_t* at = data;
    // The eight constants the routines read, at their own addresses.
    const std::uint32_t addresses[8] = {0x7162C4, 0x5E0AB8, 0x62806C, 0x628118,
                                        0x5A29E0, 0x599430, 0x619A34, 0x6281C0};
    std::array<std::array<std::uint8_t, 4>, 8> constants{};
    std::vector<std::uint8_t> r(at + kConstants, at + kConstants + body::kBytes);
    std::vector<std::uint8_t> plane(at + kConstants + body::kBytes,
                                    at + kConstants + body::kBytes + body::plane::kBytes);
    std::vector<std::uint8_t> table(at + kConstants + body::kBytes + body::plane::kBytes, at + kNeed);
    std::vector<std::uint8_t> scratch(0x4000), out(64);
    PcRaceMemory memory;
    for (std::size_t i = 0; i < 8; ++i) {
        std::memcpy(constants[i].data(), data + 4 * i, 4);
        memory.map(addresses[i], constants[i].data(), 4);
    }
    memory.map(0x300000, r.data(), r.size());
    memory.map(0x301000, plane.data(), plane.size());
    memory.map(0x302000, table.data(), table.size());
    memory.map(0x303000, out.data(), out.size());
    memory.map(traffic_module::kScratchFloor, scratch.data(), scratch.size());
    std::array<std::uint8_t, 64 * 16> arena{};
    const float unit[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(arena.data(), unit, 64);
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    PcRaceContext race{memory, stack, nullptr, nullptr};
    traffic_module::T t(race);
    const std::uint32_t R = 0x300000, P = 0x301000, S = 0x302000, depth = 0x303000, point = 0x303010,
                        force = 0x303020;
    try {
        for (int round = 0; round < 60; ++round) {
            const std::uint32_t mask = t.contact_517770(R, P, S, depth, static_cast<std::uint32_t>(round));
            if (t.contact_point_517a40(R, P, S, mask, point) != 0) {
                t.impulse_517d90(R, P, point, force);
                t.force_516f20(R, force, point);
            }
            t.force_516fa0(R, force, P, point);
            t.integrate_5170d0(R);
        }
    } catch (const std::exception&) {
    }
    if (t.scratch != traffic_module::kScratchTop || stack.depth != 0) __builtin_trap();

    // The movable: body block at +0x80, contact table at +0x170 (its count
    // from the input), step counter at +0x3F0, type at +0x5C.
    std::vector<std::uint8_t> work(0x500, 0), types(20 * 256, 0), constants2(0x28, 0);
    std::memcpy(work.data() + 0x80, r.data(), r.size());
    std::memcpy(work.data() + 0x170, table.data(), table.size());
    std::uint8_t tail[8] = {};
    if (size > kNeed) std::memcpy(tail, data + kNeed, std::min<std::size_t>(8, size - kNeed));
    std::memcpy(work.data() + 0x3F0, tail, 4);
    work[0x5C] = tail[4];
    const bool ground = (tail[5] & 1u) == 0;
    std::memcpy(constants2.data(), data, constants2.size());
    memory.map(0x310000, work.data(), work.size());
    memory.map(0x6817C0, types.data(), types.size());
    memory.map(0x5C4028, constants2.data(), constants2.size());
    race.service = [&](const PcRaceCall& c) -> std::uint32_t {
        if (c.address == 0x43EB60) {
            memory.putf(c.args[1] + 4, 0.0f);
            memory.put32(c.args[2], ground ? 0u : 0xFFFFFFFFu);
            return 0;
        }
        if (c.address == 0x43D1D0) {
            const float tri[9] = {0, 0, 0, 1, 0, 0, 1, 0, 1};
            for (std::uint32_t i = 0; i < 9; ++i) memory.putf(c.args[2 + i / 3] + 4 * (i % 3), tri[i]);
            return 0;
        }
        throw std::logic_error("fuzz: unanswered call");
    };
    try {
        for (int round = 0; round < 60; ++round) t.movable_step_4abce0(0x310000);
    } catch (const std::exception&) {
    }
    // Every exit gives the scratch and the matrices back.
    if (t.scratch != traffic_module::kScratchTop || stack.depth != 0) __builtin_trap();
    return 0;
}
