// The race clocks' accessors and the pause window, over the set's own dialog
// widget and leave routines, with stand-ins for the widget members' routines,
// the packet buffer and the event pause.
#include <string>

#include "frontend_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kTib = 0x0EFB8000, kEndOfChain = 0xFFFFFFFF;
constexpr std::uint32_t kTextVtable = 0x5C18A0, kWindowVtable = 0x5C1838, kBufferVtable = 0x627C48;
constexpr std::uint32_t kFree = 0x5801A7, kTextMake = 0x48E590, kBaseMake = 0x48F480, kListMake = 0x48E310,
                        kWindowMake = 0x48C490, kFormatMake = 0x48D570, kWindowOpen = 0x48D0C0, kListClear = 0x48E440,
                        kPrint = 0x48EE80, kTextInit = 0x48E640, kTextClose = 0x48F3B0, kWindowUpdate = 0x48D420,
                        kWindowClose = 0x48CA30, kClip = 0x48EEE0, kPosition = 0x48E530, kColour = 0x48EF30,
                        kWord1108 = 0x48EF40, kPause = 0x440930, kUnpause = 0x4409C0, kAppend = 0x491900,
                        kSend = 0x491B60;
constexpr std::uint32_t kWin = 0x0B010000, kSession = 0x0B020000, kPlayers = 0x0B030000, kPlayerBytes = 2160;
constexpr std::uint32_t player(std::uint32_t i) { return kPlayers + kPlayerBytes * i; }

class PauseWindowTest : public FrontendTest {
protected:
    void SetUp() override {
        f.block(platform::kGuestStackBase, platform::kGuestStackSize);
        f.module.tib = kTib;
        f.block(kTib, 64);
        f.put32(kTib, kEndOfChain);
        f.image32(kTextVtable, {0x48EF70, kTextInit, 0x48E6A0, 0x48F3C0, kTextClose});
        f.image32(kWindowVtable, {0x48CED0, 0x48C5B0, kWindowUpdate, 0x48C5F0, kWindowClose});
        f.image32(kBufferVtable, {kAppend});
        f.image32(0x65771C, {f32(100.0f), f32(50.0f)});
        f.image32(0x657730, {f32(200.0f), f32(120.0f)});
        f.image32(0x628244, {f32(8.0f)});
        f.image32(0x628134, {f32(-2.5f)});
        f.block(0x8303E0, 8);
        f.block(0x842000, 0x200);
        f.block(0x780200, 0x100);
        f.block(0x7D6800, 0x100);
        f.block(kWin, 7184);
        f.block(kSession, 0x100);
        f.block(kPlayers, 5 * kPlayerBytes);
        f.put32(kWin + 1236, kTextVtable);
        f.put32(kWin + 2400, kWindowVtable);
        for (std::uint32_t a : {kFree, kTextMake, kBaseMake, kListMake, kWindowMake, kFormatMake, kListClear, kPrint,
                                kTextInit, kTextClose, kWindowUpdate, kWindowClose, kPause, kUnpause})
            f.stand_in(a, 0);
        f.stand_in(kUnpause, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x9C0u; });
        // The text format record the dialog builds on its stack: zeroed, so
        // what the caption takes of it is no stack word left over.
        f.stand_in(kFormatMake, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.write(c.ecx, std::vector<std::uint8_t>(1080, 0));
            return c.ecx;
        });
        f.stand_in(kWindowOpen, 36);
        f.stand_in(kClip, 16);
        f.stand_in(kPosition, 8);
        f.stand_in(kColour, 4);
        f.stand_in(kWord1108, 4);
        f.stand_in(kAppend, 8);
        f.stand_in(kSend, 12);
    }
    // The leaves sent: the player of each, from the first of its six sends.
    std::vector<std::uint32_t> leaves() const {
        std::vector<std::uint32_t> out;
        const auto sends = f.calls_to(kSend);
        for (std::size_t i = 0; i < sends.size(); i += 6) out.push_back(sends[i].args[0] - 580);
        EXPECT_EQ(sends.size() % 6, 0u);
        return out;
    }
    void session(bool host, std::uint32_t players) {
        f.put32(0x7D68AC, kSession);
        f.put8(kSession + 7, host ? 1 : 0);
        f.put32(kSession + 20, players);
        for (std::uint32_t i = 0; i < players; ++i) f.put32(kSession + 24 + 4 * i, player(i));
        f.put32(kSession + 88, player(1));  // this machine
        f.put32(kSession + 92, player(0));  // the host
    }
};

