/*
 * Drives small UI sprites through fixed-layout byte records: an animated header with its notify
 * text, a status line and a four-slot button legend. A record is configured (old sprite dropped,
 * new words written), committed (a sprite is created and its handle stored) and then ticked;
 * commit reads the words configure wrote, so that order is fixed. The per-frame updates ask
 * whether a record's sprite still plays and choose the next animation once it is idle, with all
 * progress kept in the caller's byte blocks. Native work leaves through callback tables, tagged
 * with a routine number, and a null callback is reported through service_hole.
 */
#include "runtime/object_ui.h"

#include <bit>
#include <stdexcept>

#include "runtime/object_records.h"
#include "runtime/runtime_local.h"
#include "runtime/service_hole.h"

namespace velora::driving {
namespace {

using u32 = std::uint32_t;
namespace ol = owner_layout;
namespace ur = ui_record;
namespace sl = slots_layout;

// One value marks several kinds of absence: no sprite handle, no pending header request, no frame
// range and an empty legend code. Zero can't stand for "no sprite", because commit stores handle 0
// for a kept record.
constexpr u32 kNone = 0xFFFFFFFF;
using runtime_local::kSpriteRelease;
// Routine numbers passed to the callbacks so the receiver knows which operation is wanted; nothing
// here calls these addresses directly.
constexpr u32 kSpritePlaying = 0x428880;
constexpr u32 kConfigure = 0x465860;
constexpr u32 kCommit = 0x465970;
constexpr u32 kTick = 0x4659F0;
constexpr u32 kFinalize = 0x4656B0;
constexpr u32 kOne = 0x3F800000;       // 1.0f
constexpr u32 kMinusOneF = 0xBF800000;  // -1.0f

void require_data(Bytes view, std::uint64_t n) {
    if (view.data == nullptr) throw std::invalid_argument("null byte view");
    view.require(n);
}

// Drops the sprite a record holds; the keep word spares the sprite itself
// (someone else owns it) but the record forgets it all the same.
void drop_sprite(Bytes record, const PcUiNotifyServices& s) {
    // The whole range is checked before anything is released, so a short view fails with its
    // sprite and handle still matching.
    record.require(ur::kDropped + 8);
    const u32 handle = record.u32(ur::kHandle);
    if (handle != kNone) {
        if (record.u32(ur::kKeep) == 0) {
            if (s.handle_void == nullptr)
                service_hole("r059_handle_void", "s.handle_void");
            else
                s.handle_void(s.user, kSpriteRelease, handle);
        }
    }
    // Bytes 40 to 47 include kNextFlag at 44, so a caller that needs a queued follow-up must read
    // that flag before dropping.
    record.put32(ur::kHandle, kNone);
    record.put32(ur::kDropped, 0);
    record.put32(ur::kDropped + 4, 0);
}

// True while the sprite still plays; a missing query counts as finished.
bool still_playing(const PcUiNotifyServices& s, u32 handle) {
    if (s.handle_i32 == nullptr) {
        service_hole("r059_handle_i32", "s.handle_i32");
        return false;
    }
    return s.handle_i32(s.user, kSpritePlaying, handle) == 1;
}

// Fills the words the header and notify animations share: layer 6, placement 0, 0, 1, 1 and keep
// 0. With keep 0 a later drop really releases the sprite. Callers pair frames 20 to 0 with speed
// -1 and frames 0 to 20 with speed 1, so leaving and entering use the same frames in opposite
// directions.
PcUiResourceConfig header_config(u32 scene, u32 first, u32 last, u32 mode, u32 speed) {
    return {scene, first, last, 6, mode, 0, 0, kOne, kOne, speed, 0};
}

void open_config(const PcObjectUiOpenServices& s, u32 site, Bytes owner, unsigned long offset,
                 const PcUiResourceConfig& config) {
    if (s.call_config == nullptr) {
        service_hole("r066_open_config", "s.call_config");
        return;
    }
    s.call_config(s.user, site, kConfigure, owner, offset, &config);
}

void open_void(const PcObjectUiOpenServices& s, u32 site, u32 routine, Bytes owner, unsigned long offset) {
    if (s.call_void == nullptr) {
        service_hole("r066_open_void", "s.call_void");
        return;
    }
    s.call_void(s.user, site, routine, owner, offset);
}

// A view into the owner's own bytes, so writes through it change the owner.
Bytes record_at(Bytes owner, std::size_t offset) { return owner.sub(offset, ur::kSize); }

// Empty callback tables that stand in when an optional table pointer is null, so the helpers can
// take references and do their null checks per callback.
const PcUiNotifyServices kNoNotify{};
const PcUiResourceTickServices4659f0 kNoTick{};

}  // namespace

// Runs the header as a small state machine, one step per call. A request first plays the current
// scene out and sets kChanging; when that sprite ends, the requested scene plays in and becomes
// current; when that ends in turn, the idle range 25 to 150 starts and the notify sprite is opened
// if there is none.
void object_ui_state_update_443110(Bytes owner, PcUiNotifyGlobals& globals, const PcUiNotifyServices& notify,
                                   const PcObjectUiOpenServices& open) {
    // Six bytes from kHeaderCurrent cover the current scene word and the two flag bytes behind it,
    // kShown at +4 and kChanging at +5.
    require_data(owner, ol::kHeaderCurrent + 6);
    const Bytes header = owner.sub(ol::kHeaderRecord, 64);
    const Bytes note = owner.sub(ol::kNotifyRecord, 64);
    constexpr std::size_t kShown = ol::kHeaderCurrent + 4;
    constexpr std::size_t kChanging = ol::kHeaderCurrent + 5;
    // A hidden header gives up both sprites but keeps its request and kChanging, so a pending
    // change carries on once it is shown again.
    if (owner.data[kShown] == 0) {
        drop_sprite(header, notify);
        drop_sprite(note, notify);
        return;
    }
    // kChanging keeps the closing animation from being restarted on each call while the request is
    // still pending.
    if (owner.u32(ol::kHeaderRequested) != kNone && owner.data[kChanging] == 0) {
        drop_sprite(header, notify);
        open_config(open, 0x443168, owner, ol::kHeaderRecord,
                    header_config(owner.u32(ol::kHeaderCurrent), 20, 0, 3, kMinusOneF));
        open_void(open, 0x44316F, kCommit, owner, ol::kHeaderRecord);
        owner.data[kChanging] = 1;
    }
    open_void(open, 0x443184, kTick, owner, ol::kHeaderRecord);
    open_void(open, 0x443191, kTick, owner, ol::kNotifyRecord);
    // Runs before the early returns below, so the notify text is still drawn on calls where the
    // header is in the middle of an animation.
    ui_notify_441370(owner, globals, notify);

    // A positive keep word means the sprite belongs to someone else, so the header waits and
    // doesn't replace it.
    if (header.i32(ur::kKeep) > 0) return;
    const u32 handle = header.u32(ur::kHandle);
    if (handle != kNone && still_playing(notify, handle)) return;

    if (owner.data[kChanging] != 0) {
        // The notify sprite goes with the old header; the idle branch opens it again after the new
        // header has played in.
        drop_sprite(note, notify);
        drop_sprite(header, notify);
        const u32 requested = owner.u32(ol::kHeaderRequested);
        open_config(open, 0x4431E6, owner, ol::kHeaderRecord, header_config(requested, 0, 20, 3, kOne));
        open_void(open, 0x4431ED, kCommit, owner, ol::kHeaderRecord);
        // The request is read again: one made during the call is the one shown.
        owner.put32(ol::kHeaderCurrent, owner.u32(ol::kHeaderRequested));
        // Cleared only after the request was copied to kHeaderCurrent. Left set, it would start
        // another closing animation on the next call, since kChanging is reset too.
        owner.put32(ol::kHeaderRequested, kNone);
        owner.data[kChanging] = 0;
        return;
    }
    drop_sprite(header, notify);
    open_config(open, 0x443243, owner, ol::kHeaderRecord,
                header_config(owner.u32(ol::kHeaderCurrent), 25, 150, 0, kOne));
    open_void(open, 0x44324A, kCommit, owner, ol::kHeaderRecord);
    // The idle branch runs again whenever the header sprite has ended, so this test keeps a notify
    // sprite that is already there from being restarted.
    if (note.u32(ur::kHandle) == kNone) {
        open_config(open, 0x44327C, owner, ol::kNotifyRecord, header_config(0x4400D3, 0, 15, 5, kOne));
        open_void(open, 0x443286, kCommit, owner, ol::kNotifyRecord);
    }
}

// Draws the notify text only once its sprite exists, isn't kept and has finished playing, so the
// text appears after the opening animation. Position, colour and mode are set in the globals
// before the draw call.
void ui_notify_441370(Bytes owner, PcUiNotifyGlobals& globals, const PcUiNotifyServices& s) {
    owner.require(ol::kStatusActive + 1);
    const Bytes note = owner.sub(ol::kNotifyRecord, 64);
    const u32 handle = note.u32(ur::kHandle);
    if (handle == kNone || note.i32(ur::kKeep) > 0 || still_playing(s, handle)) return;
    if (s.value_void == nullptr)
        service_hole("r059_value_void", "s.value_void");
    else
        s.value_void(s.user, 0x42CA60, 9);
    ui_text_set_xy_42cc00(globals, globals.base_x, globals.base_y);
    ui_text_set_color_42cca0(globals, 0xFFFFFFFF);
    ui_text_set_mode_42ccb0(globals, 7);
    // The same flag picks both the text id and the second draw argument: with it clear, id 0x474
    // is looked up and passed on to draw as well.
    const bool alternative = globals.alternative != 0;
    const u32 id = alternative ? 0x476 : 0x474;
    u32 text = 0;
    if (s.lookup == nullptr)
        service_hole("r059_lookup", "s.lookup");
    else
        text = s.lookup(s.user, 0x465EB0, id);
    if (s.draw == nullptr) {
        service_hole("r059_draw", "s.draw");
        return;
    }
    // The alternative text shows the entered name, kept at guest 0x830C20.
    s.draw(s.user, 0x42CDD0, text, alternative ? 0x830C20 : id);
}

// Turning the line on only sets the flag; object_runtime_ui_tick_444840 later finds no sprite and
// asks for one. Turning it off drops the sprite at once.
void ui_set_active_4413f0(Bytes owner, unsigned char active, const PcUiNotifyServices& s) {
    owner.require(ol::kStatusActive + 1);
    owner.data[ol::kStatusActive] = active;
    if (active == 0) drop_sprite(record_at(owner, ol::kStatusRecord), s);
}

void ui_resource_reset_465250(Bytes record, const PcUiNotifyServices& s) {
    record.require(64);
    drop_sprite(record, s);
}

// Tells whether a record may take a new animation: no sprite, or one that has finished. A positive
// keep word makes it not ready whatever the handle says.
bool ui_resource_ready_4652e0(Bytes record, const PcUiNotifyServices& s) {
    record.require(40);
    if (record.i32(ur::kKeep) > 0) return false;
    const u32 handle = record.u32(ur::kHandle);
    if (handle == kNone) return true;
    return !still_playing(s, handle);
}

// Both coordinate pairs get the same value, cut to 16 bits: x = 0x10005 is stored as 5.
void ui_text_set_xy_42cc00(PcUiNotifyGlobals& g, unsigned x, unsigned y) {
    g.x = g.second_x = static_cast<std::uint16_t>(x);
    g.y = g.second_y = static_cast<std::uint16_t>(y);
}

void ui_text_set_color_42cca0(PcUiNotifyGlobals& g, unsigned colour) { g.colour = colour; }

void ui_text_set_mode_42ccb0(PcUiNotifyGlobals& g, unsigned mode) { g.draw_mode = mode; }

std::uint32_t ui_table_lookup_465eb0(Bytes table, unsigned index) {
    // The product is taken in 64 bits, so index 0x40000000 asks for offset 0x100000000 where
    // size_t is that wide, instead of wrapping round to entry 0.
    return table.u32(static_cast<std::size_t>(static_cast<std::uint64_t>(index) * 4));
}

// Rewrites a record for a new animation without creating a sprite; commit does that afterwards.
// Words outside the ones set here keep their old contents.
void ui_resource_configure_465860(Bytes record, const PcUiResourceConfig& w, const PcUiNotifyServices& notify) {
    record.require(ur::kSize);
    // Must come before kKeep is written below: the old keep word decides whether the old sprite is
    // released or just forgotten.
    drop_sprite(record, notify);
    record.put32(ur::kScene, w[0]);
    record.put32(ur::kMinusOne, kNone);
    record.put32(ur::kFirst, w[1]);
    record.put32(ur::kLast, w[2]);
    record.put32(ur::kLayer, w[3]);
    record.put32(ur::kPlayMode, w[4]);
    record.put32(ur::kSwitch, 0);
    record.put32(ur::kTickOff, 0);
    record.put32(ur::kKeep, w[10]);
    // Clears offsets 40, 44, 48 and 52, which removes any queued follow-up and its frame range.
    // kNextSpeed at 56 is left alone and is read only when kNextFlag is set.
    for (std::size_t o = 40; o < 56; o += 4) record.put32(o, 0);
    // Mode 3 exists only in the configuration. It is stored as play mode 1 with kSwitch set, the
    // pair the tick looks for when it drops a finished sprite by itself.
    if (w[4] == 3) {
        record.put32(ur::kPlayMode, 1);
        record.put32(ur::kSwitch, 1);
    }
    // The placement words are each stored twice, 12 bytes apart, as two triples whose third word
    // is 0: w[5], w[6], 0 at 64 and again at 76. The pair from w[7] and w[8] at 100 and 112 has
    // 1.0 as its third word.
    record.put32(64, w[5]);
    record.put32(76, w[5]);
    record.put32(68, w[6]);
    record.put32(80, w[6]);
    record.put32(72, 0);
    record.put32(84, 0);
    record.put32(100, w[7]);
    record.put32(112, w[7]);
    record.put32(104, w[8]);
    record.put32(116, w[8]);
    record.put32(108, kOne);
    record.put32(120, kOne);
    record.put32(ur::kSpeed, w[9]);
    // With the three request words at 136, 140 and 156 zero, a fresh record's tick makes no
    // request or finalize calls.
    record.put32(136, 0);
    record.put32(140, 0);
    record.put32(152, 0);
    record.put32(156, 0);
}

// Creates the sprite from the configured words, stores its handle, sets its speed and finalizes
// the record. If creation returns 0xFFFFFFFF, that is stored and both later steps are skipped,
// leaving the record as one without a sprite.
void ui_resource_commit_465970(Bytes record, const PcUiResourceCommitServices465970& s) {
    record.require(64);
    auto finalize = [&] {
        if (s.finalize == nullptr)
            service_hole("r114_resource_finalize", "s.finalize");
        else
            s.finalize(s.user, kFinalize, record);
    };
    // A kept record gets no sprite of its own: its handle becomes 0, which is not the "none"
    // value, and only finalize runs.
    if (record.u32(ur::kKeep) != 0) {
        record.put32(ur::kHandle, 0);
        finalize();
        return;
    }
    const u32 first = record.u32(ur::kFirst);
    const u32 last = record.u32(ur::kLast);
    u32 handle = 0;
    if (s.call == nullptr) {
        // One missing end is enough to drop the range: first = 0 with last = 0xFFFFFFFF takes the
        // three-word call. A range of 0 to 0 is a real range and takes the five-word call.
        service_hole("r114_resource_call", "s.call");
    } else if (first == kNone || last == kNone) {
        const u32 words[3] = {record.u32(ur::kScene), record.u32(ur::kLayer), record.u32(ur::kPlayMode)};
        handle = s.call(s.user, 0x428320, words, 3);
    } else {
        const u32 words[5] = {record.u32(ur::kScene), record.u32(ur::kLayer), record.u32(ur::kPlayMode), first,
                              last};
        handle = s.call(s.user, 0x428460, words, 5);
    }
    // Stored before the speed call and finalize, so finalize already sees the new handle in the
    // record.
    record.put32(ur::kHandle, handle);
    if (handle == kNone) return;
    if (s.call == nullptr) {
        service_hole("r114_resource_call", "s.call");
    } else {
        const u32 words[2] = {handle, record.u32(ur::kSpeed)};
        s.call(s.user, 0x428800, words, 2);
    }
    finalize();
}

// Retires a finished one-shot sprite, starts its follow-up if one is queued, then serves the
// record's request words. A sprite without kSwitch is left in place when it ends, for its owner to
// replace.
void ui_resource_tick_4659f0(Bytes record, const PcUiNotifyServices& notify,
                             const PcUiResourceTickServices4659f0& tick) {
    record.require(ur::kSize);
    auto call = [&](u32 routine) {
        if (tick.call == nullptr)
            service_hole("r080_tick_call", "s.call");
        else
            tick.call(tick.user, routine, record);
    };
    const u32 handle = record.u32(ur::kHandle);
    if (handle != kNone && record.u32(ur::kKeep) == 0 && record.u32(ur::kPlayMode) == 1 &&
        record.u32(ur::kSwitch) != 0 && !still_playing(notify, handle)) {
        // Read before the drop, which zeroes this flag. The follow-up's first, last and speed at
        // 48 to 56 lie beyond the cleared bytes and survive.
        const bool next = record.u32(ur::kNextFlag) != 0;
        drop_sprite(record, notify);
        if (next) {
            record.put32(ur::kLast, record.u32(ur::kNextLast));
            // Play mode 0 makes the follow-up fail the one-shot test above, so it isn't dropped
            // when it ends.
            record.put32(ur::kPlayMode, 0);
            record.put32(ur::kFirst, record.u32(ur::kNextFirst));
            record.put32(ur::kSpeed, record.u32(ur::kNextSpeed));
            call(kCommit);
        }
    }
    if (record.u32(ur::kTickOff) != 0) return;
    if (record.u32(ur::kRequestA) != 0) call(0x465590);
    // Read again after the call, which gets the record and may have changed its request words. If
    // all three are now zero, finalize is skipped.
    const u32 a = record.u32(ur::kRequestA);
    const u32 c = record.u32(ur::kRequestC);
    if (a == 0 && record.u32(ur::kRequestB) == 0 && c == 0) return;
    if (c != 0) call(0x465460);
    call(kFinalize);
}

// Ticks the status line and, when it is active but has no sprite, asks for one that fits the state
// on top of the owner's stack. The sprite check follows the tick because the tick itself may drop
// a finished sprite.
void object_runtime_ui_tick_444840(Bytes owner, const PcNativeHandleResolver& resolver,
                                   const PcUiNotifyServices& notify, const PcUiResourceTickServices4659f0& tick,
                                   const PcRuntimeUiTickServices444840& s) {
    require_data(owner, ol::kStatusActive + 1);
    const Bytes status = record_at(owner, ol::kStatusRecord);
    ui_resource_tick_4659f0(status, notify, tick);
    if (status.u32(ur::kHandle) != kNone || owner.data[ol::kStatusActive] == 0) return;
    // The offset is worked out in signed 64 bits: depth 2 reads the word at kStack + 8, and a
    // negative depth moves below kStack instead of becoming a huge unsigned index.
    const std::int64_t depth = owner.i32(ol::kStackDepth);
    const u32 top = owner.u32(static_cast<std::size_t>(static_cast<std::int64_t>(ol::kStack) + 4 * depth));
    const u32 state = native_handle_state_564c90(resolver, top);
    if (s.open_state == nullptr) {
        service_hole("pc_common_control.cpp:5341", "services.open_state");
        return;
    }
    s.open_state(s.user, 0x4447D0, owner, state);
}

// Maps a state to its class, the class to a scene, and plays that scene on the status line. It
// returns false, after calling invalid_tail, when no scene was found, which includes an inactive
// status line. True means a scene was chosen, not that a sprite was created.
bool object_runtime_ui_open_known_4447d0(Bytes owner, std::uint32_t state, Bytes history,
                                         const PcObjectStateServices& states,
                                         const PcRuntimeUiOpenServices4447d0& s) {
    owner.require(ol::kStatusActive + 1);
    u32 scene = 0;
    // The history's previous state does not change while this looks, so a
    // second "previous" class would look forever: it ends the search.
    for (int look = 0; look < 2 && state <= kLastTableClass && owner.data[ol::kStatusActive] != 0; ++look) {
        const u32 cls = R071StateClass[state];
        if (cls == 8) {
            // The replacement goes back through the loop condition, so it is range checked before
            // it indexes the class table. It is also the state that invalid_tail receives if the
            // search fails.
            state = object_query_previous_state_442ec0(history, states);
            continue;
        }
        switch (cls) {
        case 0: scene = 0x440094; break;
        case 1: scene = 0x44008E; break;
        case 2: scene = 0x440093; break;
        case 3: scene = 0x440092; break;
        case 4: scene = 0x44008B; break;
        case 5: scene = 0x440096; break;
        case 6: scene = 0x440095; break;
        case 7: scene = 0x44008F; break;
        case 9: scene = 0x440090; break;
        default: break;
        }
        break;
    }
    if (scene != 0) {
        const PcUiNotifyServices& notify = s.notify ? *s.notify : kNoNotify;
        const PcUiResourceCommitServices465970 no_commit{};
        const Bytes status = record_at(owner, ol::kStatusRecord);
        drop_sprite(status, notify);
        // Frames 0 to 0 are not the "no range" value, so commit uses its five-word call here.
        ui_resource_configure_465860(status, {scene, 0, 0, 0, 0, 0, 0, kOne, kOne, kOne, 0}, notify);
        ui_resource_commit_465970(status, s.commit ? *s.commit : no_commit);
        return true;
    }
    if (s.invalid_tail == nullptr)
        service_hole("object_runtime_ui_open_known_4447d0", "services.invalid_tail");
    else
        s.invalid_tail(s.user, 0x1039CC4, owner, state);
    return false;
}

// ---- The button legend ----

std::uint32_t embedded_button_scene(std::uint32_t code) {
    switch (code) {
    case 1:
    case 4: return 0x2C013B;
    case 2:
    case 8: return 0x2C013A;
    case 16:
    case 0x8000: return 0x2C0139;
    case 32:
    case 0x4000: return 0x2C0138;
    default: return 0;
    }
}

namespace {

constexpr float kSlotX[4] = {-252.0f, -152.0f, 150.0f, 250.0f};
constexpr float kSlotY = 188.0f;

// Slot 3 starts at 1036 + 480 = 1516 and ends at 1676, exactly the end of the block.
Bytes slot_record(Bytes slots, unsigned slot) { return slots.sub(sl::kRecords + 160 * std::size_t{slot}, 160); }

// Offset of a level's word: computed from the level word in 64 bits, so a
// level out of range lands where the game's arithmetic puts it or raises
// the view's range error.
std::size_t level_word(Bytes slots, std::size_t word) {
    const std::uint64_t level = slots.u32(sl::kLevel);
    // Words 0 to 3 of a level are the slots' codes and 4 to 7 their texts. Level 2, word 5 (the
    // text of slot 1) is at 8 + 64 + 20 = 92.
    return static_cast<std::size_t>(sl::kLevels + sl::kLevelSize * level + 4 * word);
}

u32 slot_code(Bytes slots, unsigned slot) { return slots.u32(level_word(slots, slot)); }

const PcUiNotifyServices& notify_of(const PcEmbeddedSlotsServices446cf0& s) {
    return s.notify ? *s.notify : kNoNotify;
}

// Shared body of both openers; `routine` tells the configure callback which of the two animations
// is wanted. The old sprite goes even if the slot's code has no icon, so an emptied slot ends up
// blank.
void open_slot(Bytes slots, unsigned slot, u32 routine, const PcEmbeddedSlotsServices446cf0& s) {
    if (slots.data == nullptr) throw std::invalid_argument("null byte view");
    // Guards kSlotX as well as the record offset.
    if (slot > 3) throw std::out_of_range("r081 embedded slot");
    const Bytes record = slot_record(slots, slot);
    drop_sprite(record, notify_of(s));
    const u32 scene = embedded_button_scene(slot_code(slots, slot));
    if (scene == 0) return;
    if (s.configure == nullptr)
        service_hole("r081_embedded_slot_open", "services.configure_ui");
    else
        s.configure(s.user, routine, record, scene, slot, kSlotX[slot], kSlotY);
    if (s.finalize == nullptr)
        service_hole("r081_embedded_slot_open", "services.finalize_ui");
    else
        s.finalize(s.user, kCommit, record);
}

}  // namespace

void embedded_slot_open_primary_446a80(Bytes slots, unsigned slot, const PcEmbeddedSlotsServices446cf0& s) {
    open_slot(slots, slot, 0x446A80, s);
    // Primary plays once per appearance: with the entry byte cleared, the tick uses the secondary
    // opener from then on. It is cleared for a code without an icon too.
    slots.data[sl::kEntry + slot] = 0;
}

void embedded_slot_open_secondary_446b20(Bytes slots, unsigned slot, const PcEmbeddedSlotsServices446cf0& s) {
    open_slot(slots, slot, 0x446B20, s);
}

// Swaps the slot's sprite for its closing animation. The icon comes from the current level's code,
// so call this before writing a new code. A slot without a sprite has nothing to close.
void embedded_slot_close_446c50(Bytes slots, unsigned slot, const PcEmbeddedSlotsServices446cf0& s) {
    if (slot > 3 || slots.u32(sl::kLevel) >= 32) throw std::out_of_range("embedded close slot/depth");
    const Bytes record = slot_record(slots, slot);
    if (record.u32(ur::kHandle) == kNone) return;
    drop_sprite(record, notify_of(s));
    const u32 scene = embedded_button_scene(slot_code(slots, slot));
    if (scene == 0) return;
    if (s.configure == nullptr)
        service_hole("embedded_slot_close_446c50", "s.configure_ui");
    else
        s.configure(s.user, 0x446C50, record, scene, slot, kSlotX[slot], kSlotY);
    if (s.finalize == nullptr)
        service_hole("embedded_slot_close_446c50", "s.finalize_ui");
    else
        s.finalize(s.user, kCommit, record);
}

// Restarts the icon of a slot that has a sprite, through a callback table that takes no routine
// number. The slot's entry byte isn't touched.
void embedded_slot_refresh_446bb0(Bytes slots, unsigned slot, const PcEmbeddedConfigServices446f30& s) {
    if (slot > 3) throw std::out_of_range("r075 embedded slot");
    const Bytes record = slot_record(slots, slot);
    if (record.u32(ur::kHandle) == kNone) return;
    drop_sprite(record, s.notify ? *s.notify : kNoNotify);
    const u32 scene = embedded_button_scene(slot_code(slots, slot));
    if (scene == 0) return;
    if (s.configure == nullptr)
        service_hole("embedded_slot_refresh_446bb0", "services.configure_ui");
    else
        s.configure(s.user, record, scene, slot, kSlotX[slot], kSlotY);
    if (s.finalize == nullptr)
        service_hole("embedded_slot_refresh_446bb0", "services.finalize_ui");
    else
        s.finalize(s.user, record);
}

bool embedded_slots_set_446d90(Bytes slots, const std::array<std::uint32_t, 8>& words, PcUiNotifyGlobals& globals,
                               const PcEmbeddedSlotsServices446cf0& s) {
    slots.require(sl::kSize);
    if (slots.u32(sl::kLevel) >= 32) throw std::out_of_range("embedded set depth");
    for (unsigned k = 0; k < 4; ++k) {
        const u32 code = words[2 * k];
        // A slot whose code stays the same keeps its running sprite, so only slots that change are
        // animated.
        if (slot_code(slots, k) == code) continue;
        embedded_slot_close_446c50(slots, k, s);
        // The closing sprite plays first; when the tick finds it finished, this byte makes it open
        // the new code with the primary animation.
        slots.data[sl::kEntry + k] = 1;
        slots.put32(level_word(slots, k), code);
    }
    // Texts are written for all slots, also those skipped above, because a text can change while
    // its code doesn't.
    for (unsigned k = 0; k < 4; ++k) slots.put32(level_word(slots, 4 + k), words[2 * k + 1]);
    embedded_slots_tick_446cf0(slots, globals, s);
    return true;
}

void embedded_slots_tick_446cf0(Bytes slots, PcUiNotifyGlobals& globals, const PcEmbeddedSlotsServices446cf0& s) {
    slots.require(sl::kSize);
    const PcUiNotifyServices& notify = notify_of(s);
    for (unsigned k = 0; k < 4; ++k) {
        const std::size_t text_at = level_word(slots, 4 + k);
        const u32 text = slots.u32(text_at);
        // These two texts are variants of one entry and follow globals.alternative on each tick,
        // so callers may pass either: with the flag clear, 0x297 is stored as 0x298.
        if (text == 0x297 || text == 0x298) slots.put32(text_at, globals.alternative == 0 ? 0x298 : 0x297);
        const Bytes record = slot_record(slots, k);
        ui_resource_tick_4659f0(record, notify, s.tick ? *s.tick : kNoTick);
        // Comes after the record tick, so a hidden legend still advances its closing animations
        // but opens nothing new.
        if (slots.data[sl::kShown] == 0) continue;
        const u32 handle = record.u32(ur::kHandle);
        bool open = true;
        if (handle != kNone) {
            if (record.i32(ur::kKeep) > 0)
                open = false;
            else
                open = !still_playing(notify, handle);
        }
        if (!open) continue;
        if (slots.data[sl::kEntry + k] != 0)
            embedded_slot_open_primary_446a80(slots, k, s);
        else
            embedded_slot_open_secondary_446b20(slots, k, s);
    }
}

void embedded_slots_push_446fc0(Bytes slots, PcUiNotifyGlobals& globals, const PcEmbeddedSlotsServices446cf0& s) {
    slots.require(sl::kRecords);
    const u32 level = slots.u32(sl::kLevel);
    if (level >= 32) throw std::out_of_range("embedded push depth");
    // Level 31 is the last of the 32, so a push there changes nothing.
    if (level == 31) return;
    std::array<std::uint32_t, 8> words{};
    for (unsigned k = 0; k < 4; ++k) {
        words[2 * k] = slots.u32(level_word(slots, k));
        words[2 * k + 1] = slots.u32(level_word(slots, 4 + k));
    }
    // The words were copied from the old level first; raising the level now makes the set below
    // write them into the new one, which starts as a copy.
    slots.put32(sl::kLevel, level + 1);
    embedded_slots_set_446d90(slots, words, globals, s);
}

// Chooses the legend for a state. An unlisted state returns false and leaves the slots as they
// were; a listed one with no changes of its own gets the base set, slots 0 and 3 only.
bool embedded_slots_select_446ea0(Bytes slots, std::uint32_t state, PcUiNotifyGlobals& globals,
                                  const PcEmbeddedSlotsServices446cf0& s) {
    constexpr u32 kN = kNone;
    const std::array<std::uint32_t, 8> base{4, 0x295, kN, kN, kN, kN, 8, 0x296};
    std::array<std::uint32_t, 8> words = base;
    switch (state) {
    case 0: case 14: case 44: case 46: case 47:
        words = {kN, kN, kN, kN, kN, kN, kN, kN};
        break;
    case 1: case 2: case 3: case 5: case 6: case 7: case 8: case 54: case 55: case 56: case 58: case 59:
    case 60:
        words = {4, 0x295, 0x8000, 0x297, 0x4000, 0x29A, 8, 0x296};
        break;
    // Entries come in {code, text} pairs, so indices 2 and 3 are slot 1, 4 and 5 slot 2, 6 and 7
    // slot 3.
    case 4: words[2] = 0x10; words[3] = 0x29C; break;
    case 10: words[2] = 0x10; words[3] = 0x29B; break;
    case 15: words[6] = kN; words[7] = kN; break;
    case 43: words[4] = 0x4000; words[5] = 0x29A; break;
    case 16: case 17: case 19: case 20: case 22: case 23: case 24: case 25: case 26: case 29: case 30: case 31:
    case 32: case 34: case 40: case 41: case 42:
        break;
    default:
        return false;
    }
    return embedded_slots_set_446d90(slots, words, globals, s);
}

void embedded_slots_visible_447000(Bytes slots, unsigned char shown, bool immediate,
                                   const PcEmbeddedSlotsServices446cf0& s) {
    if (immediate) {
        if (slots.data == nullptr) throw std::invalid_argument("null byte view");
        slots.require(sl::kSize);
        // The immediate path skips closing animations and runs even if the flag already has this
        // value. Entry bytes are set whether showing or hiding, so the next opening is primary.
        for (unsigned k = 0; k < 4; ++k) {
            drop_sprite(slot_record(slots, k), notify_of(s));
            slots.data[sl::kEntry + k] = 1;
        }
        slots.data[sl::kShown] = shown;
        return;
    }
    slots.require(sl::kSize);
    // Without this, a repeated hide would restart the closing animations and a repeated show would
    // replay the primary ones.
    if (slots.data[sl::kShown] == shown) return;
    for (unsigned k = 0; k < 4; ++k) {
        if (shown != 0) {
            slots.data[sl::kEntry + k] = 1;
        } else {
            embedded_slot_close_446c50(slots, k, s);
            slots.data[sl::kEntry + k] = 0;
        }
    }
    slots.data[sl::kShown] = shown;
}

void embedded_slots_clear_447090(Bytes slots, PcUiNotifyGlobals& globals, const PcEmbeddedSlotsServices446cf0& s) {
    constexpr u32 kN = kNone;
    // Done while the old level is still selected, so that level is the one emptied. The set may
    // start closing sprites, which the loop below drops at once.
    embedded_slots_set_446d90(slots, {kN, kN, kN, kN, kN, kN, kN, kN}, globals, s);
    for (unsigned k = 0; k < 4; ++k) {
        drop_sprite(slot_record(slots, k), notify_of(s));
        slots.data[sl::kEntry + k] = 0;
    }
    slots.data[sl::kShown] = 0;
    slots.put32(sl::kLevel, 0);
}

// Refreshes each slot of the current level that carries `code` and sends a notice for some code
// and value pairs: code 8 with value 0 sends 0, code 4 with value 1 sends 64, code 8 with value -1
// sends none. The result is true even if no slot matches.
bool embedded_configure_446f30(Bytes slots, std::uint32_t code, std::int8_t value,
                               const PcEmbeddedConfigServices446f30& s) {
    slots.require(sl::kSize + 1);
    bool with_notice = false;
    u32 notice = 0;
    if (code == 8 && value >= 0) {
        with_notice = true;
        notice = 0;
    } else if ((code == 4 && value == 1) || code == 16 || code == 32 || code == 0x4000 || code == 0x8000) {
        with_notice = true;
        notice = 64;
    }
    for (unsigned k = 0; k < 4; ++k) {
        if (slot_code(slots, k) != code) continue;
        embedded_slot_refresh_446bb0(slots, k, s);
        if (!with_notice) continue;
        // Sent per matching slot, even when the refresh above found no sprite to restart.
        if (s.notice == nullptr)
            service_hole("embedded_configure_446f30", "services.notice");
        else
            s.notice(s.user, notice);
    }
    return true;
}

}  // namespace velora::driving
