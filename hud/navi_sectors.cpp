// Sector times against the two recorded reference cars, the comparison
// banners, the sector list and the stage-number drawer of the stage list.
#include <cstdio>
#include <cstring>

#include "bridge/checked_convert.h"
#include "bridge/x87.h"
#include "hud/navi_display.h"
#include "hud/navi_n.h"
#include "hud/navi_quest.h"
#include "vehicle/stage_routes.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
using s32 = std::int32_t;

// Layouts the code below relies on: kRecords and kDifferences hold a 16-byte block per slot, with
// the total at +0, four 16-bit words at +4 and a flag byte at +0xC. kHolders has 19-byte entries,
// with icon, icon frame and then the name from +2. kRows has one 16-byte row per sector.
constexpr u32 kBlockA = 0x8446B0, kBlockB = 0x8446D4;
constexpr u32 kRecords = 0x844710, kDifferences = 0x844780, kHolders = 0x84481C, kRows = 0x844848;
constexpr u32 kMode = 0x844894;
constexpr u32 kBannerTimer = 0x7D3934, kSector = 0x7D3874, kStageSlot = 0x7D3944, kStageTimes = 0x7D3954;
constexpr u32 kRecordTag = 0x544F4851;  // "QHOT"
constexpr u32 kGhostTag = 0x544F484E;   // "NHOT"

using navi_draw::bits;
using navi_draw::colour;
using navi_draw::latch;
using navi_draw::record;

// A time in milliseconds as its u32 and, 4 bytes on, four 16-bit words.
void time_words(PcRaceMemory& m, u32 at, u32 total, u32 words) {
    // The total and the words come from separate arguments because a sector row keeps the running
    // time as its total while its words show that sector alone.
    m.put32(at, total);
    // 83,456 ms becomes 0, 1, 23, 456. Hours are not reduced, and the largest u32 gives 1193, so
    // the 16-bit word cannot overflow.
    m.put16(at + 4, static_cast<std::uint16_t>(words / 3600000));
    m.put16(at + 6, static_cast<std::uint16_t>(words / 60000 % 60));
    m.put16(at + 8, static_cast<std::uint16_t>(words / 1000 % 60));
    m.put16(at + 10, static_cast<std::uint16_t>(words % 1000));
}
void split(PcRaceMemory& m, u32 at, u32 t) { time_words(m, at, t, t); }

// Takes float coordinates and passes their bit patterns, whereas sector_image passes its
// coordinates as plain integers. The two record kinds are not interchangeable.
void frame(N& n, u32 sprite, float x, float y, u32 layer, u32 f) {
    n.emit(record(0x429530, {sprite, bits(x), bits(y), layer, f}));
}

void sector_image(N& n, u32 sprite, s32 x, s32 y) {
    n.emit(record(0x42D280, {sprite, static_cast<u32>(x), static_cast<u32>(y), 0, bits(5.0f), 0xFFFFFFFFu}));
}

// Writes the text cursor words and records the position.
void text_position(N& n, s32 x, s32 y) {
    // The cursor words keep just the low 16 bits, while the record carries the full 32-bit
    // coordinates.
    const auto ux = static_cast<std::uint16_t>(x), uy = static_cast<std::uint16_t>(y);
    n.m.put16(0x956BB8, ux);
    n.m.put16(0x956BBA, uy);
    n.m.put16(0x956BB4, ux);
    n.m.put16(0x956BB6, uy);
    n.emit(record(0x42CC00, {static_cast<u32>(x), static_cast<u32>(y)}));
}

// The four 16-bit words widened to u32, so they can be capped and handed to the %u formats without
// casts.
struct Clock {
    u32 hours, minutes, seconds, millis;
};
Clock clock_at(const PcRaceMemory& m, u32 at) {
    return {m.u16(at + 4), m.u16(at + 6), m.u16(at + 8), m.u16(at + 10)};
}

