// The arcade flow's frame routine over stand-ins for every callee outside
// the set and every routine of the set not written yet, with the set's own
// race selection, recorded-car, start timer and arcade block routines run
// within it: the entry step's flow sprite, the states from loading to the
// steady body, and the two music gates.
#include <cmath>
#include <algorithm>
#include <map>

#include "race_setup_fixture.h"
#include "support/guest_ranges.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kState = 0x842840, kSprite = 0x842864, kProgress = 0x84282C, kTarget = 0x842870,
                        kEntries = 0x842824, kChosen = 0x842884, kSubTable = 0x842878, kFirstRank = 0x84287C,
                        kFade = 0x842838, kFadeStep = 0x842848, kFadeFrames = 0x842858, kChoice = 0x842850,
                        kChoicePage = 0x84286C, kNotice = 0x842854, kTimerWord = 0x84285C, kCarStates = 0x79FB50;
constexpr std::uint32_t kEntryTable = 0x0C700000, kPlayerCar = 0x0C710000;
// The records work, its playback state word and mode byte; the recorded-car
// record slots.
constexpr std::uint32_t kRecordsWork = 0x80FB40, kRecordsState = 0x810128, kRecordsMode = 0x810444,
                        kRecordSlot0 = 0x83DB70, kRecordBytes = 4052;

// The record the loader's stand-in leaves: magic "QHOT", 100 at +4, model
// 0x0C at +40, second byte 3 at +49, zero elsewhere.
std::vector<std::uint8_t> default_record() {
    std::vector<std::uint8_t> r(kRecordBytes, 0);
    const std::uint8_t head[8] = {0x51, 0x48, 0x4F, 0x54, 100, 0, 0, 0};
    std::copy(head, head + 8, r.begin());
    r[40] = 0x0C;
    r[49] = 0x03;
    return r;
}

// Callees.
constexpr std::uint32_t kWordR = 0x44C2C0, kSelection = 0x49EED0, kStatus = 0x428880, kRelease = 0x4285A0,
                        kCreate = 0x428320, kCommon = 0x4B72F0, kSetting = 0x455C20, kSetTimer = 0x43F900,
                        kTimer = 0x43F910, kCountTimer = 0x43FA90, kPressed = 0x4536F0, kArm = 0x448AD0,
                        kLoaded = 0x448980, kOwner = 0x4F21B0, kBanks = 0x42DF90, kField = 0x44C220,
                        kCollision = 0x43DBA0, kEnvLanes = 0x44AA80, kGeometry = 0x44C310, kObjects = 0x4F10D0,
                        kObjectsLane = 0x4F0430, kEventSetup = 0x440110, kVehicle = 0x49FA80, kCamera = 0x4871A0,
                        kReleaseCommon = 0x4B7630, kMusicStart = 0x401000, kVolume = 0x427AA0, kMusicFade = 0x42E020,
                        kStartTimer = 0x49B2D0, kGameWord = 0x4872E0, kSlide = 0x4B0970, kCourseEnd = 0x43D470,
                        kLocalPlayer = 0x455C10, kMotion = 0x4F2020, kSlotWord = 0x49F7C0,
                        kRacerCount = 0x456D60, kSceneDraw = 0x429530;
// The records book's fetches that the record board makes, and routines of
// the set not written yet.
constexpr std::uint32_t kFetch0 = 0x4F3870, kFetch1 = 0x4F3810, kFetch2 = 0x4F3910, kStatsGate = 0x7D6734;
// What the set's own routines reach outside it: the recorded-car playback
// reset and loader, the empty routine, the game-control flag.
constexpr std::uint32_t kRecordLoad = 0x480BC0, kEmpty = 0x49A650, kControlFlag = 0x43F9C0;
// Their guest words: the race selection bytes, the recorded-car slots, the
// start timer and the resource flags, the second common sprite.
constexpr std::uint32_t kTrackByte = 0x83DB01, kModelByte = 0x83DB08, kSecondByte = 0x83DAE8,
                        kStartTimerWord = 0x8367BC, kResourceFlags = 0x8367C0, kOrderFrames = 0x842834,
                        kOrderBytes = 0x842844, kCommonSecond = 0x687778;
// The contact pass of the set, reached within it, and its callees.
constexpr std::uint32_t kMatrixPush = 0x409EF0, kMatrixPop = 0x40A010, kModelRecord = 0x4866C0, kAbs = 0x449390;

