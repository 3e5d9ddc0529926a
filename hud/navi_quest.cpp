/*
 * Answers questions about a stage's quest, its reference records and a car's race rank from guest
 * memory and fixed tables. Quest number and kind come from the shared rule templates, which reach
 * level and course value through Direct; the object lookup then turns number, course value and
 * preset into a record address. These lookups also write, since finding a quest number stores it
 * in the level's record. Functions in the navi namespace let an unmapped access escape as an
 * exception, while the two service entry points at the end turn it into false and a fault code.
 */
#include "hud/navi_quest.h"

#include <array>

#include "bridge/bytes.h"
#include "hud/navi_pub.h"
#include "hud/navi_quest_rules.h"
#include "race/player_car_input.h"
#include "race_area/race_area_port.h"

namespace velora::platform {

std::uint32_t navi_record_47fbd0(const PcRaceMemory& memory, std::uint32_t level, std::uint32_t section,
                                 std::uint32_t slot) {
    constexpr std::uint32_t kRecordBytes = 4052;
    constexpr std::uint32_t kTag = 0x544F4851;  // "QHOT" in memory order
    const std::uint32_t records = memory.u32(0x81373C);
    // Once records are loaded they are the only source: a missing or unfit record gives 0 and does
    // not fall through to the variant's words below.
    if (records != 0) {
        // Guest address sums wrap in 32 bits as the game's do.
        const auto stage = static_cast<std::int8_t>(memory.u8(records + kRecordBytes * level + 0x2F));
        const std::uint32_t base = memory.u32(0x813740);
        if (base == 0) return 0;
        // Records lie in pairs per stage, and slot picks within the pair: stage 3 with slot 1 is
        // record 7, at byte 28364.
        const std::uint32_t r = base + kRecordBytes * (slot + 2u * static_cast<std::uint32_t>(std::int32_t{stage}));
        // The tag and the 306 at +0x24 must both match before a value is taken from the record.
        if (r == 0 || memory.u32(r) != kTag || memory.u16(r + 0x24) != 306) return 0;
        return memory.u32(r + 20 + 4 * section);
    }
    if (slot != 1 || memory.u32(0x780258) != 7) return 0;
    // A set byte selects one group of words shared by all levels. Otherwise each level has 16
    // bytes of its own: level 2, section 1 is read at 0x7F9014.
    if (memory.u8(0x7F8EF0) != 0) return memory.u32(0x7F91D4 + 4 * section);
    return memory.u32(0x7F8FF0 + 16 * level + 4 * section);
}

}  // namespace velora::platform

