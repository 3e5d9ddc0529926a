// A LAN car's tick 0x4A60D0 for the traffic differential target, over the
// LAN contact course (tests/support/traffic_lan.h: the player and one LAN
// car, its newest state in its history, a flat lane laid both as the
// installed course world and as the guest lane tables). The network-car set
// runs the road info 0x43E3B0 within itself over the guest tables; the
// traffic runtime's body asks its service, which answers as the router does,
// from the installed world's views of the same course. The translation's
// settling call 0x46E4B0 runs the traffic's own part, as the network-car
// call filter hands it. What a caller then reads is compared: refusal, the
// car's common steps and console lines it calls out (order and arguments),
// and every block the tick may write.
//
// Input after byte 0: byte 1 flags (bit 0 the newest state predicts a place
// off the road, bit 1 it says to take its place at once, bit 2 it is one
// frame older, bit 3 there is none), signed steps from the laid car at bytes
// 2 to 13: the car's x, z and y, its velocity x, z and y, its speed, the
// state's x, z, x rate, z rate and yaw; bytes 14 to 17 the along-road blend,
// the margin, the across blend and the across margin; byte 18 the model
// kind; bytes 19 and 20 the state's road word (its position, its course
// type); byte 21 the car's road probe hint (0xFF: none); from byte 24
// five-byte ops, each a field (of kFields, by index) and the raw word laid
// there.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/synthetic_image.h"
#include "support/traffic_lan.h"
#include "support/twin_rulings_traffic.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_wrappers.h"
#include "translated/network_cars/network_cars_set.h"
#include "vehicle/road_info.h"
#include "twins_traffic_marks.h"

namespace twins_traffic_lan_cars {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using velora::test_support::LanCars;
namespace platform = velora::platform;

inline constexpr u32 kCar = 0x7815A0, kHistory = 0x7EE240 + 2304, kState = kHistory + 36 * 3;
inline constexpr u32 kPrintf = 0x580F92;
// What a caller of the tick sees it call: the car's common steps and the
// console line.
inline constexpr u32 kSeen[] = {0x4A4010, 0x504E70, 0x4A2400, 0x4A2650, 0x4A2910, 0x4A2EE0, kPrintf};

// The fields the raw ops reach: the car's place, velocity, speed, flags,
// model and probe, the state's words and the image constants of the step
// (not the length floor of the unit vector, which the native body holds as
// its constant), then the car's angles and the two vectors whose previous
// values the tick keeps.
inline constexpr u32 kFields[] = {
    kCar + 20,     kCar + 24,     kCar + 28,     kCar + 32,     kCar + 36,     kCar + 40,     kCar + 452,
    kCar + 8,      kCar + 16,     kCar + 92,     kCar + 96,     kCar + 100,    kState,        kState + 4,
    kState + 8,    kState + 12,   kState + 16,   kState + 20,   kState + 24,   kState + 28,   kState + 32,
    0x7F1938,      0x62813C,      0x6280EC,      0x6280E8,      0x6281C0,      kCar + 44,     kCar + 48,
    kCar + 728,    kCar + 736,    kCar + 744,
};

// The set's code data for a car rig: the rival reaction's table (no
// reaction at 6, the rest 2) from the rig rather than an image.
inline void lay_reaction_table(platform::TranslatedModule& module, std::array<u8, 0x100>& table,
                               std::array<platform::TranslatedCodeData, 2>& code_data) {
    table.fill(2);
    table[6] = 0;
    code_data = {{{0x4F76D0, 0x100, table.data()}, {0, 0, nullptr}}};
    module.code_data = code_data.data();
}

// The game's length floor of the unit vector (a double), which the native
// bodies hold as a constant and the translations read.
inline void put_length_floor(platform::PcRaceMemory& m) {
    const double floor = 0.0001;
    m.put32(0x6282A8, static_cast<u32>(std::bit_cast<std::uint64_t>(floor)));
    m.put32(0x6282AC, static_cast<u32>(std::bit_cast<std::uint64_t>(floor) >> 32));
}

// The blocks a car rig compares: every writable block but the guest stack
// and the native scratch, whose frames are a body's own locals (the
// translation's and the native's), and any the caller compares otherwise.
inline std::vector<std::vector<u8>*> compared_blocks(LanCars& lan, std::initializer_list<const u8*> also = {}) {
    const u8* stack = lan.memory.bytes(platform::kGuestStackBase, 1).data;
    const u8* scratch = lan.memory.bytes(platform::traffic_module::kScratchFloor, 1).data;
    std::vector<std::vector<u8>*> out;
    for (auto& b : lan.blocks) {
        if (b.data() == stack || b.data() == scratch) continue;
        if (std::find(also.begin(), also.end(), b.data()) != also.end()) continue;
        out.push_back(&b);
    }
    return out;
}

// The car's placement runs the bulk set's routines, whose code data comes
// from the image: the default synthetic image, installed before any input
// (the target's start) so that every pair of the target runs over the same
// one and the tables the image sets are the same for every fixture.
inline bool image_installed = false;

struct TickRig {
    LanCars lan{2};
    u32 seed = 0;
    platform::TranslatedModule module = platform::network_cars_module(&lan.stack, &seed);
    platform::PcCallService service = [this](const platform::PcRaceCall& c) -> u32 {
        if (c.address == 0x46E4B0)
            return platform::traffic_control_part(lan.race, c.address, c.args[0], c.args[1], c.args[2]);
        return lan.race.service(c);
    };
    // The set's code data (the rival reaction's table, which the tick does
    // not read) from the rig rather than an image, as the pass's rig lays it.
    std::array<u8, 0x100> table{};
    std::array<platform::TranslatedCodeData, 2> code_data{};
    std::vector<std::vector<u8>*> compared;
    // Taken, put back and compared where writes marked them
    // (twins_traffic_marks.h); the matrix stack as the rig was made.
    twins_traffic_marks::Blocks marked;
    std::vector<u8> base_stack;
    // The laid state and what each body left, kept from input to input.
    twins_traffic_marks::Shot laid, translated_left, native_left;