class ArcadeFlowTest : public RaceSetupTest {
protected:
    void SetUp() override {
        RaceSetupTest::SetUp();
        f.block(0x842800, 0x2200);
        f.block(0x799B30, 410 * 60 + 410);
        f.block(0x780200, 0x100);
        f.block(0x80FB40, 0x914);  // the records work the records reset clears
        f.block(kEntryTable, 0x100);
        f.block(kPlayerCar, 0x2000);
        f.block(0x83DA00, 0x4700);  // the selection bytes to the playback words at 0x841F90
        f.block(0x842100, 0x700);   // the record board's rows and words
        f.block(0x836700, 0x400);
        f.block(0x687700, 0x100);
        f.block(0x680B00, 0x200);
        // The music gate's statistics word (music allowed) and the LAN group
        // block the running gate reads (no LAN session: requests pass).
        f.block(0x7D6720, 0x44);
        f.put32(kStatsGate, 1);
        f.block(0x7DF100, 0x250);
        f.image(0x5C6B58, {0, 2, 0xFF, 1, 0, 0, 0, 0});
        f.image32(0x5C6B68, {0x90000, 0x90001, 0x90002, 0x90003});
        f.image32(0x5B43B8, {std::bit_cast<std::uint32_t>(0.75f)});
        f.image32(0x599808, std::vector<std::uint32_t>(6 * 16, 0));
        f.image32(0x59BE78, std::vector<std::uint32_t>(5 * 128, 0));
        f.image32(0x6281E8, {std::bit_cast<std::uint32_t>(12.0f)});
        f.image32(0x59DCCC, {std::bit_cast<std::uint32_t>(36.0f)});
        f.image32(0x5C6FDC, {std::bit_cast<std::uint32_t>(-45.0f)});
        f.image32(0x5AFD30, {std::bit_cast<std::uint32_t>(0.5f)});
        for (std::uint32_t s = 0; s < 6; ++s) f.put32(0x799D18 + 60 * s, kPlayerCar + 0x200 * s);
        f.put32(kEntries, kEntryTable);
        for (std::uint32_t e = 0; e < 4; ++e)
            // The record board's table of entry e: kind, keys A, B and C.
            for (std::uint32_t w = 0; w < 4; ++w)
                f.put32(kEntryTable + 16 * e + 4 * w, w == 0 ? e % 3 : w == 1 ? 0x20 + e : w == 2 ? e & 1 : (e >> 1) & 1);
        // The board runs in the set: its title table and the records book's
        // fetches, each answering a zero record.
        std::vector<std::uint32_t> titles;
        for (std::uint32_t i = 0; i < 16; ++i) titles.push_back(0x700 + i);
        f.image32(0x5C62AC, titles);
        f.image32(0x5C5210, std::vector<std::uint32_t>(10, 0));
        f.image32(0x5C68E4, std::vector<std::uint32_t>(5, 0));
        for (const std::uint32_t a : {kFetch0, kFetch1, kFetch2, 0x581780u})
            f.stand_in(a, 0, [](TranslatedFixture&, const PcRaceCall& c) { return c.args[0]; });
        f.put8(kChosen, 2);
        for (const std::uint32_t a : std::initializer_list<std::uint32_t>{
                 kWordR,         kSelection,  kStatus,     kRelease,       kCreate,     kCommon,    kSetting,
                 kSetTimer,      kTimer,      kCountTimer, kPressed,       kArm,        kLoaded,    kOwner,
                 kBanks,         kField,      kCollision,  kEnvLanes,      kGeometry,   kObjects,   kObjectsLane,
                 kEventSetup,    kVehicle,    kCamera,     kReleaseCommon, kMusicStart, kMusicFade, kStartTimer,
                 kGameWord,      kSlide,      kCourseEnd,  kLocalPlayer,   kMotion,     kSlotWord,  kRacerCount,
                 0x46BBE0,       0x488090,    0x44DBB0,    0x44FCC0,       0x43DB00,    0x44A080,   0x44C2E0,
                 0x4F0380,       0x4F0400,    0x42DEB0,    0x429920,       0x4518A0,    0x4F0D10,
                 kMatrixPush,    kMatrixPop,  kModelRecord, 0x4BA0E0,       0x45A2B0,    0x44C940,   kEmpty,
                 kControlFlag})
            f.stand_in(a, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
                const auto it = answers.find(c.address);
                return it == answers.end() ? 0u : it->second;
            });
        f.stand_in(kVolume, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, 0.5);
            return c.eax;
        });
        f.stand_in(kCreate, 0, [this](TranslatedFixture&, const PcRaceCall& c) { return 0x700 + (c.args[0] & 0xFF); });
        // The default recorded car: a valid record of model 0x0C, second
        // byte 3, for every file asked.
        f.stand_in(kRecordLoad, 0, [](TranslatedFixture& fx, const PcRaceCall& c) {
            fx.write(c.args[0], default_record());
            return 0u;
        });
        f.put8(kTrackByte, 7);
        f.put8(kModelByte, 0x0C);
        f.put8(kSecondByte, 0x03);
        f.stand_in(kAbs, 0, [](TranslatedFixture&, const PcRaceCall& c) {
            platform::pc_answer_st0(c, std::fabs(std::bit_cast<float>(c.args[0])));
            return c.eax;
        });
        f.stand_in(kModelRecord, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0x650500u; });
        f.image32(0x650500, {0, 0, 0, 0, 0, 0, std::bit_cast<std::uint32_t>(1.5f)});
        reset_answers();
    }
    // Every wait met: resources loaded, lanes done, the sprite played out.
    void reset_answers() {
        answers = {{kLoaded, 1},
                   {kOwner, 1},
                   {kBanks, 1},
                   {kStatus, 3},
                   {kSelection, 5},
                   {kWordR, 1},
                   {kVehicle, 1},
                   {kSetting, 2},
                   {kLocalPlayer, 2}};
    }
    void flow(std::uint32_t v, std::uint32_t state) {
        answers[kSelection] = v;
        f.put32(kState, state);
        f.calls.clear();
    }
    std::vector<std::uint32_t> addresses() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls) out.push_back(c.address);
        return out;
    }
    // The addresses in this order within the call log (others between them).
    ::testing::AssertionResult in_order(const std::vector<std::uint32_t>& want) const {
        const auto all = addresses();
        auto at = all.begin();
        for (const std::uint32_t a : want) {
            at = std::find(at, all.end(), a);
            if (at == all.end()) return ::testing::AssertionFailure() << std::hex << a << " missing or out of order";
            ++at;
        }
        return ::testing::AssertionSuccess();
    }
    std::size_t count(std::uint32_t a) const { return f.calls_to(a).size(); }
    // Call i of address a passed `want` as its first argument words.
    void expect_args(std::uint32_t a, const std::vector<std::uint32_t>& want, std::size_t i) const {
        const auto calls = f.calls_to(a);
        ASSERT_LT(i, calls.size()) << std::hex << a;
        EXPECT_EQ(std::vector<std::uint32_t>(calls[i].args, calls[i].args + want.size()), want) << std::hex << a;
    }

    // The board was switched to the table (kind, a, b, c), key D d, from
    // first rank `first`, with `flag`: five fetches of the kind's table
    // and the board's words.
    void expect_board(std::uint32_t kind, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                      std::uint32_t first, std::uint32_t flag) const {
        const std::uint32_t fetch = kind == 0 ? kFetch0 : kind == 1 ? kFetch1 : kFetch2;
        const auto calls = f.calls_to(fetch);
        ASSERT_EQ(calls.size(), 5u);
        for (std::uint32_t n = 0; n < 5; ++n) {
            EXPECT_EQ(calls[n].args[kind == 0 ? 4 : 2], d);
            EXPECT_EQ(calls[n].args[kind == 0 ? 5 : 3], first + n);
            EXPECT_EQ(f.u32(0x8423C0 + 72 * n + 4), first + n);
        }
        EXPECT_EQ(f.u32(0x8426EC), kind);
        EXPECT_EQ(f.u32(0x842708), a);
        EXPECT_EQ(f.u32(0x8427E8), b);
        EXPECT_EQ(f.u32(0x8427EC), c);
        EXPECT_EQ(f.u32(0x842720), d);
        EXPECT_EQ(f.u32(0x8427F0), flag);
    }
    std::size_t board_fetches() const { return count(kFetch0) + count(kFetch1) + count(kFetch2); }

    std::map<std::uint32_t, std::uint32_t> answers;
};

