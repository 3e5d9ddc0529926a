// The LAN cars of the bulk set over arbitrary peer data: the LAN player
// records' car state blocks, the LAN car state records, the state
// histories, lags and tracks, and four car works come from the input (the
// indexes the callers keep in range taken modulo their range, the track
// counts within what the samples store), then the mirror, the hand-over,
// the record copy, the track feed, the course following and the remote
// control run, every callee outside the set answered 0 (the network
// placement hook runs in the set, on the marks of the input's car state
// records). Only the bridge's faults may end a routine,
// the work is bounded, and nothing is written outside the car works, the
// tracks, the lags and the entries' progress.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "translated/bulk/bulk_set.h"
#include "fuzz_support.h"

namespace {
namespace lan_cars_fuzz {

using namespace velora::platform;
using u32 = std::uint32_t;

constexpr u32 kLanBlock = 0x7DD100, kLanSize = 0x14F00;  // tracks, car states, entries, group words, histories
constexpr u32 kTracks = 0x7DD140, kTracksSize = 6 * 780, kCarStates = 0x7DD418, kLags = 0x7DF334,
              kProgress = 0x7DE480, kHistories = 0x7EE240, kClock = 0x7F1938, kMembers = 0x7DF110;
constexpr u32 kCars = 0x0C400000, kCarSize = 0x1200, kCarCount = 4;
constexpr u32 kRecords = 0x0C300000, kPlayerTable = 0x957A6C;
constexpr u32 kWords = 0x780100, kSlots = 0x799B00, kCounts = 0x680A00, kModels = 0x64E000, kImage = 0x628000;

struct Run {
    PcRaceMemory memory;
    std::vector<std::uint8_t> lan = std::vector<std::uint8_t>(kLanSize, 0);
    std::vector<std::uint8_t> cars = std::vector<std::uint8_t>(kCarSize * kCarCount, 0);
    std::vector<std::uint8_t> records = std::vector<std::uint8_t>(0x800, 0);
    std::vector<std::uint8_t> table = std::vector<std::uint8_t>(0x100, 0);
    std::vector<std::uint8_t> words = std::vector<std::uint8_t>(0x300, 0);
    std::vector<std::uint8_t> slots = std::vector<std::uint8_t>(0x800, 0);
    std::vector<std::uint8_t> counts = std::vector<std::uint8_t>(0x100, 0);
    std::vector<std::uint8_t> models = std::vector<std::uint8_t>(0x5000, 0);
    std::vector<std::uint8_t> image = std::vector<std::uint8_t>(0x400, 0);
    std::vector<std::uint8_t> constants = std::vector<std::uint8_t>(0x28000, 0);  // 0x5A0000: margins, gears, gains
    std::vector<std::uint8_t> sign = std::vector<std::uint8_t>(0x1000, 0);
    TranslatedModule module;
    PcCallService service;
    std::uint64_t calls = 0;

