// The session notices: the frontend message, the error notice, the owner
// page, the record-request message code, the index mapping, the no-answer
// method and the event holder base.
#include <string>

#include "frontend_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kStrncpy = 0x581780, kLookup = 0x465EB0, kRuntime = 0x4035F0, kPlayer = 0x47F110,
                        kOpenBox = 0x4459F0, kAddObject = 0x4440F0;
constexpr std::uint32_t kObject = 0x0B100000, kTexts = 0x0B000000;

class NoticeTest : public FrontendTest {
protected:
    std::uint32_t player_answer = 0;
    std::uint32_t kind_at_copy = 0;

    void SetUp() override {
        // Reaches past the 4,096-byte buffer at 0x65D00C to the words at 0x65E00C and 0x65E010
        // that follow it.
        f.block(0x65D000, 0x1020);
        f.block(0x830C30, 16);
        f.block(0x659950, 16);
        f.block(kTexts, 0x4000);
        // Behaves as strncpy does: after the first zero it pads with zeros to the full count, and
        // a source that fills the count gets no terminator. The buffer checks depend on both.
        f.stand_in(kStrncpy, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            kind_at_copy = x.u32(0x65D008);
            bool ended = false;
            for (std::uint32_t i = 0; i < c.args[2]; ++i) {
                const std::uint8_t b = ended ? 0 : x.u8(c.args[1] + i);
                ended = ended || b == 0;
                x.put8(c.args[0] + i, b);
            }
            return c.args[0];
        });
        f.stand_in(kLookup, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            // Eight bytes per text number hold a T, up to four digits and the terminator: 1155
            // lands at kTexts + 0x2418.
            const std::uint32_t text = kTexts + 8 * c.args[0];
            const std::string s = "T" + std::to_string(c.args[0]);
            x.write(text, std::vector<std::uint8_t>(s.begin(), s.end() + 1));
            return text;
        });
        f.stand_in(kRuntime, 0, [](TranslatedFixture&, const PcRaceCall&) { return kObject; });
        f.stand_in(kPlayer, 0, [this](TranslatedFixture&, const PcRaceCall&) { return player_answer; });
        f.stand_in(kOpenBox, 4, [](TranslatedFixture&, const PcRaceCall&) { return 0x0B0Bu; });
        f.stand_in(kAddObject, 4, [](TranslatedFixture&, const PcRaceCall&) { return 0x66u; });
    }
    // The message buffer's 4,096 bytes as a text leaves them: the text,
    // then zeros.
    static std::vector<std::uint8_t> buffer_of(const std::string& text) {
        std::vector<std::uint8_t> b(text.begin(), text.end());
        b.resize(4096, 0);
        return b;
    }
    std::string message() {
        std::string s;
        for (std::uint32_t i = 0; i < 4096 && f.u8(0x65D00C + i) != 0; ++i) s += static_cast<char>(f.u8(0x65D00C + i));
        return s;
    }
};

TEST_F(NoticeTest, FrontendMessageStoresKindTextTypeAndPanel) {
    // 0xEE is neither text nor padding, so the 4,081 zeros after the 15 characters must really be
    // written.
    for (std::uint32_t i = 0; i < 4096; ++i) f.put8(0x65D00C + i, 0xEE);
    const std::string text = "Connection lost";
    f.write(kTexts, std::vector<std::uint8_t>(text.begin(), text.end() + 1));
    // The whole difference: the kind, the buffer (the text, zeros to its
    // end), the type and the panel.
    auto diff = test_support::GuestDiff::writable(f.memory);
    // The arguments are type, text, kind and panel, which is not their order in memory: the third
    // goes to 0x65D008 ahead of the buffer, the first and fourth to the two words behind it.
    const auto r = f.run(0x492690, 0, {24, kTexts, 0xFFFFFFFF, 10});
    expect_log({{kStrncpy, kAnyEcx, {0x65D00C, kTexts, 4096}}});
    EXPECT_EQ(kind_at_copy, 0xFFFFFFFFu);  // stored before the copy
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(0x65D008, 0xFFFFFFFF)
                               .bytes(0x65D00C, buffer_of(text))
                               .u32(0x65E00C, 24)
                               .u32(0x65E010, 10)));
    EXPECT_EQ(r.eax, 1u);
    // The caller drops the four arguments itself, unlike the error notice, which removes its own.
    EXPECT_EQ(r.removed, 0u);

    // A text of 4,096 bytes fills the buffer with no terminator; the type
    // word right after it is still the type.
    for (std::uint32_t i = 0; i < 4100; ++i) f.put8(kTexts + 0x100 + i, i < 4096 ? 'x' : 0);
    // Taken again after the source text is laid down, so that only the second run's stores count.
    diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x492690, 0, {7, kTexts + 0x100, 3, 4});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(0x65D008, 3)
                               .bytes(0x65D00C, std::vector<std::uint8_t>(4096, 'x'))
                               .u32(0x65E00C, 7)
                               .u32(0x65E010, 4)));
}

