// The HUD draws of the modules differential target, compared as draw
// lists: the navigation display's native elements record into the host
// draw list, the bulk set's bodies call the game's draw routines, which the
// service here records the way the display records them (kind, parameters,
// text); the query routines they call out the service answers as the
// router answers them, from the same race blocks. One race (the navigation
// display's synthetic race blocks, tests/hud/navi_race_fixture.h) is laid
// from the input, run by the native element, put back and run by the
// translation; the draw lists, refusal and the race blocks' bytes are
// compared. A refused frame fails as a whole: what either drew before it
// is not compared.
//
// Byte 0 from the target's pick: 0 the LAN message ticker 0x456540, 1 the
// LAN race's rank marks 0x4B99E0, 2 the LAN racers' markers and name tags
// 0x4BB300 (modulo 3).
//
// The ticker's input after byte 0: byte 1 the waiting count (0 to 3),
// byte 2 the shown message (0 to 17: two past the ring), bytes 3 and 4 the
// timer (signed), 5 and 6 the name's width, 7 and 8 the text's (signed),
// 9 and 10 the anchor's x, 11 and 12 its y (signed), byte 13 the frame
// step, byte 14 the shown message's text (0 to 3: one past the table),
// then its 16 name bytes (from 15); the byte after them is 0, as the
// game's message writer 0x459AA0 leaves every message.
//
// The rank marks' input after byte 0: byte 1 the racer count (0 to 7),
// byte 2 the race kind (0 to 7: 4 the last with a bar), bytes 3 to 7 the
// event kinds of slots 1 to 5, byte 8 the shown bits of their cars, bytes
// 9 to 14 each car's race record (0 to 8: one past the six), bytes 15 to
// 23 each race record's state byte.
//
// The markers' input after byte 0: byte 1 bit 0 the ground above every
// sight line, bytes 2 and 3 the player's route index; then for each of the
// racers of slots 9 to 13 eight bytes: its event kind (bit 7 clear: a
// racer laid, its kind 2, else the byte's low bits as the kind of a car not
// laid), its race record (0 to 7), its route index (two bytes), its depth
// ahead of the camera (a float) and, in bit 6 of the first byte, the car's
// order flag, in bit 5 a car out of the race (its state word 4, not 5).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "bridge/translated_bridge.h"
#include "frontend/frontend_text.h"
#include "hud/navi_display.h"
#include "hud/lan_markers_twin_rig.h"
#include "hud/navi_race_fixture.h"
#include "support/twin_rulings_modules_hud.h"
#include "translated/bulk/bulk_set.h"