namespace velora::platform::navi {
namespace {

using u32 = std::uint32_t;

// Quest object records by quest number 15-40: table A with course preset 0,
// table B with any other; table C by course value 15-29 with preset 0.
constexpr std::array<u32, 26> kTableA = {
    0x5B0028, 0,        0,        0x5B0018, 0,        0x5B0008, 0x5AFFF8, 0,        0x5AFFE8,
    0,        0,        0x5AFFD8, 0x5AFFC8, 0x5AFFB8, 0,        0x5AFFA8, 0x5AFF98, 0x5AFF88,
    0x5AFF78, 0x5AFF68, 0x5AFF58, 0x5AFF48, 0x5AFF38, 0x5AFF28, 0x5AFF18, 0x5AFF08};
// A zero entry means the quest has no object. Quests 33 and 38 share one address here, so an
// address does not identify its quest.
constexpr std::array<u32, 26> kTableB = {
    0,        0x5AFEF8, 0,        0x5AFEE8, 0,        0x5AFED8, 0x5AFEC8, 0x5AFEB8, 0x5AFEA8,
    0x5AFE98, 0x5AFE88, 0x5AFE78, 0,        0,        0,        0,        0,        0x5AFE68,
    0x5AFE58, 0,        0,        0x5AFE48, 0x5AFE38, 0x5AFE58, 0x5AFE28, 0x5AFE18};
constexpr std::array<u32, 15> kTableC = {0,        0x5AFDF8, 0x5AFDE8, 0x5AFDD8, 0x5AFDC8, 0,        0x5AFE08, 0x5AFDB8,
                                         0x5AFDA8, 0x5AFD98, 0,        0x5AFD88, 0x5AFD78, 0x5AFD68, 0};
constexpr u32 kPreset = 0x78024C;

// The HUD reaches the level and the course value of a stage directly.
struct Direct {
    PcRaceMemory& m;
    u32 level(u32 stage) { return level_44c940(m, stage); }
    u32 course(u32 stage) { return unique_44dc50(m, stage); }
};

}  // namespace

u32 quest_number(PcRaceMemory& m, u32 stage) {
    Direct k{m};
    return quest_number(m, k, stage);
}

// The race area's one body of 0x44C940, with the game's cache words.
u32 level_44c940(PcRaceMemory& m, u32 stage) { return race_area_value_44c940(m, stage); }

u32 unique_44dc50(PcRaceMemory& m, u32 stage) { return race_area::Port(nullptr, &m).course_value_44dc50(stage); }

u32 special_quest_45c2c0(PcRaceMemory& m, u32 stage) {
    Direct k{m};
    return special_quest_45c2c0(m, k, stage);
}

u32 quest_object_45c470(PcRaceMemory& m, u32 stage) {
    const u32 u = unique_44dc50(m, stage);
    // Runs before the preset is looked at, so the level's quest record is updated even when the
    // answer is 0.
    const u32 e = quest_number(m, stage);
    const u32 preset = m.u32(kPreset);
    if (static_cast<std::int32_t>(e) >= 15) {
        // Quest 18 is entry 3, which is 0x5B0018 with preset 0 and 0x5AFEE8 with another; 41 and
        // above have no entry.
        if (e - 15 > 25) return 0;
        return preset == 0 ? kTableA[e - 15] : kTableB[e - 15];
    }
    if (preset != 0) return 0;
    // The unsigned subtraction checks both ends at once: 14 wraps to 0xFFFFFFFF and gives 0, while
    // 16 takes entry 1, 0x5AFDF8.
    return u - 15 <= 14 ? kTableC[u - 15] : 0;
}

u32 quest_kind_45c7e0(PcRaceMemory& m, u32 stage) {
    Direct k{m};
    return quest_kind_45c7e0(m, k, stage);
}

bool rank_45a2b0(NaviPubServices& s, PcRaceMemory& m, std::uint8_t car, u32& rank) {
    const u32 state = m.u32(0x78026C);
    const u32 variant = m.u32(0x780258);
    if (state == 16 && (variant == 3 || variant == 4)) {
        unsigned answer = 0;
        // A missing callback and one that gives no answer are treated alike, and rank is left
        // unchanged in both cases.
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
    // The view is just long enough to hold the car's own byte: car 3 needs four bytes. In state 16
    // the table is left unset.
    if (state != 16) services.table = driving::Bytes(m.at(0x7DF118, std::size_t{car} + 1, false), std::size_t{car} + 1);
    rank = driving::rank_provider_gateway_45a2b0(car, services);
    return true;
}

}  // namespace velora::platform::navi

namespace velora::platform {

bool navi_quest_object_45c470(NaviPubServices& s, std::uint32_t stage, std::uint32_t& result) {
    if (s.memory == nullptr) {
        // Without a map the fault word is overwritten, whereas the unmapped case below keeps an
        // earlier fault.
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
    // Stays 0 for an address not served here, so the check below refuses unknown routines together
    // with short or null argument lists.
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
                // The kind is at most 3, so it stays inside the four bases, and the stage is added
                // to the base: stage 6 of kind 1 gives 0x8455.
                result = args[0] + kMessages45dfb0[navi::quest_kind_45c7e0(m, args[0])];
                break;
            case 0x45E000:
                result = args[0] + kMessages45e000[navi::quest_kind_45c7e0(m, args[0])];
                break;
            // Only 0x47FBD0 can arrive here, as other addresses were refused above; its three
            // arguments are level, section and slot.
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
