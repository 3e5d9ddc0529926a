// The name keyboard's translated routines (name copy and deletion, key page
// reset, the close animation, the destructors), the overlay screens, the
// widget mover and the licence's purchases and unlock tests.
#include <bit>
#include <cstring>
#include <map>
#include <string>

#include "frontend/frontend_list.h"
#include "race_setup_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

// The word at kTib heads the chain of exception registrations, which Windows ends with all ones.
// kNoFrame is recorded in place of a member counter when the chain is empty at a call.
constexpr std::uint32_t kTib = 0x0EFB8000, kEndOfChain = 0xFFFFFFFF, kNoFrame = 0xEEEEEEEE;
constexpr std::uint32_t kKeyboardVtable = 0x5B0CA0, kPlacedVtable = 0x5C1888, kBaseVtable = 0x5C18C8;
constexpr std::uint32_t kUiReset = 0x465250, kUiConfigure = 0x465860, kUiCommit = 0x465970, kSuspend = 0x468F20,
                        kStrncpy = 0x581780, kEffect = 0x4249F0, kArrayEach = 0x58165D, kRelease = 0x5801A7;
constexpr std::uint32_t kKeyboard = 0x0B000000, kOut = 0x0B001000;
// The parts lie back to back at 160 bytes apiece: seven pages from 0xF0 end at 0xF0 + 7 * 160 =
// 0x550, where the active count sits, and the cursor from 0x554 ends at the name, 0x5F4.
constexpr std::uint32_t kPanel = kKeyboard + 0x4C, kPages = kKeyboard + 0xF0, kCursor = kKeyboard + 0x554,
                        kName = kKeyboard + 0x5F4;

class KeyboardTest : public RaceSetupTest {
protected:
    std::vector<std::uint32_t> counters;       // the member counter at each call out
    std::vector<std::uint32_t> vtables_seen;   // the record's vtable at each call out

    void SetUp() override {
        RaceSetupTest::SetUp();
        f.module.tib = kTib;
        f.block(kTib, 64);
        // The chain starts empty, so a routine that links a registration must leave this same mark
        // behind when it returns.
        f.put32(kTib, kEndOfChain);
        f.image32(kKeyboardVtable, {0x4695A0});
        f.image32(kPlacedVtable, {0x48E510});
        f.image32(kBaseVtable, {0x48F5D0});
        f.block(kKeyboard, 0x800);
        f.block(kOut, 0x100);
        // A linked registration is two words, the next link and the handler, and the member
        // counter follows at +8. The head is compared with the end mark first, since all ones is
        // no address to read from.
        auto watch = [this](TranslatedFixture& x, const PcRaceCall&) {
            counters.push_back(x.u32(kTib) == kEndOfChain ? kNoFrame : x.u32(x.u32(kTib) + 8));
            vtables_seen.push_back(x.u32(kKeyboard));
            return 0u;
        };
        for (std::uint32_t a : {kUiReset, kUiCommit, kEffect, kRelease}) f.stand_in(a, 0, watch);
        // The comma runs the sampling and then answers 1 in place of the 0 that watch returns.
        f.stand_in(kSuspend, 0, [watch](TranslatedFixture& x, const PcRaceCall& c) { return watch(x, c), 1u; });
        // The number after the address is the count of stack bytes the callee removes: 16 for four
        // words here, 44 for the eleven words of the configure call, 0 where the caller cleans up
        // or nothing is pushed.
        f.stand_in(kArrayEach, 16, watch);
        f.stand_in(kUiConfigure, 44, watch);
        f.stand_in(kStrncpy, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            bool ended = false;
            // Follows strncpy: after the source's end the remaining bytes are zeroed, and a source
            // as long as the count gets no terminator. "ABCDE" with 3 gives "ABC"; with 8 it gives
            // the five letters and three zeros.
            for (std::uint32_t i = 0; i < c.args[2]; ++i) {
                const std::uint8_t b = ended ? 0 : x.u8(c.args[1] + i);
                ended = ended || b == 0;
                x.put8(c.args[0] + i, b);
            }
            return c.args[0];
        });
    }
    // The length is stored apart from the text and is not derived from it, so that a case can make
    // the two disagree, as the length -3 beside "XY" does.
    void name(const std::string& s, std::int16_t length) {
        f.write(kName, std::vector<std::uint8_t>(s.begin(), s.end()));
        f.put8(kName + static_cast<std::uint32_t>(s.size()), 0);
        f.memory.put16(kKeyboard + 0x6F6, static_cast<std::uint16_t>(length));
    }
};