// A banner line "m ss mmm", capped at 59 59 999 from two hours on.
bool banner_time(N& n, u32 at, s32 x, s32 y) {
    Clock c = clock_at(n.m, at);
    if (c.hours >= 2) c = {c.hours, 59, 59, 999};
    char text[32];
    std::snprintf(text, sizeof text, "%2u %02u %03u", c.minutes, c.seconds, c.millis);
    return navi_digits_4ba9d0_impl(n, 9, x, y, text, 9, 1.0f);
}

// The stage-level word of a level that may lie before the table: the sum
// wraps in 32 bits as the game's does.
u32 level_word(u32 base, u32 level) { return base + 4 * level; }

}  // namespace

// Fills the record block and the difference block of one slot. The banners read both, so this has
// to run before banner_4bddb0 draws that slot.
void sector_vs_record_4ba2c0(N& n, u32 slot, u32 level, u32 sector, u32 time) {
    PcRaceMemory& m = n.m;
    const u32 r = navi_record_47fbd0(m, level, sector, slot);
    split(m, kRecords + 16 * slot, r);
    m.put8(kRecords + 16 * slot + 0xC, 0);
    const u32 d = kDifferences + 16 * slot;
    // A record of 0 means there is none. The difference and its flag are cleared so that nothing
    // from an earlier comparison remains.
    if (r == 0) {
        split(m, d, 0);
        m.put8(d + 0xC, 0);
        return;
    }
    // |time - r| of the wrapped 32-bit difference, so INT_MIN stays defined.
    const u32 diff = time - r;
    // With a record of 60,000 and a time of 58,500 the wrapped difference is negative, so 1,500 is
    // stored, as 0, 0, 1, 500, and the flag below becomes 1.
    split(m, d, static_cast<s32>(diff) < 0 ? 0u - diff : diff);
    // An equal time counts as not faster, so the flag is 0 on a tie.
    m.put8(d + 0xC, time < r ? 1 : 0);
}

// Finds which route applies at a level. A false result means the question could not be settled
// here and a fault was latched; `route` is then left unset.
bool route_451350(N& n, u32 level, u32& route) {
    PcRaceMemory& m = n.m;
    // The compare is unsigned, so a level that wrapped below zero (0xFFFFFFFF) also ends here and
    // does not index the route words.
    if (level > 13) {
        route = driving::kRouteUndecided;
        return true;
    }
    driving::PcRouteContext context;
    context.words = driving::Bytes(m.at(0x7D39A0, 4 * driving::kRouteStages, true), 4 * driving::kRouteStages);
    context.automatic = {m.u8(0x836374), m.u8(0x830394), m.u8(0x8361B4)};
    // The course's links are needed just when one of the three automatic bytes is set and the
    // level's own word is still undecided. Otherwise the course pointer is not read.
    const bool asked = context.automatic != std::array<std::uint8_t, 3>{} &&
                       m.u32(0x7D39A0 + 4 * level) == driving::kRouteUndecided;
    if (asked) {
        const u32 course = m.u32(0x7D3188);
        context.links = driving::Bytes(m.at(course, 52, false), 52);
        // The two differ when exactly one of the links is -1. If both or neither are -1, the
        // choice below goes ahead in a LAN race too.
        const bool first = m.i32(course + 0x2C) == -1, second = m.i32(course + 0x30) == -1;
        // A LAN race shares its route with the peers: not decided here.
        if (first != second && m.u32(0x780258) == 4) {
            latch(n, 0x456D20);
            return false;
        }
    }
    route = driving::pc_get_route_choice(context, static_cast<int>(level));
    return true;
}

