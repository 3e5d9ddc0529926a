// The object runtime's staged loader, one step per call: which stage each
// call ends in and the callees it asks on the way, for every stage and its
// waiting points; the loading list served first; the arguments and guest
// effects of the stages that have some; and the cases the native
// frontend's loader of the same address answers too, run through both.
#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "frontend/glue_services_fixture.h"
#include "frontend_fixture.h"
#include "support/guest_ranges.h"
#include "support/twin_rulings_frontend.h"

namespace velora::test {
namespace {
namespace VLR_UNITY_ID {

constexpr std::uint32_t kRecord = 0x0B000000, kSlots = kRecord + 0x51C, kList = kRecord + 0x498;
constexpr std::uint32_t kObjects = 0x0B010000, kVtable = 0x0B020000;
// Slots 1 (init) and 2 (control) of the screens' and loading objects' vtable.
constexpr std::uint32_t kInit = 0x4F0004, kControl = 0x4F0008;

// Callees.
constexpr std::uint32_t kRelease = 0x441200, kListRemove = 0x441410, kShown = 0x447000, kSlotsInit = 0x4470F0,
                        kRequestBank = 0x42DEB0, kRequested = 0x42DF90, kCommit = 0x429920, kReady = 0x4299A0,
                        kCreateSprite = 0x428320, kStatus = 0x428880, kReleaseSprite = 0x4285A0,
                        kVehicle = 0x48BF20, kNoRequest = 0x448980, kShared = 0x49E580, kOpen = 0x4239C0,
                        kRead = 0x423CB0, kClose = 0x423BD0, kSound = 0x427700, kPack = 0x496170,
                        kPackReady = 0x496180, kBulkInit = 0x4E85E0, kBulkReady = 0x4E8620,
                        kSpriteClose = 0x4999F0, kRestore = 0x444E10, kMusic = 0x401000, kCreate = 0x443EB0,
                        kTeardown = 0x443C30, kTransition = 0x440EF0, kAfterLoad = 0x48C370,
                        kSetNetwork = 0x4EDCE0, kSave = 0x416420;
// Guest globals.
constexpr std::uint32_t kLoaderSprite = 0x631B38, kSpriteWait = 0x6319A1, kRestoreFlag = 0x7B17EC,
                        kProfile = 0x7B17F8, kOptions = 0x7C27D4, kTable = 0x844A08, kLoaderFlag = 0x842198,
                        kRuntimeFlag = 0x95AF3C;
constexpr std::uint32_t kFile = 0x0F11E000, kSprite = 0x00470123;

std::uint32_t object(std::uint32_t n) { return kObjects + 0x40 * n; }

// What the conditions answer.
struct Answers {
    std::uint32_t requested = 1, ready = 1, no_request = 1, shared = 1, sound = 0, pack = 1, bulk = 1;
    std::uint32_t file = kFile, status = 3, screen = object(1), init = 1;
    std::uint8_t wait = 0, restore = 0;
};

class StagedLoaderTest : public FrontendTest {
protected:
    Answers a;
    std::vector<std::uint32_t> controls;  // the control slot's answers, call by call

