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
//
// The camera blend weight 0x4493E0: the override word (word A) and the
// automatic scene's slot flags (byte 9) as the router's context holds them
// and as the guest words the network set reads, the scene work's state
// (byte 10) and the frame weight (word B, or 1.0 where byte 11's bit 0 is
// set); the caller reads the weight the translation leaves in ST0. The
// camera's own blend, which the scene's projection asks, runs over the same
// words (camera_blend_route) and must answer what the translation left.
//
// The category search by name 0x4F1A90 and its record count 0x4F1BA0 run
// over one loaded file laid in guest memory (lay_category gives the layout)
// on both sides: the router's row opens the block as a category file, the
// network set's routine bisects the record's index as the game does. Where
// the name looked up is one of the race end's two (PRICES, SETUP), the race
// end's miles row answers the search as well (race_end_miles_route).
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "install/category_files.h"
#include "race/race_end.h"
#include "race_core/race_variants.h"
#include "race_end/race_end_hook.h"
#include "race_end/race_end_miles.h"
#include "support/translated_fixture.h"
#include "support/twin_rulings_traffic.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_rig.h"
#include "translated/bulk/bulk_set.h"
#include "translated/network/network_set.h"
#include "translated/network_cars/network_cars_set.h"
#include "vehicle/camera.h"