// In all three rows eax is the 16-bit length that remains, zero-extended: -3 comes back as 0xFFFD
// and not as 0xFFFFFFFD. A length of zero or below is refused without a sound.
TEST_F(KeyboardTest, DeleteLastCharacter) {
    struct Case {
        const char* what;
        std::string text;
        std::int16_t length;
        std::uint32_t eax;
        std::string after;
        std::size_t sounds;
    } cases[] = {
        {"empty", "", 0, 0, "", 0},
        {"two characters", "AB", 2, 1, "A", 1},
        {"negative length, as found", "XY", -3, 0xFFFD, "XY", 0},
    };
    for (const Case& c : cases) {
        f.calls.clear();
        // Non-zero filler behind the text makes a stray zero store visible in the comparison.
        f.write(kName, std::vector<std::uint8_t>(8, 0xEE));
        name(c.text, c.length);
        f.write(kKeyboard + 0x6F8, {0xA5, 0xA5});  // past the 16-bit length
        // The snapshot has to follow the last set-up write and precede the run; otherwise the
        // test's own stores would count as the routine's.
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x468DC0, kKeyboard, {});
        EXPECT_EQ(r.eax, c.eax) << c.what;
        EXPECT_EQ(r.removed, 0u) << c.what;
        // An assertion and not an expectation, because the lines below depend on the number of
        // calls.
        ASSERT_EQ(f.calls.size(), c.sounds) << c.what;
        if (c.sounds == 0) {
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << c.what << ": nothing written";
            continue;
        }
        expect_log({{kEffect, kAnyEcx, {0x40}}});
        // The second character ends the name; the old terminator stays.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(kName + 1, 0).u16(kKeyboard + 0x6F6, 1))) << c.what;
    }
}

// The two sizes lie on either side of the five-letter name, so one copy is cut short and the other
// is padded.
TEST_F(KeyboardTest, CopyOutWithLengthLimit) {
    name("ABCDE", 5);
    for (std::uint32_t size : {3u, 8u}) {
        f.calls.clear();
        f.write(kOut, std::vector<std::uint8_t>(16, 0xEE));
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x468750, kKeyboard, {kOut, size});
        EXPECT_EQ(r.eax, kOut);
        EXPECT_EQ(r.removed, 8u);
        // The caller's size goes through unchanged; the stored length 5 does not appear among the
        // arguments. The cut and the padding both come from the copy routine.
        expect_log({{kStrncpy, kAnyEcx, {kOut, kName, size}}});
        if (size == 3) {
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites().bytes(kOut, {'A', 'B', 'C'})))
                << "no terminator below the name's length";
        } else {
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites().bytes(kOut, {'A', 'B', 'C', 'D', 'E', 0, 0, 0})))
                << "zero-filled";
        }
    }
}

// The count is signed: -2 resets nothing and comes back as 0xFFFFFFFE. Seven is the most that the
// space before the count field can hold.
TEST_F(KeyboardTest, ResetActivePages) {
    struct Case {
        std::int32_t count;
        std::uint32_t eax, resets;
    } cases[] = {{7, 7, 7}, {6, 6, 6}, {0, 0, 0}, {-2, 0xFFFFFFFE, 0}};
    for (const Case& c : cases) {
        f.calls.clear();
        f.put32(kKeyboard + 0x550, static_cast<std::uint32_t>(c.count));
        const auto r = f.run(0x468E00, kKeyboard, {});
        EXPECT_EQ(r.eax, c.eax) << c.count;
        ASSERT_EQ(f.calls.size(), c.resets) << c.count;
        // Page i is passed in ecx at a stride of 160, so the third one is at 0xF0 + 320 from the
        // record.
        for (std::uint32_t i = 0; i < c.resets; ++i) EXPECT_EQ(f.calls[i].ecx, kPages + 160 * i) << c.count;
    }
    // The count is read again after each reset: a reset that lowers it ends the walk.
    f.calls.clear();
    f.put32(kKeyboard + 0x550, 7);
    f.stand_in(kUiReset, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
        if (c.ecx == kPages + 160) x.put32(kKeyboard + 0x550, 2);
        return 0u;
    });
    EXPECT_EQ(f.run(0x468E00, kKeyboard, {}).eax, 2u);
    EXPECT_EQ(f.calls.size(), 2u);
}

// The cursor, the active pages and the panel are reset before the panel is configured and
// committed. The configuration runs from frame 20 to frame 0 with -1 as its tenth word, and its
// position words come from the record's +0x34 and +0x38.
TEST_F(KeyboardTest, CloseAnimationPlaysTheOpeningBackward) {
    f.memory.putf(kKeyboard + 0x34, 120.5f);
    f.memory.putf(kKeyboard + 0x38, -33.25f);
    f.put32(kKeyboard + 0x550, 6);
    f.write(kKeyboard + 0x6FD, {0xA5, 0xA5, 0xA5});  // past the closing byte
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x468FB0, kKeyboard, {});
    EXPECT_EQ(r.removed, 0u);
    std::vector<Logged> want = {{kUiReset, kCursor, {}}};
    // The count is 6 here, so the seventh page must not show up in the log.
    for (std::uint32_t i = 0; i < 6; ++i) want.push_back({kUiReset, kPages + 160 * i, {}});
    want.push_back({kUiReset, kPanel, {}});
    want.push_back({kUiConfigure, kPanel,
                    {0x2C0110, 20, 0, 12, 3, f32(120.5f), f32(-33.25f), f32(1.0f), f32(1.0f), f32(-1.0f), 0}});
    want.push_back({kUiCommit, kPanel, {}});
    expect_log(want);
    // The position, the count and the filler after the byte stay as they were; the closing mark is
    // the sole change in guest memory.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(kKeyboard + 0x6FC, 1)));
}

