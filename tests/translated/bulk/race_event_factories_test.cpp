// The 24 race event factories, each on a filled block as a byte image: the
// base constructor's words, the kind's vtable and number and its further
// fields, and nothing else; kind 16's resource array under its own exception
// frame, then its set-up (its signs and cycle counter) once the array stands.
#include <map>

#include "race_event_fixture.h"
#include "request_manager_fixture.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

using namespace rm;
using revt::kKinds;

constexpr std::uint32_t kObject = 0x0C300000;
constexpr std::uint32_t kSetUpsFirstCall = 0x49A650;

class RaceEventFactoriesTest : public RequestManagerTest {
protected:
    struct Seen {
        std::uint32_t address, frame, next, handler, state;
    };
    std::vector<Seen> seen;  // fs:[0]'s frame as kind 16's callees find it

    void SetUp() override {
        RequestManagerTest::SetUp();
        f.block(kObject, 0x2000);
        revt::place_vtables(f);
        // Kind 16's set-up runs in the set; its first call, the empty base
        // method, shows where it runs.
        for (const std::uint32_t a : {revt::kArrayMake, kSetUpsFirstCall})
            f.stand_in(a, a == revt::kArrayMake ? 20 : 0, [this, a](TranslatedFixture& fx, const PcRaceCall&) {
                const std::uint32_t frame = fx.u32(kTib);
                seen.push_back({a, frame, fx.u32(frame), fx.u32(frame + 4), fx.u32(frame + 8)});
                return 0u;
            });
    }
};

// The further words each factory writes (byte width 1 or 4), besides the
// vtable at +0 and the kind at +8.
struct Further {
    std::uint32_t offset, value, width;
};
const std::map<std::uint32_t, std::vector<Further>> kFurther = {
    {6, {{12, 0, 4}, {16, 0, 4}}},
    {7, {{12, 0, 4}, {16, 0, 4}, {20, 0, 4}, {24, 0, 4}, {28, 0, 4}}},
    {8, {{12, 0, 4}, {16, 0, 4}, {20, 0, 4}, {24, 0, 4}}},
    {9, {{12, 0, 4}}},
    {13, {{12, 0, 4}, {28, 0, 1}, {29, 0, 1}}},
    {14, {{12, 0, 4}}},
    {15, {{12, 0, 4}}},
    {19, {{12, 0, 4}}},
    {23, {{12, 0, 4}}},
    {24, {{12, 0, 4}, {16, 0xFFFFFFFF, 4}, {24, 0, 4}, {32, 0, 4}, {36, 0, 4}, {104, 0, 4}, {108, 0, 4},
          {124, 0, 4}, {128, 0, 4}}},
};

TEST_F(RaceEventFactoriesTest, EachWritesItsVtableKindAndFurtherFieldsOnly) {
    for (const revt::Kind& kind : kKinds) {
        SCOPED_TRACE(kind.kind);
        const std::uint32_t span = std::min<std::uint32_t>(kind.size + 16, 0x2000);
        f.write(kObject, std::vector<std::uint8_t>(0x2000, 0xCC));
        f.calls.clear(), seen.clear();
        const auto r = f.run(kind.factory, kObject, {}, 0x5555);
        EXPECT_EQ(r.eax, kObject);
        EXPECT_EQ(r.removed, 0u);

        std::vector<std::uint8_t> want(span, 0xCC);
        const auto put = [&](std::uint32_t at, std::uint32_t v, std::uint32_t width) {
            for (std::uint32_t i = 0; i < width; ++i) want[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
        };
        put(0, kind.vtable, 4);
        put(8, kind.kind, 4);
        if (const auto it = kFurther.find(kind.kind); it != kFurther.end())
            for (const Further& w : it->second) put(w.offset, w.value, w.width);
        if (kind.kind == 16) {
            // The set-up: the cycle counter, and both sets of 50 signs unused.
            put(0x1204, 0, 4);
            for (std::uint32_t set = 0; set < 2; ++set)
                for (std::uint32_t i = 0; i < 50; ++i) {
                    const std::uint32_t r = 0x0C + 0x898 * set + 44 * i;
                    for (std::uint32_t j = 0; j < 6; ++j) put(r + 4 * j, 0xFFFFFFFF, 4);
                    put(r + 0x18, 1, 4);
                    put(r + 0x1C, 0, 2);
                    put(r + 0x20, set, 4);
                    put(r + 0x24, 0, 1);
                    put(r + 0x26, 0xFFFF, 2);
                    put(r + 0x28, 0, 3);
                }
        }
        EXPECT_EQ(f.read(kObject, span), want) << "+4, the manager word, is the builder's";

        if (kind.kind == 16) {
            expect_log({{revt::kArrayMake, kAnyEcx, {kObject + 0x1208, 160, 10, revt::kUiMake, revt::kUiReset}},
                        {kSetUpsFirstCall, kAnyEcx, {}}});
            EXPECT_LE(kObject + 0x1208 + 160 * 10, kObject + kind.size) << "the array ends inside the object";
        } else {
            EXPECT_TRUE(f.calls.empty());
        }
    }
}

TEST_F(RaceEventFactoriesTest, KindSixteenBuildsUnderItsOwnFrame) {
    f.run(0x50DAB0, kObject, {}, 0x5555);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].address, revt::kArrayMake);
    EXPECT_EQ(seen[1].address, kSetUpsFirstCall) << "the set-up after the ten resources";
    for (const Seen& s : seen) {
        EXPECT_GE(s.frame, kStackBase);
        EXPECT_EQ(s.frame, seen[0].frame);
        EXPECT_EQ(s.next, kEndOfChain);
        EXPECT_EQ(s.handler, revt::kKind16Handler);
    }
    EXPECT_EQ(seen[0].state, 0u) << "while the resources are built";
    EXPECT_EQ(seen[1].state, 1u) << "once they stand";
    EXPECT_EQ(f.u32(kTib), kEndOfChain) << "fs:[0] restored";
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