TEST_F(ArcadeFlowTest, WholeLoadingPathInOneCall) {
    for (const std::uint32_t r : {1u, 2u, 3u, 0u}) {
        SCOPED_TRACE(r);
        flow(5, 0);
        answers[kWordR] = r;
        f.put32(kSprite, 0x55);
        f.put8(kModelByte, 0);
        f.put8(kSecondByte, 0);
        // The whole path writes the records work's reset (its 578 playback
        // words cleared over a pattern, the playback state 2, the mode byte
        // from 0x78024C), the two default recorded cars into record slots 0
        // and 1 (as the loader's stand-in leaves them; each path loads them
        // again over the same bytes), the chosen car's bytes and the state.
        for (std::uint32_t a = kRecordsWork; a < kRecordsWork + 0x914; ++a) f.put8(a, 0xA5);
        test_support::GuestWrites want;
        want.bytes(kRecordsWork + 8, std::vector<std::uint8_t>(4 * 578, 0)).u32(kRecordsState, 2);
        want.u8(kRecordsMode, f.u8(0x78024C));
        for (const std::uint32_t slot : {kRecordSlot0, kRecordSlot0 + kRecordBytes})
            if (f.read(slot, kRecordBytes) != default_record()) want.bytes(slot, default_record());
        want.u8(kModelByte, 0x0C).u8(kSecondByte, 0x03).u32(kState, 22);
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto run = f.run(0x4B7D20, 0, {});
        EXPECT_TRUE(diff.wrote(want));
        EXPECT_EQ(run.removed, 0u);
        EXPECT_EQ(f.u32(kState), 22u);
        EXPECT_EQ(f.calls.at(2).address, kMusicStart);  // no flow sprite logic for V = 5: the music first
        // Music (both gates allow it), the default car through its eight
        // loads, resources, lanes, cars, events.
        EXPECT_TRUE(in_order({kMusicStart, kVolume,     kMusicFade, 0x44FCC0,   0x43DB00,   kRecordLoad,
                              0x46BBE0,    kArm,        kMotion,    kLoaded,    kOwner,     kField,         kCollision,
                              0x44A080,    kEnvLanes,   0x44C2E0,   kGeometry,  kGeometry,  0x4F0380,       0x4F0400,
                              kObjects,    kObjectsLane, kEventSetup, kVehicle, 0x4F0D10,   0x4F0D10,       kEventSetup,
                              0x4518A0,    kRelease,    kReleaseCommon}));
        EXPECT_EQ(count(kRecordLoad), 8u);
        EXPECT_EQ(f.u32(0x810128), 2u);  // the records work reset before the loads
        // The chosen car's bytes went through the selection bytes to the car.
        EXPECT_EQ(f.u8(kModelByte), 0x0Cu);
        EXPECT_EQ(f.u8(kSecondByte), 0x03u);
        expect_args(0x46BBE0, {0x0C}, 0);
        expect_args(kMusicStart, {0, 7, 0}, 0);
        expect_args(kVolume, {7}, 0);
        expect_args(kMusicFade, {0, std::bit_cast<std::uint32_t>(0.5f), 0}, 0);
        // The player's car: the model byte and the whole second-byte register.
        expect_args(kVehicle, {8, 0, 0x0C, 0x03, 0x4081}, 0);
        expect_args(kEventSetup, {8, 40}, 0);
        expect_args(kEventSetup, {359, 50}, 1);
        EXPECT_EQ(count(kEventSetup), r == 0 ? 10u : 9u);  // the player's car, eight slots, a ninth for R = 0
        if (r == 0) {
            expect_args(kEventSetup, {364, 59}, 9);
        }
        // The start camera of the kind at R, when it is 1 or more.
        const std::int8_t kinds[] = {0, 2, -1, 1};
        EXPECT_EQ(count(kCamera), kinds[r] >= 1 ? 1u : 0u);
        if (kinds[r] >= 1) {
            EXPECT_EQ(f.calls_to(kCamera).at(0).args[0] & 0xFF, static_cast<std::uint32_t>(kinds[r]));
        }
        expect_args(kRelease, {0x55}, 0);
        EXPECT_EQ(f.u32(kSprite), 0x55u);
        // Resources 195 or 299 and motion groups 23 and 33 for R = 0 only.
        EXPECT_EQ(count(kMotion), r == 0 ? 11u : 9u);
    }
}