// The position getter writes through a pointer its caller supplies and returns that pointer, the
// way x86 code hands back a small structure. It removes the one argument itself.
TEST_F(KeyboardTest, PlacedWidgetPositionAndDestructor) {
    f.memory.putf(kKeyboard + 0x34, 7.5f);
    f.memory.putf(kKeyboard + 0x38, 9.25f);
    auto r = f.run(0x48E550, kKeyboard, {kOut});
    EXPECT_EQ(r.eax, kOut);
    EXPECT_EQ(r.removed, 4u);
    EXPECT_EQ(f.u32(kOut), f32(7.5f));
    EXPECT_EQ(f.u32(kOut + 4), f32(9.25f));
    // This destructor takes no flags word and calls nothing out, so the vtable word left in the
    // record is the trace to check.
    r = f.run(0x48E500, kKeyboard, {});
    EXPECT_EQ(r.removed, 0u);
    EXPECT_EQ(f.u32(kKeyboard), kBaseVtable) << "through the placed level into the base's destructor";
    EXPECT_TRUE(f.calls.empty());
}

// Members go in a fixed order under a linked registration whose counter falls from 3 to 0. The
// counter tells an unwinder which members are still to be destroyed, so it has to drop before the
// matching call and not after it.
TEST_F(KeyboardTest, DestructorTakesEveryMemberInTurn) {
    // Bit 0 of the flags asks for the memory to be released. The value 2 shows that the bit is
    // tested, since a plain non-zero test would release there too.
    for (std::uint32_t flags : {0u, 1u, 2u}) {
        f.calls.clear();
        counters.clear();
        vtables_seen.clear();
        // The vtable is put back on each pass because the one before it ended with the base's.
        f.put32(kKeyboard, kKeyboardVtable);
        f.put32(kKeyboard + 0x550, 6);  // six active: all seven records go all the same
        const auto r = f.run(0x4695A0, kKeyboard, {flags});
        EXPECT_EQ(r.eax, kKeyboard);
        EXPECT_EQ(r.removed, 4u);
        std::vector<Logged> want = {{kSuspend, kKeyboard, {}},
                                    {kUiReset, kCursor, {}},
                                    {kArrayEach, kAnyEcx, {kPages, 160, 7, kUiReset}},
                                    {kUiReset, kPanel, {}}};
        // One entry per call in the order of the log: 3 at the suspend, 2 at the cursor, 1 at the
        // pages, 0 at the panel.
        std::vector<std::uint32_t> want_counters = {3, 2, 1, 0};
        if (flags & 1) {
            want.push_back({kRelease, kAnyEcx, {kKeyboard}});
            // The release comes after the registration is unlinked, so its sample finds an empty
            // chain.
            want_counters.push_back(kNoFrame);
        }
        expect_log(want);
        EXPECT_EQ(counters, want_counters) << flags;
        // The record still counts as a keyboard while its members go; the base's vtable is stored
        // after the last of them.
        for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(vtables_seen[i], kKeyboardVtable) << "member " << i;
        if (flags & 1) {
            EXPECT_EQ(vtables_seen[4], kBaseVtable) << "freed as a bare widget";
        }
        EXPECT_EQ(f.u32(kKeyboard), kBaseVtable);
        EXPECT_EQ(f.u32(kTib), kEndOfChain) << "the registration unlinked";
    }
}

// ---- Overlay screens -----------------------------------------------------------------

constexpr std::uint32_t kRuntime = 0x0B100000, kScreens = 0x0B200000, kScreenVtable = 0x0B300000;
constexpr std::uint32_t kInitOk = 0x4C0010, kInitFails = 0x4C0020;
constexpr std::uint32_t kCloseBoth = 0x4430B0, kCreate = 0x443EB0, kReleaseScreen = 0x441200, kAddLoading = 0x4440F0,
                        kStatusWanted = 0x441260, kKindOf = 0x564C90;

class OverlayTest : public RaceSetupTest {
protected:
    std::map<std::uint32_t, std::uint32_t> made;  // kind -> screen made by the factory
    bool status = false;

