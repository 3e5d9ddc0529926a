// What the LAN race files share (start, host messages, race entries and
// message boxes): the guest words they name and a bounded reader over one
// received record. Every field a peer sent is read through Reader, which
// refuses a read past the record's bytes before anything is stored.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "lan/lan_state.h"

namespace velora::platform {
namespace lan {
namespace race {

// The start words.
inline constexpr u32 kRaceOption = 0x850B00;
inline constexpr u32 kStarted = 0x850B04;
inline constexpr u32 kStarted2 = 0x850B05;
inline constexpr u32 kStartWord0C = 0x850B0C;
inline constexpr u32 kStartState = 0x850B10;
inline constexpr u32 kCountdown = 0x850B14;
inline constexpr u32 kStartTicks = 0x850B18;
inline constexpr u32 kStartTable = 0x850B1C;
inline constexpr u32 kLatency = 0x850B20;
inline constexpr u32 kGo = 0x850B24;
inline constexpr u32 kAsked = 0x850B28;
inline constexpr u32 kTableIn = 0x850B2C;
inline constexpr u32 kTableRace = 0x850B30;
inline constexpr u32 kStartCount = 0x850B34;
inline constexpr u32 kStartCountCopy = 0x850B38;
inline constexpr u32 kRaceNumber = 0x7D68A4;
inline constexpr u32 kRaceTaken = 0x7D68A8;
inline constexpr u32 kRaceLimit = 0x7D688C;
inline constexpr u32 kLanFlags = 0x659944;
inline constexpr u32 kGuestCounter = 0x6AA334;
inline constexpr u32 kPacketSlot = 0x63AA78;
inline constexpr u32 kRaceRecords = 0x7D68E0;
inline constexpr u32 kSetup = 0x65A7A4;
inline constexpr u32 kLanSession = 0x98A650;
inline constexpr u32 kHostBlock = 0x77FF90;
inline constexpr u32 kHostWriters = 0x63AFB0;
inline constexpr u32 kHostWriterSize = 1328;

// The race entries.
inline constexpr u32 kBlock = 0x7DE418;
inline constexpr u32 kEntrySize = 108;
inline constexpr u32 kRaceFrame = 0x7F1938;
inline constexpr u32 kOwnIndex = 0x7DD138;
inline constexpr u32 kRings = 0x7EE240;
inline constexpr u32 kRingSize = 2304;
inline constexpr u32 kOwnRing = 0x7DF350;
inline constexpr u32 kRingIndex = 0x7F1954;
inline constexpr u32 kHistoryWords = 0x7DF334;
inline constexpr u32 kCarWorks = 0x799D18;
inline constexpr u32 kNoticeTicker = 0x7EE070;

// The most a line-up, the start table and the race records hold.
inline constexpr u32 kLineUp = 6;
// The most players a session's pointer list holds.
inline constexpr u32 kMaxPlayers = 10;

inline u32 entry_at(u32 block, u32 index) { return block + 4 + kEntrySize * index; }

inline u32 players_of(const PcRaceMemory& m, u32 session) {
    const std::int32_t n = m.i32(session + 20);
    return n <= 0 ? 0 : n > static_cast<std::int32_t>(kMaxPlayers) ? kMaxPlayers : static_cast<u32>(n);
}
inline u32 player_at(const PcRaceMemory& m, u32 session, u32 i) { return m.u32(session + 24 + 4 * i); }

// The entries a block holds, never past the eight it has room for.
inline u32 entries_of(const PcRaceMemory& m, u32 block) {
    const u32 n = m.u32(block);
    return n > 8 ? 8 : n;
}

// An entry gone silent: the race frame counter 255 frames or more past the
// frame its copy was last heard at (+84), the difference taken signed as the
// game takes it. A peer heard during the countdown, before the start set the
// counter back to the first race frame, was heard "ahead" of the counter and
// is not silent.
inline bool silent(const PcRaceMemory& m, u32 entry) {
    return static_cast<std::int32_t>(m.u32(kRaceFrame) - m.u32(entry + 84)) >= 255;
}

[[noreturn]] inline void refuse(const char* what) {
    throw MalformedDatagram(std::string("malformed datagram: ") + what);
}

// One received record (a reader record: data at +0, bytes held at +4,
// read position at +12), read little-endian.
class Reader {
public:
    Reader(PcRaceMemory& m, u32 reader) : m_(m), r_(reader) {}
    std::uint64_t left() const {
        const std::uint64_t held = m_.u32(r_ + 4);
        const std::uint64_t at = m_.u32(r_ + 12);
        return at >= held ? 0 : held - at;
    }
    void need(std::uint64_t bytes, const char* what) const {
        if (left() < bytes) refuse(what);
    }
    u32 position() const { return m_.u32(r_ + 12); }
    // Whether the position is below the length as signed numbers, the test
    // the game's record loops make.
    bool more() const {
        return static_cast<std::int32_t>(m_.u32(r_ + 12)) < static_cast<std::int32_t>(m_.u32(r_ + 4));
    }
    void seek(u32 at) { m_.put32(r_ + 12, at); }
    // The byte at `offset` from the read position, not consumed.
    u32 peek(u32 offset) const { return m_.u8(m_.u32(r_) + position() + offset); }
    // A little-endian value of one to four bytes.
    u32 take(u32 bytes) {
        if (bytes > 4) throw std::logic_error("network: a value of more than four bytes");
        need(bytes, "record shorter than its fields");
        const u32 at = m_.u32(r_) + position();
        u32 v = 0;
        for (u32 i = 0; i < bytes; ++i) v |= u32{m_.u8(at + i)} << (8 * i);
        seek(position() + bytes);
        return v;
    }
    // Bytes passed over, not read.
    void skip(u32 bytes) {
        need(bytes, "record shorter than its fields");
        seek(position() + bytes);
    }
    // The position is the one the copy started from: a destination over
    // the reader's own words rewrites them as the copy goes, as the game's
    // read (0x491860) leaves them.
    void copy(u32 destination, u32 bytes) {
        need(bytes, "record shorter than its fields");
        const u32 from = position();
        const u32 at = m_.u32(r_) + from;
        for (u32 i = 0; i < bytes; ++i) m_.put8(destination + i, m_.u8(at + i));
        seek(from + bytes);
    }

private:
    PcRaceMemory& m_;
    u32 r_;
};

}  // namespace race
}  // namespace lan
}  // namespace velora::platform
