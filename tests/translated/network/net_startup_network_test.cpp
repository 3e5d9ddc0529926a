// The network set's start-up, race-control reset and name check, each with
// the calls that leave the set for lan/'s rows (the element constructions,
// the car pose record reset, the history reset, the name map and the
// banned-word test) stood in: what they are handed and what the set's own
// routines make of their answers.
#include <string>
#include <vector>

#include "network_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using u32 = std::uint32_t;

constexpr u32 kDescriptor = 0x836100, kGuard = 0x836128, kController = 0x83612C, kClientWord = 0x85DED0;
constexpr u32 kSessionWord = 0x7D68AC, kStartRecords = 0x850B1C, kStartWords = 0x7EE010;
constexpr u32 kPoses = 0x7DFC58, kPoseSize = 816;

class NetStartupNetworkTest : public NetworkTest {
protected:
    void SetUp() override {
        NetworkTest::SetUp();
        f.block(0x85DEC0, 0x40);  // the client word
        // The element copies link a frame into the exception chain.
        f.module.tib = kNetTib;
        f.block(kNetTib, 64);
        f.put32(kNetTib, kNetEndOfChain);
        f.block(0x836100, 0x100);
        f.block(0x850B00, 0x40);
        f.block(0x7D6800, 0x100);
        f.block(0x7DE000, 0x14000);
        f.block(0x659800, 0x200);
    }
    std::string text_at(u32 a) const {
        std::string s;
        while (f.u8(a) != 0) s.push_back(static_cast<char>(f.u8(a++)));
        return s;
    }
    test_support::GuestWrites started_up(bool core_made);
};

// What one start-up writes, stated before it runs, over the stand-ins'
// element copies, race start init and controller start: the library's six
// default hooks and its core flag (the first time only); the invalid
// address appended to the descriptor's address list, grown by one when
// full (storage of its own, the old elements copied in and destroyed);
// the names let go and their list dropped, then each service name made
// (a count, the length, a room of 64, the text) and appended, the list
// growing by one from empty (1, then 2 words, the outgrown storage keeping
// what was copied into it); the controller's step; the session and race
// words.
test_support::GuestWrites NetStartupNetworkTest::started_up(bool core_made) {
    constexpr u32 kString = TranslatedFixture::block_size(12 + 64);
    test_support::GuestWrites w;
    if (!core_made) {
        w.u32(0x85DE8C, 0x525150).u32(0x85DE90, 0x525170).u32(0x85DE94, 0x5251E0);
        w.u32(0x85DE98, 0x525240).u32(0x85DE9C, 0x525270).u32(0x85DEA0, 0x5252D0).u8(0x85DEB4, 1);
    }
    u32 at = f.heap_next;
    u32 data = f.u32(kDescriptor + 24), room = f.u32(kDescriptor + 28);
    const u32 count = f.u32(kDescriptor + 32);
    if (count == room) {
        room += room != 0 ? room : 1;
        for (u32 i = 0; i < count; ++i) w.u32(data + 4 * i, 0xDEADBEEF).u32(at + 4 * i, f.u32(data + 4 * i));
        data = at;
        at += TranslatedFixture::block_size(4 * room);
        w.u32(kDescriptor + 24, data).u32(kDescriptor + 28, room);
    }
    w.u32(data + 4 * count, 0xFF00FF00).u32(kDescriptor + 32, count + 1);
    for (u32 i = 0; i < f.u32(kDescriptor + 16); ++i) {
        const u32 block = f.u32(f.u32(kDescriptor + 8) + 4 * i) - 12;
        w.u32(block, f.u32(block) - 1);
    }
    std::vector<u32> names;
    for (const char* t : {"game-a", "game-b"}) {
        w.u32(at, 1).u32(at + 4, static_cast<u32>(std::strlen(t))).u32(at + 8, 64).text(at + 12, t);
        names.push_back(at + 12);
        at += kString;
        for (u32 j = 0; j < names.size(); ++j) w.u32(at + 4 * j, names[j]);
        w.u32(kDescriptor + 8, at);
        at += TranslatedFixture::block_size(4 * static_cast<u32>(names.size()));
    }
    if (f.u32(kDescriptor + 12) != 2) w.u32(kDescriptor + 12, 2);
    if (f.u32(kDescriptor + 16) != 2) w.u32(kDescriptor + 16, 2);
    w.u32(kController + 20, 1);
    w.u8(0x7DF108, 0).u8(0x7DF10F, 0).u8(0x7DF10D, 0).u32(0x7EE230, 0).u32(0x7DF34C, 0).u32(0x7F1844, 1);
    return w;
}