namespace twins_modules_hud {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using velora::platform::PcRaceCall;
using velora::platform::RaceHudDraw;

inline constexpr u32 kRows[] = {0x456540, 0x4B99E0, 0x4BB300};
inline constexpr u32 kTicker = 0x7EE000, kMessages = 0x7EE070, kTexts = 0x0C000000;
inline const char* const kTextStrings[] = {"GOAL", "LAP TIME", "WAIT"};

inline u8 byte_of(const u8* data, std::size_t size, std::size_t at) { return at < size ? data[at] : 0; }
inline std::int16_t short_of(const u8* data, std::size_t size, std::size_t at) {
    return static_cast<std::int16_t>(byte_of(data, size, at) | (byte_of(data, size, at + 1) << 8));
}

// The text table's file: three strings, as the installation holds them.
inline std::vector<u8> text_file() {
    const u32 n = sizeof kTextStrings / sizeof kTextStrings[0];
    std::vector<u8> b(8 + 4 * (n + 1), 0);
    const auto put32 = [&b](std::size_t at, u32 v) { std::memcpy(b.data() + at, &v, 4); };
    put32(0, 0x74657874);
    for (u32 i = 0; i < n; ++i) {
        put32(8 + 4 * i, static_cast<u32>(b.size()));
        for (const char* p = kTextStrings[i]; *p != 0; ++p) b.push_back(static_cast<u8>(*p)), b.push_back(0);
        b.push_back(0), b.push_back(0);
    }
    put32(4, static_cast<u32>(b.size()));
    return b;
}

// The race both run over, with the ticker's and the rank marks' blocks
// and the image's constants and formats the bulk bodies read.
struct HudRace : navi_test::Race {
    velora::platform::FrontendTextTable table;
    velora::platform::TranslatedModule set;
    HudRace() {
        block(kTicker, 0x300);
        block(0x63E000, 0x100);
        block(0x7DE400, 0x300);
        block(0x5A9100, 0x200);
        block(0x626400, 0x100);
        block(0x628000, 0x100);
        block(kTexts, 0x100);
        const std::vector<u8> file = text_file();
        if (!table.parse(file.data(), file.size())) throw std::logic_error("the HUD twins' text table");
        s.text_table = &table;
        memory.putf(0x5A91BC, 1.0f / 30.0f);
        memory.putf(0x5A91B8, 255.0f);
        memory.putf(0x62806C, 1.0f);
        for (u32 i = 0; i < 6; ++i) memory.put8(0x5A91B0 + i, static_cast<u8>("%s %s"[i]));
        for (u32 i = 0; i < 3; ++i) memory.put8(0x626468 + i, static_cast<u8>("%s"[i]));
        for (u32 t = 0; t < 3; ++t)
            for (u32 i = 0; i <= std::strlen(kTextStrings[t]); ++i)
                memory.put8(kTexts + 32 * t + i, static_cast<u8>(kTextStrings[t][i]));
        // The rank marks' sprites, one a race record.
        for (u32 r = 0; r < 9; ++r) memory.put32(0x5C6DDC + 4 * r, 0x2E0010 + r);
        set.functions = velora::platform::bulk_functions;
        set.pops = velora::platform::bulk_pops_table();
    }
    std::vector<std::vector<u8>> bytes() const { return {owned.begin(), owned.end()}; }
    // Into storage a caller keeps from one input to the next.
    void bytes_into(std::vector<std::vector<u8>>& out) const {
        out.resize(owned.size());
        for (std::size_t i = 0; i < owned.size(); ++i) out[i].assign(owned[i].begin(), owned[i].end());
    }
    void restore(const std::vector<std::vector<u8>>& b) {
        for (std::size_t i = 0; i < owned.size(); ++i) std::memcpy(owned[i].data(), b[i].data(), owned[i].size());
    }
};

inline void lay_ticker(HudRace& r, const u8* data, std::size_t size) {
    velora::platform::PcRaceMemory& m = r.memory;
    m.put32(0x7EE204, byte_of(data, size, 1) % 4);
    const u32 shown = byte_of(data, size, 2) % 18;
    m.put32(0x7EE1F0, shown);
    m.put32(0x7EE1F8, static_cast<u32>(static_cast<std::int32_t>(short_of(data, size, 3))));
    m.put32(0x7EE1FC, static_cast<u32>(static_cast<std::int32_t>(short_of(data, size, 5))));
    m.put32(0x7EE200, static_cast<u32>(static_cast<std::int32_t>(short_of(data, size, 7))));
    m.put32(0x63E0BC, static_cast<u32>(static_cast<std::int32_t>(short_of(data, size, 9))));
    m.put32(0x63E0C0, static_cast<u32>(static_cast<std::int32_t>(short_of(data, size, 11))));
    m.put32(0x780278, byte_of(data, size, 13));
    // Every message a text and a name "N<k>"; the shown one's from the input.
    for (u32 k = 0; k < 16; ++k) {
        const u32 at = kMessages + 24 * k;
        m.put32(at, k % 3);
        for (u32 i = 0; i < 20; ++i) m.put8(at + 4 + i, 0);
        m.put8(at + 4, 'N');
        m.put8(at + 5, static_cast<u8>('A' + k));
    }
    if (shown < 16) {
        const u32 at = kMessages + 24 * shown;
        m.put32(at, byte_of(data, size, 14) % 4);
        for (u32 i = 0; i < 16; ++i) m.put8(at + 4 + i, byte_of(data, size, 15 + i));
    }
}

inline void lay_ranks(HudRace& r, const u8* data, std::size_t size) {
    velora::platform::PcRaceMemory& m = r.memory;
    m.put8(0x7DE418, byte_of(data, size, 1) % 8);
    m.put32(0x78024C, byte_of(data, size, 2) % 8);
    const u8 shown = byte_of(data, size, 8);
    for (u32 k = 0; k < 6; ++k) {
        if (k > 0) m.put8(0x79FB50 + k, byte_of(data, size, 2 + k));
        m.put8(navi_test::Race::car(k) + 0x12, k > 0 ? (shown >> k) & 1 : 1);
        m.put32(navi_test::Race::car(k) + 0x1054, byte_of(data, size, 9 + k) % 9);
    }
    for (u32 i = 0; i < 9; ++i) m.put8(0x7DE47C + 108 * i, byte_of(data, size, 15 + i));
}

// A guest string, at most 80 bytes.
inline std::string guest_text(const velora::platform::PcRaceMemory& m, u32 a) {
    std::string t;
    for (; m.u8(a) != 0 && t.size() < 80; ++a) t.push_back(static_cast<char>(m.u8(a)));
    return t;
}

struct Drawn {
    bool refused = false;
    std::string why;
    std::vector<RaceHudDraw> draws;
};

// The bulk body, its draw routines recorded as the display records them.
inline Drawn translated(HudRace& r, u32 x86) {
    velora::platform::PcRaceMemory& m = r.memory;
    Drawn out;
    const auto record = [&out](const PcRaceCall& c, u32 count) {
        RaceHudDraw d;
        d.kind = c.address;
        for (u32 i = 0; i < count; ++i) d.params[i] = c.args[i];
        out.draws.push_back(d);
    };
    const velora::platform::PcCallService service = [&](const PcRaceCall& c) -> u32 {
        switch (c.address) {
        // The queries, as the router answers them.
        case 0x465EB0: return c.args[0] < 3 ? kTexts + 32 * c.args[0] : 0;
        case 0x43FA00: return m.u32(0x780278);
        case 0x456D60: return m.u8(0x7DE418);
        case 0x456E20: return ((108 * c.args[0]) & 0xFFFFFF00u) | m.u8(0x7DE418 + 108 * c.args[0] + 100);
        // The draws.
        case 0x42CC00: lan_markers_twin::text_position(m, c, out.draws); return 0;
        case 0x42CDD0: {
            const std::string text =
                c.args[0] == 0x5A91B0 ? guest_text(m, c.args[1]) + " " + guest_text(m, c.args[2]) : guest_text(m, c.args[1]);
            RaceHudDraw d;
            d.kind = c.address;
            std::memcpy(d.data, text.data(), std::min<std::size_t>(text.size(), 71));
            out.draws.push_back(d);
            return 0;
        }
        case 0x42CA60:
        case 0x42C360:
        case 0x42CCA0: record(c, 1); return 0;
        case 0x429530: record(c, 5); return 0;
        default: throw std::runtime_error("the HUD body calls " + std::to_string(c.address));
        }
    };
    try {
        if (x86 == 0x4B99E0)
            velora::platform::translated_call(m, service, r.set, x86, 0, {navi_test::Race::car(0)});
        else
            velora::platform::translated_call(m, service, r.set, x86, 0, {});
    } catch (const std::exception& e) {
        out.refused = true;
        out.why = e.what();
    }
    return out;
}

inline Drawn native(HudRace& r, u32 x86) {
    r.draws.clear();
    r.s.missing = 0;
    Drawn out;
    try {
        velora::platform::N n = r.n();
        if (x86 == 0x4B99E0)
            velora::platform::ranks_4b99e0(n, navi_test::Race::car(0));
        else if (!velora::platform::messages_456540(n))
            out.refused = true, out.why = "missing " + std::to_string(r.s.missing);
    } catch (const std::exception& e) {
        out.refused = true;
        out.why = e.what();
    }
    out.draws = r.draws;
    return out;
}

inline std::string describe(const RaceHudDraw& d) {
    char head[96];
    std::snprintf(head, sizeof head, "%X: %X %X %X %X %X", d.kind, d.params[0], d.params[1], d.params[2], d.params[3],
                  d.params[4]);
    return head + std::string(" '") + std::string(reinterpret_cast<const char*>(d.data), strnlen(reinterpret_cast<const char*>(d.data), 72)) + "'";
}

[[noreturn]] inline void report(u32 x86, const Drawn& n, const Drawn& t, const char* what) {
    std::fprintf(stderr, "twins_modules: HUD draw 0x%X differs (%s): native %s %s, translation %s %s\n", x86, what,
                 n.refused ? "refused" : "ran", n.why.c_str(), t.refused ? "refused" : "ran", t.why.c_str());
    const std::size_t most = std::max(n.draws.size(), t.draws.size());
    for (std::size_t i = 0; i < most; ++i)
        std::fprintf(stderr, "  %zu: native %s | translation %s\n", i,
                     i < n.draws.size() ? describe(n.draws[i]).c_str() : "-",
                     i < t.draws.size() ? describe(t.draws[i]).c_str() : "-");
    __builtin_trap();
}

// The markers over two races laid alike from the input: the native copy
// on one, the bulk body on the other (tests/hud/lan_markers_twin_rig.h).
inline void lay_markers(lan_markers_twin::TwinRace& r, const u8* data, std::size_t size) {
    r.ground_high = (byte_of(data, size, 1) & 1) != 0;
    r.memory.put16(navi_test::Race::car(0) + 0x260, static_cast<std::uint16_t>(short_of(data, size, 2)));
    for (u32 k = 1; k < 6; ++k) {
        const std::size_t at = 4 + 8 * (k - 1);
        const u8 head = byte_of(data, size, at);
        if ((head & 0x80) != 0) {
            r.memory.put8(0x79FB48 + 8 + k, head & 3);
            continue;
        }
        float z = 0;
        const u32 w = byte_of(data, size, at + 4) | byte_of(data, size, at + 5) << 8 | byte_of(data, size, at + 6) << 16 |
                      u32{byte_of(data, size, at + 7)} << 24;
        std::memcpy(&z, &w, 4);
        r.racer(k, z, byte_of(data, size, at + 1) % 8, static_cast<std::uint16_t>(short_of(data, size, at + 2)));
        r.memory.put8(navi_test::Race::car(k) + 0x08, (head >> 6) & 1);
        if ((head & 0x20) != 0) r.memory.put32(navi_test::Race::car(k) + 0x324, 4);
    }
}

inline int markers_input(const u8* data, std::size_t size) {
    lan_markers_twin::TwinRace a, b;
    lay_markers(a, data, size);
    lay_markers(b, data, size);
    const lan_markers_twin::Result n = lan_markers_twin::native(a);
    const lan_markers_twin::Result t = lan_markers_twin::bulk(b, false);
    Drawn dn{n.refused, n.why, n.draws}, dt{t.refused, t.why, t.draws};
    if (!t.format_words.empty() || t.depth_left != 0) report(0x4BB300, dn, dt, "format or matrix depth");
    // A race with a racer placed off the numbers stops, if at all, at a tag
    // of a race record past the six name colours, and is compared whole.
    if (velora::test_support::modules_hud_rulings::racer_placed_off_the_numbers(a.memory) &&
        ((n.refused && a.s.missing != 0x4BB5C5) ||
         (t.refused && t.why.find("race record index outside the six name colours") == std::string::npos)))
        report(0x4BB300, dn, dt, "a race with a racer placed off the numbers stopped by another fault");
    if (n.refused != t.refused) report(0x4BB300, dn, dt, "refusal");
    if (n.refused) return 0;
    std::vector<std::string> x, y;
    for (const RaceHudDraw& d : n.draws) x.push_back(describe(d));
    for (const RaceHudDraw& d : t.draws) y.push_back(describe(d));
    if (x != y) report(0x4BB300, dn, dt, "draw list");
    if (n.text_words != t.text_words || a.owned != b.owned) report(0x4BB300, dn, dt, "race bytes");
    return 0;
}

inline int hud_input(const u8* data, std::size_t size, u8 pick) {
    static HudRace race;
    static const std::vector<std::vector<u8>> clean = race.bytes();
    const u32 x86 = kRows[(data[0] - pick) % (sizeof kRows / sizeof kRows[0])];
    if (x86 == 0x4BB300) return markers_input(data, size);
    race.restore(clean);
    if (x86 == 0x456540)
        lay_ticker(race, data, size);
    else
        lay_ranks(race, data, size);
    static std::vector<std::vector<u8>> laid, after_native, after_translated;
    race.bytes_into(laid);
    const Drawn n = native(race, x86);
    race.bytes_into(after_native);
    race.restore(laid);
    const Drawn t = translated(race, x86);
    race.bytes_into(after_translated);
    if (n.refused != t.refused) report(x86, n, t, "refusal");
    if (n.refused) return 0;
    std::vector<std::string> a, b;
    for (const RaceHudDraw& d : n.draws) a.push_back(describe(d));
    for (const RaceHudDraw& d : t.draws) b.push_back(describe(d));
    if (a != b) report(x86, n, t, "draw list");
    if (after_native != after_translated) report(x86, n, t, "race bytes");
    return 0;
}

}  // namespace twins_modules_hud
