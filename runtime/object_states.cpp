/*
 * Reads and edits the frontend owner object in place, as raw bytes at the owner_layout offsets,
 * and reaches game routines through the services records. A screen can sit in the callback list,
 * the child slot, the overlay slot or on the screen stack; the selectors, the display and the
 * state update look through these places, each with its own tests. Class queries turn a screen's
 * handle into its class word, and the tables here turn that class into a pair of flags, a header
 * code or a status code. The flag pairs form a second stack with its own depth byte, separate from
 * the screen stack's depth.
 */
#include "runtime/object_states.h"

#include <stdexcept>

#include "runtime/runtime_local.h"
#include "runtime/service_hole.h"

namespace velora::driving {
namespace {

using u32 = std::uint32_t;
namespace ol = owner_layout;

// The class-word routine every class query goes through.
using runtime_local::kClassWord;
constexpr u32 kDisplaySlot = 12;
constexpr u32 kControlSlot = 8;

constexpr PcObjectStatePairEntry pair(u32 cls, std::uint8_t first, std::uint8_t second) {
    return PcObjectStatePairEntry{cls, first, second, {0, 0}};
}

// The rows are not in class order (57 sits between 36 and 37) and some classes, such as 9 and 18,
// have none, so a row must be found by its cls and not by its index.
const PcObjectStatePairEntry kStatePairs[kStatePairCount] = {
    pair(0, 0, 0),   pair(1, 1, 1),   pair(2, 1, 1),   pair(3, 1, 1),   pair(4, 0, 0),   pair(5, 1, 1),
    pair(6, 1, 1),   pair(7, 1, 1),   pair(8, 1, 1),   pair(10, 0, 0),  pair(11, 1, 0),  pair(12, 1, 0),
    pair(13, 1, 0),  pair(14, 0, 0),  pair(15, 0, 0),  pair(16, 0, 0),  pair(17, 0, 0),  pair(19, 0, 0),
    pair(20, 0, 0),  pair(21, 0, 0),  pair(22, 0, 0),  pair(23, 0, 0),  pair(24, 0, 0),  pair(25, 0, 0),
    pair(26, 0, 0),  pair(29, 0, 0),  pair(30, 0, 0),  pair(31, 0, 0),  pair(32, 0, 0),  pair(34, 0, 0),
    pair(36, 0, 0),  pair(57, 0, 0),  pair(37, 0, 0),  pair(38, 0, 0),  pair(39, 0, 0),  pair(40, 0, 0),
    pair(41, 0, 0),  pair(42, 0, 0),  pair(43, 1, 1),  pair(44, 0, 0),  pair(46, 0, 0),  pair(47, 0, 0),
    pair(54, 0, 0),  pair(55, 1, 1),  pair(56, 1, 1),  pair(58, 1, 1),  pair(59, 1, 1),  pair(60, 1, 1),
};

// Header class 15 and status class 8 stand for "the previous state's".
constexpr std::uint8_t kHeaderOfPrevious = 15;
constexpr std::uint8_t kStatusOfPrevious = 8;

// Without the service the answer is 0, which is a real class and not kNoClass, so callers go on as
// if the screen were of class 0. The routine name only labels the report.
u32 class_of(const PcObjectStateServices& s, u32 handle, const char* routine) {
    if (s.call_u32 == nullptr) {
        service_hole(routine, "s.call_u32");
        return 0;
    }
    return s.call_u32(s.user, kClassWord, handle);
}

// Levels count from 1: level 1 is at 644 and level 128 at 1152. Level 129 would fall on the depth
// word at 1156, which is why the class queries refuse a depth above 128.
u32 stack_handle(Bytes owner, std::int64_t level) {
    return owner.u32(static_cast<std::size_t>(ol::kStack + 4 * level));
}

std::int8_t pair_depth(Bytes owner) {
    (void)owner.sub(ol::kPairDepth, 1);
    return static_cast<std::int8_t>(owner.data[ol::kPairDepth]);
}

// Writes both flags of level d (the signed depth byte); both places are
// checked before either is written.
void store_pair(Bytes owner, std::uint8_t first, std::uint8_t second) {
    // With depth 3 the flags go to 548 and 580. Storing doesn't move the depth, so a second store
    // at the same level replaces the first.
    const std::int8_t d = pair_depth(owner);
    const auto at_first = static_cast<std::size_t>(static_cast<std::int64_t>(ol::kPairFirst) + d);
    const auto at_second = static_cast<std::size_t>(static_cast<std::int64_t>(ol::kPairSecond) + d);
    (void)owner.sub(at_first, 1);
    (void)owner.sub(at_second, 1);
    owner.data[at_first] = first;
    owner.data[at_second] = second;
}

// Only header classes 10 to 12 look at the owner flags, where bit 0 or bit 1 picks the first code:
// class 10 gives 0x440048 with flags 2 and 0x440049 with flags 4. Classes without a case, 0 and 17
// among them, give kNoCode.
u32 header_code(u32 header_class, u32 flags) {
    const bool alternate = (flags & 3) != 0;
    switch (header_class) {
    case 1: return 0x440051;
    case 2: return 0x440058;
    case 3: return 0x440050;
    case 4: return 0x44004F;
    case 5: return 0x440054;
    case 6: return 0x440053;
    case 7: return 0x440052;
    case 8: return 0x44004A;
    case 9: return 0x440040;
    case 10: return alternate ? 0x440048 : 0x440049;
    case 11: return alternate ? 0x44004B : 0x44004C;
    case 12: return alternate ? 0x44005A : 0x44005B;
    case 13: return 0x440059;
    case 14: return 0x44004E;
    case 16: return 0x440056;
    default: return kNoCode;
    }
}

// Class 8 has no case because the caller replaces it with the previous screen's status class
// first; class 10 in the table means no code.
u32 status_code(u32 status_class) {
    switch (status_class) {
    case 0: return 0x440094;
    case 1: return 0x44008E;
    case 2: return 0x440093;
    case 3: return 0x440092;
    case 4: return 0x44008B;
    case 5: return 0x440096;
    case 6: return 0x440095;
    case 7: return 0x44008F;
    case 9: return 0x440090;
    default: return kNoCode;
    }
}

void display(const PcObjectStateServices& s, u32 handle) {
    if (s.call_virtual_void == nullptr) {
        service_hole("r064_virtual_void", "s.call_virtual_void");
        return;
    }
    s.call_virtual_void(s.user, handle, kDisplaySlot);
}

// A missing service answers 0, the same value the selectors give when they find no screen; their
// source argument tells the two apart.
u32 control(const PcObjectSelectorServices& s, u32 handle) {
    if (s.call_virtual_u32 == nullptr) {
        service_hole("r063_virtual", "s.call_virtual_u32");
        return 0;
    }
    return s.call_virtual_u32(s.user, handle, kControlSlot);
}

}  // namespace

// Indexed by class. Class 46 is the one entry holding 15, so it alone borrows the header of the
// screen below it.
const std::array<std::uint8_t, 64> R066EventClass = {
    0,  1,  2,  3,  4,  5,  3,  3,  3,  17, 6,  7,  7,  7,  17, 17, 17, 17, 17, 17, 17, 8,
    17, 17, 8,  17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 9,  10, 11, 12, 17, 17, 17, 13,
    14, 17, 15, 3,  17, 16, 16, 16, 16, 16, 17, 5,  17, 16, 5,  5,  5,  0,  0,  0,
};

// Indexed like the header table, but grouped differently: classes 36 to 39 have four header
// classes and share status class 7. Class 46 again is the one that defers to the previous screen.
const std::array<std::uint8_t, 64> R071StateClass = {
    0,  0,  1,  2,  3,  4,  2,  2,  2,  10, 5,  6,  6,  6,  10, 10, 10, 10, 10, 10, 10, 0,
    10, 10, 0,  10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 7,  7,  7,  7,  10, 10, 10, 5,
    4,  10, 8,  10, 9,  9,  9,  9,  9,  9,  10, 4,  10, 9,  4,  4,  4,  0,  0,  0,
};

const PcObjectStatePairEntry* pc_object_state_pair_table_r065() { return kStatePairs; }

u32 object_query_previous_state_442ec0(Bytes owner, const PcObjectStateServices& s) {
    owner.require(ol::kOverlay);
    const std::int32_t depth = owner.i32(ol::kStackDepth);
    // A previous screen needs two levels: depth 2 reads level 1, at 644. Depth 1 or less, negative
    // values included, answers kNoClass without calling the service.
    if (depth < 2) return kNoClass;
    if (depth >= 129) throw std::out_of_range("r064 previous-state count");
    return class_of(s, stack_handle(owner, depth - 1), "r064_u32");
}

u32 object_query_last_state_443040(Bytes owner, const PcObjectStateServices& s) {
    owner.require(ol::kOverlay);
    const std::int32_t depth = owner.i32(ol::kStackDepth);
    if (depth < 1) return kNoClass;
    if (depth >= 129) throw std::out_of_range("r064 last-state count");
    return class_of(s, stack_handle(owner, depth), "r064_u32");
}

void object_refresh_state_table_442e70(Bytes owner, const PcObjectStateServices& s) {
    owner.require(ol::kFlags);
    // The whole table is filled with 83 first, so levels above the depth and the skipped classes
    // both read as none. A skipped screen leaves a gap and the later ones don't move down: classes
    // 2, 10, 5 give 2, 83, 5.
    for (std::size_t i = 0; i < ol::kStateTableCount; ++i) owner.put32(ol::kStateTable + 4 * i, kNoClass);
    const std::int32_t depth = owner.i32(ol::kStackDepth);
    if (depth < 1) return;
    if (depth > 128) throw std::out_of_range("r064 state-table count");
    for (std::int32_t i = 0; i < depth; ++i) {
        const std::size_t entry = ol::kStateTable + 4 * static_cast<std::size_t>(i);
        if (s.call_u32 == nullptr) {
            service_hole("r064_u32", "s.call_u32");
            // Here a missing service writes class 0, not 83, so the level still looks occupied.
            owner.put32(entry, 0);
            continue;
        }
        const u32 cls = s.call_u32(s.user, kClassWord, stack_handle(owner, i + 1));
        // These classes never show in the table.
        if (cls == 4 || cls == 10 || cls == 21) continue;
        owner.put32(entry, cls);
    }
}

void object_store_depth_pair_442f20(Bytes owner, unsigned char first, unsigned char second) {
    owner.require(ol::kPairDepth + 1);
    store_pair(owner, first, second);
}

void object_store_state_pair_442f50(Bytes owner, unsigned cls, const PcObjectStatePairTable& table) {
    owner.require(ol::kPairEnd);
    // Flags 1, 1 stay in force for kNoClass, an empty table or a class without a row; class 9 gets
    // them from the game's table.
    std::uint8_t first = 1, second = 1;
    if (cls != kNoClass && table.count != 0) {
        if (table.entries == nullptr) throw std::invalid_argument("r065 null state-pair table");
        for (std::uint64_t i = 0; i < table.count; ++i) {
            if (table.entries[i].cls != cls) continue;
            first = table.entries[i].first;
            second = table.entries[i].second;
            // The first row of a class wins, so a later duplicate has no effect.
            break;
        }
    }
    store_pair(owner, first, second);
}

void r072_pop_history(Bytes owner) {
    owner.require(ol::kPairDepth + 1);
    const std::int8_t d = pair_depth(owner);
    if (d < 1) return;
    // The level counter lies far beyond the pair stack, at 2340, so the view is checked for it
    // before the first byte changes.
    owner.require(ol::kSlotsLevel + 4);
    // The flags are cleared at the old depth before it is lowered: depth 2 clears 547 and 579 and
    // becomes 1. Level 0 is never cleared, because a depth below 1 returns earlier.
    owner.data[ol::kPairFirst + static_cast<std::size_t>(d)] = 0;
    owner.data[ol::kPairSecond + static_cast<std::size_t>(d)] = 0;
    owner.data[ol::kPairDepth] = static_cast<std::uint8_t>(d - 1);
    const u32 level = owner.u32(ol::kSlotsLevel);
    // The counter stops at 0 instead of wrapping, so it may be at 0 while the pair stack still has
    // levels.
    if (level != 0) owner.put32(ol::kSlotsLevel, level - 1);
}

// Takes a view that starts at the block itself, so offset 1032 here is the word that
// r072_pop_history reaches at 2340 in the owner. It leaves the pair stack alone.
void runtime_child_counter_dec_4464f0(Bytes block) {
    block.require(kSlotsBlockLevel + 4);
    const u32 level = block.u32(kSlotsBlockLevel);
    if (level != 0) block.put32(kSlotsBlockLevel, level - 1);
}

void object_update_state_442fd0(Bytes owner, const PcObjectStatePairTable& table,
                                const PcObjectStateUpdateServices& s) {
    owner.require(ol::kSlots + 1);
    bool found = true;
    u32 handle = 0;
    // The first place that matches wins: list head, child, overlay, stack top. The child needs
    // both its flag and a handle, so a raised flag with handle 0 falls through to the overlay,
    // which is tested by its flag alone.
    if (owner.i32(ol::kListCount) >= 1) {
        handle = owner.u32(ol::kList);
    } else if (owner.data[ol::kChildUp] != 0 && owner.u32(ol::kChild) != 0) {
        handle = owner.u32(ol::kChild);
    } else if (owner.data[ol::kOverlayUp] != 0) {
        handle = owner.u32(ol::kOverlay);
    } else {
        const std::int32_t depth = owner.i32(ol::kStackDepth);
        if (depth > 128) throw std::out_of_range("r065 indexed state count");
        if (depth >= 1)
            handle = stack_handle(owner, depth);
        else
            found = false;
    }
    // With no screen found, kNoClass goes to the block and the stored pair becomes 1, 1. That
    // differs from a missing class service, which gives class 0 and its pair 0, 0.
    u32 cls = kNoClass;
    if (found) {
        if (s.call_u32 == nullptr) {
            service_hole("r065_u32", "s.call_u32");
            cls = 0;
        } else {
            cls = s.call_u32(s.user, kClassWord, handle);
        }
    }
    if (s.call_embedded_u32 == nullptr)
        service_hole("r065_embedded_u32", "s.call_embedded_u32");
    else
        s.call_embedded_u32(s.user, 0x446EA0, owner, ol::kSlots, cls);
    object_store_state_pair_442f50(owner, cls, table);
}

bool object_has_active_state_443060(Bytes owner) {
    owner.require(ol::kSlots);
    if (owner.i32(ol::kListCount) > 0) return true;
    if (owner.data[ol::kOverlayUp] != 0 || owner.data[ol::kChildUp] != 0) return true;
    // Screens on the stack count only in owner phase 2, while a list entry, overlay or child
    // counts in every phase.
    return owner.u32(ol::kPhase) == 2 && owner.i32(ol::kStackDepth) > 0;
}

u32 object_select_primary_442cb0(Bytes owner, int& source, PcObjectSelectorGlobals& globals,
                                 const PcObjectSelectorServices& s) {
    owner.require(ol::kSlots);
    source = kSourceNone;
    u32 result = 0;
    const std::int32_t depth = owner.i32(ol::kStackDepth);
    if (owner.i32(ol::kListCount) >= 1) {
        source = kSourceList;
        result = control(s, owner.u32(ol::kList));
    } else if (owner.data[ol::kChildUp] != 0) {
        // The child is taken on its flag alone, unlike in the secondary selector, which also wants
        // a nonzero handle.
        source = kSourceChild;
        result = control(s, owner.u32(ol::kChild));
    } else if (owner.data[ol::kOverlayUp] != 0) {
        source = kSourceOverlay;
        result = control(s, owner.u32(ol::kOverlay));
    } else if (depth >= 1) {
        source = kSourceStack;
        result = control(s, stack_handle(owner, depth));
    }
    // This is read after the control call. While the child is up the waiting screen is held back,
    // and its pending flag stays set for a later call.
    if (owner.data[ol::kChildUp] != 0) return result;
    if (globals.handle != 0 && globals.enabled != 0 && globals.pending != 0) {
        if (s.call_void_handle == nullptr)
            service_hole("r063_void", "s.call_void_handle");
        else
            s.call_void_handle(s.user, 0x4EE930, globals.handle);
        // Cleared even when the service is missing, so the request is used up once. The 5 replaces
        // the control result, which has already run, and source still names the place found above.
        globals.pending = 0;
        return 5;
    }
    return result;
}

u32 object_select_secondary_442d70(Bytes owner, int& source, const PcObjectSelectorServices& s) {
    owner.require(ol::kSlots);
    source = kSourceNone;
    u32 handle = 0;
    if (owner.i32(ol::kListCount) >= 1) {
        source = kSourceList;
        handle = owner.u32(ol::kList);
    } else if (owner.data[ol::kChildUp] != 0 && owner.u32(ol::kChild) != 0) {
        source = kSourceChild;
        handle = owner.u32(ol::kChild);
    } else if (owner.data[ol::kOverlayUp] != 0 && owner.u32(ol::kOverlay) != 0) {
        source = kSourceOverlay;
        handle = owner.u32(ol::kOverlay);
    } else {
        // The stack is not consulted here: with only stacked screens the answer is 0 and source
        // stays kSourceNone.
        return 0;
    }
    return control(s, handle);
}

void object_dispatch_state_442e00(Bytes owner, const PcObjectStateServices& s) {
    owner.require(ol::kSlots + 1);
    const std::int32_t depth = owner.i32(ol::kStackDepth);
    // The four tests are independent, not a choice as in the selectors: depth 3 with a child up
    // displays both the handle at 652 and the child. Of the list only the head is displayed.
    if (depth >= 1) display(s, stack_handle(owner, depth));
    if (owner.i32(ol::kListCount) >= 1) display(s, owner.u32(ol::kList));
    if (owner.data[ol::kChildUp] != 0 && owner.u32(ol::kChild) != 0) display(s, owner.u32(ol::kChild));
    if (owner.data[ol::kOverlayUp] != 0 && owner.u32(ol::kOverlay) != 0) display(s, owner.u32(ol::kOverlay));
    if (s.call_embedded_void == nullptr)
        service_hole("r064_embedded_void", "s.call_embedded_void");
    else
        s.call_embedded_void(s.user, 0x446A50, owner, ol::kSlots);
}

u32 object_event_dispatch_4432b0(Bytes owner, unsigned cls, const PcObjectStateServices& s) {
    owner.require(ol::kFlags + 4);
    // The unsigned test also turns away kNoClass (83) before the 64-byte table is indexed; the
    // previous class gets the same test below, since it is 83 when the stack holds fewer than two
    // screens.
    if (cls > kLastTableClass) return kNoCode;
    u32 header_class = R066EventClass[cls];
    if (header_class == kHeaderOfPrevious) {
        const u32 previous = object_query_previous_state_442ec0(owner, s);
        if (previous > kLastTableClass) return kNoCode;
        header_class = R066EventClass[previous];
        // The previous state's own "previous" would be this same state
        // again: answer none instead of looking forever.
        if (header_class == kHeaderOfPrevious) return kNoCode;
    }
    return header_code(header_class, owner.u32(ol::kFlags));
}

// Two views are used: owner supplies only the active byte at 3476, and history supplies the screen
// stack. History is read only for class 46: with class 5 one level below the top, status class 4
// gives 0x44008B.
u32 object_state_code_443ff0(Bytes owner, unsigned cls, Bytes history, const PcObjectStateServices& s) {
    owner.require(ol::kStatusActive + 1);
    if (owner.data[ol::kStatusActive] == 0 || cls > kLastTableClass) return kNoCode;
    u32 status_class = R071StateClass[cls];
    if (status_class == kStatusOfPrevious) {
        const u32 previous = object_query_previous_state_442ec0(history, s);
        if (previous > kLastTableClass) return kNoCode;
        status_class = R071StateClass[previous];
        // As for the header: a second "previous" would never end.
        if (status_class == kStatusOfPrevious) return kNoCode;
    }
    return status_code(status_class);
}

}  // namespace velora::driving
