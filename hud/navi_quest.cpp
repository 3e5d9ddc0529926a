#include "hud/navi_quest.h"

#include <array>

#include "bridge/bytes.h"
#include "hud/navi_pub.h"
#include "race/player_car_input.h"
#include "race_area/race_area_port.h"

namespace velora::platform {

std::uint32_t navi_record_47fbd0(const PcRaceMemory& memory, std::uint32_t level, std::uint32_t section,
                                 std::uint32_t slot) {
    constexpr std::uint32_t kRecordBytes = 4052;
    constexpr std::uint32_t kTag = 0x544F4851;  // "QHOT" in memory order
    const std::uint32_t records = memory.u32(0x81373C);
    if (records != 0) {
        // Guest address sums wrap in 32 bits as the game's do.
        const auto stage = static_cast<std::int8_t>(memory.u8(records + kRecordBytes * level + 0x2F));
        const std::uint32_t base = memory.u32(0x813740);
        if (base == 0) return 0;
        const std::uint32_t r = base + kRecordBytes * (slot + 2u * static_cast<std::uint32_t>(std::int32_t{stage}));
        if (r == 0 || memory.u32(r) != kTag || memory.u16(r + 0x24) != 306) return 0;
        return memory.u32(r + 20 + 4 * section);
    }
    if (slot != 1 || memory.u32(0x780258) != 7) return 0;
    if (memory.u8(0x7F8EF0) != 0) return memory.u32(0x7F91D4 + 4 * section);
    return memory.u32(0x7F8FF0 + 16 * level + 4 * section);
}

}  // namespace velora::platform

namespace velora::platform::navi {
namespace {

using u32 = std::uint32_t;
using s8 = std::int8_t;

// Quest object records by quest number 15-40: table A with course preset 0,
// table B with any other; table C by course value 15-29 with preset 0.
constexpr std::array<u32, 26> kTableA = {
    0x5B0028, 0,        0,        0x5B0018, 0,        0x5B0008, 0x5AFFF8, 0,        0x5AFFE8,
    0,        0,        0x5AFFD8, 0x5AFFC8, 0x5AFFB8, 0,        0x5AFFA8, 0x5AFF98, 0x5AFF88,
    0x5AFF78, 0x5AFF68, 0x5AFF58, 0x5AFF48, 0x5AFF38, 0x5AFF28, 0x5AFF18, 0x5AFF08};
constexpr std::array<u32, 26> kTableB = {
    0,        0x5AFEF8, 0,        0x5AFEE8, 0,        0x5AFED8, 0x5AFEC8, 0x5AFEB8, 0x5AFEA8,
    0x5AFE98, 0x5AFE88, 0x5AFE78, 0,        0,        0,        0,        0,        0x5AFE68,
    0x5AFE58, 0,        0,        0x5AFE48, 0x5AFE38, 0x5AFE58, 0x5AFE28, 0x5AFE18};
constexpr std::array<u32, 15> kTableC = {0,        0x5AFDF8, 0x5AFDE8, 0x5AFDD8, 0x5AFDC8, 0,        0x5AFE08, 0x5AFDB8,
                                         0x5AFDA8, 0x5AFD98, 0,        0x5AFD88, 0x5AFD78, 0x5AFD68, 0};
// Quest kind minus one by quest number 15-40.
constexpr std::array<std::uint8_t, 26> kKinds = {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0,
                                                 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2};

constexpr u32 kPreset = 0x78024C;
u32 quest_record(u32 level) { return 0x7F2548 + 68 * level; }

u32 number_of_class(PcRaceMemory& m, u32 stage, std::uint8_t cls) {
    const u32 u = unique_44dc50(m, stage);
    const u32 other = static_cast<std::int32_t>(u) > 14 ? u - 15 : u;
    const bool low = stage >= 3 && stage <= 5, mid = stage >= 6 && stage <= 9, high = stage >= 10 && stage <= 14;
    switch (cls) {
        case 1:
            return low || mid ? stage + 12 : high ? stage + 16 : other;
        case 2:
            return mid ? stage + 16 : high ? stage + 21 : other;
        case 3:
            return high ? stage + 26 : other;
        default:
            return other;
    }
}

bool bytes_zero(const PcRaceMemory& m, u32 record, u32 n) {
    for (u32 i = 0; i < n; ++i)
        if (m.u8(record + 0x38 + i) != 0) return false;
    return true;
}
// Class 0 when any of the four first result bytes is set, else 1.
std::uint8_t step_a(const PcRaceMemory& m, u32 record) { return bytes_zero(m, record, 4) ? 1 : 0; }

std::uint8_t decide_class(PcRaceMemory& m, u32 level) {
    if (level == 4) {
        const u32 r3 = quest_record(3);
        const int d = static_cast<s8>(m.u8(r3));
        int sum = 0;
        for (u32 i = 0; i < 5; ++i) sum += static_cast<s8>(m.u8(r3 + 0x38 + i));
        if (d == 2) {
            if (sum + static_cast<s8>(m.u8(r3 + 0x3D)) == 0) return 3;
            if (sum == 0) return 2;
            return step_a(m, r3);
        }
        if (d <= 0 || sum != 0) return step_a(m, r3);
        return 2;
    }
    if (level == 3) {
        const u32 r2 = quest_record(2);
        if (static_cast<s8>(m.u8(r2)) >= 1 && bytes_zero(m, r2, 5)) return 2;
        return step_a(m, r2);
    }
    if (level == 2) return bytes_zero(m, quest_record(0), 5) && bytes_zero(m, quest_record(1), 5) ? 1 : 0;
    return 0;
}

}  // namespace

u32 quest_number(PcRaceMemory& m, u32 stage) {
    const u32 r = quest_record(level_44c940(m, stage));
    const std::uint8_t cls = m.u8(r);
    if (cls == 0xFF) return special_quest_45c2c0(m, stage);
    const u32 number = number_of_class(m, stage, cls);
    m.put32(r + 4, number);
    return number;
}

// The race area's one body of 0x44C940, with the game's cache words.
u32 level_44c940(PcRaceMemory& m, u32 stage) { return race_area_value_44c940(m, stage); }

u32 unique_44dc50(PcRaceMemory& m, u32 stage) { return race_area::Port(nullptr, &m).course_value_44dc50(stage); }

u32 special_quest_45c2c0(PcRaceMemory& m, u32 stage) {
    const u32 level = level_44c940(m, stage);
    const u32 r = quest_record(level);
    m.put8(r, 0);
    const std::uint8_t cls = decide_class(m, level);
    m.put8(r, cls);
    const u32 number = number_of_class(m, stage, cls);
    m.put32(r + 4, number);
    return number;
}

u32 quest_object_45c470(PcRaceMemory& m, u32 stage) {
    const u32 u = unique_44dc50(m, stage);
    const u32 e = quest_number(m, stage);
    const u32 preset = m.u32(kPreset);
    if (static_cast<std::int32_t>(e) >= 15) {
        if (e - 15 > 25) return 0;
        return preset == 0 ? kTableA[e - 15] : kTableB[e - 15];
    }
    if (preset != 0) return 0;
    return u - 15 <= 14 ? kTableC[u - 15] : 0;
}

u32 quest_kind_45c7e0(PcRaceMemory& m, u32 stage) {
    const u32 e = quest_number(m, stage);
    if (static_cast<std::int32_t>(e) < 15) return 0;
    return e - 15 <= 25 ? kKinds[e - 15] + 1u : 0;
}

bool rank_45a2b0(NaviPubServices& s, PcRaceMemory& m, std::uint8_t car, u32& rank) {
    const u32 state = m.u32(0x78026C);
    const u32 variant = m.u32(0x780258);
    if (state == 16 && (variant == 3 || variant == 4)) {
        unsigned answer = 0;
        if (s.rank == nullptr || !s.rank(s.rank_user, car, answer)) {
            if (s.missing == 0) s.missing = 0x45A2D6;
            return false;
        }
        rank = answer & 0xFF;
        return true;
    }
    driving::PcRankProviderServices services;
    services.mode = state;
    services.kind = variant;
    if (state != 16) services.table = driving::Bytes(m.at(0x7DF118, std::size_t{car} + 1, false), std::size_t{car} + 1);
    rank = driving::rank_provider_gateway_45a2b0(car, services);
    return true;
}

}  // namespace velora::platform::navi