    void SetUp() override {
        f.block(kRecord, 0x1000);
        f.block(kObjects, 0x400);
        f.block(kVtable, 0x20);
        f.block(0x631900, 0x300);
        f.block(0x7B1700, 0x200);
        f.block(0x7C2700, 0x100);
        f.block(0x830300, 0x100);
        f.block(0x842100, 0x100);
        f.block(0x844A00, 0x5810);
        f.block(0x95AF00, 0x100);
        f.put32(kVtable + 4, kInit);
        f.put32(kVtable + 8, kControl);
        for (std::uint32_t n = 0; n < 8; ++n) f.put32(object(n), kVtable);
        f.put32(kProfile, 0xFFFFFFFF);
        const auto answer = [this](std::uint32_t Answers::*field) {
            return [this, field](TranslatedFixture&, const PcRaceCall&) { return a.*field; };
        };
        f.stand_in(kRequested, 0, answer(&Answers::requested));
        f.stand_in(kReady, 0, answer(&Answers::ready));
        f.stand_in(kNoRequest, 0, answer(&Answers::no_request));
        f.stand_in(kShared, 0, answer(&Answers::shared));
        f.stand_in(kSound, 0, answer(&Answers::sound));
        f.stand_in(kPackReady, 0, answer(&Answers::pack));
        f.stand_in(kBulkReady, 0, answer(&Answers::bulk));
        f.stand_in(kOpen, 0, answer(&Answers::file));
        f.stand_in(kStatus, 0, answer(&Answers::status));
        f.stand_in(kCreate, 4, answer(&Answers::screen));
        f.stand_in(kInit, 0, answer(&Answers::init));
        f.stand_in(kCreateSprite, 0, [](TranslatedFixture&, const PcRaceCall&) { return kSprite; });
        f.stand_in(kControl, 0, [this](TranslatedFixture&, const PcRaceCall&) {
            const std::uint32_t v = controls.empty() ? 0 : controls.front();
            if (!controls.empty()) controls.erase(controls.begin());
            return v;
        });
        // The read marks the table, so a test sees that it ran.
        f.stand_in(kRead, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            x.put32(c.args[0], 0xDA7A0001);
            x.put32(c.args[0] + c.args[1] * c.args[2] - 4, 0xDA7A0080);
            return c.args[2];
        });
        for (const std::uint32_t x : {kRequestBank, kCommit, kVehicle, kClose, kPack, kBulkInit, kReleaseSprite,
                                      kSpriteClose, kSlotsInit, kRestore, kMusic, kTeardown, kTransition,
                                      kAfterLoad, kSave})
            f.stand_in(x, 0);
        for (const std::uint32_t x : {kRelease, kListRemove, kSetNetwork}) f.stand_in(x, 4);
        f.stand_in(kShown, 8);
    }