// Works out the sector just reached: compares it with both slots, picks the banner mode, stores
// the banner times and fills the sector's row. The comparisons come first because the faster flag
// read further down is one of their results.
bool sectors_4ba3a0(N& n) {
    PcRaceMemory& m = n.m;
    const u32 car = m.u32(0x799D18);
    const u32 c = navi::level_44c940(m, m.u32(car + 0x68));
    const u32 preset = m.u32(0x78024C);
    const u32 last = preset == 2 || preset == 3 ? 14 : 4;
    const u32 e = m.u32(kSector), k = m.u32(kStageSlot);
    const u32 reference = m.u32(0x7D3650 + 16 * k + 4 * e);
    const bool h = m.u8(0x830394) != 0;
    const bool late = m.i32(0x656234) >= 60;
    // On the last level, sector 2 is handled like a closing sector: its time comes from the stage
    // times, and the level is c itself and not c - 1.
    const bool f3 = c == last && e == 2;
    u32 o = f3 ? c : c - 1;
    u32 u, shown, mode;
    if (e == 3) {
        // At level 0, c - 1 wraps to 0xFFFFFFFF. It is raised to 0 in this one case; otherwise
        // level_word wraps too and reads the word just before the table.
        if (!late && h && static_cast<s32>(o) < 0) o = 0;
        u = m.u32(level_word(kStageTimes, o));
        sector_vs_record_4ba2c0(n, 0, o, 3, u);
        sector_vs_record_4ba2c0(n, 1, o, 3, u);
        shown = u;
        if (h && late) {
            // Overwrites the slot 1 comparison made above, this time with the reference time, so
            // the order of these calls matters.
            sector_vs_record_4ba2c0(n, 1, o, 3, reference);
            shown = reference;
        }
        u32 route;
        if (!route_451350(n, o, route)) return false;
        // The mode is a set of bits for banners_4be020: 1 draws slot 0 and 2 draws slot 1, so
        // route 1 selects the second slot alone.
        mode = route == 1 ? 2 : 1;
    } else {
        u = f3 ? m.u32(level_word(kStageTimes, c)) : m.u32(0x7D3748 + 16 * k + 4 * e);
        sector_vs_record_4ba2c0(n, 0, c, e, u);
        // Slot 1 is measured against the reference time on the last level and against the car's
        // own time elsewhere.
        sector_vs_record_4ba2c0(n, 1, c, e, c == last ? reference : u);
        shown = u;
        if (h && late) {
            sector_vs_record_4ba2c0(n, 1, c, e, reference);
            shown = reference;
        }
        // 3 is both banner bits together. 4 selects the separate pair, in which the second banner
        // shows kBlockB.
        mode = c == last ? 4 : 3;
    }
    // A set h overrides the mode chosen above and leaves just the slot 1 banner.
    m.put16(kMode, static_cast<std::uint16_t>(h ? 2 : mode));
    split(m, kBlockA, shown);
    split(m, kBlockB, reference);

    u32 own = u;
    if (e == 3 || f3) {
        u32 v = 0;
        // Route choice v picks the slot whose flag is read. When sector 2 closes the last level no
        // route is asked for and v stays 0.
        if (e == 3 && !route_451350(n, o, v)) return false;
        const std::uint8_t faster = m.u8((h ? kHolders : kDifferences + 0xC) + 16 * v);
        m.put8(0x844896 + o, faster);
        m.put8(0x8448A5, faster);
        // 0x844838 is kRows less one 16-byte row, so this reads the total of the sector before.
        // With totals of 30,000 and then 61,500, the second sector's own time is 31,500.
        own = u - m.u32(0x844838 + 16 * e);
    } else if (e > 0) {
        own = u - m.u32(0x844838 + 16 * e);
    } else {
        // The first sector has no earlier row, so its own time is the whole time. The holders'
        // names and icons for the stage are loaded at this point and then serve the later sectors.
        const u32 stage = m.u32(m.u32(0x799B38 + 60 * m.u32(car)) + 0x68);
        const u32 pool = m.u32(0x813740);
        for (u32 j = 0; j < 2; ++j) {
            const u32 entry = kHolders + 19 * j;
            const u32 r = pool + 8104 * stage + 4052 * j;
            // The null test on the pool comes first, so no record is read through a null base. An
            // entry whose tag or 16-bit word does not match is treated as having no holder.
            if (pool != 0 && m.u32(r) == kRecordTag && m.u16(r + 36) == 306) {
                m.put8(entry, m.u8(r + 40));
                m.put8(entry + 1, m.u8(r + 49));
                // A name whose first byte is 0 becomes four dashes. Otherwise four bytes are
                // copied as they are, and the zero at +6 ends the name.
                for (u32 i = 0; i < 4; ++i) m.put8(entry + 2 + i, m.u8(r + 43) == 0 ? '-' : m.u8(r + 43 + i));
                m.put8(entry + 6, 0);
            } else {
                // 0xFF is negative as a signed byte, which makes the banner skip the icon, and the
                // zero at +2 gives an empty name.
                m.put8(entry, 0xFF);
                m.put8(entry + 1, 0xFF);
                m.put8(entry + 2, 0);
            }
        }
    }
    // The row's total stays cumulative because the next sector subtracts it; just the words carry
    // the sector's own time.
    time_words(m, kRows + 16 * e, u, own);
    return n.s.missing == 0;
}