namespace twins_traffic_router {

using u8 = std::uint8_t;
using u32 = std::uint32_t;

inline constexpr u32 kRows[] = {0x455670, 0x4B00F0, 0x4B01A0, 0x4F1A90, 0x4F1BA0, 0x4493E0, 0x4780D0, 0x4874F0, 0x487570};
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

// A translation that calls out of its set is not the routine the native row
// stands for: its answer is refused, whatever it was.
template <class Side>
void refuse_if_called_out(Side& t, const velora::test::TranslatedFixture& f) {
    if (f.calls.empty()) return;
    t.refused = true;
    t.why = "called out";
}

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

// A loaded category file and the name looked up: byte 1 the category
// count (0 to 7), byte 2 the relocation count (0 to 3; bit 7 lays the
// looked-up name's hash in the further entry after the table), byte 3 the name
// (0 to 7 one of the file's, else one of its own), byte 4 a change to the
// byte count (bits 0-6 signed by bit 7, eight bytes a step upward), then eight six-letter names (from
// 5; a sixth byte of 0xFF ends a name at five letters), the relocation pairs and each entry's record count and offset (words
// from 53, an offset past the file now and then). The index holds the
// names' hashes ascending unsigned, as the file check wants them; the
// record {data, block, state, byte count} as the race's loader fills it.
inline constexpr u32 kCategoryBlock = 0x0C400000, kCategoryBytes = 0x400, kCategoryRecord = 0x0C500000,
                     kCategoryName = 0x0C500040;
inline u32 name_hash(const char* name) {
    u32 h = 0;
    for (const u8* p = reinterpret_cast<const u8*>(name); *p != 0; ++p) {
        u8 c = *p;
        if (c >= 'a' && c <= 'z') c = static_cast<u8>(c - 32);
        h = h * 131u + static_cast<u32>(static_cast<std::int32_t>(static_cast<std::int8_t>(c)));
    }
    return h;
}
inline void lay_category(velora::platform::PcRaceMemory& m, const u8* data, std::size_t size) {
    const auto byte = [&](std::size_t at) -> u8 { return at < size ? data[at] : 0; };
    const u32 n = byte(1) % 8, r = byte(2) % 4;
    char names[9][8] = {};
    for (u32 i = 0; i < 9; ++i)
        for (u32 c = 0; c < 6; ++c)
            names[i][c] = c == 5 && byte(5 + 6 * i + c) == 0xFF ? '\0' : static_cast<char>('A' + byte(5 + 6 * i + c) % 26);
    for (u32 i = 0; i < kCategoryBytes; i += 4) m.put32(kCategoryBlock + i, 0);
    const u32 table = 8 + 8 * r, length = table + 12 * n + 12 + 64;
    const std::size_t words = 5 + 6 * 9;
    m.put32(kCategoryBlock, n);
    m.put32(kCategoryBlock + 4, r);
    for (u32 i = 0; i < r; ++i) {
        // Each relocated word and its target within the file.
        m.put32(kCategoryBlock + 8 + 8 * i, word_of(data, size, words + 8 * i) % (length - 3));
        m.put32(kCategoryBlock + 12 + 8 * i, word_of(data, size, words + 8 * i + 4) % (length + 1));
    }
    std::vector<u32> hashes;
    for (u32 i = 0; i < n; ++i) hashes.push_back(name_hash(names[i]));
    std::sort(hashes.begin(), hashes.end());
    for (u32 i = 0; i <= n; ++i) {
        const u32 e = kCategoryBlock + table + 12 * i;
        const u32 count = word_of(data, size, words + 32 + 8 * i), offset = word_of(data, size, words + 36 + 8 * i);
        // The further entry after the table: the hash of the name looked up
        // where byte 2's bit 7 is set (a name above every entry then finds
        // it), else any word.
        const u32 further =
            (byte(2) & 0x80) != 0 ? name_hash(names[byte(3) % 9]) : word_of(data, size, words + 32 + 8 * i + 2);
        m.put32(e, i < n ? hashes[i] : further);
        m.put32(e + 4, count % 64);
        // An offset within the file, or now and then anywhere in the block.
        m.put32(e + 8, (offset & 0x80000000u) != 0 ? offset % kCategoryBytes : offset % (length + 1));
    }
    // The byte count: the file's, short of it, or past it by up to 1,016
    // bytes, past the block's mapping now and then.
    const u8 change = byte(4);
    const u32 bytes = (change & 0x80) != 0 ? length - (change & 0x7F) % length : length + 8 * (change & 0x7F);
    m.put32(kCategoryRecord, kCategoryBlock + table);
    m.put32(kCategoryRecord + 4, kCategoryBlock);
    m.put32(kCategoryRecord + 8, 3);
    m.put32(kCategoryRecord + 12, bytes);
    const char* name = names[byte(3) % 9];
    for (u32 c = 0; c < 8; ++c) m.put8(kCategoryName + c, static_cast<u8>(name[c]));
    // A request whose file is not loaded (byte 2's bit 6): its table word
    // (bit 5 set) or its file word cleared.
    if ((byte(2) & 0x40) != 0) m.put32(kCategoryRecord + ((byte(2) & 0x20) != 0 ? 0 : 4), 0);
}

// The request record the caller hands: none where byte 2's bits 6 and 4
// are both set.
inline u32 category_record(const u8* data, std::size_t size) {
    return size > 2 && (data[2] & 0x50) == 0x50 ? 0 : kCategoryRecord;
}

// The race end asks the search by name for its miles file's two
// categories, through its own hook row: the names' image strings and the
// file's loader record as its callers hand them, the file the row's load
// opened. Run over the laid file where the name looked up is one of the
// two, it must find the records where the translation found them (their
// offset in the file), or refuse where it refused.
inline void race_end_miles_route(const std::array<u8, kCategoryBytes>& laid, u32 bytes, const std::string& name,
                                 const Answer& t) {
    if (name != "PRICES" && name != "SETUP") return;
    if (bytes < 8 || bytes > kCategoryBytes) return;
    static velora::platform::NativeRaceEnd* end = new velora::platform::NativeRaceEnd();
    end->miles_file.assign(laid.begin(), laid.begin() + bytes);
    end->miles_file_open =
        velora::driving::course_reloc_blob_open_r077(end->miles_file.data(), end->miles_file.size(), end->miles_blob);
    if (!end->miles_file_open) return;
    velora::platform::RaceEndHookFrame hook;
    hook.end = end;
    velora::platform::PcRaceCall call;
    call.address = 0x4F1A90;
    call.args[0] = name == "PRICES" ? 0x5CEDFC : 0x5CEE04;
    call.args[1] = 0x84BCB0;
    call.count = 2;
    Answer r;
    try {
        r.value = velora::platform::race_end_hook(hook, call);
    } catch (const std::exception& e) {
        r.refused = true;
        r.why = e.what();
    }
    const auto offset = [](u32 v, u32 base) { return v == 0 ? 0xFFFFFFFFu : v - base; };
    if (r.refused != t.refused ||
        (!r.refused && offset(r.value, velora::platform::kRaceEndMilesBase) != offset(t.value, kCategoryBlock))) {
        std::fprintf(stderr, "twins_traffic: the race end's miles search of %s differs from the translation\n",
                     name.c_str());
        report(0x4F1A90, r, t, 0, 0, 0);
    }
}

inline int category_input(const u8* data, std::size_t size, u32 x86) {
    struct Network {
        velora::test::TranslatedFixture f{velora::platform::network_functions, velora::platform::network_pops_table()};
        Network() {
            f.block(kCategoryBlock, kCategoryBytes);
            f.block(kCategoryRecord, 0x100);
            // The name's hash, which the router answers natively for the
            // game's call with the name in EAX.
            f.stand_in(0x4F1260, 0, [](velora::test::TranslatedFixture& g, const velora::platform::PcRaceCall& c) {
                std::string name;
                for (u32 a = c.eax; name.size() < 64; ++a) {
                    const u8 ch = g.memory.u8(a);
                    if (ch == 0) break;
                    name.push_back(static_cast<char>(ch));
                }
                return name_hash(name.c_str());
            });
        }
    };
    static Network network;
    velora::test::TranslatedFixture& f = network.f;
    static velora::test_support::TrafficRig rig;
    static const bool mapped = (rig.block(kCategoryBlock, kCategoryBytes), rig.block(kCategoryRecord, 0x100), true);
    (void)mapped;
    lay_category(f.memory, data, size);
    lay_category(rig.memory(), data, size);
    std::array<u8, kCategoryBytes> laid{};
    for (u32 i = 0; i < kCategoryBytes; ++i) laid[i] = rig.memory().u8(kCategoryBlock + i);
    f.calls.clear();
    Answer n, t;
    try {
        n.value = rig.call(x86, {kCategoryName, category_record(data, size)});
    } catch (const std::exception& e) {
        n.refused = true;
        n.why = e.what();
    }
    try {
        t.value = f.run(x86, 0, {kCategoryName, category_record(data, size)}).eax;
    } catch (const std::exception& e) {
        t.refused = true;
        t.why = e.what();
    }
    for (const velora::platform::PcRaceCall& c : f.calls)
        if (c.address != 0x4F1260) {
            t.refused = true;
            t.why = "called out";
        }
    namespace rulings = velora::test_support::traffic_rulings;
    const u32 bytes = f.memory.u32(kCategoryRecord + 12);
    // A request whose file is not loaded reads no file: the rulings over a
    // loaded one's bytes are not met.
    const u32 record = category_record(data, size);
    const bool loaded = record != 0 && f.memory.u32(record) != 0 && f.memory.u32(record + 4) != 0;
    if (!loaded) {
        if (n.refused != t.refused || (!n.refused && n.value != t.value)) report(x86, n, t, 0, 0, 0);
        return 0;
    }
    if (rulings::category_file_refused(f.memory, kCategoryBlock, bytes)) {
        if (n.refused || n.value != 0) report(x86, n, t, 0, 0, 0);
        return 0;
    }
    std::string name;
    for (u32 c = 0; c < 8 && f.memory.u8(kCategoryName + c) != 0; ++c)
        name.push_back(static_cast<char>(f.memory.u8(kCategoryName + c)));
    if (rulings::further_entry_offset_past_file(f.memory, x86, kCategoryBlock, bytes, name_hash(name.c_str()))) {
        const u32 further = kCategoryBlock + 8 + 8 * f.memory.u32(kCategoryBlock + 4) + 12 * f.memory.u32(kCategoryBlock);
        if (!n.refused || t.refused || t.value != kCategoryBlock + f.memory.u32(further + 8)) report(x86, n, t, 0, 0, 0);
        return 0;
    }
    if (n.refused != t.refused || (!n.refused && n.value != t.value)) report(x86, n, t, 0, 0, 0);
    if (x86 == 0x4F1A90) race_end_miles_route(laid, bytes, name, t);
    return 0;
}

inline constexpr u32 kCameraOverride = 0x82E7D8, kSceneFlags = 0x79FB4E, kSceneWorkWord = 0x799CA0,
                     kSceneWork = 0x0C600000, kFrameWeight = 0x634B34, kOneImage = 0x62806C;

// The camera's blend body as the scene's projection asks it: the override,
// the automatic scene's slot state and its work's state word as the blend's
// mode, the frame's weight. It tests what the translation asks 0x4872E0 and
// 0x4B5FD0 for, and answers what the translation answers, a not-a-number
// weight quieted as the x87 load quiets it.
inline void camera_blend_route(u32 override_word, u8 flags, u32 state, u32 weight, const Answer& t) {
    if (t.refused) return;
    velora::driving::PcCameraBlend blend;
    blend.fixed = override_word;
    blend.state = flags;
    blend.mode = state;
    blend.weight = std::bit_cast<float>(weight);
    Answer n;
    n.value = velora::test_support::traffic_rulings::frame_weight_as_loaded(
        std::bit_cast<u32>(velora::driving::camera_blend_4493e0(blend)));
    if (n.value != t.value) {
        std::fprintf(stderr, "twins_traffic: the camera's own blend differs from the translation\n");
        report(0x4493E0, n, t, 0, state, flags);
    }
}

inline int camera_blend_input(const u8* data, std::size_t size) {
    struct Network {
        velora::test::TranslatedFixture f{velora::platform::network_functions, velora::platform::network_pops_table()};
        Network() {
            f.block(kCameraOverride, 4);
            f.block(kSceneFlags, 2);
            f.block(kSceneWorkWord, 4);
            f.block(kSceneWork, 64);
            f.block(kFrameWeight, 4);
            f.image32(kOneImage, {0x3F800000u});
            f.put32(kSceneWorkWord, kSceneWork);
        }
    };
    static Network network;
    static velora::test_support::TrafficRig rig;
    velora::test::TranslatedFixture& f = network.f;
    const auto byte = [&](std::size_t at) -> u8 { return at < size ? data[at] : 0; };
    const u32 override_word = word_of(data, size, 1), state = byte(10) % 8;
    const u32 weight = (byte(11) & 1) != 0 ? 0x3F800000u : word_of(data, size, 5);
    const u8 flags = byte(9);
    velora::driving::Bytes::store32(rig.context.mission_events.camera_override.bytes.data() + 24, override_word);
    rig.context.events.slots[6].flags = flags;
    f.put32(kCameraOverride, override_word);
    f.put8(kSceneFlags, flags);
    f.put32(kSceneWork + 28, state);
    f.put32(kFrameWeight, weight);
    f.calls.clear();
    Answer n, t;
    try {
        n.value = rig.call(0x4493E0, {});
    } catch (const std::exception& e) {
        n.refused = true;
        n.why = e.what();
    }
    try {
        const velora::test::TranslatedFixture::Result r = f.run(0x4493E0, 0, {});
        t.value = std::bit_cast<u32>(static_cast<float>(r.st0));
        if (r.fpu_top != 7) throw std::runtime_error("the blend weight left no value in ST0");
    } catch (const std::exception& e) {
        t.refused = true;
        t.why = e.what();
    }
    refuse_if_called_out(t, f);
    camera_blend_route(override_word, flags, state, weight, t);
    // While the automatic scene runs, the native row asks for its state,
    // which is unported (0x4B5FD0's line in fuzz/twins_unreached.txt): no
    // native answer to compare.
    if ((flags & 3) == 2 && n.refused && n.why.find("4B5FD0") != std::string::npos) return 0;
    if (velora::test_support::traffic_rulings::camera_blend_frame_weight(f.memory, 0x4493E0)) {
        // The native row's whole weight against the frame weight read.
        const u32 read = velora::test_support::traffic_rulings::frame_weight_as_loaded(weight);
        if (n.refused || t.refused || n.value != 0x3F800000u || t.value != read)
            report(0x4493E0, n, t, 0, state, flags);
        return 0;
    }
    if (n.refused != t.refused || (!n.refused && n.value != t.value)) report(0x4493E0, n, t, 0, state, flags);
    return 0;
}

// The LAN traffic hand-over 0x4780D0 over one laid race: the racing count,
// the event slots' states and car works, the LAN net records' take-part
// bits and the owner table, the traffic runtime's native step
// (T::lan_owners_4780d0) on one copy of the blocks and the bulk set's
// routine on a second. Both ask the same answers of the service: the own
// machine's number, the manager bit, a lane's end and a stage key's level
// as the router gives them, and the course position difference through the
// native row (a pair of its own); the translation's hand-over code is the
// owner table's byte, as the native step reads it. Compared: refusal, the
// slots each closes (0x4401D0) and every byte of the blocks.
//
// Input after byte 0: byte 1 the racing count (0 to 7: one past the
// table), word 2 the slot states (two bits a slot, slots 8 to 23), byte 6
// the own machine's number, byte 7 the manager bit (bit 0), u16 at 8 the
// net records' take-part bits, byte 10 the spawned word, byte 11 a lane
// end's base; then per car of slots 8 to 23 sixteen bytes from 16: the
// course type (0 to 3), the way (0, 100, 101 or the byte), the position
// (s16), the stage key (0 to 3), the driver, the timer flag, the timer
// (s16), the player number, the status byte, the hand-over byte; the owner
// table's eight bytes at 272.
namespace handover {
inline constexpr u32 kSlotWorks = 0x799B38, kSlotSize = 60, kSlotStates = 0x79FB48, kRacingCount = 0x680AD4,
                     kNetRecords = 0x7E16FC, kNetRecordBytes = 2140, kOwnerTable = 0x7DF110, kSpawned = 0x80FB14,
                     kWorks = 0x0C000000, kWorkBytes = 0x1200, kCars = 16;
struct Blocks {
    std::vector<std::pair<u32, u32>> at = {{0x799000, 0x7000},  {0x680000, 0x1000},  {0x7DF000, 0x1000},
                                            {0x7E1000, 0x9000},  {0x7F9000, 0x1000},  {0x804000, 0x1000},
                                            {0x80F000, 0x1000},  {kWorks, kCars * kWorkBytes}};
};
inline void lay(velora::platform::PcRaceMemory& m, const u8* data, std::size_t size) {
    const auto byte = [&](std::size_t i) -> u8 { return i < size ? data[i] : 0; };
    for (const auto& [a, n] : Blocks{}.at)
        for (u32 o = 0; o < n; o += 4) m.put32(a + o, 0);
    m.put32(kRacingCount, byte(1) % 8);
    const u32 states = word_of(data, size, 2);
    const u32 records = byte(8) | u32{byte(9)} << 8;
    m.put32(kSpawned, byte(10) & 1);
    for (u32 i = 0; i < kCars; ++i) {
        const u32 slot = 8 + i, w = kWorks + kWorkBytes * i;
        m.put8(kSlotStates + slot, static_cast<u8>(states >> (2 * i) & 3));
        m.put32(kSlotWorks + kSlotSize * slot, w);
        m.put8(kNetRecords + kNetRecordBytes * i, static_cast<u8>(records >> i & 1));
        const std::size_t c = 16 + 16 * i;
        const u8 way = byte(c + 1);
        m.put32(w + 92, byte(c) % 4);
        m.put32(w + 96, way % 4 == 0 ? 0u : way % 4 == 1 ? 100u : way % 4 == 2 ? 101u : way);
        m.put16(w + 100, static_cast<std::uint16_t>(byte(c + 2) | byte(c + 3) << 8));
        m.put32(w + 104, byte(c + 4) % 4);
        m.put8(w + 3528, byte(c + 5));
        m.put8(w + 2924, byte(c + 6));
        m.put16(w + 2916, static_cast<std::uint16_t>(byte(c + 7) | byte(c + 8) << 8));
        m.put8(w + 16, byte(c + 9));
        m.put32(w + 3164, byte(c + 10));
        m.put8(w + 3529, byte(c + 11));
    }
    for (u32 p = 0; p < 8; ++p) m.put8(kOwnerTable + p, byte(272 + p));
}
// The answers both bodies get for what they ask outside: `closed` records
// the slots closed.
inline u32 answer(const velora::platform::PcRaceCall& c, const u8* data, std::size_t size, velora::platform::PcRaceMemory& m,
                  velora::platform::PcRaceContext& race, std::vector<u32>& closed) {
    const auto byte = [&](std::size_t i) -> u8 { return i < size ? data[i] : 0; };
    switch (c.address) {
    case 0x455C10: return byte(6);
    case 0x44FF10: return byte(7) & 1u;
    case 0x4401D0:
        // The slot in ECX to a translated caller, as every service answers.
        closed.push_back(c.args[0]);
        velora::platform::pc_answer_ecx(c, c.args[0]);
        return 0;
    case 0x43D470: return 0x40u * byte(11) + 0x11u * (c.args[0] & 3);
    case 0x44C940: return c.args[0] % 5;
    case 0x55A930: return 0;
    case 0x455B00: return m.u8(kOwnerTable + (c.args[0] & 0xFF));
    case 0x46F990: {
        velora::platform::traffic_module::T t(race);
        return static_cast<u32>(t.diff_46f990(c.args[0], c.args[1]));
    }
    default: throw std::runtime_error("no routine outside answers here");
    }
}
}  // namespace handover

inline int handover_input(const u8* data, std::size_t size) {
    using namespace handover;
    struct Side {
        velora::platform::PcRaceMemory memory;
        std::vector<std::vector<u8>> blocks;
        std::array<u8, 64 * 16> arena{};
        velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
        std::vector<u32> closed;
        std::vector<u32> outside;
        const u8* data = nullptr;
        std::size_t size = 0;
        velora::platform::PcRaceContext race{memory, stack, {}, nullptr};
        Side() {
            blocks.reserve(16);
            for (const auto& [a, n] : Blocks{}.at) {
                blocks.emplace_back(n);
                memory.map(a, blocks.back().data(), n);
            }
            blocks.emplace_back(velora::platform::kGuestStackSize);
            memory.map(velora::platform::kGuestStackBase, blocks.back().data(), blocks.back().size());
            blocks.emplace_back(velora::platform::traffic_module::kScratchTop - velora::platform::traffic_module::kScratchFloor);
            memory.map(velora::platform::traffic_module::kScratchFloor, blocks.back().data(), blocks.back().size());
            race.service = [this](const velora::platform::PcRaceCall& c) {
                outside.push_back(c.address);
                return answer(c, this->data, this->size, memory, race, closed);
            };
        }
        std::vector<u8> bytes() const {
            std::vector<u8> out;
            for (std::size_t b = 0; b + 2 < blocks.size(); ++b) out.insert(out.end(), blocks[b].begin(), blocks[b].end());
            return out;
        }
    };
    static Side native, translated;
    for (Side* s : {&native, &translated}) {
        s->data = data, s->size = size;
        s->closed.clear();
        s->outside.clear();
        lay(s->memory, data, size);
    }
    Answer n, t;
    try {
        velora::platform::traffic_module::T body(native.race);
        body.lan_owners_4780d0(native.memory.u32(kRacingCount));
    } catch (const std::exception& e) {
        n.refused = true;
        n.why = e.what();
    }
    static const velora::platform::TranslatedModule bulk{velora::platform::bulk_functions,
                                                         velora::platform::bulk_pops_table()};
    try {
        velora::platform::translated_call_list(translated.memory, translated.race.service, bulk, 0x4780D0, {}, {});
    } catch (const std::exception& e) {
        t.refused = true;
        t.why = e.what();
    }
    const u32 d = native.memory.u32(kRacingCount);
    const char* what = nullptr;
    if (n.refused != t.refused)
        what = "refusal";
    else if (!n.refused && native.closed != translated.closed)
        what = "slots closed";
    else if (!n.refused && native.bytes() != translated.bytes())
        what = "guest bytes";
    if (what == nullptr) return 0;
    std::fprintf(stderr, "twins_traffic: 0x4780D0 differs (%s): native %s %s, translation %s %s; racing count %u\n", what,
                 n.refused ? "refused" : "ran", n.why.c_str(), t.refused ? "refused" : "ran", t.why.c_str(), d);
    __builtin_trap();
}

// A car work's clear 0x4874F0 and its gear speeds 0x487570 as the router's
// rows answer them (through the work and the parameter column the work's
// word +692 names) against the network-car set's routines, over one work
// and column laid twice: byte 1's bit 0 the clear's full flag, byte 2 the
// column's gear count (0 to 7: one past the six the tables hold), from
// byte 3 the words of the speeds' formula rows, each at the column, and
// from byte 71 the work's bytes, 64 of them repeated over it. Compared:
// refusal and the work's bytes.
namespace car_work {
inline constexpr u32 kWork = 0x0C700000, kWorkBytes = 4336, kColumn = 0x0C710000, kColumnBytes = 9808,
                     kColumnWord = 692, kRowBytes = 76, kGearCountRow = 56, kWorkPattern = 71;
inline constexpr u32 kFormulaRows[] = {39, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 74, 75};
inline void lay(velora::platform::PcRaceMemory& m, const u8* data, std::size_t size) {
    const auto byte = [&](std::size_t i) -> u8 { return i < size ? data[i] : 0; };
    for (u32 i = 0; i < kWorkBytes; ++i) m.put8(kWork + i, byte(kWorkPattern + i % 64));
    m.put32(kWork + kColumnWord, kColumn);
    for (u32 i = 0; i < kColumnBytes; i += 4) m.put32(kColumn + i, 0);
    for (u32 i = 0; i < sizeof kFormulaRows / sizeof kFormulaRows[0]; ++i)
        m.put32(kColumn + kRowBytes * kFormulaRows[i], word_of(data, size, 3 + 4 * i));
    m.put32(kColumn + kRowBytes * kGearCountRow, byte(2) % 8);
}
}  // namespace car_work

inline int car_work_input(const u8* data, std::size_t size, u32 x86) {
    using namespace car_work;
    struct Cars {
        velora::test::TranslatedFixture f{velora::platform::network_cars_functions,
                                          velora::platform::network_cars_pops_table()};
        Cars() {
            f.block(kWork, kWorkBytes);
            f.block(kColumn, kColumnBytes);
            // The image constants the two read, at the game's values: 1, 10000,
            // the shift scale and the open ends.
            std::vector<u8> low(0x1000, 0), high(0x1000, 0);
            const auto putf = [](std::vector<u8>& b, u32 at, float v) { std::memcpy(b.data() + at, &v, 4); };
            putf(high, 0x06C, 1.0f), putf(high, 0x0A0, 10000.0f), putf(high, 0x110, 60.2f);
            putf(low, 0x9C4, -9999.0f), putf(low, 0x9C8, 9999.0f);
            f.image(0x628000, high);
            f.image(0x5C0000, low);
        }
    };
    static Cars cars;
    static velora::test_support::TrafficRig rig;
    static const bool mapped = (rig.block(kWork, kWorkBytes), rig.block(kColumn, kColumnBytes), true);
    (void)mapped;
    velora::test::TranslatedFixture& f = cars.f;
    lay(f.memory, data, size);
    lay(rig.memory(), data, size);
    const u32 full = size > 1 ? data[1] & 1u : 0u;
    f.calls.clear();
    Answer n, t;
    try {
        if (x86 == 0x4874F0)
            rig.call(x86, {kWork, full});
        else
            rig.call(x86, {kWork});
    } catch (const std::exception& e) {
        n.refused = true;
        n.why = e.what();
    }
    try {
        if (x86 == 0x4874F0)
            f.run(x86, 0, {kWork, full});
        else
            f.run(x86, 0, {kWork});
    } catch (const std::exception& e) {
        t.refused = true;
        t.why = e.what();
    }
    refuse_if_called_out(t, f);
    namespace rulings = velora::test_support::traffic_rulings;
    const u32 gears = f.memory.u32(kColumn + kRowBytes * kGearCountRow);
    if (x86 == 0x487570 && rulings::gear_count_past_tables(gears)) {
        if (!n.refused || t.refused) report(x86, n, t, gears, 0, 0);
        return 0;
    }
    if (n.refused != t.refused) report(x86, n, t, gears, 0, 0);
    if (n.refused) return 0;
    const velora::platform::PcRaceMemory& nm = rig.memory();
    std::array<u8, kWorkBytes> nw{}, tw{};
    for (u32 i = 0; i < kWorkBytes; ++i) nw[i] = nm.u8(kWork + i), tw[i] = f.memory.u8(kWork + i);
    if (nw != tw && !rulings::nan_words_only(nw.data(), tw.data(), kWorkBytes)) {
        for (u32 i = 0; i < kWorkBytes; ++i)
            if (nw[i] != tw[i]) {
                std::fprintf(stderr, "twins_traffic: 0x%X work +%u: native %02x translation %02x\n", x86, i, nw[i], tw[i]);
                break;
            }
        report(x86, n, t, gears, 0, 0);
    }
    return 0;
}

inline int router_input(const u8* data, std::size_t size, u8 pick) {
    static Guest guest;
    static velora::test_support::TrafficRig rig;
    const u32 x86 = kRows[(data[0] - pick) % (sizeof kRows / sizeof kRows[0])];
    if (x86 == 0x4F1A90 || x86 == 0x4F1BA0) return category_input(data, size, x86);
    if (x86 == 0x4493E0) return camera_blend_input(data, size);
    if (x86 == 0x4780D0) return handover_input(data, size);
    if (x86 == 0x4874F0 || x86 == 0x487570) return car_work_input(data, size, x86);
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
    // The caller stores the start speed from the x87 stack, which makes a
    // signalling NaN quiet: the native row's single is compared as stored.
    if (x86 == 0x4B01A0 && !n.refused) n.value = velora::test_support::traffic_rulings::frame_weight_as_loaded(n.value);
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
    refuse_if_called_out(t, f);
    if (velora::test_support::traffic_rulings::start_speed_rank_past_table(x86, state, flag, rank)) {
        if (!n.refused || t.refused) report(x86, n, t, rank, state, flag);
        return 0;
    }
    if (n.refused != t.refused || (!n.refused && n.value != t.value)) report(x86, n, t, rank, state, flag);
    return 0;
}

}  // namespace twins_traffic_router
