// The ghost runtime: its guest blocks and fault latch, the frames, the queue
// resets, and the module's entry points that answer the empty state (nothing
// loaded, nothing to save, no ranking) or report themselves unported.
#include <cstdio>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "race/race_ghosts.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {

namespace {

// The address is padded to at least six hex digits, as in "ghost: 466460 not ported". The longest
// text, from "autoscene" with eight digits, takes 30 characters and fits the buffer.
std::string unported_text(const char* module, std::uint32_t address) {
    char text[48];
    std::snprintf(text, sizeof text, "%s: %06X not ported", module, address);
    return text;
}

}  // namespace

// In address(address) the outer name is the member and the inner one the parameter. Keeping the
// number beside the text lets the latch record it without parsing the message.
GhostUnported::GhostUnported(std::uint32_t address)
    : std::runtime_error(unported_text("ghost", address)), address(address) {}

PcAutosceneUnported::PcAutosceneUnported(std::uint32_t address)
    : std::runtime_error(unported_text("autoscene", address)), address(address) {}

// Hands the map pointers to this object's own arrays, so host code that changes an array and guest
// code that uses the matching address work on the same bytes. Moving or destroying the runtime
// while the map is in use would leave those pointers stale.
void NativeGhostRuntime::map(PcRaceMemory& memory) {
    memory.map(kGhostBase, ghost.data(), ghost.size());
    memory.map(kRecordsBase, records.data(), records.size());
    memory.map(kPoolBase, pool.data(), pool.size());
    memory.map(kQueueBase, queues.data(), queues.size());
}

// Keeps the first fault, since later ones are often its consequences: after 0x466460, a latch for
// 0x467260 changes nothing. An empty text marks the latch as free, so the text passed in must not
// be empty. The constant false lets a bool routine return the call directly.
bool NativeGhostRuntime::latch(std::uint32_t address, const std::string& text) {
    if (fault.empty()) {
        fault = text;
        fault_address = address;
    }
    return false;
}

bool NativeGhostRuntime::latch(const std::exception& error) {
    std::uint32_t address = 0;
    // The two fault types are siblings under std::runtime_error, so each needs its own cast. Any
    // other exception keeps address 0 but still latches its text.
    if (auto* g = dynamic_cast<const GhostUnported*>(&error)) address = g->address;
    if (auto* a = dynamic_cast<const PcAutosceneUnported*>(&error)) address = a->address;
    return latch(address, error.what());
}

// The context owns the runtime; callers get a borrowed pointer and must test it for null.
NativeGhostRuntime* native_race_ghosts_existing(NativeRuntimeContext& context) { return context.ghosts.get(); }

// ---- Frames and queues ----------------------------------------------------

void native_records_frame_480f80(NativeRuntimeContext& context) {
    NativeGhostRuntime* runtime = native_race_ghosts_existing(context);
    // Frames run every tick, so they use the lookup that does not create the runtime and stay idle
    // until the loaded flag is set. Once it is set, each tick latches again, but only the first
    // fault is kept.
    if (runtime == nullptr || !runtime->records_loaded) return;
    // The temporary exception lives to the end of the statement, long enough for its text to be
    // copied into the string argument.
    runtime->latch(0x480F80, GhostUnported(0x480F80).what());
}

void native_ghost_frame_4666a0(NativeRuntimeContext& context) {
    NativeGhostRuntime* runtime = native_race_ghosts_existing(context);
    if (runtime == nullptr || !runtime->ghosts_loaded) return;
    runtime->latch(0x4666A0, GhostUnported(0x4666A0).what());
}

