// The bulk set's instance of the LAN race's collision pass beside the
// traffic's own pass, on the LAN contact course of the traffic support: the
// pass's callees outside the bulk set answered by the network-car set behind
// it (the same bodies) and then by the course's answers, every car work and
// event record compared frame by frame for 600 frames; the participant
// table's refusals and the box count's hold for this instance too.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "support/guest_ranges.h"
#include "support/traffic_lan.h"
#include "translated/bulk/bulk_set.h"
#include "translated/network_cars/network_cars_set.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using test_support::LanCars;
using u32 = std::uint32_t;

// Byte offsets into one car's work record, added to `work(k)`. The fields differ in width: kNumber
// is written as a single byte, kFlags as a 32-bit word, the others as floats.
constexpr u32 kFlags = 4, kNumber = 16, kPos = 20, kPrevPos = 364, kVel = 32, kSpeed = 452, kCrashTime = 712;

// Member order matters here: `cars` is built from the addresses of `lan.stack` and `seed`, so both
// must be declared above it. The service lambda captures `this`, and the modules hold pointers
// into the rig, so a copied or moved rig would still point at the old one.
struct BulkPassRig {
    LanCars lan;
    u32 seed = 0;
    platform::TranslatedModule cars = platform::network_cars_module(&lan.stack, &seed);
    platform::TranslatedModule module;
    platform::PcCallService service = [this](const platform::PcRaceCall& c) -> u32 { return lan.pass_service(c); };
    std::array<std::uint8_t, 0x100> trace{};
    std::array<platform::TranslatedCodeData, 2> code_data{};

    explicit BulkPassRig(u32 n) : lan(n) {
        trace.fill(2);
        trace[6] = 0;
        code_data = {{{0x4F76D0, 0x100, trace.data()}, {0, 0, nullptr}}};
        cars.code_data = code_data.data();
        // Calls start in the bulk set, with the network-car set chained behind it. Both use one
        // matrix stack and one seed, so state carries across a call from one set to the other.
        module.functions = platform::bulk_functions;
        module.pops = platform::bulk_pops_table();
        module.code_data = code_data.data();  // the chained set reads through the module it runs under
        module.matrix_stack = &lan.stack;
        module.rand_seed = &seed;
        module.next = &cars;
        lan.block(platform::kGuestStackBase, platform::kGuestStackSize);
        lan.block(0x89B560, 0x20);
        // Only addresses the course has no answer for get 0, so its own answers survive.
        for (const u32 x86 : {0x55A930u, 0x45C440u, 0x476260u})
            if (lan.answers.find(x86) == lan.answers.end()) lan.answer(x86, 0);
        // Each car starts with one body; the refusal test raises this byte to 3 on one car.
        for (u32 k = 0; k < n; ++k) lan.memory.put8(LanCars::work(k) + 821, 1);
    }
    std::vector<std::uint8_t> snapshot() const { return lan.pass_bytes(); }
    void restore(const std::vector<std::uint8_t>& bytes) { lan.restore_pass_bytes(bytes); }
    // Both passes from the same bytes; true when both refused. The native
    // pass's state is left. With `writes`, the bulk pass's whole guest
    // difference too.
    bool both(const std::string& what, const test_support::GuestWrites* writes = nullptr) {
        const std::vector<std::uint8_t> before = snapshot();
        // The guest stack is cleared before the difference baseline is taken, so the pass starts
        // without leftovers from the previous one and the clearing itself does not count as a
        // write.
        std::memset(lan.memory.bytes(platform::kGuestStackBase, platform::kGuestStackSize).data, 0,
                    platform::kGuestStackSize);
        bool bulk_refused = false;
        const auto whole = test_support::GuestDiff::writable(lan.memory);
        try {
            platform::TranslatedRegisters registers{};
            platform::translated_call_list(lan.memory, service, module, 0x4F9EA0, registers, {});
        } catch (const std::exception& e) {
            bulk_refused = true;
            // A refusal has to name the routine, so an exception that doesn't mention it fails the
            // test.
            EXPECT_NE(std::string(e.what()).find("4F9EA0"), std::string::npos) << what << ": " << e.what();
        }
        EXPECT_EQ(lan.stack.depth, 0) << what;
        // The write check has to come before `restore`, which changes guest memory itself.
        if (writes != nullptr) { EXPECT_TRUE(whole.wrote(*writes)) << what; }
        const std::vector<std::uint8_t> translated = snapshot();
        restore(before);
        bool native_refused = false;
        try {
            u32 result = 0;
            EXPECT_TRUE(platform::traffic_network_call(lan.race, 0x4F9EA0, 0, nullptr, 0, result));
        } catch (const std::exception&) {
            native_refused = true;
        }
        // The depth is put back by hand after a native refusal, since the next bulk run is
        // expected to end at zero.
        if (native_refused) lan.stack.depth = 0;
        EXPECT_EQ(bulk_refused, native_refused) << what;
        if (!native_refused) {
            const std::vector<std::uint8_t> native = snapshot();
            // Only the first differing byte is reported. Its index is split by the 4336-byte
            // record size: byte 9000 reads as car 2 +328.
            for (std::size_t i = 0; i < native.size(); ++i)
                if (native[i] != translated[i]) {
                    ADD_FAILURE() << what << ": byte " << i << " (car " << i / 4336 << " +" << i % 4336 << ")";
                    break;
                }
        }
        return native_refused && bulk_refused;
    }
    u32 work(u32 k) const { return LanCars::work(k); }
};