TEST_F(PauseWindowTest, Accessors) {
    f.put32(0x8420FC, 1);
    EXPECT_EQ(f.run(0x4AEF20, 0, {}).eax, 1u);
    f.memory.putf(0x842114, 1.0f);
    auto r = f.run(0x4AF510, 0, {});
    EXPECT_EQ(r.st0, 1.0);
    EXPECT_EQ(r.fpu_top, 7u);
    r = f.run(0x4AF540, 0, {});
    EXPECT_EQ(r.st0, -2.5);
    EXPECT_EQ(r.fpu_top, 7u);
    // The request byte is taken once: cleared, its neighbours kept.
    f.put32(0x842198, 0x5A5A215A);
    auto diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x4AFEC0, 0, {}, 0xABCDEF00);
    EXPECT_EQ(r.eax, 0xABCDEF21u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(0x842199, 0)));
    diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x4AFEC0, 0, {}, 0xABCDEF77);
    EXPECT_EQ(r.eax, 0xABCDEF00u);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "nothing to take";
}

TEST_F(PauseWindowTest, BuiltOverTheDialogAndDestroyed) {
    const auto built = test_support::GuestDiff::writable(f.memory);
    auto r = f.run(0x4AFE30, kWin, {});
    EXPECT_EQ(r.eax, kWin);
    // Over the dialog (its members' constructors stand-ins here): the
    // class's table and the screen id alone.
    EXPECT_TRUE(built.wrote(test_support::GuestWrites().u32(kWin, 0x5C5190).u32(kWin + 8, 68)));
    ASSERT_EQ(f.calls_to(kWindowMake).size(), 1u);
    EXPECT_EQ(f.calls_to(kWindowMake)[0].ecx, kWin + 2400);
    // The update answers 2 over the dialog's.
    f.calls.clear();
    EXPECT_EQ(f.run(0x4AFE60, kWin, {}).eax, 2u);
    expect_log({{kWindowUpdate, kWin + 2400, {}}});
    // Deleting destructors: freed only when bit 0 asks.
    for (const std::uint32_t flags : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(flags);
        f.calls.clear();
        f.put32(kWin, 0);
        f.put32(kWin + 1236, kTextVtable);
        f.put32(kWin + 2400, kWindowVtable);
        for (std::uint32_t i = 0; i < 4; ++i) f.put32(kWin + 2472 + 1164 * i, 0);
        f.put32(kWin + 1232, 0x55);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        r = f.run(0x4AFEE0, kWin, {flags});
        EXPECT_EQ(r.eax, kWin);
        EXPECT_EQ(r.removed, 4u);
        // The dialog's destructor clears the word +1232 and leaves the
        // frontend base's table in the window, its text, the frame and the
        // frame's four text widgets; freed or not (the heap keeps a freed
        // block's bytes).
        test_support::GuestWrites wrote;
        wrote.u32(kWin + 1232, 0).u32(kWin, 0x5C18C8).u32(kWin + 1236, 0x5C18C8).u32(kWin + 2400, 0x5C18C8);
        for (std::uint32_t i = 0; i < 4; ++i) wrote.u32(kWin + 2472 + 1164 * i, 0x5C18C8);
        EXPECT_TRUE(diff.wrote(wrote));
        EXPECT_EQ(f.calls_to(kWindowClose).size(), 1u);  // the dialog's destructor ran
        const auto frees = f.calls_to(kFree);
        ASSERT_EQ(frees.size(), (flags & 1) != 0 ? 1u : 0u);
        if (!frees.empty()) {
            EXPECT_EQ(frees[0].args[0], kWin);
        }
        EXPECT_EQ(f.u32(kTib), kEndOfChain);
    }
    // The destructor body ends in the dialog's own.
    f.calls.clear();
    f.put32(kWin + 1236, kTextVtable);
    f.put32(kWin + 2400, kWindowVtable);
    r = f.run(0x4AFE50, kWin, {});
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(f.calls_to(kWindowClose).size(), 1u);
    EXPECT_TRUE(f.calls_to(kFree).empty());
}