    Run() {
        memory.map(kLanBlock, lan.data(), lan.size());
        memory.map(kCars, cars.data(), cars.size());
        memory.map(kRecords, records.data(), records.size());
        memory.map(0x957A00, table.data(), table.size());
        memory.map(kWords, words.data(), words.size());
        memory.map(kSlots, slots.data(), slots.size());
        memory.map(kCounts, counts.data(), counts.size());
        memory.map(kModels, models.data(), models.size());
        memory.map(kImage, image.data(), image.size());
        memory.map(0x5A0000, constants.data(), constants.size());
        memory.map(0x619000, sign.data(), sign.size());
        memory.putf(0x628064, 0.5f);
        memory.putf(0x62806C, 1.0f);
        memory.putf(0x6282C0, 10430.378f);
        memory.putf(0x628254, 9.58738e-5f);
        memory.putf(0x5B3E08, 2.0f);  // gear 0
        memory.putf(0x5B4398, 1.0f);
        for (u32 i = 0; i < 8; ++i) memory.put32(kPlayerTable + 4 * i, kRecords + 0x100 * i);
        for (u32 s = 0; s < 32; ++s) memory.put32(kSlots + 0x38 + 60 * s, kCars + kCarSize * (s % kCarCount));
        module.functions = bulk_functions;
        module.pops = bulk_pops_table();
        service = [this](const PcRaceCall& c) -> u32 {
            if (++calls > 100000) __builtin_trap();
            switch (c.address) {
                case 0x40F0E0: case 0x40EFD0: case 0x40EEB0: case 0x4493A0: case 0x449360: case 0x449370:
                case 0x4F6580: case 0x457480: case 0x40F140:
                    pc_answer_st0(c, 0.5);
                    return 0;
                default: return 0;
            }
        };
    }
    void call(u32 address, const std::vector<u32>& args, u32 eax = 0) {
        TranslatedRegisters registers;
        registers.eax = eax;
        translated_call_list(memory, service, module, address, registers, args);
    }
};

bool inside(u32 a, u32 from, u32 n) { return a >= from && a < from + n; }

}  // namespace lan_cars_fuzz
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lan_cars_fuzz;
    if (size < 8 || size > 0x4000) return 0;
    Run r;
    // The input laid over the peer data, over and over.
    std::size_t at = 8;
    const auto next = [&]() -> std::uint8_t { return size > 8 ? data[8 + (at++ - 8) % (size - 8)] : 0; };
    // The next n bytes of that stream at `address`, copied a run at a time.
    const auto lay = [&](u32 address, u32 n) {
        std::uint8_t* out = r.memory.at(address, n, true);
        if (size == 8) {
            std::memset(out, 0, n);
            return;
        }
        while (n != 0) {
            const std::size_t from = 8 + (at - 8) % (size - 8), run = std::min<std::size_t>(n, size - from);
            std::memcpy(out, data + from, run);
            out += run, at += run, n -= static_cast<u32>(run);
        }
    };
    for (u32 c = 0; c < 6; ++c) {
        for (u32 k = 0; k < 64; ++k) {
            const u32 s = kHistories + 2304 * c + 36 * k;
            lay(s, 36);
            if ((next() & 3) == 0) r.memory.put32(s, 0x7FFF);
        }
        r.memory.put32(kLags + 4 * c, next() & 7);
        for (u32 t = 0; t < 3; ++t) {
            const u32 track = kTracks + 780 * c + 260 * t;
            lay(track + 4, 256);
            r.memory.put32(track, next() % 60);
        }
    }
    for (u32 n = 0; n < 24; ++n) lay(kCarStates + 2140 * n, 16);
    for (u32 p = 0; p < 8; ++p) lay(kRecords + 0x100 * p + 124, 100);
    for (u32 j = 0; j < 8; ++j) r.memory.put8(kMembers + j, next() & 7);
    for (u32 i = 0; i < kCarCount; ++i) {
        const u32 w = kCars + kCarSize * i;
        lay(w, 4336);
        r.memory.put32(w, next() % 24);            // car number
        r.memory.put8(w + 16, next() & 7);         // group slot
        r.memory.put32(w + 4180, next() % 6);      // LAN index
    }
    r.memory.put32(kClock, 100 + data[0]);
    r.memory.put32(0x78026C, (data[1] & 1) != 0 ? 16 : 13);
    r.memory.put32(0x680AD4, data[2] % 25);
    r.memory.put8(0x7DF10B, data[3] & 15);
    const u32 car = kCars + kCarSize * (data[5] % kCarCount);

    const auto lan = r.lan, records = r.records, words = r.words, slots = r.slots, counts = r.counts;
    const u32 routines[] = {0x458810, 0x4551E0, 0x455150, 0x4560A0, 0x457DB0, 0x4758C0};
    for (u32 k = 0; k < 6; ++k) {
        if ((data[6] >> k & 1) == 0) continue;
        try {
            r.call(routines[k], routines[k] == 0x4551E0 ? std::vector<u32>{} : std::vector<u32>{car});
        } catch (const std::exception&) {
            // A fault the bridge raised: the routine ended there.
        }
    }
    for (std::size_t i = 0; i < lan.size(); ++i) {
        // Runs of 64 unchanged bytes passed over in one compare.
        if (i % 64 == 0 && lan.size() - i >= 64 && std::memcmp(lan.data() + i, r.lan.data() + i, 64) == 0) {
            i += 63;
            continue;
        }
        if (lan[i] == r.lan[i]) continue;
        const u32 a = kLanBlock + static_cast<u32>(i);
        bool progress = false;
        for (u32 e = 0; e < 6; ++e) progress = progress || inside(a, kProgress + 108 * e, 4);
        if (!inside(a, kTracks, kTracksSize) && !inside(a, kLags, 24) && !progress) __builtin_trap();
    }
    if (records != r.records || words != r.words || slots != r.slots || counts != r.counts) __builtin_trap();
    return 0;
}