TEST_F(ArcadeFlowTest, WaitsLeaveTheState) {
    const struct {
        std::uint32_t state, callee;
        std::uint32_t v;
    } waits[] = {{19, kLoaded, 5},  {19, kOwner, 5},   {19, kBanks, 4},  {1, kCollision, 5},
                 {5, kEnvLanes, 5}, {7, kGeometry, 5}, {9, kObjects, 5}, {9, kObjectsLane, 5}};
    for (const auto& w : waits) {
        SCOPED_TRACE(std::to_string(w.state) + " " + std::to_string(w.callee));
        reset_answers();
        flow(w.v, w.state);
        answers[w.callee] = w.callee == kLoaded || w.callee == kOwner || w.callee == kBanks ? 0 : 1;
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4B7D20, 0, {});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "a wait writes nothing, the state least of all";
        EXPECT_EQ(f.calls.back().address, w.callee);
    }
    // The four-car variant with its banks loaded goes on.
    reset_answers();
    flow(4, 19);
    f.run(0x4B7D20, 0, {});
    EXPECT_NE(f.u32(kState), 19u);
    EXPECT_EQ(count(kBanks), 1u);
}

// Race kinds 1 and 3 arm resource 195 for R = 0, the others 299.
TEST_F(ArcadeFlowTest, RaceKindPicksTheResource) {
    for (const std::uint32_t kind : {0u, 1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(kind);
        reset_answers();
        flow(5, 0);
        answers[kWordR] = 0;
        f.put32(0x78024C, kind);
        f.run(0x4B7D20, 0, {});
        std::vector<std::uint32_t> armed;
        for (const PcRaceCall& c : f.calls_to(kArm))
            if (c.args[0] == 195 || c.args[0] == 299) armed.push_back(c.args[0]);
        EXPECT_EQ(armed, std::vector<std::uint32_t>{kind == 1 || kind == 3 ? 195u : 299u});
    }
    f.put32(0x78024C, 0);
}

TEST_F(ArcadeFlowTest, EntryStepFlowSprite) {
    // V = 3: a played-out sprite below the target is replaced; the dispatch then runs.
    flow(3, 12);
    f.put32(kSprite, 5);
    f.put32(kProgress, 0);
    f.put32(kTarget, 2);
    f.run(0x4B7D20, 0, {});
    EXPECT_EQ(f.u32(kProgress), 1u);
    expect_args(kRelease, {5}, 0);
    expect_args(kCreate, {0x320000, 4, 1}, 0);
    EXPECT_EQ(f.u32(kSprite), 0x700u);
    expect_args(kCommon, {2}, 0);
    EXPECT_EQ(f.u32(kState), 12u);  // progress 1 of 2: state 12 waits
    EXPECT_EQ(count(kStatus), 1u);

    // Progress at the target: no new sprite, and state 12 moves on.
    flow(3, 12);
    f.put32(kProgress, 2);
    f.run(0x4B7D20, 0, {});
    EXPECT_EQ(count(kCreate), 0u);
    EXPECT_EQ(f.u32(kState), 22u);

    // A negative handle is not replaced.
    flow(3, 12);
    f.put32(kSprite, 0x80000000);
    f.put32(kProgress, 0);
    f.run(0x4B7D20, 0, {});
    EXPECT_EQ(count(kCreate), 0u);
    EXPECT_EQ(f.u32(kProgress), 0u);
}

TEST_F(ArcadeFlowTest, FourCarHoldAndSprite) {
    // Setting 1, progress 1 of 2, sprite still playing: the call ends in the entry step.
    flow(4, 12);
    answers[kSetting] = 1;
    answers[kStatus] = 4;
    f.put32(kProgress, 1);
    f.put32(kTarget, 2);
    f.run(0x4B7D20, 0, {});
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kWordR, kSelection, kStatus, kSetting}));

    // Progress at the target and the sprite played out: the mode timer is set to 0.
    flow(4, 12);
    answers[kStatus] = 3;
    f.put32(kProgress, 2);
    f.run(0x4B7D20, 0, {});
    EXPECT_EQ(addresses(), (std::vector<std::uint32_t>{kWordR, kSelection, kStatus, kSetting, kStatus, kSetTimer}));
    expect_args(kSetTimer, {0}, 0);

    // Setting 2, progress 0 of 1, sprite played out: scene 0x320007, the
    // second common sprite released, then the dispatch.
    flow(4, 12);
    answers[kSetting] = 2;
    f.put32(kProgress, 0);
    f.put32(kTarget, 1);
    f.put32(kCommonSecond, 0x77);
    f.run(0x4B7D20, 0, {});
    EXPECT_EQ(f.u32(kProgress), 1u);
    expect_args(kCreate, {0x320007, 4, 1}, 0);
    expect_args(kRelease, {0x77}, 1);
    EXPECT_EQ(f.u32(kCommonSecond), 0xFFFFFFFFu);
    EXPECT_EQ(f.u32(kState), 21u);  // 12 -> 20 -> 21 for the four cars

    // Setting 1 with a new sprite: scene 0x320002.
    flow(4, 12);
    answers[kSetting] = 1;
    f.put32(kProgress, 0);
    f.put32(kCommonSecond, 0x77);
    f.run(0x4B7D20, 0, {});
    expect_args(kCreate, {0x320002, 4, 1}, 0);
    EXPECT_EQ(f.u32(kCommonSecond), 0x77u);
}