    std::uint32_t stage() const { return f.u32(kRecord); }
    std::vector<std::uint32_t> called() const {
        std::vector<std::uint32_t> out;
        for (const PcRaceCall& c : f.calls) out.push_back(c.address);
        return out;
    }
    // One step from `from`: the stage it ends in.
    std::uint32_t step(std::uint32_t from) {
        f.calls.clear();
        f.put32(kRecord, from);
        f.put8(kSpriteWait, a.wait);
        f.put8(kRestoreFlag, a.restore);
        before.emplace(test_support::GuestDiff::writable(f.memory));
        const auto r = f.run(0x445500, kRecord, {});
        EXPECT_EQ(r.removed, 0u);
        return stage();
    }
    // The guest before the last step, for its whole difference.
    std::optional<test_support::GuestDiff> before;
};

using Calls = std::vector<std::uint32_t>;

// The first screen's part of stage 12 and the rest of it up to stage 13.
const Calls kScreenOpened = {kSpriteClose, kSlotsInit, kShown,     kCreate,
                             kInit,        kTransition, kAfterLoad, kSetNetwork};

Calls join(Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(StagedLoaderTest, EachStageWaitsOrRunsOn) {
    const struct {
        const char* name;
        std::uint32_t from;
        Answers a;
        std::uint32_t to;
        Calls calls;
    } cases[] = {
        {"0: slots shown, the loader bank asked for", 0, {}, 1, {kShown, kRequestBank}},
        {"1: requests not done, slots shown again", 1, {.requested = 0}, 1, {kShown, kRequested}},
        {"1: requests done, the bank committed", 1, {}, 2, {kShown, kRequested, kCommit}},
        {"2: banks not ready", 2, {.ready = 0}, 2, {kReady}},
        {"2: the loader sprite made, on into 3", 2, {}, 4, {kReady, kCreateSprite, kVehicle}},
        {"3: the vehicle loader begun", 3, {}, 4, {kVehicle}},
        {"4: a request pending", 4, {.no_request = 0}, 4, {kNoRequest}},
        {"4 into 5: the shared loader busy", 4, {.shared = 0}, 5, {kNoRequest, kShared}},
        {"4 into 5: the shared loader done, bank (68, 9)", 4, {}, 6, {kNoRequest, kShared, kRequestBank}},
        {"5: only AL counts", 5, {.shared = 0xFFFFFF00}, 5, {kShared}},
        {"6: requests not done", 6, {.requested = 0}, 6, {kRequested}},
        {"6: the sound busy: waits after the read", 6, {.sound = 1}, 6, {kRequested, kOpen, kRead, kClose, kSound}},
        {"6: no table file, the sound busy", 6, {.sound = 1, .file = 0}, 6, {kRequested, kOpen, kSound}},
        {"6: no table file, loading goes on", 6, {.ready = 0, .file = 0}, 7,
         {kRequested, kOpen, kSound, kPack, kBulkInit, kCommit, kReady}},
        {"6 into 7: the banks not ready", 6, {.ready = 0}, 7,
         {kRequested, kOpen, kRead, kClose, kSound, kPack, kBulkInit, kCommit, kReady}},
        {"7: the asset pack not ready (AL)", 7, {.pack = 0x100}, 7, {kReady, kPackReady}},
        {"7: the bulk data not ready", 7, {.bulk = 0}, 7, {kReady, kPackReady, kBulkReady}},
        {"7 into 8: a request pending", 7, {.no_request = 0}, 8, {kReady, kPackReady, kBulkReady, kNoRequest}},
        {"8 to 14: the first screen opens", 8, {}, 14, join({kNoRequest}, kScreenOpened)},
        {"9 to 14", 9, {}, 14, kScreenOpened},
        {"10 to 14", 10, {}, 14, kScreenOpened},
        {"11 to 14", 11, {}, 14, kScreenOpened},
        {"12: the loader sprite still playing", 12, {.status = 2, .wait = 1}, 12, {kStatus}},
        {"12: the loader sprite played out", 12, {.wait = 1}, 14, join({kStatus, kReleaseSprite}, kScreenOpened)},
        {"12: no first screen", 12, {.screen = 0}, 12, {kSpriteClose, kSlotsInit, kShown, kCreate}},
        {"12: the first screen's init fails (AL)", 12, {.init = 0xFFFFFF00}, 12,
         {kSpriteClose, kSlotsInit, kShown, kCreate, kInit, kRelease, kTeardown}},
        {"12: the saved screens restored", 12, {.restore = 1}, 14,
         {kSpriteClose, kSlotsInit, kShown, kRestore, kMusic, kTransition, kAfterLoad, kSetNetwork}},
        {"13: no profile to save", 13, {}, 14, {}},
        {"14: loaded, nothing to do", 14, {}, 14, {}},
        {"15: past the stages", 15, {}, 15, {}},
        {"a stage word out of range", 0x80000003, {}, 0x80000003, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        a = c.a;
        EXPECT_EQ(step(c.from), c.to);
        EXPECT_EQ(called(), c.calls);
        // A stage that waits keeps its number and writes nothing but what a
        // table read it repeats leaves (the read's marks at the table's ends).
        if (c.to == c.from) {
            test_support::GuestWrites wrote;
            if (std::find(c.calls.begin(), c.calls.end(), kRead) != c.calls.end())
                wrote.u32(kTable, 0xDA7A0001).u32(kTable + 176 * 128 - 4, 0xDA7A0080);
            EXPECT_TRUE(before->wrote(wrote));
            f.write(kTable, std::vector<std::uint8_t>(176 * 128, 0));
        }
    }
}

// Stage 13's save: an active profile and the option bit 1 both needed.
TEST_F(StagedLoaderTest, TheProfileIsSavedOnlyWhenActiveAndAsked) {
    const struct {
        std::uint32_t profile;
        std::uint8_t options;
        bool saved;
    } cases[] = {{0xFFFFFFFF, 2, false}, {0xFFFFFFFF, 0xFF, false}, {0, 2, true},
                 {3, 0xFD, false},       {3, 0x03, true},           {0x7FFFFFFF, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.profile) + " " + std::to_string(c.options));
        f.put32(kProfile, c.profile);
        f.put8(kOptions, c.options);
        EXPECT_EQ(step(13), 14u);
        EXPECT_EQ(called(), c.saved ? Calls{kSave} : Calls{});
    }
}

TEST_F(StagedLoaderTest, ALoadingObjectHoldsTheStagesUntilItFinishes) {
    f.put32(kRecord + 0x518, 2);
    f.put32(kList, object(5));
    f.put32(kList + 4, object(6));
    controls = {1, 0, 2};
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_EQ(step(4), 4u);
        EXPECT_EQ(called(), Calls{kControl});
        EXPECT_EQ(f.calls.at(0).ecx, object(5));
        EXPECT_TRUE(before->wrote(test_support::GuestWrites())) << "held: nothing written";
    }
    // Finished: released and unlisted (by the runtime's own routines,
    // stand-ins here); the stage runs on the next call.
    EXPECT_EQ(step(4), 4u);
    expect_log({{kControl, object(5), {}}, {kRelease, kRecord, {object(5)}}, {kListRemove, kList, {0}}});
    EXPECT_TRUE(before->wrote(test_support::GuestWrites()));
    // Stages 0 to 2 do not look at the list; 3 and above do.
    controls = {1, 1};
    EXPECT_EQ(step(2), 4u);
    EXPECT_EQ(called(), (Calls{kReady, kCreateSprite, kVehicle}));
    EXPECT_EQ(step(3), 3u);
    EXPECT_EQ(called(), Calls{kControl});
    EXPECT_EQ(step(13), 13u);
    EXPECT_EQ(called(), Calls{kControl});
    // A count of 0 or below: no list.
    for (const std::uint32_t count : {0u, 0xFFFFFFFFu}) {
        f.put32(kRecord + 0x518, count);
        EXPECT_EQ(step(3), 4u);
        EXPECT_EQ(called(), Calls{kVehicle});
    }
}

TEST_F(StagedLoaderTest, TheStagesPassTheirArgumentsAndKeepTheirGuestWords) {
    using test_support::GuestWrites;
    // Stages 0 and 1: the embedded slots shown, bank 71 kind 2; the stage
    // word alone written.
    step(0);
    expect_log({{kShown, kSlots, {0, 0}}, {kRequestBank, kAnyEcx, {71, 2}}});
    EXPECT_TRUE(before->wrote(GuestWrites().u32(kRecord, 1)));
    step(1);
    expect_log({{kShown, kSlots, {0, 0}}, {kRequested, kAnyEcx, {}}, {kCommit, kAnyEcx, {71, 2}}});
    EXPECT_TRUE(before->wrote(GuestWrites().u32(kRecord, 2)));

    // Stage 2: the runtime flag cleared, the loader sprite kept, the loader
    // flag byte set; stage 3 begins the vehicle loader on its record.
    f.put8(kRuntimeFlag, 0x5A);
    f.put8(kLoaderFlag, 0);
    step(2);
    expect_log({{kReady, kAnyEcx, {}}, {kCreateSprite, kAnyEcx, {0x470000, 0, 1}}, {kVehicle, 0x83039C, {}}});
    EXPECT_TRUE(before->wrote(
        GuestWrites().u8(kRuntimeFlag, 0).u32(kLoaderSprite, kSprite).u8(kLoaderFlag, 1).u32(kRecord, 4)));

    // Stage 5's bank (68, 9); stage 6's table file read whole, then the
    // same bank committed.
    step(5);
    expect_log({{kShared, kAnyEcx, {}}, {kRequestBank, kAnyEcx, {68, 9}}});
    EXPECT_TRUE(before->wrote(GuestWrites().u32(kRecord, 6)));
    a.ready = 0;
    step(6);
    expect_log({{kRequested, kAnyEcx, {}},
                {kOpen, kAnyEcx, {0x59DAEC, 0x62563C}},
                {kRead, kAnyEcx, {kTable, 176, 128, kFile}},
                {kClose, kAnyEcx, {kFile}},
                {kSound, kAnyEcx, {0}},
                {kPack, kAnyEcx, {}},
                {kBulkInit, kAnyEcx, {}},
                {kCommit, kAnyEcx, {68, 9}},
                {kReady, kAnyEcx, {}}});
    // The read's marks at the table's two ends.
    EXPECT_TRUE(before->wrote(
        GuestWrites().u32(kTable, 0xDA7A0001).u32(kTable + 176 * 128 - 4, 0xDA7A0080).u32(kRecord, 7)));

    // Stage 12: the loader sprite released, the first screen stacked on the
    // screens already there, the wait byte cleared, the network race
    // setting given 2.
    f.put32(kLoaderSprite, kSprite);
    f.put32(kRecord + 0x484, 2);
    f.put32(kRecord + 0x284 + 4, 0x12345678);
    a.wait = 1;
    EXPECT_EQ(step(12), 14u);
    expect_log({{kStatus, kAnyEcx, {kSprite}},
                {kReleaseSprite, kAnyEcx, {kSprite}},
                {kSpriteClose, kAnyEcx, {}},
                {kSlotsInit, kSlots, {}},
                {kShown, kSlots, {0, 0}},
                {kCreate, kRecord, {0}},
                {kInit, object(1), {}},
                {kTransition, kRecord, {}},
                {kAfterLoad, kAnyEcx, {}},
                {kSetNetwork, 0x659930, {2}}});
    // The screen below (+0x284 + 4) kept; the loader sprite's word too.
    EXPECT_TRUE(before->wrote(GuestWrites()
                                  .u32(kRecord + 0x284 + 8, object(1))
                                  .u32(kRecord + 0x484, 3)
                                  .u8(kSpriteWait, 0)
                                  .u32(kRecord, 14)));

    // The saved screens: rebuilt on the record, music track 30; of the
    // record the loader writes only its stage, the stack is the restore's.
    a.wait = 0;
    a.restore = 1;
    step(12);
    expect_log({{kSpriteClose, kAnyEcx, {}},
                {kSlotsInit, kSlots, {}},
                {kShown, kSlots, {0, 0}},
                {kRestore, kRecord, {}},
                {kMusic, kAnyEcx, {0, 30, 1}},
                {kTransition, kRecord, {}},
                {kAfterLoad, kAnyEcx, {}},
                {kSetNetwork, 0x659930, {2}}});
    EXPECT_TRUE(before->wrote(GuestWrites().u32(kRecord, 14)));
}

// A stage 12 that does not get through keeps its stage, the stack and the
// loader sprite's wait byte; a failed init releases the screen and tears
// the runtime down.
TEST_F(StagedLoaderTest, AFirstScreenNotOpenedKeepsStageTwelve) {
    const struct {
        const char* name;
        Answers a;
        bool torn_down;
    } cases[] = {{"not created", {.screen = 0, .wait = 1}, false}, {"init fails", {.init = 0, .wait = 1}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        a = c.a;
        f.put32(kRecord + 0x484, 0);
        EXPECT_EQ(step(12), 12u);
        EXPECT_TRUE(before->wrote(test_support::GuestWrites())) << "the stage, the stack and the wait byte kept";
        EXPECT_EQ(f.calls_to(kTeardown).size(), c.torn_down ? 1u : 0u);
        if (c.torn_down) {
            EXPECT_EQ(f.calls_to(kRelease).at(0).args[0], object(1));
            EXPECT_EQ(f.calls_to(kTeardown).at(0).ecx, kRecord);
        }
        // The next call runs stage 12 from its first step: the sprite asked again.
        EXPECT_EQ(step(12), 12u);
        EXPECT_EQ(f.calls.at(0).address, kStatus);
    }
}

// The native frontend event's loader answers the same address over its own
// owner record and loading state: the cases both can be given, run through
// both, end in the same stage with the same stack and the same saves.
namespace native_loader {
// What the native loading object's control slot answers next.
inline std::uint32_t control = 0;
}  // namespace native_loader

TEST_F(StagedLoaderTest, TheNativeLoaderEndsEachCaseAlike) {
    struct Case {
        const char* name;
        std::uint32_t from;
        bool pending = false, busy = false;
        std::uint32_t control = 0;  // what a listed object's control slot answers
        std::int32_t count = 0;     // the loading list's count
        bool made = true, opens = true, profile = false;
        std::uint32_t to = 0, depth = 0, saves = 0;
        // Where the native loader ends instead, and why (nullptr: alike).
        const char* apart = nullptr;
        std::uint32_t native_to = 0;
    };
    const Case cases[] = {
        {.name = "0: the loader bank asked for", .from = 0, .to = 1},
        {.name = "1: requests pending", .from = 1, .pending = true, .to = 1},
        {.name = "1: requests done", .from = 1, .to = 2},
        {.name = "2 into 3: the loader sprite", .from = 2, .to = 4},
        {.name = "4: the loaders busy", .from = 4, .busy = true, .to = 4},
        {.name = "4: a listed object still loading", .from = 4, .control = 1, .count = 1, .to = 4},
        {.name = "4: a listed object finished", .from = 4, .control = 2, .count = 1, .to = 4},
        {.name = "2: a count of -1 is no list", .from = 2, .control = 1, .count = -1, .to = 4},
        {.name = "2: the list not looked at", .from = 2, .control = 1, .count = 1, .to = 4,
         .apart = "the native stage 3 waits while the list holds objects, also when stage 2 falls into it",
         .native_to = 3},
        {.name = "8 to 14: the first screen", .from = 8, .to = 14, .depth = 1},
        {.name = "8 to 14: the profile saved", .from = 8, .profile = true, .to = 14, .depth = 1, .saves = 1},
        {.name = "12: no first screen", .from = 12, .made = false, .to = 12},
        {.name = "12: the first screen's init fails", .from = 12, .opens = false, .to = 12},
        {.name = "13: no profile", .from = 13, .to = 14},
        {.name = "13: the profile saved", .from = 13, .profile = true, .to = 14, .saves = 1},
        {.name = "14: loaded", .from = 14, .to = 14},
    };
    constexpr std::uint32_t kFirst = 0x73000001, kListed = 0x73000100 + 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The translation over the guest record.
        a = Answers{};
        a.requested = c.pending ? 0 : 1;
        a.no_request = c.busy ? 0 : 1;
        a.screen = c.made ? object(1) : 0;
        a.init = c.opens ? 1 : 0;
        f.put32(kProfile, c.profile ? 0 : 0xFFFFFFFF);
        f.put8(kOptions, 2);
        f.put32(kRecord + 0x484, 0);
        f.put32(kRecord + 0x518, static_cast<std::uint32_t>(c.count));
        f.put32(kList, object(5));
        controls = {c.control};
        EXPECT_EQ(step(c.from), c.to);
        EXPECT_EQ(f.u32(kRecord + 0x484), c.depth);
        EXPECT_EQ(f.calls_to(kSave).size(), c.saves);

        // The native loader over its owner record.
        glue_fixture::World w;
        glue_fixture::World::install();
        platform::FrontendServiceCalls calls = platform::frontend_service_calls();
        calls.handle_virtual = [](void*, unsigned handle, unsigned slot) -> unsigned {
            if (slot == platform::screen_slot::kControl) return native_loader::control;
            if (slot != platform::screen_slot::kInit) return 0;
            const auto it = glue_fixture::World::current->init_answers.find(handle);
            return it == glue_fixture::World::current->init_answers.end() ? 1u : it->second;
        };
        platform::frontend_set_service_calls(&calls);
        native_loader::control = c.control;
        if (!c.pending) {
            w.s.loader.parts_loaded = 3;
            w.s.loader.parts_pending = 0;
        }
        w.s.loader.busy = c.busy ? 1 : 0;
        ASSERT_TRUE(w.s.sprites.bind_timing(71, {platform::FrontendSpriteTiming{}}));
        if (c.made) w.makes(0, kFirst);
        if (!c.opens) w.init_answers[kFirst] = 0;
        w.s.event.current_class = c.profile ? 0 : 0xFFFFFFFF;
        w.s.event.stage12.start_flags = 2;
        w.owner().puti(glue_fixture::ol::kListCount, c.count);
        w.put(glue_fixture::ol::kList, kListed);
        w.put(0, c.from);
        platform::native_event36_owner_call(&w.s, 0x445500, w.owner(), 0);
        platform::frontend_set_service_calls(nullptr);
        // The cases apart are the ones the frontend's twin rulings name.
        EXPECT_EQ(c.apart != nullptr,
                  test_support::frontend_rulings::loader_stage_two_into_a_listed_stage_three(c.from, c.count));
        EXPECT_EQ(w.word(0), c.apart != nullptr ? c.native_to : c.to);
        EXPECT_EQ(static_cast<std::uint32_t>(w.owner().i32(glue_fixture::ol::kStackDepth)), c.depth);
        EXPECT_EQ(w.s.service.calls[0x416420], c.saves);
        EXPECT_EQ(w.owner().i32(glue_fixture::ol::kListCount), c.control == 2 ? 0 : c.count);
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace
}  // namespace velora::test
