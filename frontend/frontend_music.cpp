/*
 * Runs a screen on which the player picks one of 28 music tracks, sorted in three groups, with a
 * carousel, a title, a label and a lock icon kept in step with a preview. The object is
 * constructed once, init starts the carousel and the opening animation, control is then called
 * frame by frame, and suspend releases the carousel, the title and the lock. Group, highlight per
 * group and chosen track live in the caller's selection record, reached through a bounded view, so
 * they outlast the object. Drawing, sound and resource calls go through a frame built on the
 * object's fault word, and a refused step ends the call with false. Control reports a leave code
 * once the screen is leaving.
 */
#include "frontend/frontend_music.h"

#include <array>
#include <bit>

#include "bridge/bytes.h"
#include "frontend/frontend_text.h"
#include "runtime/object_states.h"

namespace velora::platform {
namespace {

using driving::Bytes;
using u32 = std::uint32_t;
namespace VLR_UNITY_ID {
namespace mo = music_object;
namespace ms = music_selection;

// Guest routine addresses, handed to frame.fail to name the step that was refused; kHints is also
// the command that init sends.
constexpr u32 kInit = 0x4C9790;
constexpr u32 kControl = 0x4C9C20;
constexpr u32 kGroupSwitch = 0x4C9E6F;
constexpr u32 kConfirm = 0x4CA057;
constexpr u32 kBack = 0x4CA09B;
constexpr u32 kPlay = 0x401000;
constexpr u32 kStop = 0x401030;
constexpr u32 kHints = 0x440EA0;
// Resource words are plain 32-bit values, so floats are passed as their bit patterns.
constexpr u32 kOne = std::bit_cast<u32>(1.0f);
constexpr u32 kTwo = std::bit_cast<u32>(2.0f);
constexpr u32 kMinusTwo = std::bit_cast<u32>(-2.0f);
// Stands for an empty hint slot and for a resource that holds no handle.
constexpr u32 kNone = 0xFFFFFFFF;

constexpr u32 kGroups = 3;
// Preview music ids start here: track i plays i + 33.
constexpr u32 kFirstMusic = 33;
// What backing out plays.
constexpr u32 kMenuMusic = 30;
// Tracks below this index need no unlock.
constexpr u32 kFreeTracks = 7;
// The owner's embedded slots block starts here.
constexpr std::size_t kOwnerSlots = 1308;
// The second button word's group switch.
constexpr u32 kSwitchButton = 0x2000;

// Native copy of 0x5C9AB0: the unlock bit of each track; those of the free
// tracks 0 to 6 are never read.
constexpr std::array<u32, 28> Unlocks5c9ab0 = [] {
    std::array<u32, 28> out{};
    // From track 7 on the bit is 165 + i: track 7 has bit 172 and track 27 has bit 192. The value
    // given to the free tracks only fills the array.
    for (u32 i = 0; i < 28; ++i) out[i] = i < kFreeTracks ? 174 : 165 + i;
    return out;
}();

// Native copy of 0x68F36C: tracks per group.
constexpr std::uint8_t Counts68f36c[kGroups] = {9, 7, 12};

// The first global track index of each group.
constexpr u32 kGroupStart[kGroups] = {0, 9, 16};

// Guest addresses of the groups' carousel tables.
constexpr u32 TableAddress[kGroups] = {0x5C9B20, 0x5C9BF8, 0x5C9CA0};
// Both scene tables are indexed by group, in the same order as the counts and start indexes, so a
// change in group order must be made in all of them.
constexpr u32 kCarouselScene[kGroups] = {0x440020, 0x4400A6, 0x44001F};
constexpr u32 kTitleScene[kGroups] = {0x44001B, 0x44001A, 0x440019};

// Native copy of 0x5C9F18: the label of each group, one frame of 0x4400DA.
constexpr FrontendCarouselEntry Labels5c9f18[kGroups] = {{0x4400DA, 1, 1}, {0x4400DA, 2, 2}, {0x4400DA, 0, 0}};

// With 12 title rows after them these make the 36 rows of a group; title() adds the highlight to
// this offset.
constexpr std::size_t kTitles = 24;  // the title entries follow the 24 carousel entries
using GroupRows = std::array<FrontendCarouselEntry, 36>;

// The native entries of the three groups: 24 carousel entries (entry 0 the
// intro onto item 0, 2i the move onto item i, 2i + 1 item i held), then
// the title of item i playing frames 110i to 110(i + 1).
const std::array<GroupRows, kGroups>& rows() {
    // Built once, on the first call, and alive until the program ends, so the pointers that
    // table() hands out stay valid.
    static const std::array<GroupRows, kGroups> out = [] {
        std::array<GroupRows, kGroups> t{};
        for (u32 g = 0; g < kGroups; ++g) {
            // Every group is filled for 12 items, the size of the largest; the shorter groups
            // leave their last rows unused. For item 3, row 6 moves through frames 100 to 140, row
            // 7 holds frame 140 and row 27 plays title frames 330 to 440.
            for (u32 i = 0; i < 12; ++i) {
                t[g][2 * i] = {kCarouselScene[g], i == 0 ? 0 : 20 + 40 * (i - 1), 20 + 40 * i};
                t[g][2 * i + 1] = {kCarouselScene[g], 20 + 40 * i, 20 + 40 * i};
                t[g][kTitles + i] = {kTitleScene[g], 110 * i, 110 * (i + 1)};
            }
        }
        return t;
    }();
    return out;
}

// Only the two rows per track are counted, 18 for group 0, so the title rows stay outside the
// carousel's table. The group must already be below 3, as it indexes three arrays here.
FrontendCarouselTable table(u32 group) {
    return {rows()[group].data(), TableAddress[group], 2u * Counts68f36c[group]};
}

Bytes resource(FrontendMusic& state, std::size_t offset) {
    return Bytes(state.object.data(), state.object.size()).sub(offset, ui_resource::kSize);
}
Bytes carousel_of(FrontendMusic& state) {
    return Bytes(state.object.data(), state.object.size()).sub(mo::kCarousel, carousel::kSize);
}

// The selection state through its bounded view.
struct Selection {
    // A view and not a copy: the setters are const yet write straight into the caller's record.
    Bytes bytes;
    u32 group() const { return bytes.u16(ms::kGroup); }
    std::int32_t highlight(u32 group) const { return bytes.i16(ms::kHighlights + 2 * group); }
    void set_group(u32 group) const { put16(ms::kGroup, static_cast<std::uint16_t>(group)); }
    void set_highlight(u32 group, std::int32_t item) const {
        put16(ms::kHighlights + 2 * group, static_cast<std::uint16_t>(item));
    }
    void set_chosen(u32 index) const { bytes.sub(ms::kChosen, 1).data[0] = static_cast<std::uint8_t>(index); }
    // The group is 0 to 2 and its highlight one of its items.
    bool valid() const {
        // The group is tested first because it places the highlight and indexes the counts. In
        // group 1, with 7 tracks, highlight 6 passes while 7 and -1 do not.
        const u32 g = group();
        if (g >= kGroups) return false;
        const std::int32_t h = highlight(g);
        return h >= 0 && h < Counts68f36c[g];
    }
    // The global index of the current group's highlight (valid state).
    u32 track() const { return frontend_music_track(group(), static_cast<u32>(highlight(group()))); }

private:
    void put16(std::size_t offset, std::uint16_t v) const {
        // Stored low byte first, the guest's byte order, whatever the host's own is.
        const Bytes field = bytes.sub(offset, 2);
        field.data[0] = static_cast<std::uint8_t>(v);
        field.data[1] = static_cast<std::uint8_t>(v >> 8);
    }
};

// The pointer must not be null; init and control test it before they come here.
Selection selection_of(const FrontendMusicServices& services) {
    return Selection{Bytes(services.selection, ms::kSize)};
}

bool available(const FrontendMusicServices& services, u32 index) {
    return frontend_music_available(services.licence, index);
}

// Configure-and-commit of one of the object's resources.
bool configure(FrontendScreenFrame& frame, FrontendMusic& state, std::size_t offset, const u32 (&words)[11]) {
    return frame.configure_commit(resource(state, offset), words);
}

// The animated title of the highlighted item.
bool title(FrontendMusic& state, const Selection& sel, FrontendScreenFrame& frame) {
    const u32 g = sel.group();
    // Needs a valid selection. Highlight 2 reads row 26, which plays title frames 220 to 330.
    const FrontendCarouselEntry& e = rows()[g][kTitles + static_cast<u32>(sel.highlight(g))];
    // The first three words are the scene, the first and the last frame; the tenth is the playing
    // speed, here 1.0.
    const u32 words[11] = {e.scene, e.first, e.last, 6, 0, 0, 0, kOne, kOne, kOne, 0};
    return configure(frame, state, mo::kTitle, words);
}

// The group's label.
bool label(FrontendMusic& state, const Selection& sel, FrontendScreenFrame& frame) {
    const FrontendCarouselEntry& e = Labels5c9f18[sel.group()];
    const u32 words[11] = {e.scene, e.first, e.last, 6, 0, 0, 0, kOne, kOne, kOne, 0};
    return configure(frame, state, mo::kLabel, words);
}

// The preview of the highlighted track.
bool play_current(const FrontendMusicServices& services, const Selection& sel, FrontendScreenFrame& frame) {
    const FrontendMusicHooks& h = services.hooks;
    // A missing hook counts as a refusal, like a hook that returns false. Item 5 of group 1 is
    // track 14 and plays music 47.
    if (h.play == nullptr || !h.play(h.user, 0, sel.track() + kFirstMusic, 1)) return frame.fail(kPlay);
    return true;
}

bool show_lock(FrontendMusic& state, FrontendScreenFrame& frame) {
    const u32 words[11] = {0x440047, 5, 5, 6, 0, 0, 0, kOne, kOne, kOne, 0};
    return configure(frame, state, mo::kLock, words);
}

// The lock icon follows the highlighted track's availability.
bool relock(FrontendMusic& state, bool before, bool after, FrontendScreenFrame& frame) {
    // With equal availability the icon on screen is already right. Callers must take `before`
    // ahead of changing the group or highlight, or the change goes unseen.
    if (before == after) return true;
    if (after) return frame.reset(resource(state, mo::kLock));
    return show_lock(state, frame);
}

// x86 0x4C9940: the frame animation plays backwards, the preview stops, and
// backing out brings the menu music back.
bool leave_4c9940(FrontendMusic& state, const FrontendMusicServices& services, FrontendScreenFrame& frame) {
    // The frame is reset here because it is configured anew just below. Title, carousel and lock
    // are left standing; suspend releases those.
    if (!frame.reset(resource(state, mo::kBackground)) || !frame.reset(resource(state, mo::kFrame)) ||
        !frame.reset(resource(state, mo::kLabel)))
        return false;
    // The intro's frames 0 to 25 run the other way, from 25 to 0 at speed -2.0.
    const u32 words[11] = {0x440088, 25, 0, 4, 1, 0, 0, kOne, kOne, kMinusTwo, 0};
    if (!configure(frame, state, mo::kFrame, words) || !frame.tick(resource(state, mo::kFrame))) return false;
    const FrontendMusicHooks& h = services.hooks;
    if (h.stop == nullptr || !h.stop(h.user, 0)) return frame.fail(kStop);
    // The caller must store the leave code before this call. Code 2, backing out, restarts the
    // menu music; code 5, a track taken, leaves the preview stopped and starts nothing.
    if (Bytes(state.object.data(), state.object.size()).u32(mo::kLeaveCode) == 2) {
        if (h.play == nullptr || !h.play(h.user, 0, kMenuMusic, 1)) return frame.fail(kPlay);
    }
    return true;
}

// Starts the carousel of the current group on its highlight.
bool start_carousel(FrontendMusic& state, const FrontendMusicServices& services, const Selection& sel,
                    FrontendScreenFrame& frame) {
    const u32 g = sel.group();
    FrontendCarouselServices carousel = frame.carousel_services(services.step);
    // The index of the last carousel row, not the number of rows: 17 for the 9 tracks of group 0,
    // 23 for the 12 of group 2.
    const u32 in_use = 2u * Counts68f36c[g] - 1;
    if (!frame.carousel(frontend_carousel_init_51b7b0(carousel_of(state), table(g), 0, in_use, carousel), carousel,
                        carousel_routine::kInit))
        return false;
    // Comes after the init, which sets up the carousel that this then moves to the stored
    // highlight.
    if (!frontend_carousel_select_51bdb0(carousel_of(state), sel.highlight(g)))
        return frame.fail(carousel_routine::kSelect);
    return true;
}

// Takes the carousel's item as the group's highlight; `fault` when the
// state no longer names an item of its group.
bool keep_item(FrontendMusic& state, const Selection& sel, FrontendScreenFrame& frame, u32 fault) {
    const u32 g = sel.group();
    if (g >= kGroups) return frame.fail(fault);
    sel.set_highlight(g, Bytes(state.object.data(), state.object.size()).i32(mo::kItem));
    if (!sel.valid()) return frame.fail(fault);
    return true;
}

// x86 0x580F40's draws until one lands on an available track, at most 99.
u32 random_track(const FrontendMusicServices& services) {
    // Scaling x from 0..31 by 27/32 gives tracks 0 to 26: x = 31 makes 837 >> 5 = 26. Below 9 the
    // result is at most 216 >> 5 = 6, a free track, so the licence need not be asked; x = 9 gives
    // track 7, the first that needs it.
    for (int draw = 0; draw < 99; ++draw) {
        const u32 x = frontend_crt_random_580f40(*services.seed) & 31;
        const u32 index = (27 * x) >> 5;
        if (x < 9 || available(services, index)) return index;
    }
    // Track 0 is free, so the fallback is available whatever the licence holds.
    return 0;
}

}  // namespace VLR_UNITY_ID
}  // namespace

u32 frontend_music_track(u32 group, u32 item) {
    using namespace VLR_UNITY_ID;
    // An unknown group counts from 0; the item is added without a range test.
    return (group < kGroups ? kGroupStart[group] : 0) + item;
}

bool frontend_music_available(const std::uint8_t* licence, u32 index) {
    using namespace VLR_UNITY_ID;
    // Returns before the licence is touched, so the free tracks need no licence record.
    if (index < kFreeTracks) return true;
    // An index of 28 or more throws std::out_of_range here.
    const u32 bit = Unlocks5c9ab0.at(index);
    // The cast only suits the view's mutable pointer type; the record is read and not written.
    const Bytes record(const_cast<std::uint8_t*>(licence), kMusicLicenceSize);
    // The unlock bits start at byte 40, lowest bit first. Track 7 has bit 172, which is bit 4 of
    // byte 61.
    return (record.sub(40 + bit / 8, 1).data[0] >> (bit % 8) & 1) != 0;
}

bool frontend_music_construct_4c9a90(FrontendMusic& state, u32& last_action) {
    using namespace VLR_UNITY_ID;
    state.fault = 0;
    // Cleared first and set only at the end, so after a refused step init and control turn the
    // object away.
    state.constructed = 0;
    std::uint8_t* object = state.object.data();
    const std::size_t size = state.object.size();
    if (!title_base_construct_48f480(object, size, last_action)) return false;
    const Bytes view(object, size);
    // Written after the base construction, so this screen's own table address is the one that
    // stays.
    view.put32(frontend_base::kVtable, mo::kVtable);
    for (const std::size_t at :
         {mo::kTitle, mo::kFrame, mo::kBackground, mo::kLock, mo::kLabel, mo::kCarousel + carousel::kResource}) {
        // Each resource is given the bytes left from its offset to the end of the object as its
        // limit.
        if (!title_ui_resource_construct_465160(object + at, size - at)) return false;
    }
    view.put32(frontend_base::kKind, mo::kKind);
    state.constructed = 1;
    return true;
}

bool frontend_music_init_4c9790(FrontendMusic& state, FrontendMusicServices& services) {
    using namespace VLR_UNITY_ID;
    FrontendScreenFrame frame(services, state.fault);
    // Nothing in the object but the fault is touched until the object and the selection have
    // passed these tests.
    if (state.constructed == 0 || services.selection == nullptr) return frame.fail(kInit);
    const Selection sel = selection_of(services);
    if (!sel.valid()) return frame.fail(kInit);

    const Bytes object(state.object.data(), state.object.size());
    // A screen entered again starts over: not leaving, intro pending, no leave code. The selection
    // is kept, so the carousel opens on the last highlight.
    state.object[mo::kLeaving] = 0;
    state.object[mo::kIntro] = 1;
    object.put32(mo::kLeaveCode, 0);

    if (!start_carousel(state, services, sel, frame)) return false;
    if (!available(services, sel.track()) && !show_lock(state, frame)) return false;

    // The frame's intro, once at double speed, holding its last frame.
    const u32 intro[11] = {0x440088, 0, 25, 5, 1, 0, 0, kOne, kOne, kTwo, 0};
    // Control waits for this animation to be ready before it shows the background, title and label
    // and starts the preview.
    if (!configure(frame, state, mo::kFrame, intro)) return false;

    const Bytes owner = screen_owner(services);
    driving::object_store_depth_pair_442f20(owner, 0, 0);
    // Hints: confirm, random and back; the third slot empty.
    const u32 hints[8] = {4, 0x295, 0x10, 0x29C, kNone, kNone, 8, 0x296};
    // For an owner shorter than the block's offset the unsigned subtraction would wrap to a huge
    // length, so the length asked for is 0 instead.
    const Bytes slots = owner.sub(kOwnerSlots, owner.size >= kOwnerSlots ? owner.size - kOwnerSlots : 0);
    if (services.notify == nullptr) return frame.fail(kHints);
    return frame.command(kHints, slots, hints, 8, *services.notify);
}

bool frontend_music_control_4c9c20(FrontendMusic& state, FrontendMusicServices& services, u32& out) {
    using namespace VLR_UNITY_ID;
    // Stays 0 while the screen goes on; a true return with a non-zero value tells the caller to
    // leave.
    out = 0;
    FrontendScreenFrame frame(services, state.fault);
    if (state.constructed == 0 || services.selection == nullptr || services.last_action == nullptr ||
        services.seed == nullptr)
        return frame.fail(kControl);
    const Selection sel = selection_of(services);
    if (!sel.valid()) return frame.fail(kControl);
    const Bytes object(state.object.data(), state.object.size());

    // The action is taken first, so input during the intro is mapped and
    // then ignored.
    u32 action = kNoAction;
    if (!frame.input(state.object.data(), state.object.size(), services.input, 0, *services.last_action,
                     screen_owner(services), action))
        return false;

    // These animations and the carousel are ticked ahead of the intro and leaving tests, so they
    // keep moving in both stages.
    if (!frame.tick(resource(state, mo::kTitle)) || !frame.tick(resource(state, mo::kFrame))) return false;
    {
        FrontendCarouselServices carousel = frame.carousel_services(services.step);
        if (!frame.carousel(frontend_carousel_tick_51be30(carousel_of(state), table(sel.group()), carousel),
                            carousel, carousel_routine::kTick))
            return false;
    }

    if (state.object[mo::kIntro] != 0) {
        bool ready = false;
        if (!frame.ready(resource(state, mo::kFrame), ready)) return false;
        // Still opening: a successful frame on which the mapped action is dropped.
        if (!ready) return true;
        const u32 background[11] = {0x440087, 0, 35, 6, 0, 0, 0, kOne, kOne, kOne, 0};
        if (!configure(frame, state, mo::kBackground, background) || !title(state, sel, frame) ||
            !label(state, sel, frame))
            return false;
        // Cleared only once the three pictures are up, so a refused one leaves the intro pending.
        state.object[mo::kIntro] = 0;
        return play_current(services, sel, frame);
    }

    if (state.object[mo::kLeaving] != 0) {
        // The call that starts the leaving returns 0 in `out`; the code comes out here, on the
        // next call.
        out = object.u32(mo::kLeaveCode);
        return true;
    }

    // Leaves with the same code as a confirmed choice, but without the choice sound, and passes
    // over any button action of this frame.
    if (services.random == 1) {
        object.put32(mo::kLeaveCode, 5);
        state.object[mo::kLeaving] = 1;
        // Only the chosen track is written: the groups keep their highlights.
        sel.set_chosen(random_track(services));
        return leave_4c9940(state, services, frame);
    }

    if ((services.input.second & kSwitchButton) != 0) {
        // The old group's title, carousel and label are let go before the group changes, since
        // their replacements are set up in the same resources.
        if (!frame.reset(resource(state, mo::kTitle))) return false;
        FrontendCarouselServices carousel = frame.carousel_services(services.step);
        if (!frame.carousel(frontend_carousel_release_51bc30(carousel_of(state), carousel), carousel,
                            carousel_routine::kRelease))
            return false;
        if (!frame.reset(resource(state, mo::kLabel))) return false;
        // Read while the old group is still selected, for the lock comparison at the end of the
        // switch.
        const bool before = available(services, sel.track());
        // Goes 0, 1, 2 and back to 0. Each group has its own stored highlight, so the new one must
        // be checked before it is used as an index.
        sel.set_group(sel.group() == 2 ? 0 : sel.group() + 1);
        if (!sel.valid()) return frame.fail(kGroupSwitch);
        if (!title(state, sel, frame) || !start_carousel(state, services, sel, frame) || !label(state, sel, frame) ||
            !play_current(services, sel, frame) || !relock(state, before, available(services, sel.track()), frame))
            return false;
    }

    // A group switch falls through to here, so an action in the same frame works on the new group.
    switch (action) {
    case kActionConfirm:
        // A locked track only gives the refusal sound; the screen stays and nothing is stored.
        if (!available(services, sel.track())) return frame.sound(menu_sound::kRefused);
        object.put32(mo::kLeaveCode, 5);
        state.object[mo::kLeaving] = 1;
        // Must come before the chosen track is written, as track() is worked out from the
        // highlight stored here.
        if (!keep_item(state, sel, frame, kConfirm)) return false;
        sel.set_chosen(sel.track());
        if (!frame.sound(menu_sound::kChoice)) return false;
        return leave_4c9940(state, services, frame);
    case kActionBack:
        state.object[mo::kLeaving] = 1;
        object.put32(mo::kLeaveCode, 2);
        // The highlight is kept for the next visit, while the chosen track is left as it was.
        if (!keep_item(state, sel, frame, kBack)) return false;
        return leave_4c9940(state, services, frame);
    case kActionLeft:
    case kActionRight: {
        const u32 g = sel.group();
        const std::int32_t item = sel.highlight(g);
        const bool right = action == kActionRight;
        // The ends do not wrap: in group 1, right on item 6 does nothing, as does left on item 0
        // in any group.
        if (right ? item + 1 >= Counts68f36c[g] : item <= 0) return true;
        const bool before = available(services, sel.track());
        FrontendCarouselServices carousel = frame.carousel_services(services.step);
        if (!frame.carousel(frontend_carousel_move(carousel_of(state), table(g), right, carousel), carousel,
                            right ? carousel_routine::kStepForward : carousel_routine::kStepBack))
            return false;
        if (!frame.reset(resource(state, mo::kTitle))) return false;
        // Stored only after the carousel has accepted the move, so a refused move leaves the
        // highlight alone; title, preview and lock then read the new value.
        sel.set_highlight(g, item + (right ? 1 : -1));
        return title(state, sel, frame) && play_current(services, sel, frame) &&
               relock(state, before, available(services, sel.track()), frame);
    }
    default:
        return true;
    }
}

bool frontend_music_suspend_4c9910(FrontendMusic& state, FrontendMusicServices& services) {
    using namespace VLR_UNITY_ID;
    FrontendScreenFrame frame(services, state.fault);
    FrontendCarouselServices carousel = frame.carousel_services(services.step);
    if (!frame.carousel(frontend_carousel_release_51bc30(carousel_of(state), carousel), carousel,
                        carousel_routine::kRelease))
        return false;
    if (!frame.reset(resource(state, mo::kTitle))) return false;
    const Bytes lock = resource(state, mo::kLock);
    // The lock is shown only for unavailable tracks, so it is reset only when it holds a handle.
    if (lock.u32(ui_resource::kHandle) != kNone && !frame.reset(lock)) return false;
    return true;
}

}  // namespace velora::platform