TEST_F(ArcadeFlowTest, StateTwelveWaitsForTheSprite) {
    flow(5, 12);
    f.put32(kProgress, 1);
    f.put32(kTarget, 1);
    answers[kStatus] = 4;
    const auto diff = test_support::GuestDiff::writable(f.memory);
    f.run(0x4B7D20, 0, {});
    EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << "state 12 waits, writing nothing";
    answers[kStatus] = 3;
    flow(5, 12);
    f.run(0x4B7D20, 0, {});
    EXPECT_EQ(f.u32(kState), 22u);
}

TEST_F(ArcadeFlowTest, FourCarsAndTheirWait) {
    answers[kLocalPlayer] = 0x5A5A5A01;  // place 0, the rest of the register kept
    flow(4, 20);
    f.run(0x4B7D20, 0, {});
    EXPECT_EQ(f.u32(kState), 21u);
    EXPECT_EQ(count(kCamera), 0u);
    EXPECT_EQ(count(kVehicle), 4u);
    expect_args(kVehicle, {8, 0, 6, 0, 0x4081}, 0);

    const struct {
        std::uint8_t states[4];
        bool moves;
    } cases[] = {
        {{0x06, 0x06, 0x02, 0x06}, true}, {{0x01, 0x02, 0x02, 0x02}, false}, {{0x02, 0x02, 0x02, 0x03}, false}};
    for (const auto& c : cases) {
        flow(4, 21);
        for (std::uint32_t i = 0; i < 4; ++i) f.put8(kCarStates + i, c.states[i]);
        f.put32(kOrderFrames, 9);
        for (std::uint32_t i = 0; i < 4; ++i) f.put8(kPlayerCar + 0x200 * i + 0x10, static_cast<std::uint8_t>(0x20 + i));
        f.write(kOrderBytes, {0, 0, 0, 0});
        f.run(0x4B7D20, 0, {});
        EXPECT_EQ(f.u32(kState), c.moves ? 22u : 21u);
        // The order is built at once (its frames from 0 to 30), equal keys
        // keeping the cars' order.
        EXPECT_EQ(f.u32(kOrderFrames), c.moves ? 30u : 9u);
        EXPECT_EQ(f.u32(kOrderBytes), c.moves ? 0x23222120u : 0u);
        EXPECT_EQ(f.u32(0x844730), 0u);
    }
}