// Copies up to four characters and stops at a zero. Four non-zero bytes leave `out` without a
// terminator, so a reader must stop after four itself.
void filter_4b1f40(N& n, std::uint8_t* out, u32 guest) {
    for (u32 i = 0; i < 4; ++i) {
        const std::uint8_t b = n.m.u8(guest + i);
        if (b == 0) {
            out[i] = 0;
            return;
        }
        // Anything outside these ranges becomes a dash: the bytes 'A', 0x7B, 'b', 0 come out as
        // "A-b".
        const bool shown = (b >= 0x20 && b <= 0x5F) || (b >= 'a' && b <= 'z') || b == '~';
        out[i] = shown ? b : '-';
    }
}

// Draws one comparison banner: record time, the time in `block`, the coloured difference, then
// icon and name. Slot 0 sits at the left and slot 1 at the right. A false result means the digits
// could not be drawn.
bool banner_4bddb0(N& n, u32 slot, u32 sprite, u32 right, u32 block) {
    PcRaceMemory& m = n.m;
    // sector_vs_record_4ba2c0 leaves 0 here when the level has no record. The banner is then
    // skipped, and that counts as success.
    if (m.u32(kRecords + 16 * slot) == 0) return true;
    const bool first = slot == 0;
    const s32 bx = first ? 4 : 403, tx = first ? 48 : 447;
    // `right` matters for slot 1 alone, where it moves both the name and the icon 21 pixels
    // further right.
    s32 nx = first ? 102 : right != 0 ? 512 : 491;
    s32 ix = first ? 70 : right != 0 ? 477 : 456;
    m.putf(0x688DD0, 189.0f);
    m.putf(0x688DCC, 196.0f);
    m.putf(0x84491C, 30.0f);
    m.putf(0x844920, 30.0f);
    const bool lap_flag = m.u8(0x830394) != 0;
    if (lap_flag) {
        sector_image(n, 0x2C0049, bx + 44, 238);
        sector_image(n, 0x2C00D4, bx + 44, 258);
        sector_image(n, 0x2C011A, bx + 44, 278);
        if (m.i32(0x656234) <= 59 && m.u8(0x7F8EF0) != 0) sector_image(n, 0x2C009E, bx + 100, 178);
    }
    frame(n, 0x2C0033, static_cast<float>(bx), 30.0f, 5, 1);
    frame(n, 0x2C0033, static_cast<float>(bx), 50.0f, 5, 1);
    if (!banner_time(n, kRecords + 16 * slot, tx - 10, 198)) return false;
    if (!banner_time(n, block, tx - 10, 218)) return false;

    const u32 d = kDifferences + 16 * slot;
    const std::uint8_t faster = m.u8(d + 0xC);
    Clock c = clock_at(m, d);
    const bool equal = c.minutes == 0 && c.seconds == 0 && c.millis == 0;
    // White for a tie, green when faster, red when slower. The colour is set back to white after
    // the digits so that it does not carry over into what follows.
    colour(n, equal ? 0xFFFFFFFFu : faster != 0 ? 0xFF00FF00u : 0xFFFF0000u);
    frame(n, 0x2C00C1, static_cast<float>(tx - 15), 238.0f, 9, 10u + faster);
    frame(n, 0x2C0033, static_cast<float>(bx), 70.0f, 5, 1);
    // The format has room for one minute digit, so a difference of 12 minutes 5 seconds is shown
    // as 9 59 999.
    if (!(c.hours == 0 && c.minutes < 10)) c = {c.hours, 9, 59, 999};
    char text[32];
    std::snprintf(text, sizeof text, "%u %02u %03u", c.minutes, c.seconds, c.millis);
    if (!navi_digits_4ba9d0_impl(n, 9, tx, 238, text, 9, 1.0f)) return false;
    colour(n, 0xFFFFFFFFu);

    // The loaded ghost's words are read only in a ghost race.
    const bool ghost_race = m.u32(0x780258) == 7;
    const u32 ghost = ghost_race ? m.u32(0x7F9224) : 0;
    // The pointer is tested before the tag is read through it; outside a ghost race it is 0 and
    // the tag is not touched.
    const bool ghost_valid = ghost != 0 && m.u32(ghost + 40108) == kGhostTag;
    const bool loaded = ghost_race && m.u8(0x7F8EF0) != 0;
    std::uint8_t icon = 0xFF, icon_frame = 0xFF;
    if (ghost_race) {
        if (loaded) {
            icon = m.u8(0x7F91D0);
            icon_frame = m.u8(0x7F9204);
        } else if (ghost_valid) {
            icon = m.u8(ghost + 40391);
            icon_frame = m.u8(ghost + 40392);
        }
        ix -= 10;
    } else {
        frame(n, sprite, m.f32(0x844914 + 4 * slot), m.f32(0x84491C + 4 * slot), 4, 1);
        icon = m.u8(kHolders + 19 * slot);
        icon_frame = m.u8(kHolders + 19 * slot + 1);
    }
    // The stored frame counts from 1. Stored values 0 and 0xFF become -1 and -2, and both suppress
    // the icon.
    const auto shown_frame = static_cast<std::int8_t>(icon_frame - 1);
    if (static_cast<std::int8_t>(icon) >= 0 && shown_frame >= 0)
        frame(n, m.u32(0x5C6CF8 + 4u * icon), static_cast<float>(ix + 48), m.f32(0x688DCC) + 30.0f, 5,
              static_cast<u32>(shown_frame));

    n.emit(record(0x42CA60, {7}));
    n.emit(record(0x42CC60, {bits(1.0f), bits(1.0f)}));
    n.emit(record(0x42CCB0, {5}));
    u32 name = 0;
    float y = m.f32(0x688DD0);
    if (ghost_race) {
        if (loaded)
            name = 0x7F9208;
        else if (ghost_valid)
            name = ghost + 40368;
        nx += 32;
        y = y + 24.0f;
    } else {
        name = kHolders + 19 * slot + 2;
    }
    // A ghost race with neither a loaded nor a valid ghost has no name to show. The banner is
    // complete without it, so this is not a failure.
    if (name == 0) return true;
    std::uint8_t text_out[4] = {};
    filter_4b1f40(n, text_out, name);
    const s32 row = driving::truncate_or(static_cast<double>(y));
    for (u32 i = 0; i < 4 && text_out[i] != 0; ++i) {
        // Characters are set 15 pixels apart: a name starting at 102 has its letters at 102, 117,
        // 132 and 147.
        text_position(n, nx + 15 * static_cast<s32>(i), row);
        n.emit(record(0x42CCC0, {text_out[i]}));
    }
    return true;
}

