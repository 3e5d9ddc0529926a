// The music select run slot by slot: its object after construct and init,
// the intro, browsing with the preview and the lock icon, the group switch,
// the random pick, the ways out and the order of the music hooks, the
// failures with their addresses, and a byte view error that passes through
// the slot without touching the fault.
#include "frontend/frontend_music.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "tests/frontend/screen_services_fixture.h"

// Its own namespace, so that the file shares a unity batch with the others.
namespace {
namespace VLR_UNITY_ID {

namespace {

using namespace velora::platform;
using velora::screen_fixture::buttons;
using velora::screen_fixture::Hook;
using velora::screen_fixture::HookEvent;
using velora::screen_fixture::ScreenServices;
using velora::screen_fixture::word_at;
using u32 = std::uint32_t;
namespace mo = music_object;
namespace fx = velora::screen_fixture;

// Float arguments travel through the word log as raw bits, so expected 1.0f values are compared as
// their bit pattern instead of being converted to an integer.
constexpr u32 kOne = std::bit_cast<u32>(1.0f);
// Doubles as the handle of a resource with nothing shown, which is what lock_shown() and the
// release checks look for, and as the filler in the hint words.
constexpr u32 kNone = 0xFFFFFFFF;
constexpr u32 kSwitch = 0x2000;  // second button word
constexpr u32 kRandom = 0x10;    // second button word

// One simulated machine for the screen. The object, selection, licence, seed and owner bytes live
// on between calls, while the services are rebuilt by call() for each slot. The base supplies the
// scripted answers and the log of what the slot asked for.
struct Rig : ScreenServices {
    FrontendMusic state;
    FrontendMusicServices services;
    // Unlock bits start at byte 40 of this block. All zero means that only the tracks needing no
    // bit are open.
    std::vector<std::uint8_t> licence = std::vector<std::uint8_t>(kMusicLicenceSize, 0);
    // Bytes 0, 2 and 4 hold the 16-bit highlights of groups 0, 1 and 2, byte 6 the current group,
    // and byte 8 the chosen track.
    std::array<std::uint8_t, music_selection::kSize> selection{};
    u32 seed = 1;
    // Takes away both hooks. It is read in call(), so setting it after start() affects the next
    // slot only.
    bool hooks_missing = false;
    bool play_missing = false;  // the stop hook alone

    // 0xEE is no track number, as the tracks end at 27, so a test can tell that no choice was
    // written from a choice of track 0.
    Rig() { selection[8] = 0xEE; }

    // Refusals, scripts and logged calls are matched by address, so this has to point into the
    // live object and not into a copy.
    const std::uint8_t* res(std::size_t at) const { return state.object.data() + at; }
    u32 word(std::size_t at) const { return word_at(state.object.data(), at); }
    std::int16_t highlight(int group) const {
        std::int16_t v;
        std::memcpy(&v, selection.data() + 2 * group, 2);
        return v;
    }
    void set_highlight(int group, std::int16_t item) { std::memcpy(selection.data() + 2 * group, &item, 2); }
    std::int16_t group() const {
        std::int16_t v;
        std::memcpy(&v, selection.data() + 6, 2);
        return v;
    }
    void set_group(std::int16_t g) { std::memcpy(selection.data() + 6, &g, 2); }
    // Bit 172 lands in byte 40 + 21 = 61 with mask 1 << 4, because 172 = 21 x 8 + 4. Bits are only
    // ever set here, so relocking a track needs a new Rig.
    void unlock(u32 bit) { licence[40 + bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8)); }
    void unlock_all() {
        // Tracks 0 to 6 are open without a bit, so the loop covers tracks 7 to 27, which are bits
        // 172 to 192.
        for (u32 i = 7; i < 28; ++i) unlock(165 + i);
    }

