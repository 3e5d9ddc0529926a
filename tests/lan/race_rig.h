// What the LAN race tests share: a host or guest session over the
// transport rig with players that carry names and cars, the records a peer
// would send as reader records in guest heap, and a look at what a player's
// output queue holds.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "frontend/frontend_base.h"
#include "tests/frontend/widget_fixture.h"
#include "tests/support/pack_writers_frontend.h"
#include "transport_rig.h"

namespace lan_test {

inline constexpr u32 kStartTable = 0x850B1C;
inline constexpr u32 kStartState = 0x850B10;
inline constexpr u32 kCountdown = 0x850B14;
inline constexpr u32 kStartTicks = 0x850B18;
inline constexpr u32 kRaceNumber = 0x7D68A4;
inline constexpr u32 kLanFlags = 0x659944;
inline constexpr u32 kSlot = 0x63AA78;
inline constexpr u32 kBlock = 0x7DE418;
inline constexpr u32 kRaceFrame = 0x7F1938;

inline u32 entry_at(u32 i) { return kBlock + 4 + 108 * i; }

// Holds the pad so that the frontend base's input action (0x48F5F0, slot
// +20 of every screen's class table) answers `action`: 0 to 9 a button,
// 10 and 11 a button of the second word, 12 (or any other) none.
inline void hold_action(u32 action) {
    velora::platform::FrontendInputSnapshot& pad = context().frontend.event.input;
    pad = {};
    if (action < 10) pad.buttons = velora::platform::frontend_action_button_bit(action);
    else if (action == 10) pad.second = 0x1000;
    else if (action == 11) pad.second = 0x2000;
}

// Fonts, a text table of "T<id>" (and the ids the ticker needs), and a
// sound hook that records what is played.
struct Screens {
    velora::platform::FrontendFontPack fonts = velora::widget_fixture::font_pack();
    velora::platform::FrontendTextTable texts;
    std::vector<u32> sounds;

    Screens() {
        const std::vector<std::uint8_t> file = velora::test_support::write_numbered_text_table(1200);
        EXPECT_TRUE(texts.parse(file.data(), file.size()));
        context().frontend.font_pack = &fonts;
        context().session.text_table = &texts;
        context().session.effect = {this, [](void* user, u32 sound) {
                                        static_cast<Screens*>(user)->sounds.push_back(sound);
                                        return true;
                                    }};
    }
    ~Screens() {
        context().frontend.font_pack = nullptr;
        context().session.text_table = nullptr;
        context().session.effect = {};
    }
};

struct RaceRig : TransportRig {
    std::vector<u32> players;

    // `count` players (ids 4, 8, ...), each named "racer<k>" with car 10 + k;
    // the own one is `own`, the host player 0.
    RaceRig(u32 count, u32 own, bool hosting, u32 state = 2) {
        for (u32 k = 0; k < count; ++k) {
            const std::string address = "10.0.0." + std::to_string(2 + k);
            const u32 p = make_player(k, static_cast<std::uint16_t>(4 * (k + 1)), address.c_str(), state);
            const std::string name = "racer" + std::to_string(k);
            std::memcpy(m.at(p + 32, 16, true), name.c_str(), name.size() + 1);
            m.put16(p + 72, static_cast<std::uint16_t>(4 * (k + 1)));
            m.put32(p + 24, 1);
            m.put8(p + 148, static_cast<std::uint8_t>(10 + k));
            m.put8(p + 152, static_cast<std::uint8_t>(k % 3));
            m.put32(p + 128, 0x100 + k);
            players.push_back(p);
        }
        make_session(players, players[own], players[0], hosting);
        m.put32(session + 108, 5);
        if (m.u32(kStartTable) == 0) n.race_start_init_4f52e0(6);
        n.start_reset_4f5320();
        for (u32 a : {kRaceNumber, 0x7D68A8u, 0x7D688Cu, kLanFlags, 0x850B30u, 0x850B34u, 0x850B28u})
            m.put32(a, 0);
        m.put32(0x850B20, 0xFFFFFFFF);
        m.put32(kSlot + 4, 0);
        m.put32(kBlock, 0);
    }

    // A reader record over `bytes` (a record, type byte first) in guest
    // heap, its read position after the type byte.
    u32 reader(const Bytes& bytes, u32 position = 1) {
        const u32 r = s.heap->alloc(32);
        const u32 data = s.heap->alloc(static_cast<u32>(bytes.size()) + 4);
        if (!bytes.empty()) std::memcpy(m.at(data, bytes.size(), true), bytes.data(), bytes.size());
        m.put32(r, data);
        m.put32(r + 4, static_cast<u32>(bytes.size()));
        m.put32(r + 8, static_cast<u32>(bytes.size()));
        m.put32(r + 12, position);
        return r;
    }
    // The records queued for player p, the two-byte head excluded; each
    // record's type byte keeps the length bits the queue adds.
    Bytes queued(u32 p) {
        const u32 length = m.u32(p + 664 + 8);
        return length <= 2 ? Bytes{} : guest(m.u32(p + 664 + 4) + 2, length - 2);
    }
    void clear_queue(u32 p) { n.new_writer(p + 664, p + 684, 1304); m.put32(p + 2024, 0); }
    void clear_queues() {
        for (u32 p : players) clear_queue(p);
    }
    // Guest bytes read one by one (a span may cross the module's windows).
    Bytes each(u32 address, u32 length) {
        Bytes b;
        for (u32 i = 0; i < length; ++i) b.push_back(m.u8(address + i));
        return b;
    }
    // The bytes a writer holds.
    Bytes written(u32 writer) { return guest(m.u32(writer + 4), m.u32(writer + 8)); }
};

inline void put_le(Bytes& b, u32 value, u32 count) {
    for (u32 i = 0; i < count; ++i) b.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace lan_test