    // Screen n of kind k, whose init answers ok.
    std::uint32_t screen(std::uint32_t n, std::uint32_t kind, bool ok) {
        // Screens are 0x40 apart in a block of 0x400, so n must stay below 16; screen 15 starts at
        // 0x3C0 and still fits.
        const std::uint32_t s = kScreens + 0x40 * n;
        f.put32(s, kScreenVtable + (ok ? 0 : 8));
        f.put32(s + 8, kind);
        return s;
    }
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kRuntime, 0x1000);
        f.block(kScreens, 0x400);
        f.block(kScreenVtable, 16);
        // Two small vtables share the block, and init is the second slot of both: 0 + 4 holds the
        // one that succeeds, 8 + 4 = 12 the one that fails.
        f.put32(kScreenVtable + 4, kInitOk);
        f.put32(kScreenVtable + 12, kInitFails);
        for (std::uint32_t a : {0x7B17EDu, 0x7D68CBu, 0x7D68D0u}) f.block(a, 1);
        // The answer is in AL alone; the upper three bytes of eax pass through, as they do for a
        // routine that returns a bool.
        f.stand_in(kInitOk, 0, [](TranslatedFixture&, const PcRaceCall& c) { return (c.eax & 0xFFFFFF00u) | 1; });
        f.stand_in(kInitFails, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.eax & 0xFFFFFF00u; });
        // A kind with no entry in made yields 0, which plays the part of a factory that cannot
        // build the screen.
        f.stand_in(kCreate, 4, [this](TranslatedFixture&, const PcRaceCall& c) {
            auto it = made.find(c.args[0]);
            return it == made.end() ? 0u : it->second;
        });
        f.stand_in(kReleaseScreen, 4);
        f.stand_in(kAddLoading, 4);
        // Bit 8 is set in both answers, so a caller that tested the whole of eax instead of AL
        // would take "not wanted" for "wanted".
        f.stand_in(kStatusWanted, 0, [this](TranslatedFixture&, const PcRaceCall&) { return status ? 0x101u : 0x100u; });
        f.stand_in(kKindOf, 0, [](TranslatedFixture& x, const PcRaceCall& c) { return x.u32(c.ecx + 8); });
        // As the native close: each open overlay released, its word and flag cleared.
        f.stand_in(kCloseBoth, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            // The up byte decides, not the handle: a handle whose byte is 0 is left alone, which
            // the 0x1234 in the second overlay's test relies on.
            for (std::uint32_t word : {0x490u, 0x488u})
                if (x.u8(c.ecx + word + 4) != 0) {
                    x.put32(c.ecx + word, 0);
                    x.put8(c.ecx + word + 4, 0);
                }
            return 0u;
        });
    }
    void showing_second(std::uint32_t s) {
        f.put32(kRuntime + 0x490, s);
        f.put8(kRuntime + 0x494, 1);
    }
    std::vector<std::uint32_t> created() const {
        std::vector<std::uint32_t> k;
        for (const auto& c : f.calls_to(kCreate)) k.push_back(c.args[0]);
        return k;
    }
    std::vector<std::uint32_t> released() const {
        std::vector<std::uint32_t> k;
        for (const auto& c : f.calls_to(kReleaseScreen)) k.push_back(c.args[0]);
        return k;
    }
};

// Opening the first overlay closes both slots, asks the factory for the kind and runs the screen's
// init. A screen that refuses is released, and the slot then holds neither a handle nor an up
// byte.
TEST_F(OverlayTest, FirstOverlayOpens) {
    struct Case {
        const char* what;
        std::uint32_t kind;
        bool factory, init_ok;
        std::uint32_t first;
        std::uint8_t open;
    } cases[] = {
        {"no factory", 40, false, false, 0, 0},
        {"init fails", 41, true, false, 0, 0},
        {"opens", 42, true, true, kScreens + 0x40 * 2, 1},
    };
    // Counts rows, including the one without a factory, so the third row's screen is number 2,
    // which the table's expected handle spells out.
    std::uint32_t n = 0;
    for (const Case& c : cases) {
        f.calls.clear();
        f.put32(kRuntime + 0x488, 0x1234);
        f.put8(kRuntime + 0x48C, 0x77);  // up, as no store of the routine leaves it
        f.write(kRuntime + 0x48D, {0xA5, 0xA5, 0xA5});
        showing_second(screen(9, 14, true));
        // The map is not cleared between rows; the kinds 40, 41 and 42 differ, so no row finds
        // another's screen.
        if (c.factory) made[c.kind] = screen(n, c.kind, c.init_ok);
        ++n;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x444780, kRuntime, {c.kind});
        EXPECT_EQ(r.removed, 4u) << c.what;
        // Guards the index below: a routine that called nothing would otherwise read past the end
        // of the log.
        ASSERT_FALSE(f.calls.empty());
        EXPECT_EQ(f.calls[0].address, kCloseBoth) << c.what << ": both closed first";
        // Both overlays closed (by the close's stand-in), then the first's
        // handle and its up byte.
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                   .u32(kRuntime + 0x490, 0)
                                   .u8(kRuntime + 0x494, 0)
                                   .u32(kRuntime + 0x488, c.first)
                                   .u8(kRuntime + 0x48C, c.open)))
            << c.what;
        EXPECT_EQ(created(), std::vector<std::uint32_t>{c.kind}) << c.what;
        EXPECT_EQ(f.calls_to(kCreate)[0].ecx, kRuntime);
        // A release is expected just where a screen was made and then refused. A factory that
        // returned 0 leaves nothing to release.
        const auto want_released =
            c.factory && !c.init_ok ? std::vector<std::uint32_t>{made[c.kind]} : std::vector<std::uint32_t>{};
        EXPECT_EQ(released(), want_released) << c.what;
    }
}