// Draws the banners that sectors_4ba3a0 selected, for as long as the banner timer is above zero.
// Mode 4 has its own path because its second banner shows kBlockB and needs the byte at 0x8448A6
// to be set.
bool banners_4be020(N& n) {
    PcRaceMemory& m = n.m;
    if (m.i32(kBannerTimer) <= 0) return true;
    const std::uint8_t mode = m.u8(kMode);
    if ((mode & 4) != 0) {
        if (!banner_4bddb0(n, 0, 0x2C0032, 0, kBlockA)) return false;
        if (m.u8(0x8448A6) != 0 && !banner_4bddb0(n, 1, 0x2C0036, 1, kBlockB)) return false;
        return true;
    }
    if ((mode & 1) != 0 && !banner_4bddb0(n, 0, 0x2C0034, 0, kBlockA)) return false;
    if ((mode & 2) != 0 && !banner_4bddb0(n, 1, 0x2C0035, 0, kBlockA)) return false;
    return true;
}

// Lists the rows from sector 0 to the current one, 17 pixels apart. A negative sector draws
// nothing, and a row with a total of 0 leaves its place blank.
bool sector_list_4be150(N& n) {
    PcRaceMemory& m = n.m;
    static constexpr u32 kBadges[4] = {0x2C004A, 0x2C0047, 0x2C0048, 0x2C0049};
    const s32 e = m.i32(kSector);
    for (s32 i = 0; i <= e; ++i) {
        const u32 row = kRows + 16 * static_cast<u32>(i);
        if (m.u32(row) == 0) continue;
        // There are four badges. A filled row past them latches a fault before kBadges is indexed.
        if (i >= 4) {
            latch(n, 0x4BE1B7);
            return false;
        }
        n.emit(record(0x428980, {kBadges[i], 5}));
        frame(n, 0x2C004B, 0.0f, static_cast<float>(17 * i), 5, 1);
        Clock c = clock_at(m, row);
        // The line has no minutes, so a sector of a minute or more is shown as 59 999.
        if (c.hours != 0 || c.minutes != 0) c = {c.hours, c.minutes, 59, 999};
        char text[16];
        std::snprintf(text, sizeof text, "%02u %03u", c.seconds, c.millis);
        if (!navi_digits_4ba9d0_impl(n, 9, 471, 332 + 17 * i, text, 9, 1.0f)) return false;
    }
    return true;
}

