/*
 * Sets up, commits and tears down the state block of the object runtime, and steers the control
 * session beside it. The block is a flat byte view, read and written at owner_layout offsets,
 * while outside routines are reached by address through service tables whose missing entries are
 * reported to service_hole. Init gives the fields their start values, commit turns a commit code
 * into a mode request and empties the handle stack, and teardown releases the handles still held.
 * The session functions share PcRuntimeControlGlobals, whose gate is the last thing the ready test
 * consults.
 */
#include "runtime/object_lifecycle.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "runtime/object_ui.h"
#include "runtime/runtime_local.h"
#include "runtime/service_hole.h"

namespace velora::driving {
namespace {

using u32 = std::uint32_t;
using i64 = std::int64_t;
namespace ol = owner_layout;

using runtime_local::kSpriteRelease;
constexpr std::size_t kRecordBytes = 160;
using runtime_local::kStackLimit;
constexpr std::size_t kListLimit = 32;
constexpr std::size_t kHeaderShown = 3312;
constexpr std::size_t kHeaderChanging = 3313;

// The sprite drop of a UI resource record inside the owner; the record view
// ends where the owner does when the owner is shorter than a whole record.
void drop_record_sprite(Bytes owner, std::size_t record, void* user,
                        void (*handle_void)(void*, u32, u32)) {
    // The size test guards an unsigned subtraction that would otherwise wrap: with owner.size
    // 3300, a record at 3250 gets 50 bytes and one at 3400 gets 0.
    const std::size_t length = std::min<std::uint64_t>(kRecordBytes, owner.size > record ? owner.size - record : 0);
    PcUiNotifyServices s{};
    s.user = user;
    s.handle_void = handle_void;
    ui_resource_reset_465250(owner.sub(record, length), s);
}

// Handle of stack level n (1..128) and entry i of the callback list.
std::size_t stack_at(i64 level) { return static_cast<std::size_t>(static_cast<i64>(ol::kStack) + level * 4); }
// List entries count from 0 and stack levels from 1, so entry 0 sits at kList itself but level 1
// sits 4 bytes past kStack.
std::size_t list_at(i64 index) { return static_cast<std::size_t>(static_cast<i64>(ol::kList) + index * 4); }

// Slot 16 must be called before slot 0, the order object_runtime_commit_444350 also keeps. Callers
// filter out zero handles, so those do not reach r072_pop_history either.
void r070_release_one(Bytes owner, unsigned handle, const PcObjectRuntimeTeardownServices& s) {
    if (s.handle_virtual) {
        s.handle_virtual(s.user, 16, handle, 0);
        s.handle_virtual(s.user, 0, handle, 1);
    } else {
        service_hole("r070_handle_virtual", "s.handle_virtual");
    }
    r072_pop_history(owner);
}

void teardown_global(const PcObjectRuntimeTeardownServices& s, u32 routine, u32 a, u32 b) {
    if (s.global_call)
        s.global_call(s.user, routine, a, b);
    else
        service_hole("r070_global", "s.global_call");
}

void commit_global(const PcObjectRuntimeCommitServices& s, u32 routine, u32 a, u32 b, u32 c) {
    if (s.global_call)
        s.global_call(s.user, routine, a, b, c);
    else
        service_hole("r072_commit_global", "s.global_call");
}

void commit_virtual(const PcObjectRuntimeCommitServices& s, u32 handle, u32 slot, u32 a, u32 b) {
    if (s.call_virtual)
        s.call_virtual(s.user, handle, slot, a, b);
    else
        service_hole("r072_commit_virtual", "s.call_virtual");
}

void control_void(const PcRuntimeControlServices& s, u32 routine, u32 a) {
    if (s.call_void)
        s.call_void(s.user, routine, a);
    else
        service_hole("r058_void", "s.call_void");
}

// Without the service the answer is 0, which runtime_shutdown_4411a0 takes as leave to clear
// session_active.
std::uint8_t control_u8(const PcRuntimeControlServices& s, u32 routine, u32 a) {
    if (s.call_u8) return s.call_u8(s.user, routine, a);
    service_hole("r058_u8", "s.call_u8");
    return 0;
}

bool control_pair(const PcRuntimeControlServices& s, u32 a, u32 b) {
    if (s.call_bool_pair) return s.call_bool_pair(s.user, 0x453CA0, a, b);
    service_hole("r058_pair", "s.call_bool_pair");
    return false;
}

}  // namespace

bool object_runtime_init_4436c0(Bytes owner, std::array<PcObjectEventCallbackEntry, kCallbackTableSize>& table,
                                unsigned char quiet, const PcObjectRuntimeInitServices& s) {
    owner.require(ol::kStatusActive + 1);
    // Classes without a row keep their old entry, and at() throws for a class beyond the table.
    // The extra row is stored last, so it wins over a row of the same class.
    for (const PcObjectEventCallbackEntry& row : R069CallbackInitTable) table.at(row.cls) = row;
    table.at(kCallbackExtraRow.cls) = kCallbackExtraRow;

    std::fill(owner.data + ol::kPairDepth, owner.data + ol::kPairEnd, std::uint8_t{0});
    if (s.init_embedded)
        s.init_embedded(s.user, 0x4470F0, owner, ol::kSlots);
    else
        service_hole("object_runtime_init_4436c0", "services.init_embedded");

    owner.put32(ol::kWork, 0);
    owner.put32(ol::kClass, 0);
    // Class 0 is a real class with factory 0x441450, so empty entries hold kNoClass instead of 0.
    for (std::size_t i = 0; i < ol::kStateTableCount; ++i) owner.put32(ol::kStateTable + i * 4, kNoClass);
    owner.put32(ol::kOverlay, 0);
    owner.data[ol::kOverlayUp] = 0;
    owner.put32(ol::kChild, 0);
    owner.data[ol::kChildUp] = 0;

    owner.put32(ol::kState, quiet != 0 ? 0 : 3);
    owner.put32(ol::kCommit, 5);

    drop_record_sprite(owner, ol::kHeaderRecord, s.second_user, s.handle_void);

    owner.puti(ol::kHeaderRequested, -1);
    owner.puti(ol::kHeaderCurrent, -1);
    owner.data[kHeaderShown] = 0;
    owner.data[kHeaderChanging] = 0;
    owner.put32(ol::kPhase, 0);
    owner.data[ol::kStatusActive] = 1;
    return true;
}

void object_runtime_teardown_443c30(Bytes owner, const PcObjectRuntimeTeardownServices& s) {
    owner.require(3384);
    if (s.reset_runtime)
        s.reset_runtime(s.user, 0x447090, owner, 0);
    else
        service_hole("object_runtime_teardown_443c30", "services.reset_runtime");

    std::fill(owner.data + ol::kPairDepth, owner.data + ol::kPairEnd, std::uint8_t{0});

    // The count is read once and checked before any handle is released. Zero or a negative count
    // skips the loop; one above kStackLimit throws.
    const i64 depth = owner.i32(ol::kStackDepth);
    if (depth > static_cast<i64>(kStackLimit)) throw std::out_of_range("r070 first runtime handle count");
    for (i64 level = 1; level <= depth; ++level) {
        const u32 handle = owner.u32(stack_at(level));
        if (handle != 0) r070_release_one(owner, handle, s);
    }
    owner.puti(ol::kStackDepth, 0);

    const i64 count = owner.i32(ol::kListCount);
    if (count > static_cast<i64>(kListLimit)) throw std::out_of_range("r070 second runtime handle count");
    for (i64 i = 0; i < count; ++i) {
        const u32 handle = owner.u32(list_at(i));
        if (handle != 0) r070_release_one(owner, handle, s);
    }
    owner.puti(ol::kListCount, 0);

    // The child goes before the overlay, and a clear flag skips the pair, leaving its handle word
    // as it was.
    for (const auto& [handle_at, flag_at] : {std::pair{ol::kChild, ol::kChildUp}, std::pair{ol::kOverlay, ol::kOverlayUp}}) {
        if (owner.data[flag_at] == 0) continue;
        const u32 handle = owner.u32(handle_at);
        if (handle != 0) r070_release_one(owner, handle, s);
        owner.put32(handle_at, 0);
        owner.data[flag_at] = 0;
    }

    drop_record_sprite(owner, ol::kHeaderRecord, s.second_user, s.handle_void);
    drop_record_sprite(owner, ol::kStatusRecord, s.second_user, s.handle_void);

    owner.put32(ol::kPhase, 4);
    owner.put32(ol::kWork, 0);

    teardown_global(s, 0x428600, 0, 0);
    teardown_global(s, 0x4299C0, 0x44, 1);
    teardown_global(s, 0x4299C0, 0x47, 1);
    teardown_global(s, 0x42DFB0, 0x44, 1);
    teardown_global(s, 0x42DFB0, 0x47, 1);
}

void object_runtime_commit_444350(Bytes owner, PcObjectRuntimeSnapshot444350& snapshot,
                                  const PcObjectStateServices& states, const PcRuntimeControlServices& control,
                                  const PcObjectRuntimeCommitServices& s) {
    owner.require(ol::kSlots);
    if (s.prepare)
        s.prepare(s.user, 0x4EEC80, owner, ol::kCommit);
    else
        service_hole("object_runtime_commit_444350", "commit_services.prepare");

    object_refresh_state_table_442e70(owner, states);

    // Copied after prepare and the table refresh but before the mode request is written and the
    // stack emptied. had_screens is only set here, so a 1 from earlier stays.
    std::copy_n(owner.data + ol::kCommit, snapshot.bytes.size(), snapshot.bytes.data());
    if (owner.i32(ol::kStackDepth) > 0) snapshot.had_screens = 1;

    // Prepare was given the offset of this code, so it is read only now. Codes 0, 1 and 3 request
    // mode 13, code 2 requests mode 7, and others, such as the 5 stored by init, leave the request
    // alone.
    switch (owner.u32(ol::kCommit)) {
        case 0:
        case 1:
            owner.puti(ol::kModeRequest, 13);
            break;
        case 2:
            commit_global(s, 0x43F870, 0, 0, 1);
            owner.puti(ol::kModeRequest, 7);
            break;
        case 3:
            commit_global(s, 0x4957E0, 0, 0, 0);
            commit_global(s, 0x44DA00, 0, 0, 2);
            owner.puti(ol::kModeRequest, 13);
            break;
        default:
            break;
    }

    object_release_flagged_handles_4430b0(owner, control);

    // Read after the flagged handles are released, so that any change made there to the depth
    // counts.
    const i64 depth = owner.i32(ol::kStackDepth);
    if (depth < 1) return;
    if (depth > static_cast<i64>(kStackLimit)) throw std::out_of_range("r072 commit indexed count");
    for (i64 level = 1; level <= depth; ++level) {
        const u32 handle = owner.u32(stack_at(level));
        commit_virtual(s, handle, 16, 0, 0);
        if (handle == 0) continue;
        commit_virtual(s, handle, 16, 0, 0);
        commit_virtual(s, handle, 0, 1, 1);
        r072_pop_history(owner);
    }
    owner.puti(ol::kStackDepth, 0);
}

// Does nothing without an active session or while shutdown_busy is set. The session bytes are
// needed only when there is a session handle; finished is set with or without one.
void runtime_shutdown_4411a0(PcRuntimeControlGlobals& g, Bytes session, const PcRuntimeControlServices& s) {
    if (g.session_active == 0 || g.shutdown_busy != 0) return;
    if (g.session_handle != 0) {
        session.require(9);
        control_void(s, 0x453C40, g.session_handle);
        if (s.call_void_arg)
            s.call_void_arg(s.user, 0x490530, 0x830BEC, 0);
        else
            service_hole("r058_void_arg", "s.call_void_arg");
        runtime_manager_reset_454200(session, g);
        control_void(s, 0x4411E0, g.session_handle);
    }
    g.finished = 1;
    // A nonzero answer keeps session_active, so a later call can run the shutdown again.
    if (control_u8(s, 0x4946E0, 0x83612C) == 0) g.session_active = 0;
}

// Nine bytes are required because the last one written is at offset 8; byte 6 is left as it was.
void runtime_manager_reset_454200(Bytes session, PcRuntimeControlGlobals& g) {
    session.require(9);
    g.listener_word = 0;
    session.data[5] = 0;
    session.data[7] = 0;
    session.data[8] = 0;
}

void runtime_set_gate_454220(PcRuntimeControlGlobals& g, unsigned char gate) { g.gate = gate; }

std::uint8_t runtime_get_gate_454230(const PcRuntimeControlGlobals& g) { return g.gate; }

// Sets finished as shutdown does, but hands the answer to the caller and leaves session_active
// alone.
std::uint8_t runtime_finish_454240(PcRuntimeControlGlobals& g, const PcRuntimeControlServices& s) {
    g.finished = 1;
    return control_u8(s, 0x4946E0, 0x83612C);
}

// An overlay that answers 14 blocks at once, even with the gate open. After that the first passing
// test gives true, and the gate decides only when none passed.
bool runtime_ready_441260(Bytes owner, const PcRuntimeControlGlobals& g, const PcRuntimeControlServices& s) {
    owner.require(ol::kOverlay + 5);
    const u32 overlay = owner.u32(ol::kOverlay);
    if (overlay != 0) {
        if (s.call_u32) {
            if (s.call_u32(s.user, 0x564C90, overlay) == 14) return false;
        } else {
            service_hole("r058_u32", "s.call_u32");
        }
    }
    // A target equal to the session handle is skipped because the next test pairs that handle with
    // itself anyway.
    if (g.target_session != 0 && g.target_session != g.session_handle &&
        control_pair(s, g.target_session, g.session_handle))
        return true;
    if (g.session_handle != 0 && control_pair(s, g.session_handle, g.session_handle)) return true;
    if (g.session_mode == 1) return true;
    return g.gate != 0;
}

}  // namespace velora::driving
