/*
 * Runs the frontend owner object one frame at a time and decides which overlays it opens.
 * object_runtime_owner_445be0 updates the timer and then does the work of the current phase: load
 * in phase 1, the primary screens in 2, the secondary ones in 3, with 4 preparing 3. Game routines
 * are reached by number through service structs, and a missing callback is reported through
 * service_hole. The gate, transition and queue functions share the owner's raw bytes, above all
 * the child and overlay slots, each a handle with an up flag. The entry functions at the end only
 * forward.
 */
#include "runtime/frontend_owner.h"

#include <stdexcept>

#include "bridge/x87.h"
#include "runtime/object_records.h"
#include "runtime/service_hole.h"

namespace velora::driving {
namespace {

using u32 = std::uint32_t;
using i64 = std::int64_t;
namespace ol = owner_layout;

// Bounds the depth byte that indexes both history arrays, kPairFirst and kPairSecond.
constexpr std::size_t kHistoryLimit = 32;

// The offset selects a part of the owner for the routine to work on; phases 2 and 3 use it to
// point 0x446CF0 at the slots.
void this_call(const PcRuntimeOwnerServices445be0& s, Bytes owner, u32 routine, unsigned long offset) {
    if (s.call_this)
        s.call_this(s.user, routine, owner, offset);
    else
        service_hole("r079_this", "s.call_this");
}

void act(const PcRuntimeTransitionServicesR079& a, Bytes owner, u32 routine, u32 value, u32 flag) {
    if (a.action)
        a.action(a.user, routine, owner, value, flag);
    else
        service_hole("r079_action", "s.call_action");
}

// Releases a flagged handle (child or overlay) the way the close does.
void release_flagged(Bytes owner, std::size_t handle_at, std::size_t flag_at, const PcRuntimeControlServices& c) {
    // The up flag decides, not the handle: a handle whose flag is 0 is left in place. A raised
    // flag with a zero handle is just cleared.
    if (owner.data[flag_at] == 0) return;
    const u32 handle = owner.u32(handle_at);
    if (handle != 0) runtime_release_handle_441200(owner, handle, c);
    owner.put32(handle_at, 0);
    owner.data[flag_at] = 0;
}

void close_child_and_overlay(Bytes owner, const PcRuntimeControlServices& c) {
    release_flagged(owner, ol::kChild, ol::kChildUp, c);
    release_flagged(owner, ol::kOverlay, ol::kOverlayUp, c);
}

void open_with(Bytes owner, u32 code, const PcRuntimeOpenContext& o) {
    object_open_callback_443fa0(owner, code, o.pairs, o.callbacks, o.inputs, o.dispatch, o.control, o.open);
}

u32 state_of(const PcNativeHandleResolver& r, u32 handle) { return native_handle_state_564c90(r, handle); }

// Hands a new overlay to the child slot: kept up when the open services take
// it, else released and the slot cleared.
void show_as_child(Bytes owner, u32 h, const PcRuntimeOpenContext& o, const char* where) {
    // The handle is stored before the open services are asked, and the up flag is raised only
    // after they accept. Without a handle_ready callback the overlay counts as refused and is
    // released. Callers close a child that is still up first, since this overwrites the slot.
    owner.put32(ol::kChild, h);
    std::uint8_t accepted = 0;
    if (o.open.handle_ready)
        accepted = o.open.handle_ready(o.open.user, h, 4);
    else
        service_hole(where, "open_services.handle_ready");
    if (accepted != 0) {
        owner.data[ol::kChildUp] = 1;
        return;
    }
    runtime_release_handle_441200(owner, h, o.control);
    owner.put32(ol::kChild, 0);
}

// The overlay of the second view is up and shows state 27.
bool second_overlay_busy(Bytes second, const PcNativeHandleResolver& r) {
    second.require(ol::kOverlayUp + 1);
    const u32 handle = second.u32(ol::kOverlay);
    // The state is looked up last, so only a nonzero handle that is flagged as up reaches the
    // resolver.
    return handle != 0 && second.data[ol::kOverlayUp] != 0 && state_of(r, handle) == 27;
}

// Passes the part of the owner from the slots to its end. Both gates first require kSlots + 1
// bytes, which keeps the size subtraction from wrapping.
void configure(const PcRuntimeGateServices& g, Bytes owner, u32 code) {
    if (g.configure)
        g.configure(g.user, owner.sub(ol::kSlots, owner.size - ol::kSlots), code, 1);
    else
        service_hole("object_runtime_gate", "gate_services.configure");
}

// Top of the screen stack, its offset from the signed depth in 64 bits.
u32 stack_top(Bytes owner) {
    // A depth of 3 reads the word at kStack + 12. A depth negative enough to fall before the
    // object gives the largest size_t, an offset that no owner is big enough to contain.
    const i64 at = static_cast<i64>(ol::kStack) + 4 * static_cast<i64>(owner.i32(ol::kStackDepth));
    return owner.u32(at < 0 ? static_cast<std::size_t>(-1) : static_cast<std::size_t>(at));
}

}  // namespace

// Returns true while the owner should keep running. False comes only from kind 5: in phase 2 after
// the commit, in phase 3 after the child and overlay are closed.
bool object_runtime_owner_445be0(Bytes owner, PcObjectRuntimeSnapshot444350& snapshot,
                                 PcObjectSelectorGlobals& selector, const PcRuntimeOwnerInputs445be0& in,
                                 const PcRuntimeOwnerServices445be0& s) {
    owner.require(ol::kSize);
    // Read before the timer is overwritten, because the step is the difference between the two.
    const float previous = owner.f32(ol::kTimer);
    owner.putf(ol::kTimerPrevious, previous);
    // The time is computed afresh from the frame count, not added up, and the step uses the
    // rounded value that was stored. With 120 frames of 0.5 and a previous time of 59.5, the timer
    // becomes 60 and the step 0.5.
    const float t = (X87(in.frame_count) * X87(in.frame_time)).stored();
    owner.putf(ol::kTimer, t);
    owner.putf(ol::kTimerStep, (X87(t) - X87(previous)).stored());

    // The phase is read once per call, so a change made below takes effect on the next frame.
    switch (owner.u32(ol::kPhase)) {
        case 1:
            this_call(s, owner, 0x445500, 0);
            // Checked after the load routine has run, so the step that reaches stage 14, the last
            // one, also ends the phase.
            if (owner.u32(ol::kState) == 14) owner.put32(ol::kPhase, 2);
            return true;
        case 2: {
            // The routines run in this fixed order and before the selection, so the selection sees
            // the owner as this frame left it.
            for (u32 routine : {0x441020u, 0x443110u, 0x444840u}) this_call(s, owner, routine, 0);
            this_call(s, owner, 0x446CF0, ol::kSlots);
            for (u32 routine : {0x445810u, 0x444530u, 0x445A50u, 0x4411A0u}) this_call(s, owner, routine, 0);
            int value = kSourceNone;
            const u32 kind = object_select_primary_442cb0(owner, value, selector, s.selectors);
            // True only for kind 5. The commit then writes the snapshot, and the false result
            // tells the caller that the owner has finished.
            if (object_runtime_dispatch_primary_445430(owner, kind, static_cast<u32>(value), s.actions)) {
                object_runtime_commit_444350(owner, snapshot, s.states, s.control, s.commit);
                return false;
            }
            return true;
        }
        case 3: {
            this_call(s, owner, 0x444470, 0);
            this_call(s, owner, 0x444650, 0);
            this_call(s, owner, 0x446CF0, ol::kSlots);
            int value = kSourceNone;
            const u32 kind = object_select_secondary_442d70(owner, value, s.selectors);
            // The kinds map to routines as in object_runtime_dispatch_secondary_4454b0, so a
            // change to one belongs in the other too. The last argument is 1 here and 0 for the
            // primary screens.
            if (kind >= 1 && kind <= 3) act(s.actions, owner, 0x445160, static_cast<u32>(value), 1);
            if (kind == 4) act(s.actions, owner, 0x4442A0, static_cast<u32>(value), 1);
            if (kind == 5) {
                // Unlike phase 2, leaving from here commits no snapshot; it only releases what is
                // still showing.
                close_child_and_overlay(owner, s.control);
                return false;
            }
            return true;
        }
        case 4: {
            owner.put32(ol::kWork, 0);
            // Read unsigned here: a depth byte of 0xFF is 255, not -1.
            const std::size_t depth = owner.data[ol::kPairDepth];
            if (depth >= kHistoryLimit) throw std::out_of_range("r079 history depth");
            // The first byte at this depth lets object_runtime_gate_445810 open its overlay while
            // in phase 3; a 0 there would make it return early.
            owner.data[ol::kPairFirst + depth] = 1;
            owner.data[ol::kPairSecond + depth] = 0;
            owner.put32(ol::kPhase, 3);
            return true;
        }
        // Any other phase value only gets its timer updated.
        default:
            return true;
    }
}

bool runtime_owner_entry_49e4a0(Bytes owner, PcObjectRuntimeSnapshot444350& snapshot,
                                PcObjectSelectorGlobals& selector, const PcRuntimeOwnerInputs445be0& inputs,
                                const PcRuntimeOwnerServices445be0& services) {
    return object_runtime_owner_445be0(owner, snapshot, selector, inputs, services);
}

// The result says whether the owner should finish, not whether an action ran: kinds 1 to 4 and 6
// run one and still give false.
bool object_runtime_dispatch_primary_445430(Bytes owner, u32 kind, u32 value, const PcRuntimeTransitionServicesR079& a) {
    u32 routine = 0;
    switch (kind) {
        case 1: routine = 0x4450A0; break;
        case 2: routine = 0x445160; break;
        case 3: routine = 0x4448C0; break;
        case 4: routine = 0x4442A0; break;
        case 6: routine = 0x445310; break;
        // No action is called for this kind; the true result makes the owner commit and stop.
        case 5: return true;
        default: return false;
    }
    act(a, owner, routine, value, 0);
    return false;
}

// Kinds outside 1 to 5 do nothing and return false.
bool object_runtime_dispatch_secondary_4454b0(Bytes owner, u32 kind, u32 value,
                                              const PcRuntimeTransitionServicesR079& a) {
    if (kind >= 1 && kind <= 3) act(a, owner, 0x445160, value, 1);
    else if (kind == 4) act(a, owner, 0x4442A0, value, 1);
    return kind == 5;
}

void object_runtime_gate_444470(Bytes owner, Bytes second, const PcNativeHandleResolver& r,
                                const PcRuntimeGate444470Inputs& in, const PcRuntimeOpenContext& o,
                                const PcRuntimeGateServices& g) {
    owner.require(ol::kSlots + 1);
    // Covers the four bytes of the overlay handle and one more byte after it.
    second.require(ol::kOverlay + 5);
    if (in.gate_mode != 16 || in.pause != 0) return;
    if (second_overlay_busy(second, r)) return;
    const u32 phase = owner.u32(ol::kPhase);
    // Anything already listed or showing holds the gate shut. A screen on the stack does so only
    // in phase 2.
    if (owner.i32(ol::kListCount) > 0 || owner.data[ol::kOverlayUp] != 0 || owner.data[ol::kChildUp] != 0 ||
        (phase == 2 && owner.i32(ol::kStackDepth) > 0))
        return;
    if (in.race_entry != -1 || in.race_over != 0 || (in.flags & 1) == 0) return;
    // Runs before the overlay's state is checked, so the slots are configured even when overlay 44
    // turns out to be there already.
    if (phase == 2) configure(g, owner, 1);
    const u32 overlay = owner.u32(ol::kOverlay);
    if (overlay != 0 && state_of(r, overlay) == 44) return;
    open_with(owner, 44, o);
}

void object_runtime_gate_445810(Bytes owner, Bytes second, const PcNativeHandleResolver& r,
                                const PcRuntimeGate445810Inputs& in, const PcRuntimeOpenContext& o,
                                const PcRuntimeGateServices& g) {
    owner.require(ol::kSlots + 1);
    second.require(ol::kOverlay + 5);
    if (second_overlay_busy(second, r)) return;
    if (owner.i32(ol::kListCount) > 0 || in.race_entry != -1 || in.race_over == 6 || in.race_over == 7) return;
    const u32 phase = owner.u32(ol::kPhase);
    // Bit 5 takes precedence over bit 4. With event flags 0x30 the slots are configured with
    // 0x4000, and bit4_call stays false, so no overlay is opened below.
    const bool bit5 = (in.event_flags & 0x20) != 0;
    bool bit4_call = false;
    if (bit5) {
        if (phase == 2) configure(g, owner, 0x4000);
    } else if ((in.event_flags & 0x10) != 0) {
        if (phase == 2) configure(g, owner, 0x8000);
        bit4_call = true;
    }
    // Read signed here, unlike the owner's phase 4.
    const i64 depth = static_cast<std::int8_t>(owner.data[ol::kPairDepth]);
    if (depth >= static_cast<i64>(kHistoryLimit)) throw std::out_of_range("r082 history depth");
    const auto pair_byte = [&](std::size_t base) {
        const i64 at = static_cast<i64>(base) + depth;
        return owner.data[static_cast<std::size_t>(at)];
    };
    // Asks for screen 21 unless it is already on top of the stack. If it is, control falls through
    // to the bit 4 test, which returns because bit4_call is false.
    if (phase == 2 && bit5 && pair_byte(ol::kPairSecond) != 0) {
        if (state_of(r, stack_top(owner)) != 21) {
            if (g.action)
                g.action(g.user, 0x444FE0, owner, 21);
            else
                service_hole("pc_common_control.cpp:5619", "gate_services.action_444fe0");
            return;
        }
    }
    if (!bit4_call || pair_byte(ol::kPairFirst) == 0) return;
    // In phase 3 only two event codes get through: 16, which also requests mode 18, and 10. Other
    // phases do not look at the code.
    if (phase == 3) {
        if (in.event_code == 16)
            owner.puti(ol::kModeRequest, 18);
        else if (in.event_code != 10)
            return;
    }
    const u32 overlay = owner.u32(ol::kOverlay);
    if (overlay != 0) {
        const u32 state = state_of(r, overlay);
        // An overlay already in one of these states is not opened a second time.
        if (state == 22 || state == 32 || state == 33) return;
    }
    // The open code chooses between two overlays: 0 gives 22, any other value 33.
    open_with(owner, in.open_code == 0 ? 22 : 33, o);
}

void object_runtime_transition_444530(Bytes owner, PcRuntimeTransitionFlags444530& flags,
                                      const PcRuntimeControlGlobals& globals, const PcNativeHandleResolver& r,
                                      const PcRuntimeOpenContext& o) {
    owner.require(ol::kChildUp + 2);
    // Called on each pass, even when a request alone would be enough to go on.
    const bool ready = runtime_ready_441260(owner, globals, o.control);
    u32 code = 14;
    // The request is used up here, so it is marked done even if no overlay comes of it. It also
    // wins over the ready case: code 15 replaces 14.
    if (flags.request != 0) {
        flags.request = 0;
        flags.done = 1;
        code = 15;
    } else if (!ready) {
        return;
    }
    const u32 child = owner.u32(ol::kChild);
    if (child != 0) {
        const u32 state = state_of(r, child);
        // A child in state 15 is not disturbed by either code, and one that already shows the
        // wanted code is not built again.
        if (state == code || state == 15) return;
    }
    const u32 h = object_dispatch_callback_443eb0(owner, code, o.pairs, o.callbacks, o.inputs, o.dispatch);
    if (h == 0) return;
    if (owner.data[ol::kChildUp] != 0) {
        const u32 state = state_of(r, h);
        // While a child is up, only a state 15 overlay may take its place. Any other new handle is
        // released here, since nothing would hold it afterwards.
        if (state != 15) {
            runtime_release_handle_441200(owner, h, o.control);
            return;
        }
        if (state == state_of(r, owner.u32(ol::kChild))) return;
        close_child_and_overlay(owner, o.control);
    }
    show_as_child(owner, h, o, "pc_common_control.cpp:5700");
}

void object_runtime_second_overlay_444650(Bytes owner, std::uint8_t& loading_request,
                                          PcRuntimeTransitionFlags444530& flags,
                                          const PcRuntimeControlGlobals& globals, const PcNativeHandleResolver& r,
                                          const PcRuntimeOpenContext& o, const PcRuntimeLoadingServices444650& loading) {
    constexpr u32 kStatus = 14, kNetwork = 15, kLoading = 75;
    owner.require(ol::kChildUp + 1);
    // Cleared after the call, so one request adds the loading screen once. This happens before the
    // readiness test and does not depend on it.
    if (loading_request != 0) {
        if (loading.add_loading)
            loading.add_loading(loading.user, owner, kLoading);
        else
            service_hole("object_runtime_second_overlay_444650", "loading_services.add_loading");
        loading_request = 0;
    }
    const bool status = runtime_ready_441260(owner, globals, o.control);
    if (!status && flags.request == 0) return;
    u32 kind = kStatus;
    // A request takes precedence over the status case when both apply, so a single overlay is
    // chosen per call.
    if (flags.request != 0) {
        kind = kNetwork;
        flags.request = 0;
        flags.done = 1;
    }
    const u32 showing = owner.u32(ol::kChild);
    // Only the same kind stops here. A status overlay asked for while a state 15 child is up goes
    // on to be created, and is then released below because its state is not 15.
    if (showing != 0 && state_of(r, showing) == kind) return;
    const u32 h = object_dispatch_callback_443eb0(owner, kind, o.pairs, o.callbacks, o.inputs, o.dispatch);
    if (h == 0) return;
    if (owner.data[ol::kChildUp] != 0) {
        if (state_of(r, h) != kNetwork) {
            runtime_release_handle_441200(owner, h, o.control);
            return;
        }
        close_child_and_overlay(owner, o.control);
    }
    show_as_child(owner, h, o, "object_runtime_second_overlay_444650");
}

void object_runtime_open_4459f0(Bytes owner, unsigned char flag, const PcRuntimeOpenContext& o,
                                const PcRuntimeTransitionServicesR079& a) {
    // A zero flag opens 46 at once on the owner; any other value leaves it to action 0x444FE0.
    if (flag == 0) {
        open_with(owner, 46, o);
        return;
    }
    if (a.action)
        a.action(a.user, 0x444FE0, owner, 46, 0);
    else
        service_hole("pc_common_control.cpp:5725", "action_services.action_444fe0");
}

void object_runtime_queue_445a50(Bytes owner, Bytes phase, Bytes network, Bytes text, Bytes queue,
                                 const PcRuntimeControlGlobals& globals, const PcRuntimeOpenContext& o,
                                 const PcRuntimeQueueServices& s) {
    // The 20 messages of 48 bytes start at byte 28, so the queue needs 28 + 960 = 988 bytes. The
    // bytes before them are the queue's own flags and the words copied from the chosen message.
    constexpr std::size_t kMessages = 28;
    constexpr std::size_t kMessageSize = 48;
    constexpr std::size_t kMessageCount = 20;
    owner.require(ol::kChildUp + 2);
    phase.require(ol::kPhase + 4);
    network.require(5852);
    queue.require(kMessages + kMessageSize * kMessageCount);
    if (queue.data[0] != 0 || queue.data[1] == 0 || phase.u32(ol::kPhase) != 2) return;
    // Nothing is taken while the network words are busy, a child is up, a status is ready or an
    // earlier message still holds byte 3.
    if (!runtime_pair_idle_434de0(network) || owner.data[ol::kChildUp] != 0 ||
        runtime_ready_441260(owner, globals, o.control) || queue.data[2] != 0 || queue.u32(4) == 1 ||
        queue.u32(8) != 0 || queue.data[3] != 0)
        return;
    for (std::size_t i = 0; i < kMessageCount; ++i) {
        const Bytes message = queue.sub(kMessages + kMessageSize * i, kMessageSize);
        if (message.data[41] != 0) continue;
        // Marked as taken before its kind is known. A message of a kind other than 1 or 5 is
        // therefore used up without being shown, and the search goes on: kind 2 followed by kind 1
        // marks both and shows the second.
        message.data[41] = 1;
        // Blocks later calls through the test above until something clears this byte.
        queue.data[3] = 1;
        const u32 kind = message.u32(0);
        if (kind != 1 && kind != 5) continue;
        queue.put32(12, message.u32(8));
        queue.put32(16, message.u32(12));
        if (kind == 5) {
            // These two words are not aligned: they fill bytes 33 to 40, right up to the taken
            // mark at byte 41.
            queue.put32(20, message.u32(33));
            queue.put32(24, message.u32(37));
        }
        const u32 flag = kind == 5 ? 1 : 0;
        // Kind 5 uses the second of two neighbouring text words, kind 1 the first.
        const u32 word = text.u32(kind == 5 ? 3332 : 3328);
        if (s.format_emit)
            s.format_emit(s.user, 0x492690, flag, word, message, 48, 16, 0xFFFFFFFF, 10);
        else
            service_hole("pc_common_control.cpp:5782", "queue_services.format_emit");
        // Opened after the text has been formatted. The return keeps it to one shown message per
        // call.
        open_with(owner, 46, o);
        return;
    }
}

bool runtime_pair_idle_434de0(Bytes network) {
    // 5852 is the end of the second word, 5848 + 4, so this one check covers both reads.
    network.require(5852);
    return network.u32(5844) == 0 && network.u32(5848) == 0;
}

unsigned runtime_init_entry_49e490(Bytes owner, std::array<PcObjectEventCallbackEntry, kCallbackTableSize>& table,
                                   unsigned char quiet, const PcObjectRuntimeInitServices& services) {
    object_runtime_init_4436c0(owner, table, quiet, services);
    // Always 1; a failure in the init routine is not visible in this result.
    return 1;
}

void runtime_display_entry_49e4b0(Bytes owner, const PcObjectStateServices& services) {
    object_dispatch_state_442e00(owner, services);
}

void runtime_destroy_entry_49e4c0(Bytes owner, const PcObjectRuntimeTeardownServices& services) {
    object_runtime_teardown_443c30(owner, services);
}

// Does the same teardown as runtime_destroy_entry_49e4c0 under a second routine number, so a
// change to the teardown reaches both.
void runtime_teardown_alias_443e90(Bytes owner, const PcObjectRuntimeTeardownServices& services) {
    object_runtime_teardown_443c30(owner, services);
}

}  // namespace velora::driving
