// The LAN message ticker: the waiting messages shown one at a time at the
// ticker's anchor, fading in and out, as a player name and a text.
#include <cstring>
#include <string>

#include "bridge/checked_convert.h"
#include "frontend/frontend_text.h"
#include "hud/navi_display.h"

namespace velora::platform {
namespace {

using u32 = std::uint32_t;
using s32 = std::int32_t;

// The ring holds 16 messages of 24 bytes, a text number followed by 20 name bytes, and ends
// exactly where kShown begins.
constexpr u32 kMessages = 0x7EE070, kShown = 0x7EE1F0, kTimer = 0x7EE1F8, kNameWidth = 0x7EE1FC,
              kTextWidth = 0x7EE200, kWaiting = 0x7EE204;

RaceHudDraw record(u32 kind, u32 word) {
    RaceHudDraw r;
    r.kind = kind;
    r.params[0] = word;
    return r;
}

// The block exists only in LAN races.
bool block_mapped(PcRaceMemory& m) {
    // The reads matter only for the exception they may raise; their values are dropped.
    try {
        m.u32(kMessages);
        m.u32(kWaiting);
        return true;
    } catch (const PcRaceUnmapped&) {
        return false;
    }
}

// Longer text is cut at 71 bytes to fit the record.
void text(N& n, const std::string& s) {
    RaceHudDraw r;
    r.kind = 0x42CDD0;
    std::memcpy(r.data, s.data(), std::min<std::size_t>(s.size(), 71));
    n.emit(r);
}

}  // namespace

bool messages_456540(N& n) {
    PcRaceMemory& m = n.m;
    if (!block_mapped(m) || m.u32(kWaiting) == 0) return true;
    const s32 t = m.i32(kTimer);
    float a = 1.0f;
    // The timer counts down from 240, so high values fade in and low ones fade out: 240 gives 0,
    // 225 gives 0.5, 210 to 31 give 1, and 15 gives 0.5 again.
    if (t >= 211)
        a = static_cast<float>(t - 210) * -0.033333335f + 1.0f;
    else if (t < 31)
        a = static_cast<float>(t) * 0.033333335f;
    const u32 alpha = static_cast<u32>(driving::truncate_or(a * 255.0f));
    n.emit(record(0x42CA60, 9));
    n.emit(record(0x42C360, 0x101));
    // The game's LAN code keeps the index below 16; the map bounds it.
    const u32 message = kMessages + 24 * m.u32(kShown);
    const char* body = n.s.text_table != nullptr ? n.s.text_table->get(m.u32(message)) : nullptr;
    // Returning here leaves the timer and queue untouched, so the same message is tried again on
    // the next call.
    if (body == nullptr) {
        if (n.s.missing == 0) n.s.missing = 0x465EB0;
        return false;
    }
    std::string name;
    // A name may fill all 20 bytes without a terminating zero.
    for (u32 k = 0; k < 20; ++k) {
        const char c = static_cast<char>(m.u8(message + 4 + k));
        if (c == 0) break;
        name += c;
    }
    const u32 shadow = alpha << 24, colour = alpha << 24 | 0xFFFFFFu;
    const s32 x = m.i32(0x63E0BC), y = m.i32(0x63E0C0);
    const s32 w1 = m.i32(kNameWidth), w2 = m.i32(kTextWidth);
    const s32 both = navi_add(w1, w2);
    // Text is right-aligned by its stored widths. Widths 60 and 80 exceed 128 together, so name
    // and body take two rows starting at x - 60 and x - 80; widths 50 and 60 fit one row starting
    // at x - 118. Each shadow goes first, one pixel right and down, so the white text covers it.
    if (both > 128) {
        n.emit(record(0x42CCA0, shadow));
        n.text_position(navi_add(navi_sub(x, w1), 1), navi_add(y, -35));
        text(n, name);
        n.text_position(navi_add(navi_sub(x, w2), 1), navi_add(y, -17));
        text(n, body);
        n.emit(record(0x42CCA0, colour));
        n.text_position(navi_sub(x, w1), navi_add(y, -36));
        text(n, name);
        n.text_position(navi_sub(x, w2), navi_add(y, -18));
        text(n, body);
    } else {
        const std::string line = name + " " + body;
        n.emit(record(0x42CCA0, shadow));
        n.text_position(navi_add(navi_sub(x, both), -7), navi_add(y, -17));
        text(n, line);
        n.emit(record(0x42CCA0, colour));
        n.text_position(navi_add(navi_sub(x, both), -8), navi_add(y, -18));
        text(n, line);
    }
    // The count drops by the word at 0x780278, not by a fixed one per call.
    const s32 left = static_cast<s32>(static_cast<u32>(t) - m.u32(0x780278));
    m.put32(kTimer, static_cast<u32>(left));
    // Moves to the next ring entry and restarts its timer. The waiting count cannot go below zero,
    // since zero returned at the top.
    if (left < 1) {
        m.put32(kShown, (m.u32(kShown) + 1) % 16);
        m.put32(kTimer, 240);
        m.put32(kWaiting, m.u32(kWaiting) - 1);
    }
    return true;
}

}  // namespace velora::platform