// The start-up over a descriptor already built and a client already made:
// one invalid address and the two service names appended through the
// element constructions, which leave the set with their slot and source;
// the race start records and the services controller's start leave it too.
TEST_F(NetStartupNetworkTest, StartUpHandsTheElementsOutOfTheSet) {
    const auto name = [&](u32 at, const char* t) { f.image(at, std::vector<std::uint8_t>(t, t + std::strlen(t) + 1)); };
    name(0x5A9278, "game-a");
    name(0x5A9258, "game-b");
    f.put32(kGuard, 1);
    f.put32(kClientWord, 0x0B001000);
    f.stand_in(0x4F52E0, 0, [](TranslatedFixture&, const PcRaceCall&) { return 1u; });
    std::vector<std::pair<u32, u32>> addresses, strings;  // slot, source word
    f.stand_in(0x4586A0, 8, [&](TranslatedFixture& x, const PcRaceCall& c) {
        addresses.emplace_back(c.args[0], x.u32(c.args[1]));
        if (c.args[0] != 0) x.put32(c.args[0], x.u32(c.args[1]));
        return c.args[0];
    });
    f.stand_in(0x458650, 8, [&](TranslatedFixture& x, const PcRaceCall& c) {
        const u32 p = x.u32(c.args[1]);
        strings.emplace_back(c.args[0], p);
        x.put32(c.args[0], p);
        x.put32(p - 12, x.u32(p - 12) + 1);
        return c.args[0];
    });
    f.stand_in(0x494270, 4, [](TranslatedFixture& x, const PcRaceCall& c) {
        x.put32(c.ecx + 20, 1);
        return 0u;
    });
    for (const u32 round : {1u, 2u}) {
        SCOPED_TRACE(round);
        addresses.clear();
        strings.clear();
        f.calls.clear();
        // The session and race words, the controller's step and (the first
        // time) the release hook hold other values, and the blocks to come
        // the fresh pattern, so that each write shows.
        for (const u32 b : {0x7DF108u, 0x7DF10Fu, 0x7DF10Du}) f.put8(b, 0xA5);
        for (const u32 word : {0x7EE230u, 0x7DF34Cu, 0x7F1844u, kController + 20}) f.put32(word, 0xA5A5A5A5);
        if (round == 1) f.put32(0x85DE90, 0xA5A5A5A5);
        fill_block_to_come(f.heap_next, 0x100);
        const test_support::GuestWrites want = started_up(round != 1);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x45ACB0, 0, {});
        EXPECT_TRUE(diff.wrote(want));
        EXPECT_EQ(r.removed, 0u);
        const auto starts = f.calls_to(0x4F52E0);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(std::vector<u32>(starts[0].args, starts[0].args + 4), (std::vector<u32>{6, 0x400, 4, 4}));
        // The address went into the slot after the ones before it.
        ASSERT_EQ(addresses.size(), 1u);
        EXPECT_EQ(addresses[0].second, 0xFF00FF00u);
        EXPECT_EQ(f.u32(kDescriptor + 32), round);
        EXPECT_EQ(addresses[0].first, f.u32(kDescriptor + 24) + 4 * (round - 1));
        EXPECT_EQ(f.u32(addresses[0].first), 0xFF00FF00u);
        // The names were emptied first, then filled again in order, each
        // into the slot after the count (the second after the array grew,
        // which moved the first).
        ASSERT_EQ(strings.size(), 2u);
        ASSERT_EQ(f.u32(kDescriptor + 16), 2u);
        EXPECT_NE(strings[0].first, 0u);
        EXPECT_EQ(strings[1].first, f.u32(kDescriptor + 8) + 4);
        for (u32 i = 0; i < 2; ++i)
            EXPECT_EQ(text_at(f.u32(f.u32(kDescriptor + 8) + 4 * i)), i == 0 ? "game-a" : "game-b");
        const auto controller = f.calls_to(0x494270);
        ASSERT_EQ(controller.size(), 1u);
        EXPECT_EQ(controller[0].ecx, kController);
        EXPECT_EQ(controller[0].args[0], 0u);
        EXPECT_EQ(f.u32(kController + 20), 1u);
        EXPECT_EQ(f.u32(kClientWord), 0x0B001000u);
        EXPECT_EQ(f.u32(0x7DF34C), 0u);
        EXPECT_EQ(f.u32(0x7F1844), 1u);
    }
}

