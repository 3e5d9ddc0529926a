// The lobby's text routines over the guest C runtime, the record rows and
// pages, and the LAN session's base constructor and start: the lobby's
// start as host and as guest, the game session's start through the
// library's connection (its addresses, an empty address array, a copy that
// got no block), a second start, and the start as part 1's lobby makes it.
#include <string>
#include <vector>

#include "network_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace lan_session_start_tests {

using u32 = std::uint32_t;

constexpr u32 kLobby = 0x988DC8, kGame = 0x98A650, kCurrent = 0x7D68AC, kLanState = 0x659944;
constexpr u32 kLocalIp = 0x7D6894, kPublicIp = 0x7D68A0, kOwnIp = 0x7D6890;
constexpr u32 kPlayers = 0x7D6958, kPlayerBytes = 2160, kRaceRecords = 0x7D68E0, kHostMessages = 0x63AFB0;
constexpr u32 kColours = 0x63D9C8;

class LanSessionStartTest : public NetworkTest {
protected:
    std::vector<u32> race_resets, message_clears, own_players, counts_seen, ids_drawn;
    std::vector<std::pair<u32, u32>> ids_set;  // (player, id)

    void SetUp() override {
        NetworkTest::SetUp();
        f.block(0x7D6800, 0x7000);  // session globals, race records, players, 0x7DD130
        f.block(0x63AA00, 0x3100);  // host messages, the guest's start word, colours
        f.block(0x659900, 0x80);    // the state record
        f.block(0x850B00, 0x40);
        f.block(0x988D00, 0x2000);  // the lobby and the game session
        f.block(0x735700, 0x400);   // the formatter's buffer and the guard word
        f.stand_in(0x4F58F0, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            race_resets.push_back(c.ecx);
            x.put32(c.ecx, 0);
            x.put32(c.ecx + 4, 0xFFFFFFFF);
            return 0u;
        });
        f.stand_in(0x491890, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            message_clears.push_back(c.ecx);
            x.put32(c.ecx + 8, 0);
            x.put32(c.ecx + 16, 0);
            return 0u;
        });
        // The first record not listed, listed.
        f.stand_in(0x453DF0, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            const u32 n = x.u32(c.ecx + 20);
            counts_seen.push_back(n);
            const u32 p = kPlayers + kPlayerBytes * n;
            x.put32(c.ecx + 24 + 4 * n, p);
            x.put32(c.ecx + 20, n + 1);
            return p;
        });
        f.stand_in(0x4F4590, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            own_players.push_back(c.ecx);
            return 0u;
        });
        f.stand_in(0x453FE0, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            ids_drawn.push_back(c.args[0]);
            x.memory.put16(c.args[0], 0x24);
            return c.args[0];
        });
        f.stand_in(0x4F46A0, 4, [this](TranslatedFixture&, const PcRaceCall& c) {
            ids_set.push_back({c.ecx, c.args[0]});
            return 0u;
        });
    }

    // A session as a previous start left it.
    void used(u32 s) {
        for (u32 o = 4; o < 172; ++o) f.put8(s + o, 0xEE);
        f.put32(s + 20, 3);
        f.put32(s + 96, 3);
        for (u32 k = 0; k < 8; ++k) f.write(kHostMessages + 1328 * k + 20, {0xEE, 0xEE, 0xEE});
        for (u32 a : {0x7D68A4u, 0x850B30u, 0x850B34u, 0x7D68A8u, 0x7D688Cu, 0x63AA7Cu}) f.put32(a, 0xEEEE);
        f.put32(kColours, 0xC0C0);
        f.put32(kColours + 12, 0x3333);
        f.put32(kLanState, 1);
        f.put32(kLocalIp, 0x0A01A8C0);
    }
    // The game session's library context: its service's connection with an
    // address array and its outside address.
    struct Library {
        u32 connection, array;
    };
    Library library(std::vector<std::pair<u32, std::uint16_t>> own, u32 capacity) {
        const u32 context = f.bump(200), service = f.bump(64), vtable = f.bump(16), connection = f.bump(40);
        f.put32(kGame + 172, context);
        f.put32(context + 8, service);
        f.put32(service + 44, connection);
        f.put32(vtable, kDeleter);
        const u32 data = f.bump(8 * capacity + 8);
        for (std::size_t i = 0; i < own.size(); ++i) {
            f.put32(data + 8 * static_cast<u32>(i), own[i].first);
            f.memory.put16(data + 8 * static_cast<u32>(i) + 4, own[i].second);
        }
        // The connection: counted, its address array at +8, its outside
        // address at +20.
        f.put32(connection, vtable);
        f.put32(connection + 4, 1);
        f.put32(connection + 8, data);
        f.put32(connection + 12, capacity);
        f.put32(connection + 16, static_cast<u32>(own.size()));
        f.put32(connection + 20, 0x04030201);
        return {connection, data};
    }
    std::vector<u32> address_of(u32 player) const {
        return {f.u32(player + 580), f.u32(player + 584), f.u32(player + 588)};
    }
};