// Kind 14 is the status screen and 15 the network one. The network screen takes the slot from a
// status screen, but a status screen made while the network one shows is released again. A screen
// of the wanted kind that is already up is kept, and the factory is not asked.
TEST_F(OverlayTest, SecondOverlayStep) {
    struct Case {
        const char* what;
        bool loading, status, request;
        std::uint32_t showing_kind;  // 0: none showing
        bool init_ok;
        std::vector<std::uint32_t> created;
        bool released_new;
        std::uint32_t second_kind;  // kind of the screen in the second slot after the step (0: empty)
    } cases[] = {
        {"nothing wanted", false, false, false, 0, true, {}, false, 0},
        {"loading object only", true, false, false, 0, true, {}, false, 0},
        {"status over status", false, true, false, 14, true, {}, false, 14},
        {"network over status", false, true, true, 14, true, {15}, false, 15},
        {"status over network", false, true, false, 15, true, {14}, true, 15},
        {"status, none showing", false, true, false, 0, true, {14}, false, 14},
        {"network fails to open", false, false, true, 0, false, {15}, true, 0},
    };
    for (const Case& c : cases) {
        f.calls.clear();
        made.clear();
        f.put32(kRuntime + 0x490, 0);
        f.put8(kRuntime + 0x494, 0);
        f.put32(kRuntime + 0x488, 0x1234);  // a first overlay's handle, not up: no step of the second's takes it
        f.put8(0x7B17ED, c.loading);
        f.put8(0x7D68CB, c.request);
        f.put8(0x7D68D0, 0);
        status = c.status;
        // Screen 8 is distinct from screens 14 and 15 that the factory hands out, so the handle
        // alone tells an overlay that stayed from a new one of the same kind.
        const std::uint32_t showing = c.showing_kind ? screen(8, c.showing_kind, true) : 0;
        if (c.showing_kind) showing_second(showing);
        for (std::uint32_t k : {14u, 15u}) made[k] = screen(k, k, c.init_ok);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x444650, kRuntime, {});
        EXPECT_EQ(r.removed, 0u) << c.what;
        EXPECT_EQ(created(), c.created) << c.what;
        EXPECT_EQ(f.calls_to(kAddLoading).size(), c.loading ? 1u : 0u) << c.what;
        if (c.loading) {
            EXPECT_EQ(f.calls[0].address, kAddLoading) << c.what << ": the loading object first";
            EXPECT_EQ(f.calls[0].args[0], 75u);
        }
        // The wants taken (the loading flag, the request moved to its
        // transition byte), and the second slot where a new screen took it.
        const std::uint32_t second = f.u32(kRuntime + 0x490);
        // The expected writes are built from the row's flags. Bytes that end with the value they
        // began with must not be listed, since the comparison goes by content.
        test_support::GuestWrites w;
        if (c.loading) w.u8(0x7B17ED, 0);
        if (c.request) w.u8(0x7D68CB, 0).u8(0x7D68D0, 1);
        if (second != showing) w.u32(kRuntime + 0x490, second);
        // In "network over status" the close clears the up byte and the opening sets it again, so
        // it shows no change; the byte differs just where the slot was empty before.
        if (c.showing_kind == 0 && c.second_kind != 0) w.u8(kRuntime + 0x494, 1);
        EXPECT_TRUE(diff.wrote(w)) << c.what;
        EXPECT_EQ(second == 0 ? 0 : f.u32(second + 8), c.second_kind) << c.what;
        EXPECT_EQ(f.u8(kRuntime + 0x494), c.second_kind ? 1 : 0) << c.what;
        // Skipped for "status over network", where kind 14 was created but kind 15 still holds the
        // slot.
        if (c.second_kind && c.created == std::vector<std::uint32_t>{c.second_kind}) {
            EXPECT_EQ(second, made[c.second_kind]) << c.what;
        }
        EXPECT_EQ(released(), c.released_new ? std::vector<std::uint32_t>{made[c.created.back()]}
                                             : std::vector<std::uint32_t>{})
            << c.what;
        // The close belongs to the one row in which a showing screen is replaced; an empty slot or
        // a refused screen needs none.
        EXPECT_EQ(f.calls_to(kCloseBoth).size(), std::string(c.what) == "network over status" ? 1u : 0u) << c.what;
    }
}

// ---- Widget mover --------------------------------------------------------------------

constexpr std::uint32_t kMover = 0x0B400000, kObjects = 0x0B500000, kStep = 0x0B501000;