TEST_F(NoticeTest, ErrorNoticeByCode) {
    const struct {
        std::int32_t code;
        // Only the low byte of flag counts: for code 2, 0x100 gives 620 as 0 does, and 0xFF01
        // gives 1131 as 1 does. The player answer changes the text for codes 3 and 4.
        std::uint32_t flag, player, text;  // text 0: no message
        std::uint8_t al;
    } cases[] = {
        {1, 0, 0, 1089, 1},    {2, 0, 0, 620, 1},     {2, 1, 0, 1131, 1},     {2, 0x100, 0, 620, 1},
        {2, 0xFF01, 0, 1131, 1}, {3, 0, 0, 619, 1},   {3, 0, 1, 1077, 1},     {4, 0, 0, 1078, 1},
        {4, 0, 1, 1079, 1},    {5, 0, 0, 1155, 1},    {7, 0, 0, 1145, 1},     {6, 1, 0, 0, 0},
        {0, 0, 0, 0, 0},       {8, 0, 0, 0, 0},       {-1, 1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " flag " << c.flag << " player " << c.player);
        f.calls.clear();
        player_answer = c.player;
        f.put32(0x830C34, static_cast<std::uint32_t>(c.code));
        // This and the fills below differ from whatever a run would store, so a code without a
        // message must leave them all as they are.
        f.put32(0x65D008, 0x12121212);
        f.put8(0x659951, 0x33);
        for (std::uint32_t i = 0; i < 4096; ++i) f.put8(0x65D00C + i, 0xEE);
        f.put32(0x65E00C, 0x5A5A5A5A);
        f.put32(0x65E010, 0x5A5A5A5A);
        // Code 2 looks up 620 in two cases; without the wipe the second lookup would find T620
        // already there and its store would go unseen.
        if (c.text != 0) f.write(kTexts + 8 * c.text, std::vector<std::uint8_t>(8, 0));  // the lookup's text anew
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(0x48FC70, 0, {c.flag});
        EXPECT_EQ(r.eax, c.al);
        EXPECT_EQ(r.removed, 4u);
        if (c.text != 0) {
            std::vector<Logged> expected;
            // The player is asked before the lookup because the answer decides the text number,
            // for example 619 or 1077 for code 3.
            if (c.code == 3 || c.code == 4) expected.push_back({kPlayer, kAnyEcx, {}});
            const std::uint32_t text = kTexts + 8 * c.text;
            expected.push_back({kLookup, kAnyEcx, {c.text}});
            expected.push_back({kStrncpy, kAnyEcx, {0x65D00C, text, 4096}});
            expected.push_back({kRuntime, kAnyEcx, {}});
            // The box opens last, once the message it goes with is stored.
            expected.push_back({kOpenBox, kObject, {0}});
            expect_log(expected);
            // The message as the frontend message stores it (the looked-up
            // text the lookup's stand-in wrote with it); the flag byte kept.
            const std::string t = "T" + std::to_string(c.text);
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                                       .text(text, t)
                                       .u32(0x65D008, 0xFFFFFFFF)
                                       .bytes(0x65D00C, buffer_of(t))
                                       .u32(0x65E00C, 24)
                                       .u32(0x65E010, 10)));
        } else if (c.code == 6) {
            // Code 6 adds object 70 instead of opening a message and clears the byte preset to
            // 0x33, yet still returns 0.
            expect_log({{kRuntime, kAnyEcx, {}}, {kAddObject, kObject, {70}}});
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u8(0x659951, 0))) << "the flag byte alone";
        } else {
            // No text is defined for the code: nothing is set or opened.
            expect_log({});
            EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
        }
    }
}

TEST_F(NoticeTest, OwnerPageAsksTheObjectRuntime) {
    const auto diff = test_support::GuestDiff::writable(f.memory);
    const auto r = f.run(0x49E4D0, 0, {44});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()));
    expect_log({{kRuntime, kAnyEcx, {}}, {kAddObject, kObject, {44}}});
    // The runtime object's answer comes back unchanged as the routine's own.
    EXPECT_EQ(r.eax, 0x66u);
    EXPECT_EQ(r.removed, 0u);
}