// ---- Text ---------------------------------------------------------------------------

TEST_F(LanSessionStartTest, BoundedCopy) {
    const u32 hello = text("hello"), empty = text(""), to = f.bump(16);
    struct Case {
        u32 source, size, result;
        std::vector<std::uint8_t> written;
    };
    const Case cases[] = {{hello, 4, 5, {'h', 'e', 'l', 0, 0xEE, 0xEE, 0xEE}},
                          {hello, 6, 5, {'h', 'e', 'l', 'l', 'o', 0, 0xEE}},
                          {hello, 0, 5, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
                          {empty, 1, 0, {0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}}};
    for (const Case& c : cases) {
        f.write(to, std::vector<std::uint8_t>(16, 0xEE));
        const auto copied = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x431BA0, 0, {to, c.source, c.size});
        EXPECT_EQ(r.eax, c.result) << c.size;
        EXPECT_EQ(r.removed, 0u);
        // The written bytes up to the first left, and nothing past them.
        std::vector<std::uint8_t> written;
        for (const std::uint8_t b : c.written)
            if (b != 0xEE) written.push_back(b);
        test_support::GuestWrites w;
        if (!written.empty()) w.bytes(to, written);
        EXPECT_TRUE(copied.wrote(w)) << c.size;
    }
}

TEST_F(LanSessionStartTest, Formatters) {
    const u32 ab = text("ab");
    // The diagnostic formatter: into the fixed buffer, cut at its end.
    f.write(0x735740, std::vector<std::uint8_t>(0x2C4, 0xEE));
    f.put32(0x735A00, 0x55555555);
    const u32 fmt1 = text("%d-%s");
    auto formatted = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x431BF0, 0, {fmt1, 42, ab});
    EXPECT_EQ(r.eax, 5u);
    // The text, and the buffer's last byte terminated whatever the text.
    EXPECT_TRUE(formatted.wrote(test_support::GuestWrites().text(0x735740, "42-ab").u8(0x7359FF, 0)));
    const u32 fmt2 = text(std::string(1000, 'x'));
    f.write(0x735740, std::vector<std::uint8_t>(0x2C0, 0xEE));
    formatted = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x431BF0, 0, {fmt2});
    EXPECT_EQ(r.eax, 0xFFFFFFFFu) << "the runtime's answer for a cut text";
    // Cut at the buffer's end; the guard word past it is never reached.
    EXPECT_TRUE(formatted.wrote(test_support::GuestWrites().text(0x735740, std::string(703, 'x'))));
    // The bounded formatter: the whole length, the buffer cut and terminated.
    const u32 number = text("%d"), buffer = f.bump(16);
    struct Case {
        u32 size, value, result;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {{4, 12345, 5, {'1', '2', '3', 0, 0xEE}},
                          {8, 42, 2, {'4', '2', 0, 0xEE, 0xEE, 0xEE, 0xEE, 0}},
                          {0, 12345, 5, {0xEE, 0xEE, 0xEE, 0xEE, 0xEE}}};
    for (const Case& c : cases) {
        f.write(buffer, std::vector<std::uint8_t>(16, 0xEE));
        const auto bounded = test_support::GuestDiff::writable(f.memory);
        r = f.run(0x432360, 0, {buffer, c.size, number, c.value});
        EXPECT_EQ(r.eax, c.result) << c.size;
        EXPECT_EQ(r.removed, 0u);
        // The case's bytes but those left at the fill; nothing past the size.
        test_support::GuestWrites w;
        for (u32 i = 0; i < c.bytes.size(); ++i)
            if (c.bytes[i] != 0xEE) w.u8(buffer + i, c.bytes[i]);
        EXPECT_TRUE(bounded.wrote(w)) << c.size;
    }
}

