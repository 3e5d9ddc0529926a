// The welcome screen's call service and the title widgets' pause service,
// row by row over a context whose neighbours are recording fakes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frontend/frontend_glue.h"
#include "frontend/frontend_profiles.h"
#include "frontend/frontend_title_pause.h"
#include "install/retail_asset_store.h"
#include "runtime/event_control.h"
#include "runtime/event_metadata.h"
#include "runtime/native_runtime_context.h"
#include "runtime/object_records.h"
#include "runtime/race_services.h"
#include "runtime/service_hole.h"
#include "support/process.h"
#include "support/synthetic_install.h"

namespace {

using namespace velora::platform;
using velora::driving::Bytes;
using u32 = std::uint32_t;

// What the host's callbacks were given.
struct HostLog {
    // One entry is the three words given to the callback. They are the stack words of the welcome
    // call, so a start with 0, 30, 1 is logged as exactly that, and the first word is not the
    // address 0x401000.
    std::vector<std::vector<u32>> plays;
    std::vector<u32> stops;
    std::vector<u32> effects;
    // What record_effect returns. Setting it to false plays a host that has the callback but
    // refuses the effect.
    bool effect_answer = true;
};

bool record_play(void* user, u32 routine, u32 track, u32 loop) {
    static_cast<HostLog*>(user)->plays.push_back({routine, track, loop});
    return true;
}
bool record_stop(void* user, u32 routine) {
    static_cast<HostLog*>(user)->stops.push_back(routine);
    return true;
}
// The command is logged before the answer is given, so a refused effect still shows that the host
// was asked.
bool record_effect(void* user, u32 command) {
    auto* log = static_cast<HostLog*>(user);
    log->effects.push_back(command);
    return log->effect_answer;
}

// Owns a whole runtime context and works on the frontend state inside it. That state points back
// to its context, so a test that replaces context_ must set the pointer again. The service hole
// counts are shared beyond one fixture, which is why SetUp resets them.
class Frontend : public ::testing::Test {
protected:
    void SetUp() override {
        velora::driving::service_hole_reset_for_tests();
        state().context = context_.get();
    }
    NativeEventFunction36State& state() { return context_->frontend; }
    // A view into the state's own arena, built anew on each call. Writes through it change what
    // the services read, and a view taken earlier does not survive a replaced context.
    Bytes owner() { return Bytes(state().object_arena.data(), state().object_arena.size()); }
    // The callbacks keep the address of host_, which is a member of the fixture. Assigning a new
    // HostLog to it clears the log without breaking that address, but a new context needs this
    // call again.
    void attach_host() {
        context_->session.music = NativeFrontendMusic{&host_, record_play, record_stop};
        context_->session.effect = NativeFrontendEffect{&host_, record_effect};
    }
    unsigned welcome(unsigned routine, std::vector<u32> args = {}) {
        // The data pointer of an empty vector need not be null, so a call without arguments passes
        // null explicitly.
        return native_welcome_call(&state(), routine, args.empty() ? nullptr : args.data(), args.size());
    }