// What the reset writes itself (the pose records' and the histories' resets
// stand in): for each car the words of its rows by their strides, the start
// word of each of the first `copied` players and 0 for the other cars; then
// the race words once each: the 264 words from 0x7DECE8, the single words,
// the 16-bit marker, the eight words 24 bytes apart.
test_support::GuestWrites reset_writes(u32 copied) {
    test_support::GuestWrites w;
    for (u32 i = 0; i < 8; ++i) {
        w.u32(0x7DE3B0 + 12 * i, 0).u32(0x7DE3B4 + 12 * i, 0).u32(0x7DE3B8 + 12 * i, 0);
        w.u32(0x7DEBFC + 4 * i, 0x7FFFFFFF).u32(0x7EE030 + 4 * i, 1).u32(0x7EE210 + 4 * i, 0);
        w.f32(0x7DF1E8 + 44 * i, 0.0f).u32(0x7DF1D0 + 44 * i, 0).f32(0x7DF1EC + 44 * i, 0.0f);
        w.f32(0x7EDFB0 + 12 * i, 0.0f).f32(0x7EDFB4 + 12 * i, 0.0f).f32(0x7EDFB8 + 12 * i, 0.0f);
        w.u32(0x7EE050 + 4 * i, 0).u32(0x7E15D8 + 4 * i, 1).u32(0x7DE390 + 4 * i, 0);
        w.u32(0x7F184C + 4 * i, 0).u32(0x7E16C8 + 4 * i, 0).u32(kStartWords + 4 * i, i < copied ? 0x100 + i : 0);
    }
    for (u32 j = 0; j < 264; ++j) w.u32(0x7DECE8 + 4 * j, 0);
    for (const u32 a : {0x7DF1CCu, 0x7DE410u, 0x7DF19Cu, 0x7E16ECu, 0x7DF330u, 0x7DE790u, 0x7EE23Cu, 0x7DEBF4u,
                        0x7DEBF8u, 0x7F1880u, 0x7F187Cu, 0x7E16E8u, 0x7F1874u, 0x7F1870u, 0x7F1878u, 0x7F1840u})
        w.u32(a, 0);
    w.u32(0x7DE388, 0xFFFFFFFF).u32(0x7F1848, 6).u16(0x7F186C, 0xFFFF).f32(0x7EE208, 0.0f);
    for (u32 k = 0; k < 8; ++k) w.u32(0x7DEC34 + 24 * k, 0);
    return w;
}