TEST_F(ArcadeFlowTest, ChoiceFlagsHoldTheStartCamera) {
    const struct {
        std::uint8_t choice, page;
        bool camera;
    } cases[] = {{1, 1, false}, {1, 0, true}, {0, 1, true}, {0, 0, true}};
    for (const auto& c : cases) {
        flow(3, 20);
        answers[kStatus] = 4;  // the entry step leaves the sprite alone
        f.put8(kChoice, c.choice);
        f.put8(kChoicePage, c.page);
        // From state 20 to the steady state: the state word alone (the
        // camera is the callee's).
        const auto diff = test_support::GuestDiff::writable(f.memory);
        f.run(0x4B7D20, 0, {});
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites().u32(kState, 22)));
        EXPECT_EQ(f.u32(kState), 22u);
        EXPECT_EQ(count(kCamera), c.camera ? 1u : 0u);
    }
}

TEST_F(ArcadeFlowTest, BoardAtTheMarkAndItsButtons) {
    answers[kStatus] = 4;
    // Mode timer 2400 with V = 3: the board set up and shown with first rank 0.
    flow(3, 22);
    answers[kTimer] = 2400;
    f.put32(kFirstRank, 7);
    f.put32(kSubTable, 3);
    f.run(0x4B7D20, 0, {});
    // The arcade set-up's ten kind-1 rows, then entry 2's table.
    EXPECT_EQ(count(kFetch1), 10u);
    EXPECT_EQ(f.u32(0x8427E4), 1u);
    f.calls.erase(std::remove_if(f.calls.begin(), f.calls.end(),
                                 [](const PcRaceCall& c) { return c.address == kFetch1; }),
                  f.calls.end());
    expect_board(2, 0x22, 0, 1, 3, 0, 0);
    EXPECT_EQ(f.u32(kTimerWord), 2400u);
    EXPECT_EQ(count(kPressed), 0u);  // t >= 2400: no button read
    EXPECT_EQ(f.calls.back().address, kCountTimer);

    flow(3, 22);
    answers[kTimer] = 2401;
    f.put32(kTimerWord, 0);
    f.run(0x4B7D20, 0, {});
    EXPECT_EQ(board_fetches(), 0u);
    EXPECT_EQ(count(kPressed), 0u);
    EXPECT_EQ(f.u32(kTimerWord), 0u);

    // V = 4 at the mark with setting 2: the notice sprite of its scene, and
    // the set's contact pass over the running player car (its partner slot
    // cleared, its matrix level pushed and popped).
    flow(4, 22);
    answers[kSetting] = 2;
    answers[kStatus] = 4;
    answers[kTimer] = 2400;
    f.put32(kOrderFrames, 5);
    answers[kRacerCount] = 0x101;
    f.put8(0x79FB48 + 8, 2);
    f.put32(kPlayerCar + 2792, 0x55);
    f.run(0x4B7D20, 0, {});
    f.put8(0x79FB48 + 8, 0);
    expect_args(kCreate, {0x90002, 9, 2}, 0);
    EXPECT_EQ(f.u32(kNotice), 0x702u);
    EXPECT_EQ(f.u32(kOrderFrames), 4u);  // the four-car order counted down
    // The HUD frame's rank marks ask for the racer count first; one racer
    // (the answer's low byte) draws no mark.
    EXPECT_TRUE(in_order({kRacerCount, kMatrixPush, kModelRecord, kAbs, kMatrixPop, kSlide}));
    EXPECT_EQ(count(kSceneDraw), 0u);
    EXPECT_EQ(f.u32(kPlayerCar + 2792), 410u);

    // The buttons page through the sub-tables.
    const struct {
        std::uint32_t down, up, before, after;
    } presses[] = {{0, 0x80, 4, 0}, {0, 0x80, 1, 2},    {0x40, 0, 0, 4},
                   {0x40, 0, 3, 2}, {0x40, 0x80, 0, 0}, {0x40, 0x80, 4, 4}};
    for (const auto& p : presses) {
        flow(5, 22);
        answers[kTimer] = 1000;
        f.stand_in(kPressed, 0,
                   [&p](TranslatedFixture&, const PcRaceCall& c) { return c.args[0] == 0x40 ? p.down : p.up; });
        f.put32(kSubTable, p.before);
        f.put32(kFirstRank, 7);
        f.run(0x4B7D20, 0, {});
        EXPECT_EQ(f.u32(kSubTable), p.after);
        // First rank 7 shows ranks 0 to 4.
        expect_board(2, 0x22, 0, 1, p.after, 0, 1);
    }
    flow(5, 22);
    f.stand_in(kPressed, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
    f.run(0x4B7D20, 0, {});
    EXPECT_EQ(board_fetches(), 0u);
}

// At the mark the four-car variant shows the notice of a setting of 2 or
// more (a setting of 1 holds the four cars before it); another variant
// shows none.
TEST_F(ArcadeFlowTest, FourCarNoticeAtTheMark) {
    const struct {
        std::uint32_t v, setting;
        bool notice;
    } cases[] = {{4, 2, true}, {4, 3, true}, {4, 0, false}, {5, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "v " << c.v << ", setting " << c.setting);
        reset_answers();
        answers[kStatus] = 4;
        flow(c.v, 22);
        answers[kTimer] = 2400;
        answers[kSetting] = c.setting;
        f.put32(kNotice, 0x99);
        f.run(0x4B7D20, 0, {});
        EXPECT_EQ(f.u32(kNotice), c.notice ? 0x700 + c.setting : 0x99u);
        EXPECT_EQ(f.u32(kTimerWord), 2400u);
    }
}

TEST_F(ArcadeFlowTest, OverviewPageAtNineHundred) {
    const struct {
        std::uint32_t w1;
        bool shown;
    } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}, {4, true}};
    for (const auto& c : cases) {
        flow(5, 22);
        answers[kTimer] = 900;
        f.put32(0x8427F0, 1);  // the board's flag word
        f.put32(0x842720, 0);
        answers[kPressed] = 0xC0;
        f.put32(kEntryTable + 32 + 4, c.w1);
        f.put32(kSubTable, 2);
        f.run(0x4B7D20, 0, {});
        EXPECT_EQ(board_fetches(), c.shown ? 5u : 0u);
        if (c.shown) expect_board(2, c.w1, 0, 1, 5, 0, 1);
        EXPECT_EQ(count(kPressed), 2u);
        EXPECT_EQ(f.u32(kSubTable), 2u);  // the presses are not acted on
    }
}