    std::unique_ptr<NativeRuntimeContext> context_ = std::make_unique<NativeRuntimeContext>();
    HostLog host_;
};

// --- The welcome call service ---------------------------------------------

TEST_F(Frontend, WelcomeMusicStartsAndStopsWithAndWithoutTheHostsCallbacks) {
    struct Row {
        const char* name;
        bool callbacks;
        unsigned routine;
        std::vector<u32> args;
        unsigned answer;
        std::vector<std::vector<u32>> plays;
        std::vector<u32> stops;
    };
    // A start or stop is served and counted even without callbacks; only the host's log stays
    // empty. A start with two words is refused before anything is counted. A stop without a word
    // passes 0 to the host, and 0x401050 stops the music but answers 0 where 0x401030 answers 1.
    const Row rows[] = {
        {"start", true, 0x401000, {0, 30, 1}, 1, {{0, 30, 1}}, {}},
        {"start without callbacks", false, 0x401000, {0, 30, 1}, 1, {}, {}},
        {"start without its three words", true, 0x401000, {0, 30}, 0, {}, {}},
        {"stop", true, 0x401030, {2}, 1, {}, {2}},
        {"stop without a word", true, 0x401030, {}, 1, {}, {0}},
        {"second stop", true, 0x401050, {3}, 0, {}, {3}},
        {"stop without callbacks", false, 0x401030, {2}, 1, {}, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A new context per row puts the counters back to their start, so the checks below can
        // expect exactly 0 or 1.
        context_ = std::make_unique<NativeRuntimeContext>();
        state().context = context_.get();
        host_ = HostLog{};
        if (r.callbacks) attach_host();
        EXPECT_EQ(welcome(r.routine, r.args), r.answer);
        EXPECT_EQ(host_.plays, r.plays);
        EXPECT_EQ(host_.stops, r.stops);
        const bool start = r.routine == 0x401000;
        // Only a start can fall short of its words here. The last track is the second argument, so
        // a served start leaves 30 and the other rows leave 0.
        const bool served = !(start && r.args.size() < 3);
        EXPECT_EQ(state().welcome.music_starts, start && served ? 1u : 0u);
        EXPECT_EQ(state().welcome.music_stops, start ? 0u : 1u);
        EXPECT_EQ(state().welcome.last_music_track, start && served ? r.args[1] : 0u);
    }
}

TEST_F(Frontend, WelcomeEffectWithoutACallbackOrRefusedBecomesTheMissingRoutine) {
    struct Row {
        const char* name;
        bool callback;
        bool answer;
        u32 missing;
    };
    const Row rows[] = {
        {"played", true, true, 0},
        {"refused by the host", true, false, 0x4249F0},
        {"no callback", false, true, 0x4249F0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The context is kept between these rows, so the callback and the missing word are set for
        // each row.
        context_->session.effect = r.callback ? NativeFrontendEffect{&host_, record_effect} : NativeFrontendEffect{};
        host_ = HostLog{};
        host_.effect_answer = r.answer;
        state().event.missing = 0;
        // The answer is 0 in all three rows. Only the missing word tells a played effect from a
        // refused one, and only the host's log tells a refusal from an absent callback.
        EXPECT_EQ(welcome(0x4249F0, {0x17}), 0u);
        EXPECT_EQ(state().event.missing, r.missing);
        EXPECT_EQ(host_.effects, r.callback ? std::vector<u32>{0x17} : std::vector<u32>{});
    }
    // Without a context there is no callback either.
    state().context = nullptr;
    state().event.missing = 0;
    EXPECT_EQ(welcome(0x4249F0, {0x17}), 0u);
    EXPECT_EQ(state().event.missing, 0x4249F0u);
}

TEST_F(Frontend, WelcomeSpriteIsCreatedAndReleased) {
    FrontendSpriteTiming timing;
    timing.frames = 10;
    // The number 0x20 is the upper half of the scene words 0x200001 and 0x200000 used below. The
    // scene 0x300000 has 0x30 there, which nothing has bound, so its creation ends in kNone.
    ASSERT_TRUE(state().sprites.bind_timing(0x20, {timing, timing}));
    const unsigned sprite = welcome(0x428320, {0x200001, 3, 1});
    ASSERT_NE(sprite, FrontendSprites::kNone);
    // A sprite number carries its group: divided by the group size it gives back 3, the second
    // argument of the creation.
    EXPECT_EQ(sprite / FrontendSprites::kGroupSize, 3u);
    // The service remembers one sprite as two words, the scene and then the sprite number. The
    // number decides later whether a release concerns the welcome sprite.
    EXPECT_EQ(state().welcome.welcome_sprite[0], 0x200001u);
    EXPECT_EQ(state().welcome.welcome_sprite[1], sprite);
    ASSERT_NE(state().sprites.get(sprite), nullptr);
    EXPECT_EQ(state().sprites.get(sprite)->in_use, 1);

    // Releasing another sprite keeps the welcome sprite's words.
    const unsigned other = state().sprites.create(0x200000, 4, 1, -1, -1, false, 0);
    ASSERT_NE(other, FrontendSprites::kNone);
    EXPECT_EQ(welcome(0x4285A0, {other}), 0u);
    EXPECT_EQ(state().sprites.get(other)->in_use, 0);
    EXPECT_EQ(state().welcome.welcome_sprite[1], sprite);

    // This number matches the remembered one, so the release also clears both words. The release
    // before it freed its sprite and left them alone.
    EXPECT_EQ(welcome(0x4285A0, {sprite}), 0u);
    EXPECT_EQ(state().sprites.get(sprite)->in_use, 0);
    EXPECT_EQ(state().welcome.welcome_sprite[0], 0u);
    EXPECT_EQ(state().welcome.welcome_sprite[1], 0u);

    // A scene no bank holds gives no sprite.
    EXPECT_EQ(welcome(0x428320, {0x300000, 3, 1}), FrontendSprites::kNone);
}

TEST_F(Frontend, WelcomeActionQueriesFollowTheRequestedAction) {
    struct Row {
        int action;
        unsigned routine;
        u32 argument;
        unsigned answer;
    };
    // Each routine answers its own argument for one pair only: 0x4536C0 gives 1 for action 0 with
    // argument 1, and 0x4536F0 gives 2 for action 1 with argument 2. With action -1 both answer 0.
    const Row rows[] = {
        {0, 0x4536C0, 1, 1}, {0, 0x4536C0, 2, 0}, {1, 0x4536C0, 1, 0}, {-1, 0x4536C0, 1, 0},
        {1, 0x4536F0, 2, 2}, {1, 0x4536F0, 1, 0}, {0, 0x4536F0, 2, 0}, {-1, 0x4536F0, 2, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << std::hex << r.routine << " action " << r.action << " arg " << r.argument);
        state().event.requested_action = r.action;
        EXPECT_EQ(welcome(r.routine, {r.argument}), r.answer);
    }
}

TEST_F(Frontend, WelcomeOwnerRowsAndStateWord) {
    // The word is stored unchanged, all 32 bits of it, and the set is counted separately, so
    // storing an equal value again could still be noticed.
    EXPECT_EQ(welcome(0x414790, {0xFFFFFFFF}), 0u);
    EXPECT_EQ(state().welcome.welcome_state, 0xFFFFFFFFu);
    EXPECT_EQ(state().welcome.welcome_state_sets, 1u);

    // The depth selects the entry in two byte arrays of the owner, at 545 and 577. Depth 3 gives
    // bytes 548 and 580. The second word, 0x101, is cut to its low byte and stored as 1.
    owner().data[velora::driving::owner_layout::kPairDepth] = 3;
    EXPECT_EQ(welcome(0x442F20, {1, 0x101}), 0u);
    EXPECT_EQ(owner().data[545 + 3], 1);
    EXPECT_EQ(owner().data[577 + 3], 1) << "the byte of the second word";

    EXPECT_EQ(welcome(0x4413F0, {1}), 0u);
    EXPECT_EQ(owner().data[velora::driving::owner_layout::kStatusActive], 1);
    EXPECT_EQ(welcome(0x4413F0, {0}), 0u);
    EXPECT_EQ(owner().data[velora::driving::owner_layout::kStatusActive], 0);

    // An address the service does not know answers 0, whatever words come with it.
    EXPECT_EQ(welcome(0x123456, {1, 2, 3}), 0u);
}

// Saves `licence` as licence 0 of `folder` with the common block naming it.
void save_licence(const std::string& folder, std::uint8_t seed) {
    auto p = std::make_unique<FrontendProfiles>();
    frontend_profiles_start(*p);
    frontend_profiles_initialize_bank_4162d0(*p, {1, 2, 3, 4});
    // The first word of the common block names the current licence, here number 0.
    Bytes::store32(p->common.data(), 0);
    // The bytes count up from the seed and wrap at 256, so byte 0 of the licence equals the seed
    // and identifies the file when it is read back. The flags byte is set after this loop, which
    // would otherwise overwrite it.
    for (std::size_t i = 0; i < p->active.size(); ++i) p->active[i] = static_cast<std::uint8_t>(seed + i);
    p->active[kLicenseFlagsOffset] = 1;
    // The folder has to exist before the two saves. A failed assertion below returns from this
    // helper only, and the calling test goes on.
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(frontend_profiles_save_416420(*p, folder));
    ASSERT_TRUE(frontend_profiles_save_common_4164d0(*p, folder));
}

TEST_F(Frontend, WelcomeReloadOfTheProfilesAnswers) {
    velora::test_support::TempDir saves("vlr-welcome-");
    struct Row {
        const char* name;
        bool folder;
        bool saved;
        std::uint8_t reloaded;
        u32 loaded_before;
        unsigned answer;
        u32 loaded_after;
    };
    // The answer follows the number of loaded profiles after the call: 1 if there are some, 21 if
    // there are none. Without a store or folder the old count stays, so 2 gives 1. An empty folder
    // is read and turns 5 into 0. The last row has a saved licence, but its reloaded mark prevents
    // the read, so the count stays 0.
    const Row rows[] = {
        {"no store, no folder, nothing loaded", false, false, 0, 0, 21, 0},
        {"no store, no folder, profiles loaded", false, false, 0, 2, 1, 2},
        {"an empty folder", true, false, 0, 5, 21, 0},
        {"a folder with a licence", true, true, 0, 0, 1, 1},
        {"already reloaded since the screen opened", true, true, 1, 0, 21, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        context_ = std::make_unique<NativeRuntimeContext>();
        state().context = context_.get();
        // The row's position in the array names its folder, so a licence saved for one row is not
        // found by another. This works because r refers to the array element itself and is not a
        // copy.
        const std::string folder = saves.file(std::to_string(&r - rows));
        if (r.folder) state().save_folder = folder;
        if (r.saved) save_licence(folder, 40);
        state().welcome.profiles_reloaded = r.reloaded;
        state().welcome.profiles_loaded = r.loaded_before;
        EXPECT_EQ(welcome(0x416380), r.answer);
        EXPECT_EQ(state().welcome.profiles_loaded, r.loaded_after);
        // These words change only when the folder was really read, which needs both a folder and a
        // clear reloaded mark. The result word then equals the new count, and the flags byte is 1
        // only where a licence had been saved.
        if (r.folder && r.reloaded == 0) {
            EXPECT_EQ(state().welcome.profiles_reloaded, 1);
            EXPECT_EQ(state().welcome.profile_load_result, r.loaded_after);
            EXPECT_EQ(state().profiles.licences[0][kLicenseFlagsOffset], r.saved ? 1 : 0);
        }
    }
}

TEST_F(Frontend, WelcomeReloadWithoutASaveFolderReadsTheInstallationsSaveGame) {
    velora::test_support::OpenedInstall install;
    save_licence(install.install.path("SaveGame"), 9);
    state().retail_store = &install.store;
    EXPECT_EQ(welcome(0x416380), 1u);
    EXPECT_EQ(state().welcome.profiles_loaded, 1u);
    // Byte 0 equals the seed 9, so the licence came from the SaveGame folder written above.
    EXPECT_EQ(state().profiles.licences[0][0], 9);
    // Once per opening of the screen: a second call reads nothing.
    const u32 queried = state().profiles.queried;
    EXPECT_EQ(welcome(0x416380), 1u);
    EXPECT_EQ(state().profiles.queried, queried);
}

// Each welcome routine that reads stack words, called one word short or
// with its count but no words, answers 0 and changes nothing.
TEST_F(Frontend, WelcomeRoutinesShortOfTheirWordsDoNothing) {
    struct Case {
        u32 routine;
        std::size_t words;
    };
    // The second number is how many words the routine needs. The stop routines are not in this
    // table, because a stop without a word is served with 0.
    const Case cases[] = {{0x401000, 3}, {0x414790, 1}, {0x4249F0, 1}, {0x428320, 3},
                          {0x4285A0, 1}, {0x4413F0, 1}, {0x442F20, 2}, {0x4536C0, 1}, {0x4536F0, 1}};
    attach_host();
    // Action 0 with argument 1 would make 0x4536C0 answer 1, so a 0 from it below comes from the
    // absent words and not from the action.
    state().event.requested_action = 0;
    for (const Case& c : cases) {
        const std::vector<u32> args(c.words, 1);
        // Copies of the arena and the words, taken anew for each routine, so that a change is
        // blamed on the routine that made it.
        const auto owner_before = state().object_arena;
        const NativeFrontendWelcomeWords words_before = state().welcome;
        state().event.missing = 0;
        // The pointer is valid but the count is one too low. For a routine of one word that means
        // a count of 0. The next call turns this round, with the full count and a null pointer, so
        // both have to be checked.
        EXPECT_EQ(native_welcome_call(&state(), c.routine, args.data(), c.words - 1), 0u) << std::hex << c.routine;
        EXPECT_EQ(native_welcome_call(&state(), c.routine, nullptr, c.words), 0u) << std::hex << c.routine;
        EXPECT_EQ(state().welcome.music_starts, words_before.music_starts) << std::hex << c.routine;
        EXPECT_EQ(state().welcome.welcome_state_sets, words_before.welcome_state_sets) << std::hex << c.routine;
        EXPECT_EQ(state().welcome.welcome_sprite[1], words_before.welcome_sprite[1]) << std::hex << c.routine;
        // The effect routine must not report itself as missing here: a short call ends before the
        // host's callback is looked at.
        EXPECT_EQ(state().event.missing, 0u) << std::hex << c.routine;
        EXPECT_TRUE(state().object_arena == owner_before) << std::hex << c.routine;
    }
    EXPECT_TRUE(host_.plays.empty());
    EXPECT_TRUE(host_.effects.empty());
    // With their words the two action questions answer.
    EXPECT_EQ(welcome(0x4536C0, {1}), 1u);
    state().event.requested_action = 1;
    EXPECT_EQ(welcome(0x4536F0, {2}), 2u);
    EXPECT_EQ(welcome(0x4536F0, {1}), 0u);
}

TEST_F(Frontend, NullStatesAnswerZero) {
    const u32 args[3] = {0, 30, 1};
    EXPECT_EQ(native_welcome_call(nullptr, 0x401000, args, 3), 0u);
    // Starts at 7 to show that the service clears the output even when there is no state to work
    // on.
    unsigned out = 7;
    EXPECT_EQ(native_title_pause_service(nullptr, 0x440DE0, 1, 0, out), 0u);
    EXPECT_EQ(out, 0u);
}

// --- The title pause service ----------------------------------------------

// Recording neighbours of the pause service.
struct Neighbours {
    std::vector<std::string> log;
    unsigned owner_answer = 1;
    // A fixed value lets a test see which part of the answer is kept, while the running count
    // shows how often the owner was asked.
    unsigned owner_result = 0;  // 0: count the calls
    unsigned owner_calls = 0;
    unsigned network_answer = 1;
    u32 session = 0;
    std::uint8_t leave_byte = 0;
    std::uint8_t session_byte5 = 0;
    // Neither 0 nor 1, so a routine that passes the race manager's answer through can be told from
    // one that reduces it to 1.
    unsigned race_answer = 5;
    u32 race_out = 0x77;
    std::uint8_t race_end_byte = 0x5A;
};
// The fakes capture nothing, so they reach the running test's Neighbours through this pointer.
// Pause sets it in SetUp and clears it in TearDown, and the fakes may be called only in between.
Neighbours* g_n = nullptr;

// Lower case without a prefix or leading zeros. The expected log lines are written the same way,
// so "14" in a log is the value 20.
std::string hex(u32 v) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", v);
    return text;
}

TitlePauseCalls fakes() {
    TitlePauseCalls c;
    c.owner_call = [](NativeRuntimeContext&, unsigned routine, unsigned self, const unsigned* args, unsigned long count,
                      unsigned& out) -> unsigned {
        // A log line is the neighbour, the routine, the object it is called on and then the
        // arguments, all in hex. Keeping one log for all neighbours lets a test check the order
        // across them.
        std::string line = "owner " + hex(routine) + " " + hex(self);
        for (unsigned long i = 0; i < count; ++i) line += " " + hex(args[i]);
        g_n->log.push_back(line);
        g_n->owner_calls += 1;
        // The counter has already gone up, so the first call gives 1. The output is written even
        // when the owner is set to refuse, which shows whether the service drops it.
        out = g_n->owner_result != 0 ? g_n->owner_result : g_n->owner_calls;
        return g_n->owner_answer;
    };
    c.network_invoke = [](NativeRuntimeContext&, u32 routine, u32 self, const u32* args, unsigned long count,
                          u32& out) -> unsigned {
        std::string line = "network " + hex(routine) + " " + hex(self);
        for (unsigned long i = 0; i < count; ++i) line += " " + hex(args[i]);
        g_n->log.push_back(line);
        out = 0x44;
        return g_n->network_answer;
    };
    // A small picture of the game's memory: 0x7D68AC holds the session, the session's first word
    // points to a table at 0x600000, and the word 4 bytes into that table is 0x456789. A call
    // through the session therefore appears in the log as routine 456789.
    c.network_u32 = [](u32 address) -> u32 {
        if (address == 0x7D68AC) return g_n->session;
        if (g_n->session != 0 && address == g_n->session) return 0x600000;  // its virtual table
        if (address == 0x600004) return 0x456789;
        return 0;
    };
    c.network_u8 = [](u32 address) -> std::uint8_t {
        if (address == 0x830C00) return g_n->leave_byte;
        // The address is relative to the session, so the byte is found only while a session is
        // set. Without one, the fake answers 0.
        if (g_n->session != 0 && address == g_n->session + 5) return g_n->session_byte5;
        return 0;
    };
    c.network_put32 = [](u32 address, u32 value) { g_n->log.push_back("put " + hex(address) + " " + hex(value)); };
    c.race_manager_call = [](NativeRuntimeContext&, u32 routine, const u32* args, unsigned long count, u32& out,
                             bool mapped) -> unsigned {
        std::string line = "race " + hex(routine);
        for (unsigned long i = 0; i < count; ++i) line += " " + hex(args[i]);
        // The word is added only when the flag is set, so the plain race lines expected below also
        // say that the call was not a mapped one.
        if (mapped) line += " mapped";
        g_n->log.push_back(line);
        out = g_n->race_out;
        return g_n->race_answer;
    };
    c.race_end_byte = [](NativeRuntimeContext&, u32 address, std::uint8_t& out) {
        g_n->log.push_back("race end " + hex(address));
        out = g_n->race_end_byte;
        return true;
    };
    return c;
}

// Adds the recording neighbours to the Frontend fixture. The base SetUp runs first because it
// connects the state to its context. Each test has its own call table in calls_ and may remove or
// replace entries before it calls pause.
class Pause : public Frontend {
protected:
    void SetUp() override {
        Frontend::SetUp();
        g_n = &n_;
    }
    void TearDown() override { g_n = nullptr; }
    unsigned pause(unsigned routine, unsigned index, unsigned value, unsigned& out) {
        return title_pause_service(&state(), routine, index, value, out, calls_);
    }
    Neighbours n_;
    TitlePauseCalls calls_ = fakes();
};

TEST_F(Pause, WithoutAContextOnlyTheTokenAndTheSaveServe) {
    state().context = nullptr;
    struct Row {
        unsigned routine;
        unsigned answer;
    };
    // Only two routines can work without the context. 0x440DE0 stores the index, here 13, as the
    // object token in the owner, and 0x416420 still answers 1. The others answer 0, and out goes
    // from 9 to 0 in all rows.
    const Row rows[] = {{0x440DE0, 1}, {0x416420, 1}, {0x43F860, 0}, {0x440A10, 0}, {0x450230, 0}, {0x4505D0, 0},
                        {0x456E10, 0}, {0x4857C0, 0}, {0x4964B0, 0}, {0x4D7C9A, 0}, {0x4D7D05, 0}, {0x4EDCE0, 0},
                        {0x4EEF20, 0}, {0x123456, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(hex(r.routine));
        unsigned out = 9;
        EXPECT_EQ(pause(r.routine, 13, 0, out), r.answer);
        EXPECT_EQ(out, 0u);
    }
    EXPECT_EQ(owner().u32(velora::driving::kObjectToken), 13u);
    EXPECT_TRUE(n_.log.empty());
}

// Each neighbour a routine needs, taken away: the routine is refused (0)
// and calls none of the others; the race-end byte without its reader is
// served as 0, and the session check without the network reads the game's
// own byte.
TEST_F(Pause, EachMissingNeighbourRefusesTheRoutineThatNeedsIt) {
    struct Row {
        const char* name;
        unsigned routine;
        void (*remove)(TitlePauseCalls&);
    };
    const Row rows[] = {
        {"leave check without the guest byte", 0x4D7C9A, [](TitlePauseCalls& c) { c.network_u8 = nullptr; }},
        {"leave check without the owner", 0x4D7C9A, [](TitlePauseCalls& c) { c.owner_call = nullptr; }},
        {"network leave without the owner", 0x4D7D05, [](TitlePauseCalls& c) { c.owner_call = nullptr; }},
        {"network leave without the network", 0x4D7D05, [](TitlePauseCalls& c) { c.network_invoke = nullptr; }},
        {"network leave without the words", 0x4D7D05, [](TitlePauseCalls& c) { c.network_u32 = nullptr; }},
        {"network leave without the bytes", 0x4D7D05, [](TitlePauseCalls& c) { c.network_u8 = nullptr; }},
        {"network leave without the writes", 0x4D7D05, [](TitlePauseCalls& c) { c.network_put32 = nullptr; }},
        {"network leave without the race", 0x4D7D05, [](TitlePauseCalls& c) { c.race_manager_call = nullptr; }},
        {"race query without the race", 0x450230, [](TitlePauseCalls& c) { c.race_manager_call = nullptr; }},
        {"race state without the race", 0x4505D0, [](TitlePauseCalls& c) { c.race_manager_call = nullptr; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A full table again for each row, so that exactly one neighbour is gone at a time.
        calls_ = fakes();
        r.remove(calls_);
        n_.log.clear();
        unsigned out = 9;
        EXPECT_EQ(pause(r.routine, 3, 0, out), 0u);
        EXPECT_EQ(out, 0u);
        // The network leave uses the race manager last, yet its row also expects an empty log, so
        // all the neighbours must be checked before the first is called. The streamed log line is
        // evaluated only when the check fails, which is when the log has a first entry.
        EXPECT_TRUE(n_.log.empty()) << n_.log.front();
    }
    // A refused session call stops the network leave before the race.
    calls_ = fakes();
    // Both the session and its byte 5 must be set, or the leave would skip the session call that
    // is to be refused.
    n_.session = 0x98A650;
    n_.session_byte5 = 1;
    n_.log.clear();
    unsigned out = 0;
    // Accepts the first network call, 0x454220, and refuses the later one. This fake logs the
    // routine alone, so the last line is just "network 456789", and no race line follows it.
    calls_.network_invoke = [](NativeRuntimeContext&, u32 routine, u32, const u32*, unsigned long, u32&) -> unsigned {
        g_n->log.push_back("network " + hex(routine));
        return routine == 0x454220 ? 1u : 0u;
    };
    EXPECT_EQ(pause(0x4D7D05, 0, 0, out), 0u);
    EXPECT_EQ(n_.log.back(), "network 456789");
    // The session check without the network's words: the game's byte 0 lets
    // the title go; without the network call, a session refuses.
    calls_ = fakes();
    // Without the word reader no session can be seen, so the check falls back on the game's byte
    // and answers its opposite: 0 gives 1, and 1 gives 0.
    calls_.network_u32 = nullptr;
    context_->words.game_byte_456e10 = 0;
    EXPECT_EQ(pause(0x456E10, 0, 0, out), 1u);
    context_->words.game_byte_456e10 = 1;
    EXPECT_EQ(pause(0x456E10, 0, 0, out), 0u);
    calls_ = fakes();
    calls_.network_invoke = nullptr;
    n_.session = 0x98A650;
    EXPECT_EQ(pause(0x456E10, 0, 0, out), 0u);
}

TEST_F(Pause, GameWordsEventsAndTheRaceEnd) {
    unsigned out = 0;
    context_->words.game_byte_43f870 = 0x21;
    EXPECT_EQ(pause(0x43F860, 0, 0, out), 1u);
    EXPECT_EQ(out, 0x21u);

    // Index and value are a first slot and a count, so 20 and 3 suspend slots 20, 21 and 22. Slots
    // 19 and 23 are tested to catch a range that is one too wide at either end.
    EXPECT_EQ(pause(0x440A10, 20, 3, out), 1u);
    for (u32 slot : {19u, 20u, 22u, 23u})
        EXPECT_EQ(velora::driving::check_event_suspend_440a50(context_->events, slot) != 0, slot >= 20 && slot < 23)
            << slot;

    EXPECT_EQ(pause(0x4EDCE0, 0x31, 0, out), 1u);
    EXPECT_EQ(native_race_end_word(*context_, 0x4EDCE0), 0x31u);

    // The race manager: 0x450230 answers its result bit, 0x4505D0 its result.
    EXPECT_EQ(pause(0x450230, 4, 0, out), 1u);
    EXPECT_EQ(out, 0x77u);
    EXPECT_EQ(pause(0x4505D0, 4, 0, out), 5u);
    n_.race_answer = 0;
    EXPECT_EQ(pause(0x450230, 4, 0, out), 0u);
    EXPECT_EQ(n_.log, (std::vector<std::string>{"race 450230 4", "race 4505d0", "race 450230 4"}));
}

TEST_F(Pause, SessionQueryAndCameraReset) {
    unsigned out = 0;
    // No session: bit 0 of the context's byte.
    context_->words.game_byte_456e10 = 2;
    EXPECT_EQ(pause(0x456E10, 0, 0, out), 1u);
    context_->words.game_byte_456e10 = 3;
    EXPECT_EQ(pause(0x456E10, 0, 0, out), 0u);
    EXPECT_TRUE(n_.log.empty());
    // A session: the network play answers.
    n_.session = 0x7000000;
    EXPECT_EQ(pause(0x456E10, 0, 0, out), 1u);
    EXPECT_EQ(out, 0x44u);
    EXPECT_EQ(n_.log, (std::vector<std::string>{"network 456e10 0"}));

    // Without a reset callback the routine still answers 1 and is counted as a service hole. Once
    // the callback is there it runs instead, and the count stays at 1.
    EXPECT_EQ(pause(0x4857C0, 0, 0, out), 1u);
    EXPECT_EQ(velora::driving::service_hole_count("native_title_pause_service", "c.camera_reset_4857c0"), 1u);
    int resets = 0;
    context_->camera_reset = [&] { ++resets; };
    EXPECT_EQ(pause(0x4857C0, 0, 0, out), 1u);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(velora::driving::service_hole_count("native_title_pause_service", "c.camera_reset_4857c0"), 1u);
}

TEST_F(Pause, LanRecordByteOnlyInsideItsBlock) {
    struct Row {
        const char* name;
        u32 address;
        bool race_end;
        unsigned answer;
        unsigned out;
        bool asked;
    };
    // The block runs from 0x84A1D8 to 0x84A9CF, which is 2040 bytes. An address of 0 is served as
    // 0 without a read. The last row uses an address outside the block and still answers 1, so the
    // absence of a race end is looked at before the address.
    const Row rows[] = {
        {"first byte", 0x84A1D8, true, 1, 0x5A, true},
        {"last byte", 0x84A9CF, true, 1, 0x5A, true},
        {"one past the block", 0x84A9D0, true, 0, 0, false},
        {"one before the block", 0x84A1D7, true, 0, 0, false},
        {"no address word", 0, true, 1, 0, false},
        {"no race end", 0x84A9D0, false, 1, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The previous row may have made a race end, and the row without one needs it gone.
        context_->race_end.reset();
        if (r.race_end) (void)native_race_end_word(*context_, 0x4EDCE0);  // makes the race end
        ASSERT_EQ(context_->race_end != nullptr, r.race_end);
        context_->words.address_4964b0 = r.address;
        n_.log.clear();
        unsigned out = 0;
        EXPECT_EQ(pause(0x4964B0, 0, 0, out), r.answer);
        EXPECT_EQ(out, r.out);
        EXPECT_EQ(n_.log.size(), r.asked ? 1u : 0u);
    }
}

TEST_F(Pause, LoweringTheRatingReranksTheLicence) {
    // The thresholds become 100, 200 and so on up to 2400, so the expected rank is the number of
    // full hundreds in the stored rating.
    for (int i = 0; i < 24; ++i) {
        const float t = 100.0f * static_cast<float>(i + 1);
        std::memcpy(RatingThresholds4eee60.data() + 4 * i, &t, 4);
    }
    // A view into the active licence itself: the rating is the float at 0 and the rank the integer
    // at 8. What the service stores is read back through the same view.
    const Bytes block(state().profiles.active.data() + 272, 12);
    struct Row {
        const char* name;
        u32 owner_word;
        float rating;
        int steps;
        float stored;
        std::int32_t rank;
    };
    // One step takes 32 off the rating. From 250, two steps give 186, which has passed only the
    // threshold 100, so the rank is 1. From 232, one step lands exactly on 200, which counts as
    // reached and gives rank 2. From 10, the result would be -22 and is held at 0.
    const Row rows[] = {
        {"two steps", 1, 250.0f, 2, 186.0f, 1},
        {"down onto a threshold takes the next rank", 1, 232.0f, 1, 200.0f, 2},
        {"clamped at zero", 1, 10.0f, 1, 0.0f, 0},
        {"a rating of -3.0 becomes 0.0", 1, -3.0f, 0, 0.0f, 0},
        {"a negative step raises it", 1, 90.0f, -1, 122.0f, 1},
        {"only while the owner word is 1", 2, 250.0f, 2, 250.0f, 99},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        owner().put32(8, r.owner_word);
        block.putf(0, r.rating);
        // With 24 thresholds no computed rank can be 99, so finding it afterwards means the rank
        // was left alone.
        block.puti(8, 99);
        unsigned out = 5;
        // The step count travels as an unsigned word. The row with -1 passes it through the cast,
        // and the service must read it as signed to raise 90 to 122.
        EXPECT_EQ(pause(0x4EEF20, static_cast<unsigned>(r.steps), 0, out), 1u);
        EXPECT_EQ(out, 0u);
        EXPECT_EQ(block.f32(0), r.stored);
        // Zero and negative zero compare equal, so the check above cannot tell them apart. The
        // clamp has to leave a positive zero in the licence.
        EXPECT_FALSE(std::signbit(block.f32(0)));
        EXPECT_EQ(block.i32(8), r.rank);
    }
}

TEST_F(Pause, LeaveCheck) {
    unsigned out = 0;
    n_.leave_byte = 1;
    EXPECT_EQ(pause(0x4D7C9A, 0, 0, out), 1u);
    EXPECT_EQ(out, 1u);
    EXPECT_TRUE(n_.log.empty()) << "asked for already: the owner is not asked";

    n_.leave_byte = 0;
    n_.owner_result = 0x1234;
    EXPECT_EQ(pause(0x4D7C9A, 0, 0, out), 1u);
    EXPECT_EQ(out, 0x34u) << "the low byte of the owner's answer";
    EXPECT_EQ(n_.log, (std::vector<std::string>{"owner 441260 ef00000"}));

    // The fake still writes 0x1234 to its output, so the 0 expected in out shows that a refused
    // answer is dropped.
    n_.owner_answer = 0;
    EXPECT_EQ(pause(0x4D7C9A, 0, 0, out), 0u);
    EXPECT_EQ(out, 0u);
}

TEST_F(Pause, LeaveForTheNetworkGame) {
    struct Row {
        const char* name;
        unsigned owner_answer;
        unsigned network_answer;
        u32 session;
        std::uint8_t byte5;
        unsigned answer;
        std::vector<std::string> log;
    };
    // The order is fixed: the owner, the first network call, the write of 0x14, the session call
    // if there is one, and the race manager last. The session call needs both a session and its
    // byte 5, so the first two rows have the same log. A refusal ends the sequence at once, and
    // nothing after it is logged.
    const Row rows[] = {
        {"no session", 1, 1, 0, 0, 1,
         {"owner 444b20 ef00000 0 1 0", "network 454220 0 1", "put 7d68d8 14", "race 450230 7"}},
        {"a session whose byte 5 is clear", 1, 1, 0x7000000, 0, 1,
         {"owner 444b20 ef00000 0 1 0", "network 454220 0 1", "put 7d68d8 14", "race 450230 7"}},
        {"an open session", 1, 1, 0x7000000, 1, 1,
         {"owner 444b20 ef00000 0 1 0", "network 454220 0 1", "put 7d68d8 14", "network 456789 7000000 0",
          "race 450230 7"}},
        {"the owner refuses", 0, 1, 0, 0, 0, {"owner 444b20 ef00000 0 1 0"}},
        {"the network refuses", 1, 0, 0, 0, 0, {"owner 444b20 ef00000 0 1 0", "network 454220 0 1"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Assigned in place, so g_n still points at the object while its log and answers start
        // again.
        n_ = Neighbours{};
        n_.owner_answer = r.owner_answer;
        n_.network_answer = r.network_answer;
        n_.session = r.session;
        n_.session_byte5 = r.byte5;
        unsigned out = 0;
        EXPECT_EQ(pause(0x4D7D05, 0, 0, out), r.answer);
        EXPECT_EQ(n_.log, r.log);
        // A full leave ends with the race manager's 0x77, which replaces the outputs of the
        // earlier calls. After a refusal out is 0, although the owner's fake had already written a
        // value.
        EXPECT_EQ(out, r.answer != 0 ? 0x77u : 0u);
    }
}

TEST_F(Pause, SavingTheActiveLicenceWithoutOwnersStillServes) {
    unsigned out = 0;
    // States the condition of the test: the context is there, but it has no licence owners to save
    // through.
    ASSERT_EQ(context_->session.license_owners, nullptr);
    EXPECT_EQ(pause(0x416420, 0, 0, out), 1u);
}

// Runs only in a child started by LeaveDebug.PrintedOnTheFirstAndEverySixtiethCall.
TEST_F(Pause, LeaveDebugChild) {
    if (std::getenv("VLR_LEAVE_DEBUG_CHILD") == nullptr) GTEST_SKIP() << "child of LeaveDebug";
    // The leave byte is 0, so each call asks the owner, whose answer is the running count. 125
    // calls reach the printing calls 1, 61 and 121 and stop before the next one, 181. The count
    // also stays below 256, so the low byte still shows it whole.
    for (int i = 0; i < 125; ++i) {
        unsigned out = 0;
        ASSERT_EQ(pause(0x4D7C9A, 0, 0, out), 1u);
    }
    std::fflush(stdout);
}

// The calls run in a child process, so that each half of the test chooses its own environment and
// the counting starts from the beginning. The filter makes the child run only the Pause test
// above.
TEST(LeaveDebug, PrintedOnTheFirstAndEverySixtiethCall) {
    using velora::test_support::run_process;
    using velora::test_support::self_exe;
    const auto on = run_process({self_exe(), "--gtest_filter=Pause.LeaveDebugChild"},
                                {"VLR_LEAVE_DEBUG=1", "VLR_LEAVE_DEBUG_CHILD=1"});
    ASSERT_EQ(on.exit_code, 0) << on.output;
    std::vector<std::string> lines;
    // Cuts the output from each mark to the end of its line, which leaves out the test framework's
    // own text. If the last line has no newline, the length becomes very large and substr stops at
    // the end of the text.
    for (std::size_t at = on.output.find("[leave]"); at != std::string::npos; at = on.output.find("[leave]", at + 1))
        lines.push_back(on.output.substr(at, on.output.find('\n', at) - at));
    // The number after 441260 is the owner fake's count, so the lines themselves show on which
    // calls they were printed.
    EXPECT_EQ(lines, (std::vector<std::string>{"[leave] 830c00=0 441260=1", "[leave] 830c00=0 441260=61",
                                               "[leave] 830c00=0 441260=121"}));

    // The child variable is still set, so the 125 calls do run, and the absence of lines comes
    // from the debug variable and not from a skipped test.
    const auto off = run_process({self_exe(), "--gtest_filter=Pause.LeaveDebugChild"}, {"VLR_LEAVE_DEBUG_CHILD=1"},
                                 {"VLR_LEAVE_DEBUG"});
    ASSERT_EQ(off.exit_code, 0) << off.output;
    EXPECT_EQ(off.output.find("[leave]"), std::string::npos);
}

}  // namespace
