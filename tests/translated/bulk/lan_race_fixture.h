// The LAN fixture of the bulk set's LAN race state: the LAN player table and
// records, the group block, the race entry table and the session, the state
// histories, the race message list and the image constants the routines
// read, with the text and runtime callees stood in.
#pragma once

#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "race_setup_fixture.h"

namespace velora::test {
namespace lanrace {

constexpr std::uint32_t kPlayerTable = 0x957A6C, kCurrentIndex = 0x957AA0, kRecords = 0x0C300000;
constexpr std::uint32_t kChecksOff = 0x7DF108, kPlayerCount = 0x7DF10A, kLocalIndex = 0x7DF10B,
                        kGroupCount = 0x7DF10F, kGroupMembers = 0x7DF110, kGroupRanks = 0x7DF118,
                        kGroupTimer = 0x7DF198, kRunningCount = 0x7DF1B4, kLanMode = 0x7DF34C;
constexpr std::uint32_t kSelfRecord = 0x7F1888, kLeaderRecord = 0x7F1930, kPlayer0Record = 0x7E16C0;
constexpr std::uint32_t kClock = 0x7F1938, kTable = 0x7DE418, kSessionWord = 0x7D68AC, kSession = 0x0C100000,
                        kSessionPlayers = 0x0C200000, kSlots = 0x0C280000, kOwnIndex = 0x7DD138;
constexpr std::uint32_t kHistories = 0x7EE240, kOwnHistory = 0x7DF350, kLags = 0x7DF334, kHistorySlot = 0x7F1954;
constexpr std::uint32_t kVersus = 0x4F53B0, kPrintf = 0x580F92, kPlayer = 0x42E030, kTick = 0x417F70,
                        kPrint = 0x42CCE0, kFont = 0x42CA60, kTextMode = 0x42CCB0, kTextPair = 0x42CB90,
                        kAlign = 0x42C360, kCursor = 0x42CC00, kNothing = 0x49A650, kClearPose = 0x4F6250;
constexpr float kSendScale = 256.0f, kReceiveScale = 1.0f / 256.0f;

inline std::uint32_t rec(std::uint32_t i) { return kRecords + 0x100 * i; }
inline std::uint32_t entry(std::uint32_t i) { return kTable + 4 + 108 * i; }
// The session's player records, 2,160 bytes apart as the game's are: the
// finish message's queue fills their packets.
inline std::uint32_t session_player(std::uint32_t i) { return kSessionPlayers + 0x870 * i; }
inline std::uint32_t fbits(float v) { return std::bit_cast<std::uint32_t>(v); }

class LanRaceStateTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x957A00, 0x200);
        f.block(kRecords, 0x1000);
        f.block(0x7DF000, 0x2600);  // group block, own history and the car pose records
        f.block(0x7E1600, 0x200);
        f.block(0x7D6700, 0x100);
        f.block(0x7DD100, 0x100);
        f.block(0x7DE400, 0x400);
        f.block(0x7EE000, 0x3A00);  // message display, peer histories, record pointers, clock, history slot
        f.block(0x7D68A0, 0x20);
        f.block(0x850B00, 0x40);
        f.block(0x680A00, 0x100);
        f.block(kSession, 0x100);
        f.block(kSessionPlayers, 0x870 * 10);
        f.block(kSlots, 0x200);
        f.image32(0x5A9214, {fbits(kSendScale)});
        f.image32(0x628130, {fbits(kReceiveScale)});
        // The race message display's fade constants and screen position.
        f.image32(0x5A91B8, {fbits(255.0f), fbits(1.0f / 30.0f)});
        f.image32(0x628064, {fbits(0.5f), 0, fbits(1.0f)});
        f.block(0x63E000, 0x100);
        for (std::uint32_t i = 0; i < 8; ++i) f.put32(kPlayerTable + 4 * i, rec(i));
        for (const std::uint32_t a :
             {kPrintf, kTick, kPrint, kFont, kTextMode, kTextPair, kAlign, kCursor, kNothing, kClearPose})
            f.stand_in(a, 0);
        f.stand_in(kVersus, 0, [this](TranslatedFixture&, const PcRaceCall&) { return 0xFFFFFF00u | versus; });
    }
    // n players; the local one at `local` (the table's index for -1 too).
    void group(std::int8_t n, std::uint8_t local) {
        f.put8(kPlayerCount, static_cast<std::uint8_t>(n));
        f.put8(kLocalIndex, local);
        f.put32(kCurrentIndex, local);
        f.put32(kSelfRecord, rec(local));
        f.put32(kLeaderRecord, rec(local));
        f.put32(kPlayer0Record, rec(0));
    }
    std::uint32_t run(std::uint32_t routine, std::vector<std::uint32_t> args = {}, std::uint32_t ecx = 0) {
        const auto r = f.run(routine, ecx, args);
        removed = r.removed;
        return r.eax;
    }
    void put16(std::uint32_t a, std::uint16_t v) { f.memory.put16(a, v); }
    // A session of players (id, state); entry i of the table for each.
    void race(const std::vector<std::pair<std::uint16_t, std::uint32_t>>& players) {
        f.put32(kSessionWord, kSession);
        f.put32(kSession + 20, static_cast<std::uint32_t>(players.size()));
        for (std::uint32_t i = 0; i < players.size(); ++i) {
            f.put32(kSession + 24 + 4 * i, session_player(i));
            f.put32(session_player(i), 0x77770000u | players[i].first);
            f.put32(session_player(i) + 8, players[i].second);
            f.put32(entry(i), session_player(i));
            f.put32(entry(i) + 4, players[i].first);
            f.put8(entry(i) + 8, 1);
        }
        f.put32(kTable, static_cast<std::uint32_t>(players.size()));
    }

    std::uint32_t versus = 0;
    std::uint32_t removed = 0;
};

}  // namespace lanrace
}  // namespace velora::test