TEST_F(ArcadeFlowTest, FadeMusicAndStartTimer) {
    f.put8(kCarStates, 0x02);
    const struct {
        std::uint32_t timer;
        float fade, step, after;
        std::uint32_t frames;
        bool music;
    } cases[] = {
        {59, 0.25f, 0.125f, 0.375f, 1, false},
        {59, 0.75f, 0.125f, 0.75f, 1, false},  // capped at the maximum
        {0xFFFFFFFF, 0.5f, 0.5f, 0.75f, 1, false},
        {60, 0.25f, 0.125f, 0.25f, 0, true},
        {59, 0.75f, NAN, NAN, 1, false},  // a NaN step: not capped
    };
    for (const auto& c : cases) {
        flow(5, 22);
        answers[kTimer] = c.timer;
        answers[kCourseEnd] = 100;  // the player far from the course's end
        putf(kFade, c.fade);
        putf(kFadeStep, c.step);
        f.put32(kFadeFrames, 10);
        f.run(0x4B7D20, 0, {});
        if (std::isnan(c.after)) {
            EXPECT_TRUE(std::isnan(fl(kFade)));
        } else {
            EXPECT_EQ(fl(kFade), c.after);
        }
        EXPECT_EQ(f.u32(kFadeFrames), 10 + c.frames);
        EXPECT_EQ(count(kMusicFade), c.music ? 1u : 0u);
        if (c.music) {
            expect_args(kMusicFade, {0, 0, 60}, 0);
        }
        EXPECT_EQ(count(kCourseEnd), c.timer == 60 ? 1u : 0u);
    }
    // A NaN maximum caps nothing.
    f.image32(0x5B43B8, {std::bit_cast<std::uint32_t>(NAN)});
    flow(5, 22);
    answers[kTimer] = 59;
    putf(kFade, 0.75f);
    putf(kFadeStep, 0.125f);
    f.run(0x4B7D20, 0, {});
    EXPECT_EQ(fl(kFade), 0.875f);
    f.image32(0x5B43B8, {std::bit_cast<std::uint32_t>(0.75f)});
    // From 60 on: the running gate decides, with the player in the course's
    // last 30 sections or not. Outside a LAN session it passes the request
    // through, so the last 30 sections take the fade step.
    const struct {
        std::int16_t position;
        std::uint32_t end;
        bool fades;
    } ends[] = {{69, 100, false}, {70, 100, true}, {-5, 0x8000, false}, {100, 100, true}};
    for (const auto& e : ends) {
        flow(5, 22);
        answers[kTimer] = 500;
        answers[kCourseEnd] = 0xFFFF0000 | e.end;
        f.put32(kPlayerCar + 0x5C, 2);
        f.memory.put16(kPlayerCar + 0x64, static_cast<std::uint16_t>(e.position));
        f.put32(kFadeFrames, 10);
        f.run(0x4B7D20, 0, {});
        expect_args(kCourseEnd, {2}, 0);
        EXPECT_EQ(f.u32(kFadeFrames), e.fades ? 11u : 10u);  // one fade step
        EXPECT_EQ(f.u32(0x7DF1B4), 0u) << "the gate wrote nothing";
    }
    // The start timer: a count-down step while it is above 0 as i16.
    for (const auto& [timer, steps] : {std::pair{0x8000u, 0u}, std::pair{0u, 0u}, std::pair{0x10001u, 1u}}) {
        flow(5, 22);
        answers[kTimer] = 500;
        answers[kStartTimer] = timer;
        f.memory.put16(kStartTimerWord, 50);
        f.run(0x4B7D20, 0, {});
        // The count-down asks the game-control flag and takes 1 off the timer.
        EXPECT_EQ(count(kControlFlag), steps);
        EXPECT_EQ(f.u16(kStartTimerWord), 50 - steps);
    }
    flow(5, 22);
    answers[kGameWord] = 1;
    answers[kStartTimer] = 5;
    f.run(0x4B7D20, 0, {});
    EXPECT_EQ(count(kStartTimer), 0u);
}