// The reset: the eight pose records leave the set one by one, each in ESI,
// and the history reset ends it; the start words follow the player count,
// at most the six records the start-up makes.
TEST_F(NetStartupNetworkTest, RaceResetSendsEachPoseRecordOut) {
    const u32 session = kNetObjects + 0x100, starts = kNetObjects + 0x400;
    for (u32 i = 0; i < 8; ++i) f.put32(starts + 32 * i, 0x100 + i);
    f.put32(kStartRecords, starts);
    std::vector<u32> poses;
    u32 histories = 0;
    f.stand_in(0x455C30, 0, [&](TranslatedFixture&, const PcRaceCall& c) {
        poses.push_back(c.esi);
        EXPECT_EQ(histories, 0u);
        return 0u;
    });
    f.stand_in(0x455EF0, 0, [&](TranslatedFixture&, const PcRaceCall&) {
        ++histories;
        return 0u;
    });
    const struct {
        const char* what;
        u32 session, players, copied;
    } cases[] = {{"no session", 0, 0, 0}, {"three players", session, 3, 3}, {"seven players", session, 7, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        poses.clear();
        histories = 0;
        f.put32(kSessionWord, c.session);
        f.put32(session + 20, c.players);
        // The race words hold a pattern, so that each write shows; the pose
        // records and histories too, so that nothing written there passes.
        for (u32 a = 0x7DE000; a < 0x7F2000; a += 4) f.put32(a, 0xA5A5A5A5);
        for (u32 i = 0; i < 8; ++i) f.put32(kStartWords + 4 * i, 0xAAAA);
        f.put8(0x7F186C, 0);
        f.put8(0x7F186D, 0);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x459210, 0, {});
        EXPECT_TRUE(diff.wrote(reset_writes(c.copied)));
        EXPECT_EQ(r.removed, 0u);
        ASSERT_EQ(poses.size(), 8u);
        for (u32 i = 0; i < 8; ++i) EXPECT_EQ(poses[i], kPoses + kPoseSize * i);
        EXPECT_EQ(histories, 1u);
        for (u32 i = 0; i < 8; ++i) EXPECT_EQ(f.u32(kStartWords + 4 * i), i < c.copied ? 0x100 + i : 0u) << i;
        EXPECT_EQ(f.u32(0x7F1848), 6u);
        EXPECT_EQ(f.u16(0x7F186C), 0xFFFFu);
    }
}

// The name check: the map leaves the set with the name in ECX, the
// check's buffer in EDI and the limit 17; the banned-word test then gets
// that buffer, and its answer decides.
TEST_F(NetStartupNetworkTest, NameCheckMapsThenTestsOutsideTheSet) {
    const u32 name = kNetObjects + 0x200;
    for (u32 i = 0; i < 4; ++i) f.put8(name + i, "abc"[i]);
    u32 mapped = 0;
    std::uint8_t banned = 0;
    f.stand_in(0x48FD90, 0, [&](TranslatedFixture& x, const PcRaceCall& c) {
        EXPECT_EQ(c.ecx, name);
        EXPECT_EQ(c.args[0], 17u);
        mapped = c.edi;
        for (u32 i = 0; i < 4; ++i) x.put8(c.edi + i, "ABC"[i]);
        return 3u;
    });
    f.stand_in(0x48FDF0, 0, [&](TranslatedFixture& x, const PcRaceCall& c) {
        EXPECT_EQ(c.args[0], mapped);
        EXPECT_EQ(x.u8(c.args[0]), 'A');
        return 0xABCD0000u | banned;
    });
    for (const std::uint8_t b : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(int{b});
        banned = b;
        // The map's buffer is the check's own, on its stack: nothing else
        // is written.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x48FEA0, 0x659930, {name});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
        EXPECT_EQ(r.removed, 4u);
        EXPECT_EQ(r.eax & 0xFF, b != 0 ? 0u : 1u);
        EXPECT_NE(mapped, 0u);
    }
    EXPECT_EQ(f.calls_to(0x48FD90).size(), 2u);
    EXPECT_EQ(f.calls_to(0x48FDF0).size(), 2u);
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