namespace {

// Both queues share one layout: a count byte, then 16-byte entries from +8. Four ghost entries end
// at 0x841FF0, where the recorded-car count sits, and four recorded-car entries end at 0x842038,
// the end of the queue block.
constexpr std::uint32_t kGhostQueueCount = 0x841FA8;
constexpr std::uint32_t kGhostQueueEntries = 0x841FB0;
constexpr std::uint32_t kRecordQueueCount = 0x841FF0;
constexpr std::uint32_t kRecordQueueEntries = 0x841FF8;

void reset_queue(NativeRuntimeContext& context, std::uint32_t count) {
    NativeGhostRuntime& runtime = native_race_ghosts(context);
    // Guest address less block base gives the array index: 0 for the ghost queue, 0x48 for the
    // recorded-car queue. Only the count is cleared; old entries stay until appends overwrite
    // them.
    runtime.queues[count - NativeGhostRuntime::kQueueBase] = 0;
}

// The entry goes in first and the count after it, each through the map: an
// entry that no mapping serves leaves the count as it was.
void append(PcRaceMemory& memory, std::uint32_t count_byte, std::uint32_t entries, std::uint32_t slot,
            std::uint32_t first, std::uint32_t parameter, std::uint32_t second) {
    const std::uint8_t count = memory.u8(count_byte);
    // With a count of 2 the ghost entry goes to 0x841FB0 + 32 = 0x841FD0.
    const std::uint32_t e = entries + 16u * count;
    // Asks for all 16 bytes as writable before the first store, so a refused entry is not left
    // partly written.
    memory.at(e, 16, true);
    memory.put32(e, slot);
    memory.put32(e + 4, 0x4081);
    memory.put32(e + 8, parameter);
    // Only the low byte of each of these two arguments is kept, and the entry's last two bytes
    // keep what they held.
    memory.put8(e + 12, static_cast<std::uint8_t>(first));
    memory.put8(e + 13, static_cast<std::uint8_t>(second));
    memory.put8(count_byte, static_cast<std::uint8_t>(count + 1));
}

}  // namespace

void native_ghost_queue_reset_4acfb0(NativeRuntimeContext& context) { reset_queue(context, kGhostQueueCount); }
void native_record_queue_reset_4ad190(NativeRuntimeContext& context) { reset_queue(context, kRecordQueueCount); }

void ghost_car_queue_4acfc0(PcRaceMemory& memory, std::uint32_t slot, std::uint32_t first, std::uint32_t parameter,
                            std::uint32_t second) {
    append(memory, kGhostQueueCount, kGhostQueueEntries, slot, first, parameter, second);
}

void record_car_queue_4ad1a0(PcRaceMemory& memory, std::uint32_t slot, std::uint32_t first, std::uint32_t parameter,
                             std::uint32_t second) {
    append(memory, kRecordQueueCount, kRecordQueueEntries, slot, first, parameter, second);
}

// ---- Empty answers ------------------------------------------------------------

namespace {

// Creates the runtime (its callers rely on it existing afterwards) and
// answers success: with nothing loaded there is nothing to do.
bool empty(NativeRuntimeContext& context) {
    native_race_ghosts(context);
    return true;
}

}  // namespace

bool native_ghost_open_440880(NativeRuntimeContext& context) { return empty(context); }
bool native_records_open_440870(NativeRuntimeContext& context) { return empty(context); }
bool native_ghost_init_467ac0(NativeRuntimeContext& context) { return empty(context); }
bool native_ghost_load_4686c0(NativeRuntimeContext& context) { return empty(context); }
// The three words have no effect here. True means only that nothing failed: records_loaded stays
// as it was, so callers should read that flag to learn whether there is anything to play.
bool native_records_init_480fe0(NativeRuntimeContext& context, std::uint32_t, std::uint32_t, std::uint32_t) {
    return empty(context);
}
bool native_records_load_481230(NativeRuntimeContext& context, std::uint32_t, std::uint32_t, std::uint32_t) {
    return empty(context);
}
bool native_ghost_goal_467190(NativeRuntimeContext& context, driving::PcMatrixStack&) { return empty(context); }
bool native_ghost_restart_467e00(NativeRuntimeContext& context, driving::PcMatrixStack&) { return empty(context); }
bool native_ghost_save_467880(NativeRuntimeContext& context) { return empty(context); }
bool native_ghost_save_467960(NativeRuntimeContext& context) { return empty(context); }
bool native_ghost_save_close_416830(NativeRuntimeContext& context) { return empty(context); }
bool native_records_store_480d00(NativeRuntimeContext& context) { return empty(context); }
bool native_records_store_481180(NativeRuntimeContext& context, std::uint32_t) { return empty(context); }

bool native_ghost_release_465fa0(NativeRuntimeContext& context) {
    NativeGhostRuntime& runtime = native_race_ghosts(context);
    // The array is filled in place, so addresses already given to the map stay valid and guest
    // code sees the zeros at once. The recording's address word at 0x7F9228 lies in this block, so
    // afterwards ghost_best_467c60 finds no recording and returns.
    runtime.ghost.fill(0);
    runtime.ghosts_loaded = false;
    runtime.records_loaded = false;
    // Drops record bytes that were written but not yet flushed. A latched fault is left standing.
    runtime.save = {};
    return true;
}

bool native_records_ranking_47ef30(NativeRuntimeContext& context, std::uint32_t, std::uint32_t& rank) {
    rank = 0;
    return empty(context);
}

