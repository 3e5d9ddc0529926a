/*
 * Creates frontend screens from a class number, keeps their handles in the owner's bytes and lets
 * them go again. A create finds the class in the callback table, pushes the owner's state pair one
 * level, stores the pair for the new class and then calls the entry's factory. The open and insert
 * routines take the handle that comes back, ask the screen whether it came up, and take the handle
 * out again if it answers no. The release and status routines go by the flag byte beside the
 * overlay or child handle, so handle and flag must change together. Guest routines are reached
 * through service tables, and an empty slot goes to service_hole.
 */
#include "runtime/object_overlays.h"

#include <stdexcept>

#include "runtime/runtime_local.h"
#include "runtime/service_hole.h"

namespace velora::driving {
namespace {

using u32 = std::uint32_t;
using i64 = std::int64_t;
namespace ol = owner_layout;

using runtime_local::kClassWord;
constexpr u32 kOverlayKeyWord = 0x48F4E0;
constexpr u32 kBlockPush = 0x446FC0;
constexpr u32 kBlockSelect = 0x446EA0;
// 32 four-byte entries and the count word behind them: 32 * 4 + 4 = 132.
constexpr std::size_t kListBytes = 132;

// Owner offset of a byte or word indexed by a signed guest word, computed in
// 64 bits: a word out of its range lands where the game's arithmetic puts it
// inside the owner, or the view's check refuses it.
std::size_t at(std::size_t base, i64 index, i64 width = 1) {
    // With base 4, index -3 and width 4 the offset is -8, which becomes the largest size_t, a
    // start that no view can hold.
    const i64 offset = static_cast<i64>(base) + index * width;
    return offset < 0 ? static_cast<std::size_t>(-1) : static_cast<std::size_t>(offset);
}

// The texts in which the two creates differ, so that the shared steps can name the right routine
// when they throw or find a service missing.
struct CreateTexts {
    const char* table;
    const char* embedded_void;
    const char* embedded_u32;
    const char* callback_routine;
    const char* callback_member;
};

constexpr CreateTexts kPlain{"r067 callback table must expose 83 entries", "r067_embedded_void",
                             "r067_embedded_u32", "pc_common_control.cpp:3779", "services.call_callback"};
constexpr CreateTexts kSteering{"r071 callback table must expose 83 entries", "r071_embedded_void",
                                "r071_embedded_u32", "object_dispatch_callback_443eb0", "services.call_callback"};

// The class's entry in the callback table, or -1.
i64 find_entry(unsigned cls, const PcObjectEventCallbackTable& callbacks, const char* text) {
    // A missing or short table is refused here, before the creates have written anything to the
    // owner, and the loop below can then index up to kClassCount without a check.
    if (callbacks.entries == nullptr || callbacks.count < kClassCount) throw std::invalid_argument(text);
    // The lowest index wins if a class is listed twice.
    for (u32 i = 0; i < kClassCount; ++i)
        if (callbacks.entries[i].cls == cls) return i;
    return -1;
}

// Steps shared by both creates up to the stored state pair.
template <class Services>
void push_and_select(Bytes owner, unsigned cls, const PcObjectStatePairTable& pairs, const Services& s,
                     const CreateTexts& texts) {
    owner.require(ol::kSlots + 1);
    // The depth is a signed byte: 0xFF reads as -1, passes the test below and is left to at() and
    // the view checks.
    const auto d = static_cast<std::int8_t>(owner.data[ol::kPairDepth]);
    // Levels run up to 32. At depth 32 nothing is pushed, but the select and the store below still
    // run, so the new class takes over the top level instead of getting its own.
    if (d <= 31) {
        // The new level starts as a copy of the current one: at depth 2 the pair at 2 is copied to
        // 3 and the depth becomes 3. All four places are checked first, so a refused view leaves
        // the depth as it was.
        const std::size_t from_first = at(ol::kPairFirst, d), from_second = at(ol::kPairSecond, d);
        const std::size_t to_first = at(ol::kPairFirst, d + 1), to_second = at(ol::kPairSecond, d + 1);
        (void)owner.sub(from_first, 1);
        (void)owner.sub(from_second, 1);
        (void)owner.sub(to_first, 1);
        (void)owner.sub(to_second, 1);
        owner.data[ol::kPairDepth] = static_cast<std::uint8_t>(d + 1);
        owner.data[to_first] = owner.data[from_first];
        owner.data[to_second] = owner.data[from_second];
        if (s.call_embedded_void == nullptr)
            service_hole(texts.embedded_void, "s.call_embedded_void");
        else
            s.call_embedded_void(s.user, kBlockPush, owner, ol::kSlots);
    }
    if (s.call_embedded_u32 == nullptr)
        service_hole(texts.embedded_u32, "s.call_embedded_u32");
    else
        s.call_embedded_u32(s.user, kBlockSelect, owner, ol::kSlots, cls);
    // Runs after the push, so that the level below still holds the previous screen's pair.
    object_store_state_pair_442f50(owner, cls, pairs);
}

template <class Services>
u32 run_overlay_factory(const Services& s, const PcObjectEventCallbackTable& callbacks, i64 entry, const CreateTexts& t) {
    // The 0 returned here is the same answer as a factory that made no screen, so callers need
    // only one test.
    if (s.call_callback == nullptr) {
        service_hole(t.callback_routine, t.callback_member);
        return 0;
    }
    return s.call_callback(s.user, callbacks.entries[entry].factory, static_cast<u32>(entry));
}

// The caller picks the answer used when the service is missing; the insert passes 0 throughout,
// which reads as "no" for the yes-or-no slots and as append for slot 24.
u32 list_virtual(const PcObjectListServices& l, u32 handle, u32 slot, u32 a, u32 b, u32 missing) {
    if (l.call_virtual == nullptr) {
        service_hole("r072_virtual", "s.call_virtual");
        return missing;
    }
    return l.call_virtual(l.user, handle, slot, a, b);
}

// The handle is released while the owner still holds it, then handle and flag are cleared
// together. The flag goes down even when the handle was already 0.
void release_and_clear(Bytes owner, std::size_t handle_at, std::size_t flag_at, const PcRuntimeControlServices& s) {
    const u32 handle = owner.u32(handle_at);
    if (handle != 0) runtime_release_handle_441200(owner, handle, s);
    owner.put32(handle_at, 0);
    owner.data[flag_at] = 0;
}

}  // namespace

// An unknown class returns 0 with the owner untouched. A 0 from the factory is different: by then
// the pair has been pushed and stored, and nothing here takes it back.
std::uint32_t object_dispatch_callback_443420(Bytes owner, unsigned cls, const PcObjectStatePairTable& pairs,
                                              const PcObjectEventCallbackTable& callbacks,
                                              const PcObjectEventDispatchServices& s) {
    const i64 entry = find_entry(cls, callbacks, kPlain.table);
    if (entry < 0) return 0;
    push_and_select(owner, cls, pairs, s, kPlain);
    return run_overlay_factory(s, callbacks, entry, kPlain);
}

// Does what the plain create does, with one extra step between the stored pair and the factory
// that may call two global routines and set the mode request.
std::uint32_t object_dispatch_callback_443eb0(Bytes owner, unsigned cls, const PcObjectStatePairTable& pairs,
                                              const PcObjectEventCallbackTable& callbacks,
                                              const PcObjectEventModeInputs& inputs,
                                              const PcObjectEventDispatch443eb0Services& s) {
    const i64 entry = find_entry(cls, callbacks, kSteering.table);
    if (entry < 0) return 0;
    push_and_select(owner, cls, pairs, s, kSteering);
    // Only in phase 3, unblocked, and with no listed, overlay or child screen up. An open has
    // already released the flagged overlay and child by this point, so for it the phase, the block
    // and the list decide.
    if (owner.u32(ol::kPhase) == 3 && inputs.blocked == 0 && owner.i32(ol::kListCount) <= 0 &&
        owner.data[ol::kOverlayUp] == 0 && owner.data[ol::kChildUp] == 0) {
        if (inputs.current_mode != 4) {
            if (s.call_global == nullptr) {
                service_hole("r071_global", "s.call_global");
            } else {
                s.call_global(s.user, 0x43F9E0, 1, 1);
                s.call_global(s.user, 0x440930, 0, 0);
            }
        }
        // Either target being 16 is enough. The request is set even when current_mode is 4, which
        // skips only the two global calls.
        if (inputs.second_target == 16 || inputs.first_target == 16) owner.puti(ol::kModeRequest, 18);
    }
    return run_overlay_factory(s, callbacks, entry, kSteering);
}

// Replaces whatever overlay or child is up with a new overlay. The old screens go first, so a
// create that fails leaves neither of them behind to return to.
void object_open_callback_443fa0(Bytes owner, unsigned cls, const PcObjectStatePairTable& pairs,
                                 const PcObjectEventCallbackTable& callbacks, const PcObjectEventModeInputs& inputs,
                                 const PcObjectEventDispatch443eb0Services& services,
                                 const PcRuntimeControlServices& control, const PcObjectOpenCallbackServices& open) {
    owner.require(ol::kChildUp + 2);
    object_release_flagged_handles_4430b0(owner, control);
    const u32 handle = object_dispatch_callback_443eb0(owner, cls, pairs, callbacks, inputs, services);
    if (handle == 0) return;
    // The handle is stored before the screen is asked, but the flag waits for a yes; until then
    // runtime_status_4412c0 still answers kNoClass.
    owner.put32(ol::kOverlay, handle);
    std::uint8_t ready = 0;
    if (open.handle_ready == nullptr)
        service_hole("pc_common_control.cpp:4030", "open_services.handle_ready");
    else
        ready = open.handle_ready(open.user, handle, 4);
    if (ready != 0) {
        owner.data[ol::kOverlayUp] = 1;
        return;
    }
    // Reached on a no or a missing service. The release can also step the pair depth back down,
    // which balances the push made by the create.
    runtime_release_handle_441200(owner, handle, control);
    owner.put32(ol::kOverlay, 0);
}

// Adds a screen beside those already listed. The listed screens decide first whether it may come
// in, then where it goes: at the end, just before the last entry, or linked to the last entry
// without a place of its own.
std::uint32_t object_insert_callback_4440f0(Bytes owner, unsigned cls, const PcObjectStatePairTable& pairs,
                                            const PcObjectEventCallbackTable& callbacks,
                                            const PcObjectEventDispatchServices& services,
                                            const PcObjectListServices& l) {
    owner.require(ol::kSlots);
    const std::int32_t count = owner.i32(ol::kListCount);
    if (count > 32) throw std::out_of_range("r072 callback-list count");
    auto entry = [&](i64 i) { return owner.u32(at(ol::kList, i, 4)); };
    u32 mode = 0;
    if (count > 0) {
        // A class already in the list is refused, so the list does not gain a second screen of one
        // class this way.
        for (i64 i = 0; i < count; ++i) {
            u32 listed = 0;
            if (l.get_u32 == nullptr)
                service_hole("r072_state", "s.get_u32");
            else
                listed = l.get_u32(l.user, kClassWord, entry(i));
            if (listed == cls) return 0;
        }
        // Any listed screen can veto the new class through slot 28; only the low byte of its
        // answer counts.
        for (i64 i = 0; i < count; ++i)
            if ((list_virtual(l, entry(i), 28, cls, 1, 0) & 0xFF) != 0) return 0;
        // Each screen is asked, but only the last one's answer survives. An answer of 0 gives mode
        // 1 (append), 1 gives 2 (insert before the last), 2 gives 3 (link), and 3 gives 4, which
        // is refused. The answer 0xFFFFFFFF wraps to 0 and also appends.
        for (i64 i = 0; i < count; ++i) mode = list_virtual(l, entry(i), 24, cls, 1, 0) + 1;
        if (mode > 3) return 0;
    }
    i64 stored = -1;
    bool in_list = false;
    u32 handle = 0;
    if (mode <= 1) {
        // The list has 32 places with its count right behind them, so a 33rd entry would land on
        // the count.
        if (count >= 32) throw std::out_of_range("r072 callback-list append overflow");
        // Checked before the create, so a refused store leaves no screen behind.
        (void)owner.sub(at(ol::kList, count, 4), 4);
        handle = object_dispatch_callback_443420(owner, cls, pairs, callbacks, services);
        owner.put32(at(ol::kList, count, 4), handle);
        owner.puti(ol::kListCount, count + 1);
        stored = count;
        in_list = true;
    } else if (mode == 2) {
        // Mode 2 needs at least one entry, so a count divisible by 32 can only be the full list.
        if (count % 32 == 0) throw std::out_of_range("r072 callback-list insert count");
        handle = object_dispatch_callback_443420(owner, cls, pairs, callbacks, services);
        // The last entry moves up before the new handle takes its place: A B C becomes A B N C,
        // the count goes from 3 to 4 and stored is 2.
        owner.put32(at(ol::kList, count, 4), entry(count - 1));
        owner.put32(at(ol::kList, count - 1, 4), handle);
        owner.puti(ol::kListCount, count + 1);
        stored = count - 1;
        in_list = true;
    } else {
        // A linked screen gets no list entry, so in_list stays false and a later undo leaves the
        // list alone.
        handle = object_dispatch_callback_443420(owner, cls, pairs, callbacks, services);
        if (l.link_handle == nullptr)
            service_hole("object_insert_callback_4440f0", "list_services.link_handle");
        else
            l.link_handle(l.user, 0x48D870, entry(count - 1), handle);
    }
    if (handle == 0) return 0;
    // The new screen's own slot 4 has the last word; a zero low byte sends it to the undo below.
    if ((list_virtual(l, handle, 4, 0, 0, 0) & 0xFF) != 0) return handle;
    // Slot 16 is called before slot 0, and the handle is not used again after that.
    if (l.call_virtual == nullptr) {
        service_hole("r072_virtual", "s.call_virtual");
    } else {
        l.call_virtual(l.user, handle, 16, 0, 0);
        l.call_virtual(l.user, handle, 0, 1, 1);
    }
    if (in_list) {
        // Take the entry out again: the ones after it move down one place.
        const std::int32_t now = owner.i32(ol::kListCount);
        // For A B N C with stored 2, C moves back to place 2 and the count returns to 3. The count
        // is read afresh because the screen's own calls ran in between.
        for (i64 i = stored; i + 1 < now; ++i) owner.put32(at(ol::kList, i, 4), entry(i + 1));
        owner.puti(ol::kListCount, now - 1);
    }
    // Runs for linked screens too, since each mode went through the same create and its push.
    r072_pop_history(owner);
    return 0;
}

// Opens, as the new overlay, the screen whose class an existing one names. The third argument is
// ignored and the result is 0 on each path.
std::uint32_t object_reopen_callback_4442a0(Bytes owner, unsigned source, unsigned,
                                            const PcObjectStatePairTable& pairs,
                                            const PcObjectEventCallbackTable& callbacks,
                                            const PcObjectEventModeInputs& inputs,
                                            const PcObjectEventDispatch443eb0Services& services,
                                            const PcRuntimeControlServices& control,
                                            const PcObjectOpenCallbackServices& open, const PcObjectListServices& l) {
    if (source > 3) return 0;
    owner.require(ol::kSlots);
    u32 handle = 0;
    switch (source) {
    case 0: {
        const std::int32_t depth = owner.i32(ol::kStackDepth);
        // The depth itself is the index, with no step down by one: depth 2 reads the word 8 bytes
        // into the stack.
        if (depth > 128) throw std::out_of_range("r072 reopen indexed count");
        handle = owner.u32(at(ol::kStack, depth, 4));
        break;
    }
    case 1: handle = owner.u32(ol::kOverlay); break;
    case 2: handle = owner.u32(ol::kChild); break;
    default: handle = owner.u32(ol::kList); break;
    }
    u32 cls = 0;
    // The class must be read before the open, which releases a flagged overlay or child and so may
    // end the very screen being asked.
    if (l.get_u32 == nullptr)
        service_hole("r072_get", "s.get_u32");
    else
        cls = l.get_u32(l.user, kOverlayKeyWord, handle);
    object_open_callback_443fa0(owner, cls, pairs, callbacks, inputs, services, control, open);
    // The open does not touch the callback list, so a list source must be released and taken out
    // here.
    if (source == 3) {
        runtime_release_handle_441200(owner, handle, control);
        const std::int32_t old = owner.i32(ol::kListCount);
        // With fewer than two entries nothing moves. Otherwise the whole range is checked before
        // the count drops: A B C becomes B C with count 2, and the old third word stays behind
        // unused.
        if (old >= 2) (void)owner.sub(at(ol::kList, 0, 4), static_cast<std::size_t>(4 * static_cast<i64>(old)));
        owner.puti(ol::kListCount, old - 1);
        for (i64 i = 1; i < old; ++i) owner.put32(at(ol::kList, i - 1, 4), owner.u32(at(ol::kList, i, 4)));
    }
    return 0;
}

// Removes one entry and closes the gap: A B C D with index 1 becomes A C D and the count goes from
// 4 to 3.
void compact_u32_list_441410(Bytes list, int index) {
    list.require(kListBytes);
    const i64 count = static_cast<i64>(list.i32(128)) - 1;
    // The last entry needs no move, only the lower count. An index past the end takes this path
    // too and so also drops the last entry.
    if (index >= count) {
        list.puti(128, static_cast<std::int32_t>(count));
        return;
    }
    // The count has already been lowered when this throws, so a caller that catches it holds a
    // list one shorter.
    if (index < 0) {
        list.puti(128, static_cast<std::int32_t>(count));
        throw std::out_of_range("r059 negative compact index");
    }
    // Every entry the move reads must lie in the view before anything moves.
    (void)list.sub(at(0, count, 4), 4);
    list.puti(128, static_cast<std::int32_t>(count));
    for (i64 i = index; i < count; ++i) list.put32(at(0, i, 4), list.u32(at(0, i + 1, 4)));
}

// Lets a screen go and, if it reports a level of 1 or more, takes its level off the state pairs.
// It does not clear the place where the owner keeps the handle; that is left to the caller.
void runtime_release_handle_441200(Bytes owner, unsigned handle, const PcRuntimeControlServices& s) {
    if (handle == 0) return;
    owner.require(ol::kSlotsLevel + 4);
    if (s.call_void == nullptr)
        service_hole("r058_void", "s.call_void");
    else
        s.call_void(s.user, 0x441210, handle);
    if (s.call_void_arg == nullptr)
        service_hole("r058_void_arg", "s.call_void_arg");
    else
        s.call_void_arg(s.user, 0x441219, handle, 1);
    // Without this service the level is unknown, so the pairs and their depth stay as they are.
    if (s.call_i8 == nullptr) {
        service_hole("r058_i8", "s.call_i8");
        return;
    }
    const std::int8_t level = s.call_i8(s.user, 0x1039BA0, handle);
    if (level < 1) return;
    const auto depth = static_cast<std::int8_t>(owner.data[ol::kPairDepth]);
    owner.data[at(ol::kPairFirst, level)] = 0;
    owner.data[at(ol::kPairSecond, depth)] = 0;
    owner.data[ol::kPairDepth] = static_cast<std::uint8_t>(depth - 1);
    // The counter stops at 0 instead of wrapping round to 0xFFFFFFFF.
    const u32 counter = owner.u32(ol::kSlotsLevel);
    if (counter != 0) owner.put32(ol::kSlotsLevel, counter - 1);
}

// The child goes before the overlay. A handle whose flag is down is neither released nor cleared.
void object_release_flagged_handles_4430b0(Bytes owner, const PcRuntimeControlServices& s) {
    owner.require(ol::kChildUp + 2);
    if (owner.data[ol::kChildUp] != 0) release_and_clear(owner, ol::kChild, ol::kChildUp, s);
    if (owner.data[ol::kOverlayUp] != 0) release_and_clear(owner, ol::kOverlay, ol::kOverlayUp, s);
}

// Gives the class of the overlay, or kNoClass unless both the handle and its flag are set.
std::uint32_t runtime_status_4412c0(Bytes owner, const PcRuntimeControlServices& s) {
    owner.require(ol::kOverlayUp + 1);
    const u32 handle = owner.u32(ol::kOverlay);
    if (handle == 0 || owner.data[ol::kOverlayUp] == 0) return kNoClass;
    if (s.call_u32 == nullptr) {
        service_hole("r058_u32", "s.call_u32");
        return 0;
    }
    return s.call_u32(s.user, kClassWord, handle);
}

std::uint8_t runtime_has_handle_4412f0(Bytes owner) {
    owner.require(ol::kOverlayUp + 1);
    return owner.data[ol::kOverlayUp];
}

// Passing kNoClass closes whatever overlay is up, and answers true even if there is none. A
// particular class with no overlay up answers false, because the status is then kNoClass.
bool runtime_close_if_status_441300(Bytes owner, unsigned cls, const PcRuntimeControlServices& s) {
    const u32 status = runtime_status_4412c0(owner, s);
    if (cls != kNoClass && cls != status) return false;
    if (owner.data[ol::kOverlayUp] == 0) return true;
    // Also reached when the flag is set over a zero handle and cls is kNoClass; the flag is then
    // simply cleared.
    release_and_clear(owner, ol::kOverlay, ol::kOverlayUp, s);
    return true;
}

}  // namespace velora::driving