// ---- Record rows and pages -------------------------------------------------------

TEST_F(LanSessionStartTest, RecordRows) {
    const u32 row = f.bump(232);
    f.write(row, std::vector<std::uint8_t>(232, 0xEE));
    f.registers.esi = row;
    auto built = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x432410, 0, {7, 1, 2, 3, 4, 5, 0, 0, 0x100}, 7);
    EXPECT_EQ(r.eax, row);
    EXPECT_EQ(r.removed, 36u);
    // The vtable, the value record (its word +16 the first argument), the
    // words +104 and +108, the eight value words and the flag's low byte;
    // +4, +32 to +103 and +145 on are left.
    test_support::GuestWrites values;
    values.u32(row, 0x627D20);
    for (u32 o = 8; o < 32; o += 4) values.u32(row + o, o == 16 ? 7 : 0);
    values.u32(row + 104, 0).u32(row + 108, 0);
    const u32 words[8] = {7, 1, 2, 3, 4, 5, 0, 0};
    for (u32 i = 0; i < 8; ++i) values.u32(row + 112 + 4 * i, words[i]);
    values.u8(row + 144, 0);  // the flag's low byte
    EXPECT_TRUE(built.wrote(values));
    // The default row writes its value record and vtable only.
    f.write(row, std::vector<std::uint8_t>(232, 0xEE));
    built = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4323D0, row, {}).eax, row);
    test_support::GuestWrites fresh;
    fresh.u32(row, 0x627D20);
    for (u32 o = 8; o < 32; o += 4) fresh.u32(row + o, 0);
    EXPECT_TRUE(built.wrote(fresh));
    // Destroyed down to the record base.
    built = test_support::GuestDiff::writable(f.memory);
    f.run(0x432490, row, {});
    EXPECT_TRUE(built.wrote(test_support::GuestWrites().u32(row, 0x5EB7B8)));
}

TEST_F(LanSessionStartTest, RecordPages) {
    std::vector<std::vector<u32>> arrays;
    f.stand_in(0x5816BD, 20, [&](TranslatedFixture&, const PcRaceCall& c) {
        arrays.push_back({c.args[0], c.args[1], c.args[2], c.args[3], c.args[4]});
        return 0u;
    });
    f.stand_in(0x58165D, 16, [&](TranslatedFixture&, const PcRaceCall& c) {
        arrays.push_back({c.args[0], c.args[1], c.args[2], c.args[3]});
        return 0u;
    });
    const u32 page = f.bump(3728);
    f.write(page, std::vector<std::uint8_t>(3728, 0xEE));
    f.registers.ebx = 0x201;
    auto paged = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x432840, 0, {page});
    EXPECT_EQ(r.eax, page);
    EXPECT_EQ(r.removed, 4u);
    ASSERT_EQ(arrays.size(), 1u);
    EXPECT_EQ(arrays[0], (std::vector<u32>{page + 16, 232, 16, 0x4323D0, 0x432490}));
    // The vtable, the word +8 and each of the sixteen rows' flag byte (the
    // rows' construction is the stand-in's); +4 is left.
    test_support::GuestWrites made;
    made.u32(page, 0x627D38).u32(page + 8, 0);
    for (u32 i = 0; i < 16; ++i) made.u8(page + 16 + 232 * i + 144, 1);
    EXPECT_TRUE(paged.wrote(made));
    paged = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x4328E0, 0, {page});
    EXPECT_EQ(r.removed, 4u);
    ASSERT_EQ(arrays.size(), 2u);
    EXPECT_EQ(arrays[1], (std::vector<u32>{page + 16, 232, 16, 0x432490}));
    EXPECT_TRUE(paged.wrote(test_support::GuestWrites().u32(page, 0x5EB7C4)));
}

// ---- The session ---------------------------------------------------------------------