// Draws a stage number as one or two digit images from a table of sprites. For 47 it reads entry 4
// for the tens and entry 7 for the units. A single digit keeps the units position, so numbers line
// up.
bool NaviStageNumber::operator()(u32 index, s32 number) const {
    PcRaceMemory& m = n.m;
    if (index >= 5) {
        latch(n, 0x4BE5B8);
        return false;
    }
    const s32 x = this->x[index], y = this->y[index];
    sector_image(n, 0x2C0042, x, y);
    const u32 table = 0x5C7058;
    if (number >= 10) {
        // The fault names the table entry the game would have read.
        const u32 tens = table + 4u * static_cast<u32>(number / 10);
        // Stops at tens entry 26. The background image has already been emitted by then.
        if (number >= 260) {
            latch(n, tens);
            return false;
        }
        sector_image(n, m.u32(tens), x + m.i32(0x689220), y);
    }
    const u32 units = table + 4u * static_cast<u32>(number % 10);
    sector_image(n, m.u32(units), x + m.i32(0x68921C) + m.i32(0x689220), y);
    return true;
}

// The sector list is drawn only if the banners succeeded, so a failed banner ends the whole call.
bool navi_sector_banners_4bea50(NaviPubServices& s) {
    return navi_guarded(s, [&] {
        N n(s, *s.memory);
        return banners_4be020(n) && sector_list_4be150(n);
    });
}

}  // namespace velora::platform