// The mover's record holds position, target and velocity as three floats apiece, from +0, +0x0C
// and +0x18, and the moving flag at +0x24. A start fills in the target and velocity; each step
// then adds velocity times the time step until both axes have arrived.
class MoverTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kMover, 0x40);
        f.block(kObjects, 0x1000);
        f.image32(0x62806C, {f32(1.0f)});
        // Hands out the block that holds the time step at +0xDA0, which dt sets.
        f.stand_in(0x4035F0, 0, [](TranslatedFixture&, const PcRaceCall&) { return kObjects; });
        // The vector library's scale and add, as the network set's copies do them.
        f.stand_in(0x40F050, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            // The factor arrives as the raw bits of a float in an integer argument slot, so it is
            // reinterpreted and not converted.
            const float k = std::bit_cast<float>(c.args[2]);
            for (std::uint32_t i = 0; i < 12; i += 4) x.memory.putf(c.args[0] + i, x.memory.f32(c.args[1] + i) * k);
            return c.args[0];
        });
        f.stand_in(0x40EF10, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            for (std::uint32_t i = 0; i < 12; i += 4)
                x.memory.putf(c.args[0] + i, x.memory.f32(c.args[0] + i) + x.memory.f32(c.args[1] + i));
            return c.args[0];
        });
        dt(1.0f);
    }
    void dt(float v) { putf(kObjects + 0xDA0, v); }
    // The height of 0.5 is non-zero so that a test can see whether a start or a step replaced it.
    void at(float x, float y) {
        putf(kMover, x);
        putf(kMover + 4, y);
        putf(kMover + 8, 0.5f);
    }
    // Three float arguments make the 12 bytes removed; the check runs for each start a test makes.
    void start(float tx, float ty, float duration) {
        EXPECT_EQ(f.run(0x445E60, kMover, {f32(tx), f32(ty), f32(duration)}).removed, 12u);
    }
    void step() { EXPECT_EQ(f.run(0x445EF0, kMover, {}).removed, 0u); }
    bool stopped() {
        // The filler shows that just DL is loaded: the upper three bytes of edx must come back as
        // D0D0D0.
        f.registers.edx = 0xD0D0D0D0;
        const auto r = f.run(0x445EE0, kMover, {});
        EXPECT_EQ(r.edx & 0xFF, f.u8(kMover + 0x24)) << "DL: the moving flag";
        EXPECT_EQ(r.edx & 0xFFFFFF00u, 0xD0D0D000u);
        return r.eax == 1;
    }
};

// The flag outlives an immediate placement: with duration 0 the position is already on the target
// after the start, yet it takes one step to clear the flag.
TEST_F(MoverTest, StartsAndStops) {
    EXPECT_TRUE(stopped()) << "never started";
    // Duration 0: placed at once, stopped by the next step.
    at(3.0f, 4.0f);
    start(10.0f, 20.0f, 0.0f);
    EXPECT_EQ(fl(kMover), 10.0f);
    EXPECT_EQ(fl(kMover + 4), 20.0f);
    EXPECT_EQ(fl(kMover + 8), 0.0f);
    EXPECT_FALSE(stopped());
    step();
    EXPECT_TRUE(stopped());
    EXPECT_EQ(fl(kMover), 10.0f);
    // The target where the mover stands: both velocities 0, the first step stops it.
    start(10.0f, 20.0f, 2.0f);
    EXPECT_EQ(fl(kMover + 0x18), 0.0f);
    EXPECT_EQ(fl(kMover + 0x1C), 0.0f);
    step();
    EXPECT_TRUE(stopped());
}

TEST_F(MoverTest, VelocityIsTheSingleDistanceOverDuration) {
    at(1.0f, -2.0f);
    // The z target and velocity the start clears, and the flag's neighbours.
    putf(kMover + 0x14, 0.25f);
    putf(kMover + 0x20, -0.125f);
    f.write(kMover + 0x25, {0xA5, 0xA5, 0xA5});
    const auto diff = test_support::GuestDiff::writable(f.memory);
    start(8.3f, 5.7f, 0.7f);
    // The reciprocal is rounded first and then multiplied by the distance. Dividing 7.3 by 0.7
    // directly could differ in the last bit, and the comparison is exact.
    const float k = 1.0f / 0.7f;
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u8(kMover + 0x24, 1)
                               .f32(kMover + 0x20, 0.0f)
                               .f32(kMover + 0x14, 0.0f)
                               .f32(kMover + 0x10, 5.7f)
                               .f32(kMover + 0x0C, 8.3f)
                               .f32(kMover + 0x18, k * (8.3f - 1.0f))
                               .f32(kMover + 0x1C, (5.7f - -2.0f) * k)))
        << "the position kept";
}

TEST_F(MoverTest, ArrivalPerAxis) {
    // x has no velocity and counts as arrived; y moves 3 a step towards 10.
    at(5.0f, 1.0f);
    // The distance 9 over 3 gives a velocity of 3, so y goes 1, 4, 7, 10 and the third step lands
    // on the target. Equality has to count as arrival, or a fourth step would be needed.
    start(5.0f, 10.0f, 3.0f);
    step();
    EXPECT_EQ(fl(kMover + 4), 4.0f);
    EXPECT_FALSE(stopped());
    step();
    step();
    EXPECT_TRUE(stopped()) << "y reaches 10 exactly";
    EXPECT_EQ(fl(kMover + 4), 10.0f);
    // Overshoot on both axes, moving left and up: snapped onto the target, z too.
    at(10.0f, 10.0f);
    // The velocities are about -6.67 and -5.33. After one step x is 3.33 and y 4.67; the second
    // would take them to -3.33 and -0.67, past 0 and 2, so the target is stored instead.
    start(0.0f, 2.0f, 1.5f);
    // Set after the start, because the start clears the target's z.
    putf(kMover + 0x14, 0.25f);
    step();
    EXPECT_FALSE(stopped()) << "10 - 6.67 has not reached 0";
    step();
    EXPECT_TRUE(stopped());
    EXPECT_EQ(fl(kMover), 0.0f);
    EXPECT_EQ(fl(kMover + 4), 2.0f);
    EXPECT_EQ(fl(kMover + 8), 0.25f) << "the snap sets z to the target's";
}