TEST_F(PauseWindowTest, OpenLaysOutTextAndFrameThenPauses) {
    f.put32(0x780258, 0);
    f.put32(0x78026C, 16);
    f.put32(kWin + 1232, 0x55);
    f.stand_in(kPause, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x44093000u; });
    // The window's last words filled, so a store wider than its flag byte
    // shows.
    f.write(kWin + 7168, std::vector<std::uint8_t>(16, 0x5A));
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4AFF00, kWin, {});
    EXPECT_EQ(r.eax, 0x44093001u);  // AL 1 over what the pause left
    EXPECT_EQ(r.removed, 0u);
    // The window's flag byte and its cleared word; the dialog's open gives
    // its caption (the text, +1236) the clip of the screen rectangle, each
    // word a truncated sum over the inset 8: 100 + 8, 100 + 200 - 8, 50 + 8,
    // 100 + 120 - 8. Nothing else (the members' own routines are stand-ins).
    const std::uint32_t clip = kWin + 1236 + 0x460;
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u8(kWin + 7173, 1)
                               .u32(kWin + 1232, 0)
                               .u32(clip, 108)
                               .u32(clip + 4, 292)
                               .u32(clip + 8, 58)
                               .u32(clip + 12, 212)));
    // Past the dialog's own open (its caption's init, format and frame).
    std::size_t from = 0;
    while (from < f.calls.size() && f.calls[from].address != kWindowOpen) ++from;
    ASSERT_LT(from, f.calls.size());
    std::vector<Logged> got;
    for (std::size_t i = from + 1; i < f.calls.size(); ++i) {
        const PcRaceCall& c = f.calls[i];
        const std::size_t n = c.address == kClip ? 4 : c.address == kPosition || c.address == kPrint ? 2
                              : c.address == kColour || c.address == kWord1108 ? 1
                              : c.address == kWindowOpen ? 9 : 0;
        got.push_back({c.address, c.address == kPrint || c.address == kPause ? kAnyEcx : c.ecx,
                       std::vector<std::uint32_t>(c.args, c.args + n)});
    }
    const std::uint32_t text = kWin + 1236;
    const std::vector<Logged> want = {
        {kTextInit, text, {}},
        {kClip, text, {110, 140, 530, 340}},
        {kPosition, text, {f32(120.0f), f32(180.0f)}},
        {kColour, text, {0xFF3F474A}},
        {kWord1108, text, {19}},
        {kWindowOpen, kWin + 2400, {0x6255D5, 0x6255D5, 0, f32(100.0f), f32(120.0f), f32(440.0f), f32(240.0f), 17, 0}},
        {kListClear, kWin + 56, {}},
        {kPrint, kAnyEcx, {text, 0x5C51B0}},
        {kPause, kAnyEcx, {}},
    };
    EXPECT_EQ(got, want);
    EXPECT_TRUE(leaves().empty());
}

TEST_F(PauseWindowTest, OpenInALanRaceSendsTheLeave) {
    const struct {
        const char* what;
        std::uint32_t play_mode, race_state;
        bool host;
        std::vector<std::uint32_t> to;
    } cases[] = {
        {"client in the race", 4, 16, false, {player(0)}},
        {"client starting", 4, 13, false, {player(0)}},
        {"client at state 18", 4, 18, false, {player(0)}},
        {"host of three", 4, 16, true, {player(0), player(2)}},
        {"not a LAN race", 3, 16, false, {}},
        {"state 12", 4, 12, false, {}},
        {"state 19", 4, 19, false, {}},
        {"state 45, bit 13 by its low bits", 4, 45, false, {}},
        {"state 48, bit 16 by its low bits", 4, 48, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.calls.clear();
        session(c.host, 3);
        for (std::uint32_t i = 0; i < 3; ++i) f.put32(player(i) + 8, 3);
        f.put32(0x780258, c.play_mode);
        f.put32(0x78026C, c.race_state);
        // The window as a closed one holds it, so each open's writes show.
        const std::uint32_t clip = kWin + 1236 + 0x460;
        f.put8(kWin + 7173, 0), f.put32(kWin + 1232, 0x55);
        for (std::uint32_t i = 0; i < 4; ++i) f.put32(clip + 4 * i, 0);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        EXPECT_EQ(f.run(0x4AFF00, kWin, {}).eax & 0xFF, 1u);
        EXPECT_EQ(leaves(), c.to);
        // The open's own writes, and the state 7 of each player left (the
        // leave message itself is the packet buffer's, a stand-in here).
        test_support::GuestWrites wrote;
        wrote.u8(kWin + 7173, 1).u32(kWin + 1232, 0);
        wrote.u32(clip, 108).u32(clip + 4, 292).u32(clip + 8, 58).u32(clip + 12, 212);
        for (std::uint32_t i = 0; i < 3; ++i)
            if (std::find(c.to.begin(), c.to.end(), player(i)) != c.to.end()) wrote.u32(player(i) + 8, 7);
        EXPECT_TRUE(diff.wrote(wrote));
        // Sent after the pause.
        if (!c.to.empty()) {
            EXPECT_EQ(f.calls_to(kPause).size(), 1u);
        }
    }
    // A host with no players, or a negative count, sends nothing.
    for (const std::uint32_t n : {0u, 0xFFFFFFFFu}) {
        f.calls.clear();
        session(true, 0);
        f.put32(kSession + 20, n);
        f.put32(0x780258, 4);
        f.put32(0x78026C, 16);
        f.run(0x4AFF00, kWin, {});
        EXPECT_TRUE(leaves().empty());
    }
}

TEST_F(PauseWindowTest, CloseShutsFrameAndTextThenLiftsThePause) {
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x4AFE70, kWin, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "the members' closes write for themselves";
    EXPECT_EQ(r.eax, 0x9C0u);
    EXPECT_EQ(r.removed, 0u);
    expect_log({{kWindowClose, kWin + 2400, {}}, {kTextClose, kWin + 1236, {}}, {kUnpause, kAnyEcx, {}}});
    EXPECT_TRUE(leaves().empty());
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