TEST_F(NoticeTest, RecordRequestMessageCode) {
    // The flag matters for states 3, 4 and 5; state 2 gives 2 either way, and the states outside 2
    // to 5 give 1. The flag 0x300 has a zero low byte and so counts as clear.
    const struct {
        std::int32_t state;
        std::uint32_t set, clear;
    } cases[] = {{2, 2, 2}, {3, 1, 9}, {4, 0, 7}, {5, 1, 8}, {0, 1, 1}, {6, 1, 1}, {-3, 1, 1}};
    for (const auto& c : cases)
        for (std::uint32_t flag : {0x1u, 0x0u, 0x300u}) {
            const auto r = f.run(0x48F990, 0x659930, {static_cast<std::uint32_t>(c.state), flag});
            EXPECT_EQ(r.eax, (flag & 0xFF) != 0 ? c.set : c.clear) << c.state << " " << flag;
            EXPECT_EQ(r.removed, 8u);
        }
}

TEST_F(NoticeTest, IndexMapping) {
    // With a set and no direct answer, the cases up to 60 fit a remainder by 15 (44 = 2 * 15 + 14
    // gives 14), those from 60 to 79 a remainder by 5 (64 gives 4), and 80 and 83 give 5. The
    // cases outside that range, 84 and -1, give 0.
    const struct {
        std::int32_t value;
        // The low byte of a picks the mapping, so 0x100 still uses the first one and 9 gives 2.
        // With a set, direct is returned only when kind is 6 and b is set; otherwise value
        // decides.
        std::uint32_t a, kind, b, direct, index;
    } cases[] = {
        {0, 0, 0, 0, 0, 0},    {1, 0, 0, 0, 0, 1},     {8, 0, 0, 0, 0, 1},    {3, 0, 0, 0, 0, 2},
        {12, 0, 0, 0, 0, 2},   {7, 0, 0, 0, 0, 3},     {14, 0, 0, 0, 0, 3},   {15, 0, 0, 0, 0, 4},
        {16, 0, 0, 0, 0, 5},   {17, 0, 0, 0, 0, 0},    {-1, 0, 0, 0, 0, 0},   {9, 0x100, 6, 1, 77, 2},
        {9, 1, 6, 1, 77, 77},  {9, 1, 6, 0, 77, 9},    {9, 1, 5, 1, 77, 9},   {14, 1, 0, 0, 0, 14},
        {15, 1, 0, 0, 0, 0},   {29, 1, 0, 0, 0, 14},   {44, 1, 0, 0, 0, 14},  {45, 1, 0, 0, 0, 0},
        {59, 1, 0, 0, 0, 14},  {60, 1, 0, 0, 0, 0},    {64, 1, 0, 0, 0, 4},   {65, 1, 0, 0, 0, 0},
        {79, 1, 0, 0, 0, 4},   {80, 1, 0, 0, 0, 5},    {83, 1, 0, 0, 0, 5},   {84, 1, 0, 0, 0, 0},
        {-1, 1, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const auto r = f.run(0x48FA00, 0, {static_cast<std::uint32_t>(c.value), c.a, c.kind, c.b, c.direct});
        EXPECT_EQ(r.eax, c.index) << c.value << " a " << c.a << " kind " << c.kind << " b " << c.b;
        EXPECT_EQ(r.removed, 20u);
    }
}

TEST_F(NoticeTest, NoAnswerAndEventHolderBase) {
    // Only the low byte of eax is cleared and the upper three keep the caller's bits, so the
    // answer is to be read as a byte.
    auto r = f.run(0x48F980, 0x659930, {1, 2, 3, 4}, 0x123456FF);
    EXPECT_EQ(r.eax, 0x12345600u);
    EXPECT_EQ(r.removed, 16u);

    // Lies above the highest text the cases look up, which ends at kTexts + 0x2420.
    const std::uint32_t holder = kTexts + 0x3000;
    // Six words are filled though the routine sets five, so a store into the sixth would show.
    for (std::uint32_t o = 0; o < 24; o += 4) f.put32(holder + o, 0xBBBBBBBB);
    auto diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x48F910, holder, {});
    EXPECT_EQ(r.eax, holder);
    EXPECT_EQ(r.removed, 0u);
    // The base's class word and its four words; the sixth and all else kept.
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites()
                               .u32(holder, 0x627C30)
                               .u32(holder + 4, 0)
                               .u32(holder + 8, 0)
                               .u32(holder + 12, 0xFFFFFFFF)
                               .u32(holder + 16, 0)));
    // A different class word and a nonzero second word show that this routine puts the base's
    // class word back without resetting the fields.
    f.put32(holder, 0x600000);
    f.put32(holder + 4, 5);
    diff = test_support::GuestDiff::writable(f.memory);
    r = f.run(0x48FFF0, holder, {}, 0x99);
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(holder, 0x627C30))) << "the class word alone";
    // The starting eax survives, so the routine gives no result of its own.
    EXPECT_EQ(r.eax, 0x99u);
    EXPECT_TRUE(f.calls.empty());
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