// A time step of 0 must leave the flag set: the mover is still under way and goes on once time
// does.
TEST_F(MoverTest, NoTimeStepNoMove) {
    at(0.0f, 0.0f);
    start(4.0f, 4.0f, 1.0f);
    dt(0.0f);
    step();
    step();
    EXPECT_EQ(fl(kMover), 0.0f);
    EXPECT_FALSE(stopped());
    f.put8(kMover + 0x24, 0);
    f.calls.clear();
    step();
    EXPECT_TRUE(f.calls.empty()) << "a stopped mover asks for nothing";
}

// The native start that the LAN module's mover uses stands beside the
// translation: one table of starts for both.
TEST_F(MoverTest, StartAgreesWithTheNativeStart) {
    struct Case {
        float x, y, tx, ty, duration;
    };
    // Of two NaNs a scalar SSE operation keeps its first operand's: the y
    // step is the difference times the factor, so the difference's NaN comes
    // out, the x step the factor's. A NaN duration is not 0, so it steps;
    // its factor's NaN meets a NaN target y (the case a perturbed mover
    // found), a NaN position y, or a NaN target x.
    const float nan_ty = std::bit_cast<float>(0xFFFFFFFEu), nan_duration = std::bit_cast<float>(0xFFFFFFC2u);
    // The bit patterns differ so that the result shows whose NaN survived. nan_tx is a signalling
    // one: arithmetic sets its quiet bit and gives 0x7FC00005, while a plain copy into the target
    // keeps 0x7F800005.
    const float nan_y = std::bit_cast<float>(0x7FC00011u), nan_tx = std::bit_cast<float>(0x7F800005u);
    const Case cases[] = {{1.0f, -2.0f, 8.3f, 5.7f, 0.7f},          {3.0f, 4.0f, 10.0f, 20.0f, 0.0f},
                          {5.0f, 5.0f, 5.0f, 5.0f, 2.0f},           {-7.5f, 0.1f, 0.0f, 99.0f, 13.0f},
                          {0.0f, 0.0f, 1.0f, 1.0f, -0.25f},         {10.0f, 15.875f, 7.0f, nan_ty, nan_duration},
                          {10.0f, nan_y, 7.0f, 8.0f, nan_duration}, {10.0f, nan_y, nan_ty, 8.0f, 2.0f},
                          {10.0f, 2.0f, nan_tx, 8.0f, nan_duration}};
    for (const Case& c : cases) {
        // 0x28 bytes cover the record up to the moving flag at 0x24 and the three bytes after it.
        // Both sides start from zeros, so bytes that neither start writes agree.
        std::vector<std::uint8_t> native(0x28, 0);
        driving::Bytes view(native.data(), native.size());
        view.putf(0, c.x);
        view.putf(4, c.y);
        view.putf(8, 0.5f);
        platform::frontend_motion_445e60(view, c.tx, c.ty, c.duration);
        f.write(kMover, std::vector<std::uint8_t>(0x28, 0));
        at(c.x, c.y);
        start(c.tx, c.ty, c.duration);
        // Raw bytes are compared, because a NaN is unequal to itself and 0.0 equals -0.0 as
        // floats.
        EXPECT_EQ(f.read(kMover, 0x28), native) << c.tx << " " << c.ty << " " << c.duration;
    }
}

// ---- Licence purchases and unlock tests ------------------------------------------------

constexpr std::uint32_t kLicence = 0x0B600000, kUnlockTest = 0x4474E0, kVariant = 0x4C8FC0, kCars = 0x632E8C;

// The licence record keeps the balance as a float at +36 and one unlock bit per item from +40. The
// tests fill those fields directly and check which bit a routine asks about or sets.
class LicenceTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(kLicence, 1036);
        std::vector<std::uint8_t> cars(32);
        // The entries run from -10 to 83, so the first four are negative and show whether a reader
        // sign-extends the byte.
        for (std::uint32_t i = 0; i < 32; ++i) cars[i] = static_cast<std::uint8_t>(i * 3 - 10);
        f.image(kCars, cars);
        // As the native unlock test: bit n of the record's unlock bits.
        f.stand_in(kUnlockTest, 4, [](TranslatedFixture& x, const PcRaceCall& c) {
            // Bit 22, for example, is bit 6 of the byte at +42, as 22 / 8 = 2 and 22 % 8 = 6.
            const std::uint32_t n = c.args[0];
            return (c.eax & 0xFFFFFF00u) | ((x.u8(c.ecx + 40 + n / 8) >> (n % 8)) & 1);
        });
        f.stand_in(kVariant, 0, [](TranslatedFixture&, const PcRaceCall& c) { return 0x5500 + c.args[0] + c.args[1]; });
    }
};