namespace velora::platform {

bool navi_quest_object_45c470(NaviPubServices& s, std::uint32_t stage, std::uint32_t& result) {
    if (s.memory == nullptr) {
        s.missing = 0x45C470;
        return false;
    }
    try {
        result = navi::quest_object_45c470(*s.memory, stage);
        return true;
    } catch (const PcRaceUnmapped& e) {
        s.unmapped = e.address;
        if (s.missing == 0) s.missing = 0x45C470;
        return false;
    }
}

bool navi_service(NaviPubServices& s, std::uint32_t x86, const std::uint32_t* args, std::size_t count,
                  std::uint32_t& result) {
    std::size_t needs = 0;
    switch (x86) {
        case 0x45C470:
        case 0x45C7E0:
        case 0x45DFB0:
        case 0x45E000:
            needs = 1;
            break;
        case 0x47FBD0:
            needs = 3;
            break;
        default:
            break;
    }
    if (s.memory == nullptr || needs == 0 || count < needs || args == nullptr) {
        s.missing = x86;
        return false;
    }
    static constexpr std::uint32_t kMessages45dfb0[4] = {0x8443, 0x844F, 0x8458, 0x845D};
    static constexpr std::uint32_t kMessages45e000[4] = {0x841A, 0x8426, 0x842F, 0x8434};
    PcRaceMemory& m = *s.memory;
    try {
        switch (x86) {
            case 0x45C470:
                result = navi::quest_object_45c470(m, args[0]);
                break;
            case 0x45C7E0:
                result = navi::quest_kind_45c7e0(m, args[0]);
                break;
            case 0x45DFB0:
                result = args[0] + kMessages45dfb0[navi::quest_kind_45c7e0(m, args[0])];
                break;
            case 0x45E000:
                result = args[0] + kMessages45e000[navi::quest_kind_45c7e0(m, args[0])];
                break;
            default:
                result = navi_record_47fbd0(m, args[0], args[1], args[2]);
                break;
        }
        return true;
    } catch (const PcRaceUnmapped& e) {
        s.unmapped = e.address;
        if (s.missing == 0) s.missing = x86;
        return false;
    }
}

}  // namespace velora::platform
