// The traffic router's rows over the race's host records, for the traffic
// differential target: the LAN group's flag-B agreement 0x455670 and race
// variant 9's last rank 0x4B00F0 and rival start speed 0x4B01A0. The native
// row answers from the runtime context (the LAN car block, variant 9's
// records and the player's car work), the bulk set's routine from guest
// memory; one state is laid into both from the input and what the caller
// reads is compared: EAX, or for the start speed the float the translation
// leaves in ST0 against the bits the native row answers.
//
// Input after byte 0: word A (1) the laid flag word or last rank, word B
// (5) the speed handed in, byte 9 the rank (0 to 7: one past the factor
// table), byte 10 the variant's state (0 to 7: 5 is a race running), byte
// 11 the start flag, word C (12) the player car's speed per frame.
#pragma once

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "race_core/race_variants.h"
#include "support/translated_fixture.h"
#include "support/twin_rulings_traffic.h"
#include "traffic/traffic_rig.h"
#include "translated/bulk/bulk_set.h"

namespace twins_traffic_router {

using u8 = std::uint8_t;
using u32 = std::uint32_t;

inline constexpr u32 kRows[] = {0x455670, 0x4B00F0, 0x4B01A0};
inline constexpr u32 kFlagBAll = 0x7DF1A4, kCarBlock = 0x7DE418, kLastRank = 0x68625C, kState = 0x8421C0,
                     kStartFlag = 0x8421C4, kRankFactors = 0x686274, kPlayerTable = 0x799D18, kPlayerCar = 0x0C100000,
                     kCarSpeed = 452, kBaseFactor = 0x5B43C8, kIdleSpeed = 0x619A34;

inline u32 word_of(const u8* data, std::size_t size, std::size_t at) {
    u32 v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        if (at + i < size) v |= u32{data[at + i]} << (8 * i);
    return v;
}

struct Answer {
    bool refused = false;
    std::string why;
    u32 value = 0;
};

// The bulk set over the guest blocks the three routines read, with the
// game's image values: the rank factors, 0.95 and the speed outside a race
// (the word 0).
struct Guest {
    velora::test::TranslatedFixture f{velora::platform::bulk_functions, velora::platform::bulk_pops_table()};
    Guest() {
        f.block(0x7DE000, 0x2000);
        f.block(0x686000, 0x1000);
        f.block(0x842000, 0x1000);
        f.block(0x799000, 0x1000);
        f.block(kPlayerCar, 0x1000);
        const float factors[] = {0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f};
        for (u32 i = 0; i < 7; ++i) f.memory.putf(kRankFactors + 4 * i, factors[i]);
        std::vector<u8> base(4), idle(4, 0);
        const float b = 0.95f;
        std::memcpy(base.data(), &b, 4);
        f.image(kBaseFactor, base);
        f.image(kIdleSpeed, idle);
        f.put32(kPlayerTable, kPlayerCar);
    }
};

[[noreturn]] inline void report(u32 x86, const Answer& n, const Answer& t, u32 rank, u32 state, u32 flag) {
    std::fprintf(stderr,
                 "twins_traffic: router row 0x%X differs: native %s %s answer 0x%X, translation %s %s answer 0x%X; "
                 "rank %u state %u start flag %u\n",
                 x86, n.refused ? "refused" : "ran", n.why.c_str(), n.value, t.refused ? "refused" : "ran",
                 t.why.c_str(), t.value, rank, state, flag);
    __builtin_trap();
}

inline int router_input(const u8* data, std::size_t size, u8 pick) {
    static Guest guest;
    static velora::test_support::TrafficRig rig;
    const u32 x86 = kRows[(data[0] - pick) % (sizeof kRows / sizeof kRows[0])];
    const u32 a = word_of(data, size, 1), speed = word_of(data, size, 5), car_speed = word_of(data, size, 12);
    const u32 rank = (size > 9 ? data[9] : 0) % 8, state = (size > 10 ? data[10] : 0) % 8;
    const u8 flag = size > 11 ? data[11] : 0;

    velora::platform::NativeRuntimeContext& c = rig.context;
    velora::driving::Bytes::store32(c.race.car_world.car_block_7de418.data() + (kFlagBAll - kCarBlock), a);
    velora::platform::Variant9& v9 = velora::platform::variant9(c);
    v9.set_block_word(kLastRank, a);
    v9.active = flag;
    c.race.manager.variant9_state = state;
    velora::driving::Bytes::store32(c.frontend.g_7804b0.data() + kCarSpeed, car_speed);
    velora::test::TranslatedFixture& f = guest.f;
    f.put32(kFlagBAll, a);
    f.put32(kLastRank, a);
    f.put32(kState, state);
    f.put8(kStartFlag, flag);
    f.put32(kPlayerCar + kCarSpeed, car_speed);
    f.calls.clear();

    Answer n, t;
    try {
        n.value = x86 == 0x4B01A0 ? rig.call(x86, {speed, rank}) : rig.call(x86, {});
    } catch (const std::exception& e) {
        n.refused = true;
        n.why = e.what();
    }
    try {
        const velora::test::TranslatedFixture::Result r =
            x86 == 0x4B01A0 ? f.run(x86, 0, {speed, rank}) : f.run(x86, 0, {});
        // The start speed answers on the x87 stack, which its caller stores
        // as the car's speed.
        t.value = x86 == 0x4B01A0 ? std::bit_cast<u32>(static_cast<float>(r.st0)) : r.eax;
        if (x86 == 0x4B01A0 && r.fpu_top != 7) throw std::runtime_error("the start speed left no value in ST0");
    } catch (const std::exception& e) {
        t.refused = true;
        t.why = e.what();
    }
    if (!f.calls.empty()) {
        t.refused = true;
        t.why = "called out";
    }
    if (velora::test_support::traffic_rulings::start_speed_rank_past_table(x86, state, flag, rank)) {
        if (!n.refused || t.refused) report(x86, n, t, rank, state, flag);
        return 0;
    }
    if (n.refused != t.refused || (!n.refused && n.value != t.value)) report(x86, n, t, rank, state, flag);
    return 0;
}

}  // namespace twins_traffic_router
