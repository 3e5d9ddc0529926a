// The race event kinds' navigation voice pick: its table by the caller's
// kind, the index it asks for (drawn from the timer when negative), the
// index last accepted never taken twice running, and the voice request's
// answer.
#include "event_kinds_fixture.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace evk;

class VoicePickTest : public EventKindTest {
protected:
    std::uint32_t accept = 0;  // what the voice request answers

    void SetUp() override {
        EventKindTest::SetUp();
        place_image();
        f.stand_in(kVoice, 0, [this](TranslatedFixture&, const PcRaceCall&) { return accept; });
    }
    TranslatedFixture::Result pick(std::uint32_t mode, std::uint32_t index) {
        f.calls.clear();
        const auto r = f.run(kPick, kManager, {mode, index});
        EXPECT_EQ(r.removed, 8u);
        return r;
    }
    std::uint32_t voice() const {
        const auto v = f.calls_to(kVoice);
        EXPECT_EQ(v.size(), 1u);
        if (v.empty()) return 0;
        EXPECT_EQ(v[0].args[1], 60u);
        EXPECT_EQ(v[0].args[2], 5u);
        return v[0].args[0];
    }
};

// Kinds 1 and 2 speak from the first table, every other kind from the
// second; the voice request's answer comes back, and only an accepted voice
// becomes the last index.
TEST_F(VoicePickTest, TableByKindAndTheAnswer) {
    for (const std::uint32_t mode : {0u, 1u, 2u, 3u, 21u}) {
        for (const std::uint32_t answer : {0u, 1u}) {
            SCOPED_TRACE(::testing::Message() << "mode " << mode << ", answer " << answer);
            f.put32(kLastVoice, 0xFFFFFFFF);
            accept = answer;
            EXPECT_EQ(pick(mode, 3).eax, answer);
            EXPECT_EQ(voice(), (mode == 1 || mode == 2 ? 300u : 310u) + 3);
            EXPECT_EQ(f.u32(kLastVoice), answer != 0 ? 3u : 0xFFFFFFFFu);
        }
    }
}

// The index last accepted moves on by one (4 to 0); a refused voice leaves
// the last index, so the same one moves on again.
TEST_F(VoicePickTest, TheLastAcceptedIndexIsNotRepeated) {
    struct Case {
        std::uint32_t last, asked, taken;
    };
    for (const Case c : {Case{2, 2, 3}, Case{4, 4, 0}, Case{0, 0, 1}, Case{2, 3, 3}, Case{3, 2, 2}}) {
        SCOPED_TRACE(::testing::Message() << c.last << " " << c.asked);
        f.put32(kLastVoice, c.last);
        accept = 1;
        pick(21, c.asked);
        EXPECT_EQ(voice(), 310 + c.taken);
        EXPECT_EQ(f.u32(kLastVoice), c.taken);
    }
    f.put32(kLastVoice, 1);
    accept = 0;
    for (int i = 0; i < 2; ++i) {
        pick(21, 1);
        EXPECT_EQ(voice(), 312u);
        EXPECT_EQ(f.u32(kLastVoice), 1u);
    }
}

// A negative index is drawn from the game timer: truncated, then its low
// word's unsigned remainder by 5, and still not the last accepted one.
TEST_F(VoicePickTest, NegativeIndexFromTheTimer) {
    struct Case {
        double timer;
        std::uint32_t last, taken;
    };
    const Case cases[] = {
        {13.7, 0xFFFFFFFF, 3},
        {7.0, 2, 3},           // 2, the last one: moved on
        {-3.0, 0xFFFFFFFF, 3},  // 0xFFFFFFFD mod 5
        {1e10, 0xFFFFFFFF, 3},  // 10000000000's low word, 1410065408, mod 5
        {4.99, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timer);
        f.put32(kLastVoice, c.last);
        timer = c.timer;
        accept = 1;
        pick(5, 0xFFFFFFFF);
        EXPECT_EQ(count(kTimer), 1u);
        EXPECT_EQ(voice(), 310 + c.taken);
        EXPECT_EQ(f.u32(kLastVoice), c.taken);
    }
    pick(5, 0);
    EXPECT_EQ(count(kTimer), 0u) << "a given index reads no timer";
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
