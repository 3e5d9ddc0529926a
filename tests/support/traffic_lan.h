// Network cars on the contact course: the player and n - 1 LAN cars, each
// with its LAN slot, one newest state in its history and a flat course lane
// under them in guest memory for the road height, which the bulk set runs
// itself (the matrix stack, the area matrix and the plane's vector routines
// answered, the area's transform the identity); a tick runs every LAN car's control 0x4A60D0 and the network
// contact pass 0x4F9EA0 through the LAN-car entry.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "bridge/translated_bridge.h"
#include "support/course_builder.h"
#include "support/road_height_callees.h"
#include "support/traffic_contact.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_wrappers.h"

namespace velora::test_support {

struct LanCars : ContactCourse {
    static constexpr u32 kWorkBytes = 4336;
    static constexpr std::pair<u32, u32> kPassBlocks[] = {{0x799B30, 60 * 32}, {0x79FB48, 32}};
    static constexpr u32 kCourse = 0x0E000000;
    u32 kCars;
    CourseWorldFixture course;
    static u32 work(u32 k) { return k == 0 ? kPlayer : car(k - 1); }
    // The collision pass's call service: the pause flag 0x46C500 reads 0, a
    // contact hit 0x476260 goes to the traffic twin, the rest to the race.
    u32 pass_service(const platform::PcRaceCall& c) {
        if (c.address == 0x46C500) return 0;
        if (c.address == 0x476260) {
            t.hit_476260(c.args[0], c.args[1]);
            return 0;
        }
        return race.service(c);
    }
    explicit LanCars(u32 cars) : kCars(cars) {
        block(0x7D8000, 0x1000);
        block(0x7DD000, 0x16000);
        block(0x850000, 0x1000);
        memory.put32(0x780258, 4);
        memory.put32(0x78026C, 16);
        memory.put32(0x680AD4, kCars);
        memory.put32(0x7F1938, 100);
        memory.putf(0x628064, 0.5f);
        memory.putf(0x62806C, 1.0f);
        memory.putf(0x6282C0, 10430.378f);
        memory.putf(0x6280E8, 0.5f);  // the LAN car correction's across blend
        memory.putf(0x628254, 9.58738e-5f);
        // Model 0's shape: a flat geometry for the settling.
        memory.put32(0x650500, 0x650800);
        memory.put32(0x650800, 0x650900);
        memory.put32(0x650900, 0x650C00);
        for (u32 s = 0; s < 32; ++s) memory.put8(0x79FB48 + s, s >= 8 + kCars ? 0 : 2);
        for (u32 k = 0; k < kCars; ++k) {
            const u32 w = work(k);
            memory.put32(w + 0x1054, k);
            for (u32 at : {3540u, 2792u, 3168u}) memory.put32(w + at, 410);
            memory.put8(w + 16, static_cast<std::uint8_t>(k));
            putv(w + 20, 4.0f + 3.0f * static_cast<float>(k), 0.0f, 10.0f * static_cast<float>(k));
            const u32 history = 0x7EE240 + 2304 * k;
            for (u32 r = 0; r < 64; ++r) memory.put32(history + 36 * r, 0x7FFF);
            memory.put32(history + 36 * 3, 99);
            memory.putf(history + 36 * 3 + 4, 4.0f + 3.0f * static_cast<float>(k));
            memory.putf(history + 36 * 3 + 8, 10.0f * static_cast<float>(k) + 1.0f);
            memory.putf(history + 36 * 3 + 16, 1.0f);
            memory.put32(history + 36 * 3 + 32, static_cast<u32>(10 * k) << 8);
        }
        // Lane 0: x -24 to 32, z 56 to -24 at height 0, twenty runs.
        CourseLanePlan lane;
        lane.left_x = -24.0f, lane.start_z = 56.0f;
        lane.runs.resize(20, CourseRunPlan{1, 14});
        course.admit(0, lane);
        block(kCourse, 4 * kGuestCourseLaneBytes + 64);
        lay_course_in_guest(course.tables(), memory, kCourse);
        for (u32 i = 0; i < 16; ++i) memory.putf(kCourse + 4 * kGuestCourseLaneBytes + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
        memory.putf(0x599420, 3072.0f);  // the collision grid's half width
        for (u32 x86 : {0x409EF0u, 0x40A010u, 0x40A170u}) answer(x86, 0);
        answer(0x44BEA0, kCourse + 4 * kGuestCourseLaneBytes);
        const auto copy = [this](const platform::PcRaceCall& c) {
            for (u32 i = 0; i < 12; i += 4) memory.put32(c.args[0] + i, memory.u32(c.args[1] + i));
            return 0u;
        };
        answers[0x40A840] = copy;  // into the area and back out: the identity
        answers[0x40A7D0] = copy;
        answers[0x40EF70] = [this](const platform::PcRaceCall& c) { return answer_vector_subtract(memory, c); };
        answers[0x40EFF0] = [this](const platform::PcRaceCall& c) { return answer_vector_cross(memory, c); };
        answers[0x449390] = answer_abs;
        answers[0x43E3B0] = [this](const platform::PcRaceCall& c) {
            memory.putf(c.args[0] + 20, 0.0f);
            putv(c.args[0] + 24, 0.0f, 1.0f, 0.0f);
            putv(c.args[0] + 36, -4.0f, 0.0f, 0.0f);
            putv(c.args[0] + 48, 4.0f, 0.0f, 0.0f);
            putv(c.args[0] + 60, -4.0f, 0.0f, 1.0f);
            putv(c.args[0] + 72, 4.0f, 0.0f, 1.0f);
            return 1u;
        };
        // The guest printf (the diagnostic lines) among them.
        for (u32 x86 : {0x4A4010u, 0x504E70u, 0x4A2400u, 0x4A2910u, 0x4A2EE0u, 0x44BDD0u, 0x580F92u})
            if (answers.find(x86) == answers.end()) answer(x86, 0);
    }
    // What the contact pass reads and writes: every car's work, the pair
    // table and the slot kinds; taken and put back so that two passes can
    // start from the same bytes.
    std::vector<std::uint8_t> pass_bytes() const {
        std::vector<std::uint8_t> out;
        for (u32 k = 0; k < kCars; ++k) {
            const driving::Bytes b = memory.bytes(work(k), kWorkBytes);
            out.insert(out.end(), b.data, b.data + kWorkBytes);
        }
        for (const auto& [at, n] : kPassBlocks) {
            const driving::Bytes b = memory.bytes(at, n);
            out.insert(out.end(), b.data, b.data + n);
        }
        return out;
    }
    void restore_pass_bytes(const std::vector<std::uint8_t>& bytes) {
        std::size_t at = 0;
        for (u32 k = 0; k < kCars; ++k, at += kWorkBytes)
            std::memcpy(memory.bytes(work(k), kWorkBytes).data, bytes.data() + at, kWorkBytes);
        for (const auto& [block_at, n] : kPassBlocks) {
            std::memcpy(memory.bytes(block_at, n).data, bytes.data() + at, n);
            at += n;
        }
    }
    // The bodies' frames made fresh: the guest stack the translations' locals
    // live on and the native scratch the twins' locals live on, each zeroed
    // where mapped. A native frame starts zeroed as it is reserved; a
    // translation's takes what the stack held, so a local the game leaves
    // unset (the last corner entry of a contact record, which the record's
    // clear skips) would read the words an earlier run's frames left there.
    void fresh_frames() {
        for (const auto& [at, n] : {std::pair<u32, u32>{platform::kGuestStackBase, platform::kGuestStackSize},
                                    {platform::traffic_module::kScratchFloor,
                                     platform::traffic_module::kScratchTop - platform::traffic_module::kScratchFloor}})
            if (memory.find(at, n) != nullptr) std::memset(memory.bytes(at, n).data, 0, n);
    }
    void tick() {
        for (u32 k = 1; k < kCars; ++k) {
            u32 result = 0;
            const u32 args[1] = {work(k)};
            platform::traffic_network_call(race, 0x4A60D0, 0, args, 1, result);
        }
        u32 result = 0;
        platform::traffic_network_call(race, 0x4F9EA0, 0, nullptr, 0, result);
    }
};

}  // namespace velora::test_support