TEST_F(LanSessionStartTest, BaseConstructor) {
    const u32 s = kLobby;
    for (u32 o = 0; o < 172; ++o) f.put8(s + o, 0xEE);
    f.put32(0x7D68D8, 5);
    f.put32(0x7DD130, 5);
    const auto built = test_support::GuestDiff::writable(f.memory);
    EXPECT_EQ(f.run(0x4545D0, s, {}).eax, s);
    // Byte +8, the player list from +24, the words +96 on and the bytes
    // between +100 and +133 are left.
    test_support::GuestWrites made;
    made.u32(s, 0x627C08).bytes(s + 4, {0, 0, 0, 0}).u8(s + 9, 0);
    for (const u32 o : {12u, 16u, 20u, 88u, 92u}) made.u32(s + o, 0);
    made.bytes(s + 64, std::vector<std::uint8_t>(20, 0)).u32(s + 84, 0xFFFFFFFF);
    made.bytes(s + 134, std::vector<std::uint8_t>(8, 0));
    made.u32(0x7D68D8, 0).u32(0x7DD130, 0);
    EXPECT_TRUE(built.wrote(made));
}

TEST_F(LanSessionStartTest, TheLobbyStartsAsHostAndAsGuest) {
    struct Case {
        u32 hosting;
        bool hosts;
    };
    for (const Case c : {Case{1, true}, Case{0, false}, Case{0x100, false}}) {
        race_resets.clear();
        message_clears.clear();
        counts_seen.clear();
        ids_drawn.clear();
        ids_set.clear();
        used(kLobby);
        f.put32(kCurrent, kLobby);
        const auto r = f.run(0x454C60, kLobby, {c.hosting});
        EXPECT_EQ(r.removed, 4u);
        const u32 s = kLobby, p = kPlayers;
        EXPECT_EQ(counts_seen, std::vector<u32>{0}) << "the players emptied before one is taken";
        EXPECT_EQ(f.u32(s + 20), 1u);
        EXPECT_EQ(f.u32(s + 24), p);
        EXPECT_EQ(f.u32(s + 88), p);
        EXPECT_EQ(own_players.back(), p);
        EXPECT_EQ(f.u8(s + 5), 1u);
        EXPECT_EQ(f.u8(s + 6), 0u);
        EXPECT_EQ(f.u8(s + 7), c.hosts ? 1u : 0u) << c.hosting;
        EXPECT_EQ(f.u8(s + 4), 0xEEu) << "host_only is not the start's";
        EXPECT_EQ(f.u32(s + 12), 0xEEEEEEEEu) << "nor the listeners";
        EXPECT_EQ(f.u32(s + 84), 0xFFFFFFFFu);
        EXPECT_EQ(f.u32(s + 96), 0u);
        EXPECT_EQ(f.u8(s + 100), 0u);
        EXPECT_EQ(f.read(s + 104, 28), std::vector<std::uint8_t>(28, 0));
        EXPECT_EQ(f.read(s + 132, 10), std::vector<std::uint8_t>(10, 0));
        EXPECT_EQ(f.u32(s + 144), 0xC0C0u) << "the first colour whatever the state";
        EXPECT_EQ((std::vector<u32>{f.u32(s + 148), f.u32(s + 152), f.u32(s + 156), f.u32(s + 160), f.u32(s + 164)}),
                  (std::vector<u32>{3600, 3600, 0, 2, 0xFFFFFFFF}));
        std::vector<u32> records, messages;
        for (u32 i = 0; i < 6; ++i) records.push_back(kRaceRecords + 20 * i);
        for (u32 k = 0; k < 8; ++k) {
            messages.push_back(kHostMessages + 1328 * k);
            EXPECT_EQ(f.read(kHostMessages + 1328 * k + 20, 3), (std::vector<std::uint8_t>{0, 0, 0})) << k;
        }
        EXPECT_EQ(race_resets, records);
        EXPECT_EQ(message_clears, messages);
        for (u32 a : {0x7D68A4u, 0x850B30u, 0x850B34u, 0x7D68A8u, 0x7D688Cu, 0x63AA7Cu}) EXPECT_EQ(f.u32(a), 0u) << a;
        EXPECT_EQ(address_of(p), (std::vector<u32>{0x0A01A8C0, 41455, 0x0A01A8C0}));
        if (c.hosts) {
            EXPECT_EQ(f.u32(s + 92), p);
            ASSERT_EQ(ids_drawn.size(), 1u);
            EXPECT_EQ(ids_set, (std::vector<std::pair<u32, u32>>{{p, 0x24}}));
            EXPECT_EQ(f.u32(p + 8), 2u);
        } else {
            EXPECT_EQ(f.u32(s + 92), 0u) << c.hosting;
            EXPECT_TRUE(ids_drawn.empty());
            EXPECT_TRUE(ids_set.empty());
        }
    }
}