    TickRig() {
        lay_reaction_table(module, table, code_data);
        lan.block(platform::kGuestStackBase, platform::kGuestStackSize);
        lan.block(0x89B560, 0x20);
        // The set's own road info turns the lane's normal into the world:
        // the lane is flat.
        lan.answers[0x43D390] = [this](const platform::PcRaceCall& c) -> u32 {
            lan.putv(c.args[2], 0.0f, 1.0f, 0.0f);
            return c.args[2];
        };
        // The road info as the router answers it, from the installed world.
        lan.answers[0x43E3B0] = [this](const platform::PcRaceCall& c) -> u32 {
            const velora::driving::CourseWorldTables tables = lan.course.tables();
            velora::driving::PcRoadInfoContext road{&tables, &lan.course.stack, 0.0f, 0.0f};
            return static_cast<u32>(velora::driving::pc_get_cs_road_info_by_cs_len(
                lan.memory.bytes(c.args[0], 100), lan.memory.bytes(c.args[1], 16), static_cast<int>(c.args[2]), road));
        };
        // The angles and the two vectors the tick keeps as the previous
        // tick's, each unlike the kept copies it overwrites.
        lan.memory.put16(kCar + 44, 0x0123);
        lan.memory.put16(kCar + 46, 0x4567);
        lan.memory.put16(kCar + 48, 0x89AB);
        for (u32 i = 0; i < 24; i += 4) lan.memory.putf(kCar + 728 + i, 1.5f + static_cast<float>(i));
        // Models 0 to 7 turn their wheels (a wheel-spin divisor each; the
        // others, 0, give a spin out of range, which turns nothing).
        for (u32 i = 0; i < 8; ++i) lan.memory.putf(0x650508 + 68 * i, 0.5f + 0.25f * static_cast<float>(i));
        // The step's margins and the length floor (a double) at the game's
        // kind of values.
        lan.memory.putf(0x62813C, 0.1f);
        lan.memory.putf(0x6281C0, 0.5f);
        put_length_floor(lan.memory);
        compared = compared_blocks(lan);
        track();
    }
    // The compared blocks and the matrix stack as they stand made the base.
    void track() {
        marked.track(compared);
        base_stack = stack_bytes();
    }
    // The matrix stack as a caller reads it: its depth and the slots up to
    // it (the slots above are free: a push there is a body's local).
    std::vector<u8> stack_bytes() const {
        const std::size_t used = 64 * static_cast<std::size_t>(std::clamp(lan.stack.depth + 1, 1, 16));
        std::vector<u8> out(lan.arena.begin(), lan.arena.begin() + static_cast<std::ptrdiff_t>(used));
        out.push_back(static_cast<u8>(lan.stack.depth));
        return out;
    }
    void put_stack(const std::vector<u8>& bytes) {
        std::memset(lan.arena.data(), 0, lan.arena.size());
        std::memcpy(lan.arena.data(), bytes.data(), bytes.size() - 1);
        lan.stack.depth = 0;
        lan.calls.clear();
    }
    void take(twins_traffic_marks::Shot& to) {
        marked.take(to);
        to.extra = stack_bytes();
    }
    // Each body runs from fresh frames (LanCars::fresh_frames).
    void put(const twins_traffic_marks::Shot& from) {
        marked.put(from);
        put_stack(from.extra);
        lan.fresh_frames();
    }
    void put_base() {
        marked.put_base();
        put_stack(base_stack);
        lan.fresh_frames();
    }
};

struct Seen {
    u32 address = 0;
    u32 arg = 0;
    bool operator==(const Seen&) const = default;
};

struct Outcome {
    bool refused = false;
    std::string why;
    std::vector<Seen> calls;
    twins_traffic_marks::Shot* bytes = nullptr;
};

inline u8 byte_of(const u8* data, std::size_t size, std::size_t at) { return at < size ? data[at] : 0; }
inline float step(const u8* data, std::size_t size, std::size_t at, float unit) {
    return static_cast<float>(static_cast<std::int8_t>(byte_of(data, size, at))) * unit;
}

inline void lay(TickRig& r, const u8* data, std::size_t size) {
    platform::PcRaceMemory& m = r.lan.memory;
    const u8 flags = byte_of(data, size, 1);
    const auto add = [&](u32 at, float v) { m.putf(at, m.f32(at) + v); };
    add(kCar + 20, step(data, size, 2, 0.5f));
    add(kCar + 28, step(data, size, 3, 0.5f));
    add(kCar + 24, step(data, size, 4, 0.25f));
    add(kCar + 32, step(data, size, 5, 0.25f));
    add(kCar + 40, step(data, size, 6, 0.25f));
    add(kCar + 36, step(data, size, 7, 0.25f));
    add(kCar + 452, step(data, size, 8, 1.0f));
    add(kState + 4, step(data, size, 9, 0.5f) + ((flags & 1) != 0 ? 500.0f : 0.0f));
    add(kState + 8, step(data, size, 10, 0.5f));
    add(kState + 12, step(data, size, 11, 0.125f));
    add(kState + 16, step(data, size, 12, 0.125f));
    add(kState + 20, step(data, size, 13, 256.0f));
    if ((flags & 2) != 0) m.put8(kState + 28, m.u8(kState + 28) | 1);
    if ((flags & 4) != 0) m.put32(kState, 98);
    if ((flags & 8) != 0) m.put32(kState, 0x7FFF);
    m.putf(0x62813C, static_cast<float>(byte_of(data, size, 14)) / 255.0f);
    m.putf(0x6280EC, static_cast<float>(byte_of(data, size, 15)) / 64.0f);
    m.putf(0x6280E8, static_cast<float>(byte_of(data, size, 16)) / 255.0f);
    m.putf(0x6281C0, static_cast<float>(byte_of(data, size, 17)) / 64.0f);
    m.put8(kCar + 17, byte_of(data, size, 18) % 32);
    m.put32(kState + 32, (u32{byte_of(data, size, 20)} << 30) | (u32{byte_of(data, size, 19)} << 8));
    const u8 hint = byte_of(data, size, 21);
    m.put32(kCar + 92, hint == 0xFF ? 0xFFFFFFFFu : hint % 8);
    for (std::size_t at = 24; at + 5 <= size; at += 5) {
        u32 w;
        std::memcpy(&w, data + at + 1, 4);
        m.put32(kFields[data[at] % (sizeof kFields / sizeof kFields[0])], w);
    }
}

inline std::vector<Seen> seen(const TickRig& r) {
    std::vector<Seen> out;
    for (const platform::PcRaceCall& c : r.lan.calls)
        for (const u32 x86 : kSeen)
            if (c.address == x86) out.push_back({c.address, c.count > 0 ? c.args[0] : 0});
    return out;
}

template <class Body>
Outcome run(TickRig& r, twins_traffic_marks::Shot& left, Body&& body) {
    Outcome o;
    try {
        body();
    } catch (const std::exception& e) {
        o.refused = true;
        o.why = e.what();
    }
    o.calls = seen(r);
    r.take(left);
    o.bytes = &left;
    return o;
}

// The guest address of a compared block's byte.
inline u32 guest_of(const TickRig& r, std::size_t block, std::size_t at) {
    if (block < r.compared.size())
        for (const platform::PcRaceMemory::Region& g : r.lan.memory.regions())
            if (g.host == r.compared[block]->data()) return g.base + static_cast<u32>(at);
    return 0;
}

// The compared block and offset of a guest word, when one holds it.
inline bool locate(const TickRig& r, u32 guest, std::size_t& block, std::size_t& at) {
    for (std::size_t b = 0; b < r.compared.size(); ++b)
        for (const platform::PcRaceMemory::Region& g : r.lan.memory.regions())
            if (g.host == r.compared[b]->data() && guest >= g.base && guest - g.base + 4 <= r.compared[b]->size()) {
                block = b;
                at = guest - g.base;
                return true;
            }
    return false;
}

inline u32 word_at(const Outcome& o, std::size_t block, std::size_t at) {
    u32 w;
    std::memcpy(&w, o.bytes->block(block).data() + at, 4);
    return w;
}

[[noreturn]] inline void report(const TickRig& r, const Outcome& n, const Outcome& t, const char* what) {
    std::fprintf(stderr, "twins_traffic: LAN car tick 0x4A60D0 differs (%s): native %s %s, translation %s %s\n", what,
                 n.refused ? "refused" : "ran", n.why.c_str(), t.refused ? "refused" : "ran", t.why.c_str());
    std::fprintf(stderr, "  calls out: native %zu, translation %zu\n", n.calls.size(), t.calls.size());
    for (std::size_t i = 0; i < n.calls.size() && i < t.calls.size(); ++i)
        if (!(n.calls[i] == t.calls[i]))
            std::fprintf(stderr, "  call %zu: native 0x%X(0x%X), translation 0x%X(0x%X)\n", i, n.calls[i].address,
                         n.calls[i].arg, t.calls[i].address, t.calls[i].arg);
    for (std::size_t b = 0; b < n.bytes->count() && b < t.bytes->count(); ++b) {
        const std::vector<u8>& nb = n.bytes->block(b);
        const std::vector<u8>& tb = t.bytes->block(b);
        for (std::size_t i = 0; i < nb.size() && i < tb.size(); ++i)
            if (nb[i] != tb[i]) {
                std::fprintf(stderr, "  guest 0x%08X (block %zu): native %02x translation %02x\n", guest_of(r, b, i), b,
                             nb[i], tb[i]);
                break;
            }
    }
    __builtin_trap();
}

inline int lan_input(const u8* data, std::size_t size) {
    if (!image_installed) __builtin_trap();
    static TickRig r;
    const twins_traffic_marks::Blocks::Active marking(r.marked);
    r.put_base();
    lay(r, data, size);
    r.take(r.laid);
    Outcome t = run(r, r.translated_left, [&] {
        platform::TranslatedRegisters registers{};
        const u32 args[1] = {kCar};
        platform::translated_call_list(r.lan.memory, r.service, r.module, 0x4A60D0, registers, args);
    });
    r.put(r.laid);
    Outcome n = run(r, r.native_left, [&] {
        u32 result = 0;
        const u32 args[1] = {kCar};
        platform::traffic_network_call(r.lan.race, 0x4A60D0, 0, args, 1, result);
    });
    if (n.refused != t.refused) report(r, n, t, "refusal");
    if (n.refused) return 0;  // both refused: compared no further
    if (n.calls != t.calls) report(r, n, t, "calls out");
    // A car placed by both stores its route progress (its entry's +100),
    // which follows each twin's own precision rule (the family's ruling on
    // 0x457480): that word is compared within the rules' rounding, the
    // rest exactly.
    std::size_t fb = 0, fa = 0, pb = 0, pa = 0;
    const bool laid = locate(r, kCar + 8, fb, fa) && locate(r, 0x7DE480 + 108 * r.lan.memory.u32(kCar + 4180), pb, pa);
    const bool placed = laid && (word_at(n, fb, fa) & 1u) == 0 && (word_at(t, fb, fa) & 1u) == 0;
    if (velora::test_support::traffic_rulings::route_progress_precision(0x457480, placed)) {
        // Within a million units of the origin, and for a native progress
        // that is a course position (below 2^16), the rules stay within a
        // ten-thousandth of it; past that either quotient is any value.
        std::size_t cb = 0, ca = 0;
        bool near = locate(r, kCar + 20, cb, ca);
        for (u32 i = 0; near && i < 3; ++i) near = std::fabs(std::bit_cast<float>(word_at(n, cb, ca + 4 * i))) < 1e6f;
        const double a = std::bit_cast<float>(word_at(n, pb, pa)), b = std::bit_cast<float>(word_at(t, pb, pa));
        if (near && std::isfinite(a) && std::fabs(a) < 65536.0 && !(std::fabs(a - b) <= 1e-4 * std::max(1.0, std::fabs(a))))
            report(r, n, t, "progress past the rules' rounding");
        std::memset(n.bytes->block(pb).data() + pa, 0, 4);
        std::memset(t.bytes->block(pb).data() + pa, 0, 4);
        r.marked.changed(*n.bytes, pb, pa, 4);
        r.marked.changed(*t.bytes, pb, pa, 4);
    }
    for (std::size_t b = 0; b < n.bytes->count(); ++b)
        if (!r.marked.same_or(*n.bytes, *t.bytes, b, velora::test_support::traffic_rulings::nan_words_only))
            report(r, n, t, "guest bytes");
    return 0;
}

}  // namespace twins_traffic_lan_cars

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string why;
    twins_traffic_lan_cars::image_installed = velora::test_support::ensure_default_synthetic_image(&why);
    if (!twins_traffic_lan_cars::image_installed) std::fprintf(stderr, "twins_traffic: no synthetic image: %s\n", why.c_str());
    return 0;
}