TEST_F(ArcadeFlowTest, MusicGates) {
    // The first gate is the statistics word the records book's byte +14
    // fills; the second never blocks. Nothing popped, nothing written.
    const auto gate = [&](std::uint32_t routine, std::uint32_t ecx) {
        const auto diff = test_support::GuestDiff::writable(f.memory);
        const auto r = f.run(routine, 0, {}, ecx);
        EXPECT_TRUE(diff.wrote(test_support::GuestWrites())) << std::hex << routine;
        return r;
    };
    EXPECT_EQ(gate(0x453300, 0).eax, 1u);
    f.put32(kStatsGate, 0);
    EXPECT_EQ(gate(0x453300, 0).eax, 0u);
    EXPECT_EQ(gate(0x453300, 0).removed, 0u);
    f.put32(kStatsGate, 1);
    EXPECT_EQ(gate(0x455B20, 0x1234).eax, 0u);
    EXPECT_EQ(gate(0x455B20, 0).removed, 0u);
    EXPECT_TRUE(f.calls.empty());
    // State 0 starts no music while the first gate holds it.
    for (const std::uint32_t gate : {0u, 1u}) {
        reset_answers();
        flow(5, 0);
        f.put32(kStatsGate, gate);
        f.run(0x4B7D20, 0, {});
        EXPECT_EQ(count(kMusicStart), gate) << gate;
    }
    // The four-car variant starts no music when the setting, asked again in
    // state 0 after the entry step, answers 1.
    for (const auto& [setting, music] : {std::pair{1u, 0u}, std::pair{2u, 1u}}) {
        flow(4, 0);
        answers[kStatus] = 4;
        answers[kLoaded] = 0;
        std::vector<std::uint32_t> settings = {2, setting};
        f.stand_in(kSetting, 0, [&settings](TranslatedFixture&, const PcRaceCall&) {
            const std::uint32_t v = settings.front();
            if (settings.size() > 1) settings.erase(settings.begin());
            return v;
        });
        f.run(0x4B7D20, 0, {});
        EXPECT_EQ(count(kMusicStart), music);
        EXPECT_EQ(count(kSetting), 2u);
        EXPECT_EQ(f.u32(kState), 19u);
        // The arcade resource requests ran within the set, each marked.
        EXPECT_EQ(f.read(kResourceFlags, 10), std::vector<std::uint8_t>(10, 1));
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