TEST_F(LanSessionStartTest, ASecondStartTakesTheFirstPlayerAgain) {
    used(kLobby);
    f.put32(kCurrent, kLobby);
    f.run(0x454C60, kLobby, {1});
    f.run(0x454C60, kLobby, {1});
    EXPECT_EQ(counts_seen, (std::vector<u32>{0, 0}));
    EXPECT_EQ(f.u32(kLobby + 88), kPlayers);
    EXPECT_EQ(f.u32(kLobby + 20), 1u);
}

TEST_F(LanSessionStartTest, PartOnesLobbyStartsAsHost) {
    used(kLobby);
    f.put32(kCurrent, kLobby);
    EXPECT_EQ(f.run(0x430690, 0, {}).removed, 0u);
    EXPECT_EQ(f.u8(kLobby + 7), 1u);
    EXPECT_EQ(f.u32(kLobby + 92), f.u32(kLobby + 88));
    EXPECT_EQ(ids_set.size(), 1u);
}

TEST_F(LanSessionStartTest, TheGameSessionTakesItsAddressesFromTheLibrary) {
    used(kGame);
    f.put32(kCurrent, kGame);
    const Library lib = library({{0x0B01A8C0, 0x1111}, {0x0C01A8C0, 0x2222}}, 4);
    const u32 before = f.heap_next;
    EXPECT_EQ(f.run(0x454C60, kGame, {1}).removed, 4u);
    EXPECT_EQ(f.u32(kPublicIp), 0x04030201u);
    EXPECT_EQ(f.u32(kLocalIp), 0x0B01A8C0u);
    EXPECT_EQ(f.u32(kOwnIp), 0x04030201u);
    EXPECT_EQ(address_of(kPlayers), (std::vector<u32>{0x04030201, 41455, 0x0B01A8C0}));
    // Both references taken on the connection are dropped.
    EXPECT_EQ(f.u32(lib.connection + 4), 1u);
    EXPECT_TRUE(deleted.empty());
    // The copy: a block of capacity x 8 bytes, its records destroyed and the
    // block given back; the connection's own array untouched.
    const u32 copy = before;
    ASSERT_EQ(frees.size(), 1u);
    EXPECT_EQ(frees[0], copy);
    EXPECT_EQ(f.u32(copy), 0xDEADBEEFu);
    EXPECT_EQ(f.u32(copy + 8), 0xDEADBEEFu);
    EXPECT_EQ(f.u16(copy + 12), 0x2222u);
    EXPECT_EQ(f.u32(lib.array), 0x0B01A8C0u);
    EXPECT_EQ(f.u32(lib.array + 8), 0x0C01A8C0u);
    EXPECT_EQ(f.u32(kGame + 92), kPlayers);
}

TEST_F(LanSessionStartTest, AnEmptyArrayOrAMissingCopyKeepsTheLocalAddress) {
    for (const bool refused : {false, true}) {
        frees.clear();
        used(kGame);
        f.put32(kCurrent, kGame);
        f.put32(kLocalIp, 0x0A0A0A0A);
        const Library lib = refused ? library({{0x0B01A8C0, 1}}, 1) : library({}, 0);
        if (refused) f.stand_in(kNetAlloc, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
        EXPECT_EQ(f.run(0x454C60, kGame, {0}).removed, 4u);
        EXPECT_EQ(f.u32(kLocalIp), 0x0A0A0A0Au) << refused;
        EXPECT_EQ(f.u32(kPublicIp), 0x04030201u) << refused;
        EXPECT_EQ(address_of(kPlayers), (std::vector<u32>{0x04030201, 41455, 0x0A0A0A0A})) << refused;
        EXPECT_EQ(f.u32(lib.connection + 4), 1u) << refused;
        EXPECT_EQ(f.u32(lib.array), refused ? 0x0B01A8C0u : 0u) << refused;
        ASSERT_EQ(frees.size(), 1u);
        if (refused) {
            EXPECT_EQ(frees[0], 0u) << "the missing block is handed back as it came";
        }
    }
}

}  // namespace lan_session_start_tests
}  // namespace velora::test