    // What the runtime's entry builds for one call.
    FrontendMusicServices& call() {
        fresh();
        // Starting from an empty value keeps a fault_out or a removed pointer of the previous call
        // from leaking into this one.
        services = FrontendMusicServices{};
        services.ui = &ui;
        services.route = &route;
        services.owner = owner.data();
        services.owner_size = owner.size();
        services.notify = &notify;
        services.licence = licence.data();
        services.input = next_input();
        services.last_action = &last_action;
        services.selection = selection.data();
        services.seed = &seed;
        // Derived from the input taken a few lines above, so it must stay after that assignment.
        // Otherwise the random button would be read from an empty snapshot.
        services.random = (services.input.second & kRandom) != 0 ? 1 : 0;
        services.step = step;
        // The hooks are static functions of ScreenServices, so the context handed to them is that
        // base part of the Rig, made explicit by the cast.
        services.hooks = {static_cast<ScreenServices*>(this), &ScreenServices::play_hook, &ScreenServices::stop_hook};
        // Runs after the full pair is filled in. The next line then drops play alone, which lets a
        // leaving screen get past its stop and fail on the menu music.
        if (hooks_missing) services.hooks = {};
        if (play_missing) services.hooks.play = nullptr;
        return services;
    }
    // Construct takes no services, so it uses up no queued input and leaves the services of the
    // last call as they were.
    bool construct() { return frontend_music_construct_4c9a90(state, last_action); }
    bool init() { return frontend_music_init_4c9790(state, call()); }
    bool control(u32& out) { return frontend_music_control_4c9c20(state, call(), out); }
    u32 control() {
        // The screen's results in these tests are 0, 2 and 5, so 99 left in place shows a control
        // that never wrote its result.
        u32 out = 99;
        EXPECT_TRUE(control(out)) << std::hex << state.fault;
        return out;
    }
    u32 frame(const FrontendInputSnapshot& input) {
        queue(input);
        return control();
    }
    bool suspend() { return frontend_music_suspend_4c9910(state, call()); }
    // Construct, init and the frame that ends the intro.
    void start() {
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller
        // would carry on with a screen still in its intro.
        ASSERT_TRUE(construct());
        ASSERT_TRUE(init());
        // Scripts the frame's resource to report that it is done at the next control, which is
        // what ends the intro. The intro flag checked below shows that it worked.
        script_ready(res(mo::kFrame), {1});
        ASSERT_EQ(control(), 0u);
        ASSERT_EQ(state.object[mo::kIntro], 0);
    }
    std::vector<u32> title_words(u32 scene, u32 item) const {
        // Each item owns a stretch of 110 in the title scene: item 2 gives 220 and 330, and item 0
        // gives 0 and 110.
        return {scene, 110 * item, 110 * (item + 1), 6, 0, 0, 0, kOne, kOne, kOne, 0};
    }
    bool lock_shown() const { return word(mo::kLock + ui_resource::kHandle) != kNone; }
};

// The routine and address fields are placeholders, as flat() drops them before comparing. The id
// of a preview is 33 plus the track, so track 2 expects play(35) and track 27 play(60).
HookEvent play(u32 id, u32 loop = 1) { return {Hook::kPlay, 0, nullptr, {0, id, loop}}; }
HookEvent stop() { return {Hook::kStop, 0, nullptr, {0}}; }
HookEvent sound(u32 effect) { return {Hook::kSound, 0, nullptr, {effect}}; }

// The log's music hooks and sounds as (kind, words), for comparison.
std::vector<std::pair<Hook, std::vector<u32>>> flat(const std::vector<HookEvent>& events) {
    std::vector<std::pair<Hook, std::vector<u32>>> out;
    for (const HookEvent& e : events) out.emplace_back(e.kind, e.words);
    return out;
}

std::vector<std::uint8_t> fresh_resource() {
    // Starts from zeros while the object under test starts from 0xAA. The two can match only if
    // the resource construct writes each byte it is responsible for or leaves none showing.
    std::vector<std::uint8_t> r(ui_resource::kSize, 0);
    EXPECT_TRUE(title_ui_resource_construct_465160(r.data(), r.size()));
    return r;
}

TEST(MusicSelect, ConstructBuildsTheGameObjectAndKeepsTheRest) {
    Rig rig;
    // Any byte that construct does not write keeps 0xAA, so the whole-image comparison catches a
    // stray write as well as a missing one.
    rig.state.object.fill(0xAA);
    // A fault left from an earlier slot must be cleared by a successful construct, which the check
    // for 0 below relies on.
    rig.state.fault = 0x4C9C20;
    ASSERT_TRUE(rig.construct());

    std::vector<std::uint8_t> expected(FrontendMusic::kSize, 0xAA);
    auto put = [&](std::size_t at, u32 v) { std::memcpy(expected.data() + at, &v, 4); };
    put(0, mo::kVtable);
    put(8, mo::kKind);
    // Bytes 12 to 51 are cleared. Bytes 52 to 59 are not, so they are expected to keep the fill
    // and it is left to init to set them.
    std::fill(expected.begin() + 12, expected.begin() + 52, 0);
    const auto resource = fresh_resource();
    // The first five resources start 160 bytes apart and the last one 164 after its neighbour.
    // Whatever lies between the copies must still hold the fill.
    for (std::size_t at : {60u, 220u, 380u, 540u, 700u, 864u})
        std::copy(resource.begin(), resource.end(), expected.begin() + at);
    EXPECT_EQ(fx::image(rig.state.object), expected);
    EXPECT_EQ(rig.state.fault, 0u);
    EXPECT_EQ(rig.state.constructed, 1);
    EXPECT_EQ(rig.last_action, 12u);
}

TEST(MusicSelect, InitStartsTheGroupOnItsHighlight) {
    struct Case {
        std::int16_t group;
        std::int16_t item;
        u32 table;
        u32 in_use;
        bool locked;
    };
    // The groups hold 9, 7 and 12 tracks, and a table for n items has 2n - 1 entries in use: 17,
    // 13 and 23. Item 6 of group 1 is track 15 and item 0 of group 2 is track 16, both locked
    // without their bits.
    const Case cases[] = {
        {0, 3, 0x5C9B20, 17, false},
        {1, 6, 0x5C9BF8, 13, true},
        {2, 0, 0x5C9CA0, 23, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.group);
        Rig rig;
        rig.set_group(c.group);
        rig.set_highlight(c.group, c.item);
        rig.owner[544] = 2;  // the owner's pair level
        // Filled with a value other than zero so that the clearing done by init can be seen at
        // both bytes.
        rig.owner[547] = 0x55;
        rig.owner[579] = 0x55;
        ASSERT_TRUE(rig.construct());
        // Construct leaves these two bytes alone, so anything stored here now reaches init, which
        // has to overwrite it and not count on a zeroed object.
        rig.state.object[52] = 1;
        rig.state.object[56] = 7;
        ASSERT_TRUE(rig.init());

        EXPECT_EQ(rig.state.object[mo::kLeaving], 0);
        EXPECT_EQ(rig.state.object[mo::kIntro], 1);
        EXPECT_EQ(rig.word(mo::kLeaveCode), 0u);
        EXPECT_EQ(rig.word(mo::kCarousel + carousel::kTable), c.table);
        EXPECT_EQ(rig.word(mo::kCarousel + carousel::kInUse), c.in_use);
        // Turns the entry count back into the last item: (17 - 1) / 2 = 8 for the nine items of
        // group 0.
        EXPECT_EQ(rig.word(mo::kCarousel + carousel::kLast), (c.in_use - 1) / 2);
        EXPECT_EQ(static_cast<std::int32_t>(rig.word(mo::kItem)), c.item);
        EXPECT_EQ(rig.lock_shown(), c.locked);
        if (c.locked) {
            EXPECT_EQ(rig.configured(rig.res(mo::kLock)),
                      (std::vector<u32>{0x440047, 5, 5, 6, 0, 0, 0, kOne, kOne, kOne, 0}));
        }
        // The intro covers 0 to 25 with 2.0. Leaving shows the same scene from 25 back to 0 with
        // -2.0, as the test of the back button checks.
        EXPECT_EQ(rig.configured(rig.res(mo::kFrame)),
                  (std::vector<u32>{0x440088, 0, 25, 5, 1, 0, 0, kOne, kOne, std::bit_cast<u32>(2.0f), 0}));
        EXPECT_EQ(rig.owner[547], 0);
        EXPECT_EQ(rig.owner[579], 0);
        const auto hints = rig.events(Hook::kCommand);
        ASSERT_EQ(hints.size(), 1u);
        EXPECT_EQ(hints[0].routine, 0x440EA0u);
        EXPECT_EQ(hints[0].at, rig.owner.data() + 1308);
        EXPECT_EQ(hints[0].words, (std::vector<u32>{4, 0x295, 0x10, 0x29C, kNone, kNone, 8, 0x296}));
        EXPECT_TRUE(rig.events(Hook::kPlay).empty()) << "the preview waits for the intro";
    }
}

TEST(MusicSelect, BadStateOrNoConstructFailsAtTheSlotAddress) {
    struct Case {
        const char* name;
        bool construct;
        std::int16_t group;
        std::int16_t item;
    };
    // Items count from 0, so 9 is the first value past group 0. The first entry has a valid group
    // and item and fails purely because construct was skipped.
    const Case cases[] = {
        {"not constructed", false, 0, 0},
        {"group 3", true, 3, 0},
        {"negative group", true, -1, 0},
        {"item past group 0", true, 0, 9},
        {"negative item", true, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.set_group(c.group);
        // The guard protects the test itself: set_highlight(3, ...) would write bytes 6 and 7,
        // overwriting the group word just set, and group -1 would write in front of the array.
        if (c.group >= 0 && c.group < 3) rig.set_highlight(c.group, c.item);
        if (c.construct) {
            ASSERT_TRUE(rig.construct());
        }
        EXPECT_FALSE(rig.init());
        EXPECT_EQ(rig.state.fault, 0x4C9790u);
        // Control gets a Rig of its own, so that its fault cannot be a leftover of the failed
        // init.
        Rig other;
        other.set_group(c.group);
        if (c.group >= 0 && c.group < 3) other.set_highlight(c.group, c.item);
        if (c.construct) {
            ASSERT_TRUE(other.construct());
        }
        u32 out = 99;
        EXPECT_FALSE(other.control(out));
        // A refused control still writes its result, replacing the 99 with 0, so the caller never
        // acts on a stale code.
        EXPECT_EQ(out, 0u);
        EXPECT_EQ(other.state.fault, 0x4C9C20u);
        EXPECT_EQ(other.services.fault_out, 0x4C9C20u);
    }
}

// A constructed screen whose services lack a word they must carry fails at
// the slot's address (the hints without the notify service at theirs).
TEST(MusicSelect, MissingServiceWordsFailAtTheSlotAddress) {
    struct Case {
        const char* name;
        bool control;
        void (*remove)(FrontendMusicServices&);
        u32 fault;
    };
    const Case cases[] = {
        {"init without the selection", false, [](FrontendMusicServices& s) { s.selection = nullptr; }, 0x4C9790},
        {"init without the notify service", false, [](FrontendMusicServices& s) { s.notify = nullptr; }, 0x440EA0},
        {"control without the selection", true, [](FrontendMusicServices& s) { s.selection = nullptr; }, 0x4C9C20},
        {"control without the last action", true, [](FrontendMusicServices& s) { s.last_action = nullptr; },
         0x4C9C20},
        {"control without the seed", true, [](FrontendMusicServices& s) { s.seed = nullptr; }, 0x4C9C20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        ASSERT_TRUE(rig.construct());
        if (c.control) {
            ASSERT_TRUE(rig.init());
        }
        // The word has to be removed after call() has filled the services. Going through
        // rig.init() or rig.control() would rebuild them and put it back, hence the direct slot
        // calls below.
        FrontendMusicServices& services = rig.call();
        c.remove(services);
        u32 out = 99;
        EXPECT_FALSE(c.control ? frontend_music_control_4c9c20(rig.state, services, out)
                               : frontend_music_init_4c9790(rig.state, services));
        EXPECT_EQ(rig.state.fault, c.fault);
    }
    // A group past the three has no tracks of its own.
    EXPECT_EQ(frontend_music_track(3, 5), 5u);
    // Group 0 holds tracks 0 to 8, so the first item of group 1 is track 9. Group 3 above has no
    // offset and returns its item unchanged.
    EXPECT_EQ(frontend_music_track(1, 0), frontend_music_track(0, 0) + 9);
}

TEST(MusicSelect, IntroMapsInputButIgnoresIt) {
    Rig rig;
    rig.set_highlight(0, 2);
    ASSERT_TRUE(rig.construct());
    ASSERT_TRUE(rig.init());
    rig.clear_log();
    // One answer for each of the two frames below, both "not done", so the intro is still running
    // when the buttons arrive.
    rig.script_ready(rig.res(mo::kFrame), {0, 0});
    EXPECT_EQ(rig.frame(buttons(fx::kRight)), 0u);
    // The button is still translated into the last action during the intro, although neither the
    // highlight nor the carousel follows it.
    EXPECT_EQ(rig.last_action, static_cast<u32>(kActionRight));
    EXPECT_EQ(rig.frame(buttons(fx::kConfirm)), 0u);
    EXPECT_EQ(rig.last_action, static_cast<u32>(kActionConfirm));
    EXPECT_EQ(rig.highlight(0), 2);
    EXPECT_EQ(rig.word(mo::kItem), 2u);
    EXPECT_EQ(rig.state.object[mo::kLeaving], 0);
    EXPECT_TRUE(rig.hooks().empty());

    // The intro's end starts the loop, the title, the label and the preview.
    rig.script_ready(rig.res(mo::kFrame), {1});
    // Confirm arrives on the very frame that ends the intro. That frame must set up the screen
    // without also acting on the button.
    EXPECT_EQ(rig.frame(buttons(fx::kConfirm)), 0u);
    EXPECT_EQ(rig.state.object[mo::kIntro], 0);
    EXPECT_EQ(rig.configured(rig.res(mo::kBackground)),
              (std::vector<u32>{0x440087, 0, 35, 6, 0, 0, 0, kOne, kOne, kOne, 0}));
    EXPECT_EQ(rig.configured(rig.res(mo::kTitle)), rig.title_words(0x44001B, 2));
    EXPECT_EQ(rig.configured(rig.res(mo::kLabel)),
              (std::vector<u32>{0x4400DA, 1, 1, 6, 0, 0, 0, kOne, kOne, kOne, 0}));
    EXPECT_EQ(flat(rig.hooks()), flat({play(35)}));
    EXPECT_EQ(rig.state.object[mo::kLeaving], 0) << "the held confirm of the intro's last frame is not taken";
}

TEST(MusicSelect, LockedTrackIsRefusedWithSoundThree) {
    Rig rig;
    rig.set_highlight(0, 7);  // track 7, unlock bit 172
    rig.start();
    EXPECT_TRUE(rig.lock_shown());
    rig.clear_log();
    EXPECT_EQ(rig.frame(buttons(fx::kConfirm)), 0u);
    EXPECT_EQ(rig.sounds(), (std::vector<u32>{menu_sound::kRefused}));
    EXPECT_EQ(rig.state.object[mo::kLeaving], 0);
    EXPECT_EQ(rig.selection[8], 0xEE);
    // An empty frame releases confirm, so the next one counts as a new press and not as the
    // refused one still being held.
    EXPECT_EQ(rig.frame(buttons(0)), 0u);

    // Unlocked, the same track is taken.
    rig.unlock(172);
    rig.clear_log();
    EXPECT_EQ(rig.frame(buttons(fx::kConfirm)), 0u);
    EXPECT_EQ(rig.selection[8], 7);
    // The choice is sounded before the preview stops, and no menu music follows, unlike the way
    // out through back.
    EXPECT_EQ(flat(rig.hooks()), flat({sound(menu_sound::kChoice), stop()}));
    // The frame that takes the choice still returns 0. The code 5 comes from the next frame on and
    // is repeated for as long as control is called.
    EXPECT_EQ(rig.control(), 5u);
    EXPECT_EQ(rig.control(), 5u);
}

TEST(MusicSelect, MovesStopAtTheEndsAndFollowTheLock) {
    Rig rig;
    rig.set_group(1);
    rig.set_highlight(1, 0);  // track 9
    rig.unlock(165 + 9);
    rig.unlock(165 + 11);
    rig.start();
    EXPECT_FALSE(rig.lock_shown());
    rig.clear_log();

    // At the first item a move is dropped entirely: no sound, no restarted preview and no change
    // to the highlight.
    EXPECT_EQ(rig.frame(buttons(fx::kLeft)), 0u);
    EXPECT_TRUE(rig.hooks().empty());
    EXPECT_EQ(rig.highlight(1), 0);

    EXPECT_EQ(rig.frame(buttons(fx::kRight)), 0u);
    EXPECT_EQ(rig.highlight(1), 1);
    EXPECT_EQ(rig.word(mo::kItem), 1u);
    EXPECT_EQ(rig.configured(rig.res(mo::kTitle)), rig.title_words(0x44001A, 1));
    EXPECT_TRUE(rig.lock_shown()) << "track 10 is locked";
    EXPECT_EQ(rig.frame(buttons(0)), 0u);
    EXPECT_EQ(rig.frame(buttons(fx::kRight)), 0u);
    EXPECT_FALSE(rig.lock_shown()) << "track 11 is unlocked";
    // Each move sounds first and then starts the new preview, with no stop in between. Tracks 10
    // and 11 give ids 43 and 44.
    EXPECT_EQ(flat(rig.hooks()), flat({sound(menu_sound::kMove), play(43), sound(menu_sound::kMove), play(44)}));

    // Back to the left, the lock following again.
    rig.clear_log();
    EXPECT_EQ(rig.frame(buttons(0)), 0u);
    EXPECT_EQ(rig.frame(buttons(fx::kLeft)), 0u);
    EXPECT_EQ(rig.highlight(1), 1);
    EXPECT_EQ(rig.word(mo::kItem), 1u);
    EXPECT_TRUE(rig.lock_shown()) << "track 10 is locked";
    EXPECT_EQ(rig.frame(buttons(0)), 0u);
    EXPECT_EQ(rig.frame(buttons(fx::kLeft)), 0u);
    EXPECT_EQ(rig.highlight(1), 0);
    EXPECT_EQ(rig.configured(rig.res(mo::kTitle)), rig.title_words(0x44001A, 0));
    EXPECT_FALSE(rig.lock_shown()) << "track 9 is unlocked";
    EXPECT_EQ(flat(rig.hooks()), flat({sound(menu_sound::kMove), play(43), sound(menu_sound::kMove), play(42)}));

    rig.set_highlight(1, 6);
    // The highlight and the carousel each hold the position, so both are placed on item 6. With
    // the highlight alone moved, the carousel would still stand on item 0 and the step right would
    // not be at the end.
    frontend_carousel_select_51bdb0(velora::driving::Bytes(rig.state.object.data() + mo::kCarousel, 280), 6);
    rig.clear_log();
    EXPECT_EQ(rig.frame(buttons(fx::kRight)), 0u);
    EXPECT_TRUE(rig.hooks().empty());
    EXPECT_EQ(rig.highlight(1), 6);
    EXPECT_EQ(rig.state.fault, 0u);
}

TEST(MusicSelect, GroupSwitchKeepsEachGroupsHighlight) {
    Rig rig;
    rig.set_highlight(0, 2);
    rig.set_highlight(1, 4);
    rig.set_highlight(2, 11);
    rig.unlock(165 + 27);  // group 2 item 11
    rig.start();
    rig.clear_log();

    struct Step {
        std::int16_t group;
        u32 table;
        u32 item;
        u32 title_scene;
        u32 label;
        u32 music;
        bool locked;
    };
    // The switch goes round 1, 2, 0. The label value is (group + 1) % 3, so group 2 shows 0, and
    // the title scene is 0x44001B minus the group. Item 4 of group 1 is track 13, hence music 46
    // and a lock.
    const Step steps[] = {
        {1, 0x5C9BF8, 4, 0x44001A, 2, 46, true},
        {2, 0x5C9CA0, 11, 0x440019, 0, 60, false},
        {0, 0x5C9B20, 2, 0x44001B, 1, 35, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.group);
        rig.clear_log();
        // The three switches come on consecutive frames with no empty frame between them, and each
        // is expected to take effect.
        EXPECT_EQ(rig.frame(buttons(0, kSwitch)), 0u);
        EXPECT_EQ(rig.group(), s.group);
        EXPECT_EQ(rig.word(mo::kCarousel + carousel::kTable), s.table);
        EXPECT_EQ(rig.word(mo::kItem), s.item);
        EXPECT_EQ(rig.configured(rig.res(mo::kTitle)), rig.title_words(s.title_scene, s.item));
        EXPECT_EQ(rig.configured(rig.res(mo::kLabel)),
                  (std::vector<u32>{0x4400DA, s.label, s.label, 6, 0, 0, 0, kOne, kOne, kOne, 0}));
        // A switch makes no move sound; the new group's preview is the only hook.
        EXPECT_EQ(flat(rig.hooks()), flat({play(s.music)}));
        EXPECT_EQ(rig.lock_shown(), s.locked);
    }
    EXPECT_EQ(rig.highlight(0), 2);
    EXPECT_EQ(rig.highlight(1), 4);
    EXPECT_EQ(rig.highlight(2), 11);
    EXPECT_EQ(rig.state.fault, 0u);
}

// The pick as the game makes it: draws of the C runtime's generator until
// one lands on an available track, at most 99, else track 0.
u32 expected_pick(u32 seed, const std::vector<bool>& open, u32& draws) {
    draws = 0;
    for (int k = 0; k < 99; ++k) {
        // Unsigned arithmetic wraps at 32 bits, which the generator depends on. A signed seed
        // would overflow.
        seed = seed * 214013u + 2531011u;
        ++draws;
        const u32 x = (seed >> 16) & 0x7FFF & 31;
        // Scales a value of 0 to 31 down to an index of 0 to 26. From seed 1 the first draw is 41,
        // so x = 9 and the index is 243 >> 5 = 7. If track 7 is locked, the second draw is 18467,
        // x = 3, and the index is 2, which is open.
        const u32 index = (27 * x) >> 5;
        if (open[index]) return index;
    }
    return 0;
}

TEST(MusicSelect, RandomPickTakesOnlyAvailableTracksAndKeepsHighlights) {
    for (const bool all_open : {false, true}) {
        for (const u32 seed : {1u, 12345u, 0xDEADBEEFu, 777u}) {
            SCOPED_TRACE(testing::Message() << "open " << all_open << " seed " << seed);
            Rig rig;
            rig.set_highlight(0, 5);
            rig.set_highlight(2, 3);
            if (all_open) rig.unlock_all();
            rig.start();
            // Set after start() so that the count of draws begins from a known value at the frame
            // under test.
            rig.seed = seed;
            rig.clear_log();
            std::vector<bool> open(28, all_open);
            // The model of the licence must agree with the Rig: tracks 0 to 6 are open in both
            // runs, the rest only when unlock_all() has been called.
            std::fill(open.begin(), open.begin() + 7, true);
            u32 draws = 0;
            const u32 index = expected_pick(seed, open, draws);

            EXPECT_EQ(rig.frame(buttons(0, kRandom)), 0u);
            EXPECT_EQ(rig.selection[8], index);
            if (!all_open) {
                EXPECT_LT(rig.selection[8], 7);
            }
            // Replays the counted draws to find where the seed must end up. This catches a pick
            // that lands on the right track but draws once too often or too seldom.
            u32 s = seed;
            for (u32 k = 0; k < draws; ++k) s = s * 214013u + 2531011u;
            EXPECT_EQ(rig.seed, s);
            EXPECT_EQ(rig.highlight(0), 5);
            EXPECT_EQ(rig.highlight(2), 3);
            // A random pick stops the preview without the choice sound that confirm makes, and
            // then leaves with the same code 5.
            EXPECT_EQ(flat(rig.hooks()), flat({stop()}));
            EXPECT_EQ(rig.control(), 5u);
        }
    }
}

TEST(MusicSelect, BackRestartsMenuMusicAndChoosingDoesNot) {
    Rig rig;
    rig.set_highlight(0, 1);
    ASSERT_TRUE(rig.construct());
    ASSERT_TRUE(rig.init());
    rig.clear_log();
    rig.script_ready(rig.res(mo::kFrame), {1});
    EXPECT_EQ(rig.frame(buttons(0)), 0u);
    EXPECT_EQ(rig.frame(buttons(fx::kRight)), 0u);
    EXPECT_EQ(rig.frame(buttons(fx::kBack)), 0u);
    // The first back frame starts leaving and returns 0; the code 2 is handed over on the
    // following frame.
    EXPECT_EQ(rig.frame(buttons(fx::kBack)), 2u);
    EXPECT_EQ(flat(rig.hooks()),
              flat({play(34), sound(menu_sound::kMove), play(35), stop(), play(30)}));
    // Going back keeps the browsed highlight, while the chosen track in byte 8 stays unwritten.
    EXPECT_EQ(rig.highlight(0), 2);
    EXPECT_EQ(rig.selection[8], 0xEE);
    EXPECT_EQ(rig.word(mo::kLeaveCode), 2u);
    EXPECT_EQ(rig.configured(rig.res(mo::kFrame)),
              (std::vector<u32>{0x440088, 25, 0, 4, 1, 0, 0, kOne, kOne, std::bit_cast<u32>(-2.0f), 0}));
    // The background and the label go; the frame's leave ticks once.
    EXPECT_EQ(rig.word(mo::kBackground + ui_resource::kHandle), kNone);
    EXPECT_EQ(rig.word(mo::kLabel + ui_resource::kHandle), kNone);
    EXPECT_FALSE(rig.calls(ui_routine::kTick, rig.res(mo::kFrame)).empty());

    Rig chose;
    chose.set_group(2);
    chose.set_highlight(2, 4);
    // Group 2 begins at track 16, so item 4 is track 20. That track number goes into byte 8, while
    // the highlight stays an item within its group.
    chose.unlock(165 + 20);
    chose.start();
    chose.clear_log();
    EXPECT_EQ(chose.frame(buttons(fx::kConfirm)), 0u);
    EXPECT_EQ(flat(chose.hooks()), flat({sound(menu_sound::kChoice), stop()}));
    // The hints hear confirm with feedback argument 0: the screen sounds
    // the choice itself.
    const auto feedback = chose.events(Hook::kFeedback);
    ASSERT_EQ(feedback.size(), 1u);
    EXPECT_EQ(feedback[0].words, (std::vector<u32>{fx::kConfirm, 0}));
    EXPECT_EQ(chose.selection[8], 20);
    EXPECT_EQ(chose.highlight(2), 4);
}

TEST(MusicSelect, SuspendReleasesTheLockOnlyWhenShown) {
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        Rig rig;
        // Track 8 has no unlock bit here and shows the lock; track 0 is open and does not.
        rig.set_highlight(0, locked ? 8 : 0);
        rig.start();
        rig.clear_log();
        ASSERT_TRUE(rig.suspend());
        EXPECT_EQ(rig.calls(ui_routine::kReset, rig.res(mo::kTitle)).size(), 1u);
        // An unconditional reset would pass every other check here, so the count of calls is what
        // tells the two cases apart.
        EXPECT_EQ(rig.calls(ui_routine::kReset, rig.res(mo::kLock)).size(), locked ? 1u : 0u);
        EXPECT_EQ(rig.word(mo::kTitle + ui_resource::kHandle), kNone);
        EXPECT_EQ(rig.word(mo::kCarousel + carousel::kResource + ui_resource::kHandle), kNone);
        EXPECT_FALSE(rig.lock_shown());
    }
}

TEST(MusicSelect, FailuresCarryTheirAddresses) {
    struct Case {
        const char* name;
        void (*arrange)(Rig&);
        FrontendInputSnapshot input;
        u32 fault;
    };
    // Each entry spoils one thing and names the routine or slot address expected as the fault. All
    // start from group 0, item 0, with the intro over, so right moves to track 1, which is open.
    const Case cases[] = {
        {"preview refused", [](Rig& r) { r.play_accepted = false; }, buttons(fx::kRight), 0x401000},
        {"stop refused", [](Rig& r) { r.stop_accepted = false; }, buttons(fx::kBack), 0x401030},
        {"menu music refused",
         [](Rig& r) {
             // Stop is still accepted, so leaving gets as far as starting the menu music, and the
             // play address is the one reported.
             r.play_accepted = false;
         },
         buttons(fx::kBack), 0x401000},
        {"missing hooks", [](Rig& r) { r.hooks_missing = true; }, buttons(fx::kRight), 0x401000},
        {"refusal sound refused",
         [](Rig& r) {
             r.set_highlight(0, 8);
             r.sound_accepted = false;
         },
         buttons(fx::kConfirm), ui_routine::kSound},
        {"next group's state bad", [](Rig& r) { r.set_highlight(1, 7); }, buttons(0, kSwitch), 0x4C9E6F},
                // An item outside the group is refused by the carousel's tick before
        // the screen could take it as the highlight.
        {"carousel item outside the group", [](Rig& r) { r.state.object[mo::kItem] = 20; }, buttons(fx::kConfirm),
         0x51BE30},
        {"title refused", [](Rig& r) { r.refuse(ui_routine::kConfigure, r.res(mo::kTitle)); }, buttons(fx::kRight),
         ui_routine::kConfigure},
        {"title reset refused", [](Rig& r) { r.refuse(ui_routine::kReset, r.res(mo::kTitle)); }, buttons(fx::kRight),
         ui_routine::kReset},
        // Leaving: the background, frame and label go back, the frame plays
        // its outro, the preview stops.
        {"leave: background reset refused", [](Rig& r) { r.refuse(ui_routine::kReset, r.res(mo::kBackground)); },
         buttons(fx::kBack), ui_routine::kReset},
        {"leave: frame reset refused", [](Rig& r) { r.refuse(ui_routine::kReset, r.res(mo::kFrame)); },
         buttons(fx::kBack), ui_routine::kReset},
        {"leave: label reset refused", [](Rig& r) { r.refuse(ui_routine::kReset, r.res(mo::kLabel)); },
         buttons(fx::kBack), ui_routine::kReset},
        {"leave: outro refused", [](Rig& r) { r.refuse(ui_routine::kConfigure, r.res(mo::kFrame)); },
         buttons(fx::kBack), ui_routine::kConfigure},
        {"leave: outro tick refused", [](Rig& r) { r.refuse(ui_routine::kTick, r.res(mo::kFrame)); },
         buttons(fx::kBack), ui_routine::kTick},
        {"leave: no stop hook", [](Rig& r) { r.hooks_missing = true; }, buttons(fx::kBack), 0x401030},
        // The outro's own tick, the frame's tick of the same frame passed.
        {"leave: the outro's tick refused", [](Rig& r) { r.refuse(ui_routine::kTick, r.res(mo::kFrame), 1); },
         buttons(fx::kBack), ui_routine::kTick},
        {"leave: no play hook for the menu music", [](Rig& r) { r.play_missing = true; }, buttons(fx::kBack),
         0x401000},
        {"the title's tick refused", [](Rig& r) { r.refuse(ui_routine::kTick, r.res(mo::kTitle)); }, buttons(0),
         ui_routine::kTick},
        // A group switch builds the next group's title, carousel and label,
        // plays its preview and follows its lock (group 1 on item 4 is locked).
        {"switch: title refused", [](Rig& r) { r.refuse(ui_routine::kConfigure, r.res(mo::kTitle)); },
         buttons(0, kSwitch), ui_routine::kConfigure},
        {"switch: label refused", [](Rig& r) { r.refuse(ui_routine::kConfigure, r.res(mo::kLabel)); },
         buttons(0, kSwitch), ui_routine::kConfigure},
        {"switch: preview refused", [](Rig& r) { r.play_accepted = false; }, buttons(0, kSwitch), 0x401000},
        {"switch: lock refused",
         [](Rig& r) {
             r.set_highlight(1, 4);
             r.refuse(ui_routine::kConfigure, r.res(mo::kLock));
         },
         buttons(0, kSwitch), ui_routine::kConfigure},
        // A move onto a locked track (group 0: 6 open, 7 locked).
        {"move: lock refused",
         [](Rig& r) {
             r.set_highlight(0, 6);
             // The carousel has to stand on 6 too. From item 0 the step right would reach track 1,
             // which is open, and the refused lock would never be asked for.
             frontend_carousel_select_51bdb0(velora::driving::Bytes(r.state.object.data() + mo::kCarousel, 280), 6);
             r.refuse(ui_routine::kConfigure, r.res(mo::kLock));
         },
         buttons(fx::kRight), ui_routine::kConfigure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // The screen is brought up before anything is refused, so the failure can only come from
        // the single frame that follows.
        rig.start();
        c.arrange(rig);
        rig.queue(c.input);
        u32 out = 99;
        EXPECT_FALSE(rig.control(out));
        EXPECT_EQ(rig.state.fault, c.fault);
        // The address must reach both the screen's own state and the services handed to the
        // caller, so the two are checked separately.
        EXPECT_EQ(rig.services.fault_out, c.fault);
    }
}

TEST(MusicSelect, InitFailuresCarryTheirAddresses) {
    struct Case {
        const char* name;
        void (*arrange)(Rig&);
        u32 fault;
    };
    const Case cases[] = {
        {"the intro refused", [](Rig& r) { r.refuse(ui_routine::kConfigure, r.res(mo::kFrame)); },
         ui_routine::kConfigure},
        {"the lock refused on a locked track",
         [](Rig& r) {
             // Init configures the lock only for a locked track. With the highlight left on track
             // 0 the refusal would never be met and init would succeed.
             r.set_highlight(0, 7);
             r.refuse(ui_routine::kConfigure, r.res(mo::kLock));
         },
         ui_routine::kConfigure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        ASSERT_TRUE(rig.construct());
        c.arrange(rig);
        EXPECT_FALSE(rig.init());
        EXPECT_EQ(rig.state.fault, c.fault);
    }
}

// The frame that ends the intro shows the background, the title and the
// label: each refused fails it at the configure.
TEST(MusicSelect, IntroEndFailuresCarryTheirAddresses) {
    for (const std::size_t at : {mo::kBackground, mo::kTitle, mo::kLabel}) {
        SCOPED_TRACE(at);
        Rig rig;
        ASSERT_TRUE(rig.construct());
        ASSERT_TRUE(rig.init());
        // Armed after init, so that the refusal is met by the frame that ends the intro and not by
        // the setup before it.
        rig.refuse(ui_routine::kConfigure, rig.res(at));
        rig.script_ready(rig.res(mo::kFrame), {1});
        u32 out = 99;
        EXPECT_FALSE(rig.control(out));
        EXPECT_EQ(rig.state.fault, ui_routine::kConfigure);
        // The flag is still set after the failure, so the screen does not count as past its intro
        // when part of it could not be shown.
        EXPECT_EQ(rig.state.object[mo::kIntro], 1);
    }
}

// A lock shown whose reset is refused fails the suspend; a lock not shown
// is not asked.
TEST(MusicSelect, SuspendFailsOnALockItCannotReset) {
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked);
        Rig rig;
        rig.set_highlight(0, locked ? 8 : 0);
        rig.start();
        rig.refuse(ui_routine::kReset, rig.res(mo::kLock));
        // The same refusal is armed in both runs. Suspend succeeds with an open track because it
        // never reaches the reset of the lock.
        EXPECT_EQ(rig.suspend(), !locked);
        EXPECT_EQ(rig.state.fault, locked ? ui_routine::kReset : 0u);
    }
}

TEST(MusicSelect, HintsRefusedIsTheCommandOrItsError) {
    Rig rig;
    ASSERT_TRUE(rig.construct());
    rig.refuse({Hook::kCommand, 0x440EA0, nullptr, false, 0, 0});
    EXPECT_FALSE(rig.init());
    EXPECT_EQ(rig.state.fault, 0x440EA0u);

    // A hint set index of 32 or more is refused by the service itself.
    Rig other;
    ASSERT_TRUE(other.construct());
    const u32 level = 32;
    // This is offset 2340 of the owner, or 1032 bytes into the block at 1308 that the hint command
    // receives.
    std::memcpy(other.owner.data() + 1308 + 1032, &level, 4);
    EXPECT_FALSE(other.init());
    EXPECT_EQ(other.state.fault, 0x440EA0u);
}

TEST(MusicSelect, ByteViewErrorLeavesTheFaultUntouched) {
    struct Case {
        const char* name;
        bool null_owner;
        std::size_t size;
    };
    // An owner of 1,307 bytes ends just before offset 1308, where the hint block begins. The null
    // case keeps a full size, so it is the pointer and not the length that is refused.
    const Case cases[] = {{"short owner", false, 1000}, {"owner of 1,307 bytes", false, 1307}, {"null owner", true, 4096}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two starting values are needed: 0 shows that the exception sets no fault, and the other
        // that it clears none. The value is stored after construct, which would reset it.
        for (const u32 earlier : {0u, 0x465970u}) {
            Rig rig;
            ASSERT_TRUE(rig.construct());
            rig.state.fault = earlier;
            FrontendMusicServices& s = rig.call();
            // Short owners raise out_of_range and a null one invalid_argument. Both leave the slot
            // as exceptions instead of a false return, so the caller has to handle the two kinds
            // of failure.
            s.owner = c.null_owner ? nullptr : rig.owner.data();
            s.owner_size = c.size;
            if (c.null_owner)
                EXPECT_THROW(frontend_music_init_4c9790(rig.state, s), std::invalid_argument);
            else
                EXPECT_THROW(frontend_music_init_4c9790(rig.state, s), std::out_of_range);
            EXPECT_EQ(rig.state.fault, earlier);
            EXPECT_EQ(s.fault_out, 0u);
        }
    }
    // Control reads the owner for the input feedback.
    Rig rig;
    // The intro has to be over and the screen healthy first, so that the null owner is the only
    // thing wrong with the call below.
    rig.start();
    FrontendMusicServices& s = rig.call();
    s.owner = nullptr;
    u32 out = 99;
    EXPECT_THROW(frontend_music_control_4c9c20(rig.state, s, out), std::invalid_argument);
    EXPECT_EQ(rig.state.fault, 0u);
}

}  // namespace

}  // namespace VLR_UNITY_ID
}  // namespace