bool native_records_stage_flags_47ee70(NativeRuntimeContext& context, std::array<std::uint32_t, 32>& values,
                                       std::array<bool, 32>& flags) {
    // Both arrays are overwritten in full, so callers need not clear them first.
    values.fill(0);
    flags.fill(false);
    return empty(context);
}

// Here false means not claimed, not failed: no fault is latched and the runtime is not created.
bool native_ghost_car_invoke(NativeRuntimeContext&, std::uint32_t, driving::PcMatrixStack&) { return false; }
bool native_ghost_car_display(NativeRuntimeContext&, PcSceneRenderer&, unsigned, unsigned) { return false; }

// ---- Unported -----------------------------------------------------------------

bool record_car_init_4ad1f0(NativeRuntimeContext& context, PcRaceMemory&, std::uint32_t) {
    // Creates the runtime if needed, so the fault has somewhere to go. The exception object only
    // carries the address and text; it is not thrown.
    return native_race_ghosts(context).latch(GhostUnported(0x4AD1F0));
}

// This group throws instead of latching, as most of its routines return nothing and could not
// report a refusal. A handler can pass the exception to NativeGhostRuntime::latch, which takes the
// address from it.
void mode24_init_49a660(PcRaceContext&) { throw GhostUnported(0x49A660); }
void mode24_control_49a710(PcRaceContext&) { throw GhostUnported(0x49A710); }
void mode24_exit_4527a0(PcRaceContext&) { throw GhostUnported(0x4527A0); }
void mode26_init_49a960(PcRaceContext&) { throw GhostUnported(0x49A960); }
void mode26_control_49aa60(PcRaceContext&) { throw GhostUnported(0x49AA60); }
void mode26_exit_49aae0(PcRaceContext&) { throw GhostUnported(0x49AAE0); }
void name_entry_init_4b2370(PcRaceContext&) { throw GhostUnported(0x4B2370); }
void name_entry_control_4b29e0(PcRaceContext&) { throw GhostUnported(0x4B29E0); }
void name_entry_destroy_4b0950(PcRaceContext&) { throw GhostUnported(0x4B0950); }
std::uint32_t name_entry_done_4b0960(PcRaceContext&) { throw GhostUnported(0x4B0960); }
void name_entry_display_4b4f20(PcRaceContext&) { throw GhostUnported(0x4B4F20); }
std::uint32_t name_entry2_init_4b2f00(PcRaceContext&) { throw GhostUnported(0x4B2F00); }
void name_entry2_control_4b42c0(PcRaceContext&) { throw GhostUnported(0x4B42C0); }
void name_entry2_display_4b4550(PcRaceContext&) { throw GhostUnported(0x4B4550); }
void ending_background_4522d0(PcRaceContext&) { throw GhostUnported(0x4522D0); }
void ending_area_display_44b890(PcRaceContext&) { throw GhostUnported(0x44B890); }
void ending_lights_init_451d10(PcRaceContext&) { throw GhostUnported(0x451D10); }
void ending_car_init_49f410(PcRaceContext&, std::uint32_t) { throw GhostUnported(0x49F410); }
void ending_car_dest_49f4e0(PcRaceContext&, std::uint32_t) { throw GhostUnported(0x49F4E0); }
std::uint32_t ending_light_service(PcRaceMemory&, driving::PcMatrixStack&, const PcRaceCall& call) {
    // One function stands for several routines, so the address comes from the call: a call to
    // 0x407CF0 reports "ghost: 407CF0 not ported".
    throw GhostUnported(call.address);
}

// These throw the other fault type, so a handler for GhostUnported alone does not catch them. The
// latch accepts both.
void autoscene_init_4b5150(PcRaceContext&) { throw PcAutosceneUnported(0x4B5150); }
void autoscene_start_4b5f60(PcRaceContext&, std::uint32_t) { throw PcAutosceneUnported(0x4B5F60); }
void autoscene_frame_4b5fc0(PcRaceContext&) { throw PcAutosceneUnported(0x4B5FC0); }
void autoscene_state_4b5fd0(PcRaceContext&) { throw PcAutosceneUnported(0x4B5FD0); }
void autoscene_control_4b6cd0(PcRaceContext&, std::uint32_t) { throw PcAutosceneUnported(0x4B6CD0); }
void autoscene_display_4b6a30(PcRaceContext&, std::uint32_t) { throw PcAutosceneUnported(0x4B6A30); }
void autoscene_dest_4b6690(PcRaceContext&, std::uint32_t) { throw PcAutosceneUnported(0x4B6690); }

}  // namespace velora::platform