// The balance is truncated to a whole number for the comparison, but the cost is taken from the
// float itself: 1234.75 less 234 leaves 1000.75. A cost of 0xFFFFFFFF read as signed would be -1
// and pass the test.
TEST_F(LicenceTest, BuyWithMiles) {
    struct Case {
        const char* what;
        float balance;
        std::uint32_t item, cost;
        bool owned;
        std::uint8_t al;
        float after;
    } cases[] = {
        {"already owned", 5000.0f, 13, 1000, true, 0, 5000.0f},
        {"999.9 truncates to 999", 999.9f, 13, 1000, false, 0, 999.9f},
        {"exactly enough", 1000.0f, 13, 1000, false, 1, 0.0f},
        {"free item", 5.5f, 0, 0, false, 1, 5.5f},
        {"cost compared unsigned", 1000.0f, 7, 0xFFFFFFFF, false, 0, 1000.0f},
        {"fraction kept", 1234.75f, 149, 234, false, 1, 1000.75f},
    };
    for (const Case& c : cases) {
        // Every other item owned, so that a store over the item's byte
        // shows beside its bit.
        const std::uint32_t at = kLicence + 40 + c.item / 8;
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << (c.item % 8));
        f.write(kLicence + 40, std::vector<std::uint8_t>(150, 0xFF));
        // Item 13 is bit 5 of the byte at +41, so an unowned one starts as 0xDF and a purchase
        // must bring it back to 0xFF.
        f.put8(at, static_cast<std::uint8_t>(c.owned ? 0xFF : 0xFF & ~bit));
        putf(kLicence + 36, c.balance);
        f.registers.edx = 0;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x447460, kLicence, {c.item, c.cost}, 0x12345678);
        EXPECT_EQ(r.eax & 0xFF, c.al) << c.what;
        EXPECT_EQ(r.removed, 8u) << c.what;
        // An unbalanced x87 stack would upset later floating-point code, so the top must be back
        // at 0 on the refusals as well.
        EXPECT_EQ(r.fpu_top, 0u) << c.what;
        // A purchase: the balance less the cost (unless it stays) and the
        // item's bit among its byte's others; a refusal writes nothing.
        test_support::GuestWrites w;
        if (c.after != c.balance) w.f32(kLicence + 36, c.after);
        if (c.al == 1) w.u8(at, 0xFF);
        EXPECT_TRUE(diff.wrote(w)) << c.what;
    }
}

// Courses 1 and 4 are open without a question, and 30 and 0xFFFFFFFF are refused without one. The
// rest map to unlock bits by no fixed offset: 18 asks about 22, 29 about 27, 0 about 0. The row
// with bit 21 set shows that a neighbouring bit does not open course 18.
TEST_F(LicenceTest, CourseOpen) {
    struct Case {
        std::uint32_t course;
        std::uint32_t set_bit;  // 99: none
        std::uint32_t eax_low;
        std::int32_t asked;  // bit the unlock test was asked about, -1: not asked
    } cases[] = {{4, 99, 1, -1}, {1, 99, 1, -1}, {30, 99, 0, -1}, {0xFFFFFFFF, 99, 0, -1},
                 {18, 22, 1, 22}, {18, 99, 0, 22}, {18, 21, 0, 22}, {29, 27, 1, 27}, {0, 0, 1, 0}};
    for (const Case& c : cases) {
        f.calls.clear();
        f.write(kLicence + 40, std::vector<std::uint8_t>(150, 0));
        // One bit at most is set in the whole field, so a test of a wrong bit reads 0.
        if (c.set_bit != 99) f.put8(kLicence + 40 + c.set_bit / 8, static_cast<std::uint8_t>(1u << (c.set_bit % 8)));
        const auto r = f.run(0x447520, kLicence, {c.course}, 0xABCDEF00);
        EXPECT_EQ(r.removed, 4u) << c.course;
        EXPECT_EQ(r.eax & 0xFF, c.eax_low) << c.course;
        if (c.course == 1 || c.course == 4) {
            EXPECT_EQ(r.eax, 1u) << "eax exactly 1";
        }
        if (c.asked < 0) {
            EXPECT_TRUE(f.calls.empty()) << c.course;
        } else {
            expect_log({{kUnlockTest, kLicence, {static_cast<std::uint32_t>(c.asked)}}});
        }
    }
}

// The first argument indexes the byte table and the second counts from 1, so variant 1 is passed
// on as 0 and 8 as 7.
TEST_F(LicenceTest, CarVariantAsksAboutVariantMinusOne) {
    for (std::uint32_t p : {3u, 1u}) {
        f.calls.clear();
        const auto r = f.run(0x447730, 0x777, {p, 1});
        // Entry 3 is 3 * 3 - 10 = -1, stored as 0xFF and widened to 0xFFFFFFFF. The sum returned
        // then wraps to 0x54FF, which a zero-extended byte would not give.
        const std::uint32_t car = static_cast<std::uint32_t>(static_cast<std::int8_t>(p * 3 - 10));
        EXPECT_EQ(r.removed, 8u);
        EXPECT_EQ(r.eax, 0x5500 + car);
        expect_log({{kVariant, kAnyEcx, {car, 0}}});
    }
    f.calls.clear();
    f.run(0x447730, 0, {2, 8});
    expect_log({{kVariant, kAnyEcx, {static_cast<std::uint32_t>(-4), 7}}});
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