TEST(BulkLanCarPass, RefusalsHoldForTheBulkInstance) {
    for (const auto& [name, bad] : std::vector<std::pair<std::string, int>>{{"participant 8", 0}, {"count 9", 1}, {"fine", 2}, {"three boxes", 3}}) {
        BulkPassRig r(2);
        for (u32 k = 0; k < 2; ++k) {
            r.lan.memory.put32(r.work(k) + kFlags, 1);
            r.lan.putv(r.work(k) + kPrevPos, 0, 0, 4.0f * static_cast<float>(k));
            // Car 0 stays at z 0 while car 1 comes from z 4 to z 1.5, with opposed velocities, so
            // the cars are closing on each other.
            r.lan.putv(r.work(k) + kPos, 0, 0, 1.5f * static_cast<float>(k));
            r.lan.putv(r.work(k) + kVel, 0, 0, k == 0 ? 0.5f : -0.5f);
            r.lan.memory.putf(r.work(k) + kSpeed, 0.5f);
        }
        // The valid count goes in first and each case then spoils one value. A fresh rig per case
        // keeps a bad value from reaching the next.
        r.lan.memory.put32(0x680AD4, 2);
        if (bad == 0) r.lan.memory.put8(r.work(1) + kNumber, 8);
        if (bad == 1) r.lan.memory.put32(0x680AD4, 9);
        if (bad == 3) r.lan.memory.put8(r.work(1) + 821, 3);
        // A car of three bodies is refused before anything is written.
        const test_support::GuestWrites none;
        EXPECT_EQ(r.both(name, bad == 3 ? &none : nullptr), bad != 2) << name;
    }
}

TEST(BulkLanCarPass, SevenCarsDrivenIntoEachOtherFor600Frames) {
    BulkPassRig r(7);
    r.lan.memory.put32(0x680AD4, 7);
    r.lan.answer(0x45C440, 20);
    r.lan.memory.putf(0x5B440C, 0.05f);
    std::array<std::array<float, 3>, 7> prev{};
    u32 contacts = 0;
    for (u32 frame = 0; frame < 600; ++frame) {
        for (u32 k = 0; k < 7; ++k) {
            const u32 w = r.work(k);
            // 0.8975979 is a seventh of a full turn, which spaces the cars evenly. The ring turns
            // 0.013 radians a frame, a little over one turn in 600 frames.
            const float angle = 0.8975979f * static_cast<float>(k) + 0.013f * static_cast<float>(frame);
            // The radius swings between 0.5 and 4.5, out of phase from car to car, so the cars
            // repeatedly crowd the centre and cross paths.
            const float radius = 2.5f + 2.0f * std::sin(0.07f * static_cast<float>(frame) + static_cast<float>(k));
            const std::array<float, 3> p = {radius * std::cos(angle), 0.0f, radius * std::sin(angle)};
            // Without this, the first frame would give every car a jump from the origin as its
            // velocity.
            if (frame == 0) prev[k] = p;
            r.lan.putv(w + kPrevPos, prev[k][0], prev[k][1], prev[k][2]);
            r.lan.putv(w + kPos, p[0], p[1], p[2]);
            r.lan.putv(w + kVel, p[0] - prev[k][0], 0.0f, p[2] - prev[k][2]);
            r.lan.memory.putf(w + kSpeed, 0.05f + std::hypot(p[0] - prev[k][0], p[2] - prev[k][2]));
            // 10430.378 is 65536 / 2π, so a full turn fills 16 bits. The angle passes one turn,
            // and going through int makes it wrap: 7 radians gives 73012, stored as 7476.
            // Converting an out-of-range float straight to 16 bits would be undefined.
            const auto heading = static_cast<std::uint16_t>(static_cast<int>(angle * 10430.378f));
            // The old heading is saved before the next line overwrites it.
            r.lan.memory.put16(w + 382, r.lan.memory.u16(w + 46));
            r.lan.memory.put16(w + 46, heading);
            // Only the low two bits are replaced: cars 0, 3 and 6 get 1, cars 1 and 4 get 3, cars
            // 2 and 5 get 0. The other flags carry over from the previous frame's pass.
            r.lan.memory.put32(w + kFlags, (r.lan.memory.u32(w + kFlags) & ~3u) | (k % 3 == 0 ? 1u : k % 3 == 1 ? 3u : 0u));
            r.lan.memory.putf(w + kCrashTime, 0.0f);
            r.lan.memory.put16(w + 4144, static_cast<std::uint16_t>(k % 2));
            prev[k] = p;
        }
        r.both("frame " + std::to_string(frame));
        // Each frame builds on the state the last one left, so the run stops at the first
        // difference.
        if (::testing::Test::HasFailure()) break;
        for (u32 k = 0; k < 7; ++k) contacts += (r.lan.memory.u32(r.work(k) + kFlags) & 0x100000u) != 0;
    }
    // Counted per car and frame, out of 4200. This keeps the comparison from succeeding on a
    // course where the cars hardly ever touch.
    EXPECT_GT(contacts, 50u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
