// The race end's runner: every entry point runs its rewrite through it. It
// makes the module state, refuses to run once a fault is latched, builds the
// guest map of the run, installs the call service, runs the rewrite, turns
// the first fault into the module's latched fault and copies the camera
// override record back into the context.
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "race/race_end.h"

namespace velora::platform {

// A game routine or case the race end does not serve: "PC <address in
// upper-case hex>: <text>".
class EndUnported : public std::runtime_error {
public:
    EndUnported(std::uint32_t address, const std::string& text);
    std::uint32_t address;
};

// The address and text a fault latches (or, for the bulk event runner, is
// recorded with): by kind, as the runner's latch table gives them. False for
// an exception that is none of the kinds the runner catches. Any other
// std::exception takes `other` as its address.
bool race_end_fault(std::exception_ptr fault, std::uint32_t& address, std::string& text,
                    std::uint32_t other = 0x49A1E0);
// Latches the first fault of the module and prints "race end latched: %s".
void race_end_latch(NativeRaceEnd& end, std::uint32_t address, const std::string& text);

// How one run differs from the standard one.
struct RaceEndRunOptions {
    driving::PcMatrixStack* stack = nullptr;  // null: a fresh stack of 16 matrices
    std::uint32_t* word_83670c = nullptr;     // the LAN results entry's word
    bool race_mode_block = false;             // the race-mode callbacks' 592 bytes at 0x7DF100
    // The same block alone, where nothing else maps it: the LAN group words
    // (0 outside a LAN session) the bulk set's running gate reads.
    bool lan_group_block = false;
    // Record the fault here instead of latching it (the bulk event runner).
    bool record_only = false;
    std::uint32_t* fault_address = nullptr;
    bool* faulted = nullptr;
    std::uint32_t other_fault = 0x49A1E0;  // the address of a plain std::exception
};

// The one body of every run; `body` runs with the run's race context.
// False when the module was latched before the run or the run faulted.
bool race_end_run(NativeRuntimeContext& context, void (*body)(void* user, PcRaceContext& race), void* user,
                  const RaceEndRunOptions& options);

// The runner, instantiated once per entry point's lambda.
template <class F>
bool run_end(NativeRuntimeContext& context, F&& f, driving::PcMatrixStack* stack = nullptr,
             std::uint32_t* word = nullptr) {
    RaceEndRunOptions options;
    options.stack = stack;
    options.word_83670c = word;
    return race_end_run(
        context, [](void* user, PcRaceContext& race) { (*static_cast<std::remove_reference_t<F>*>(user))(race); },
        const_cast<void*>(static_cast<const void*>(&f)), options);
}

template <class F>
bool run_end_with(NativeRuntimeContext& context, F&& f, const RaceEndRunOptions& options) {
    return race_end_run(
        context, [](void* user, PcRaceContext& race) { (*static_cast<std::remove_reference_t<F>*>(user))(race); },
        const_cast<void*>(static_cast<const void*>(&f)), options);
}

// Event work of the race end: zero-filled guest blocks handed out upward
// from 0x7E000000 in whole pages (a length of 0 takes one page). At the
// ceiling 0x7FFC0000 the lowest gap released in an earlier run that fits is
// taken again; 0 when none fits. The block of a release stays alive until
// the run that holds it ends.
inline constexpr std::uint32_t kRaceEndHeapBase = 0x7E000000;
inline constexpr std::uint32_t kRaceEndHeapCeiling = 0x7FFC0000;
std::uint32_t race_end_allocate(NativeRaceEnd& end, PcRaceMemory* memory, std::uint32_t length);
void race_end_release(NativeRaceEnd& end, std::uint32_t address);
// At the end of the outermost run: blocks released during it become gaps.
void race_end_settle_releases(NativeRaceEnd& end);

// The runner's services for the call hook and the event control routines it
// calls.
// The pause routines' effects: the low byte of the value for 0x43F9D0 goes
// to the context's pause byte; the words of 0x429810 and 0x449040 have no
// keeper in the context yet and are dropped; other addresses are ignored.
void race_end_pause_store(NativeRuntimeContext& context, std::uint32_t x86, std::uint32_t value);
driving::PcEventPauseServices race_end_pause_services(NativeRuntimeContext& context);
// The event work services over the running run's map; `user` must outlive
// the services.
struct RaceEndWorkUser {
    NativeRaceEnd* end = nullptr;
    PcRaceMemory* memory = nullptr;
};
driving::PcEventWorkServices race_end_work_services(RaceEndWorkUser& user);
// A race manager accessor: its answer, or EndUnported "race manager
// accessor refused" at the call's address.
std::uint32_t race_end_manager_accessor(NativeRuntimeContext& context, const PcRaceCall& call);
// One more call answered by doing nothing or by a replacement.
void race_end_released(NativeRaceEnd& end, std::uint32_t x86);
// Through the pointer variable (0x799D18 for the player car): when it is
// mapped and not 0 and its target + 0x1054 is mapped, the value as a word at
// target + 0x1054 and as a byte at target + 0x10. False when nothing was
// written.
bool race_end_car_slot_write(PcRaceMemory& memory, std::uint32_t variable, std::uint32_t value);

// The read-only tables of the goal camera: 208 zero bytes at 0x8572EC and
// the image's ranges from 0x6BB3C8 (357,312 bytes) and 0x5E61A0 (336).
void goal_camera_map_tables(PcRaceMemory& memory);
// The read-only executable copies and constants of the race end.
void race_end_map_tables(PcRaceMemory& memory);
// A u32 of the installed image, from the first embedded range that holds all
// four bytes; false without one.
bool race_end_image_word(std::uint32_t address, std::uint32_t& value);

// A call of a game routine through the run's call service: up to 12
// argument words (and an ecx word); returns eax.
std::uint32_t call(PcRaceContext& race, std::uint32_t callee, std::initializer_list<std::uint32_t> args,
                   std::uint32_t ecx = 0);

// The scratch window of one display or event step: 256 zero bytes at guest
// 0x7FFD0000, dropped with every mapping added after it when the step ends.
class Locals {
public:
    static constexpr std::uint32_t kBase = 0x7FFD0000;
    static constexpr std::uint32_t kBytes = 256;
    explicit Locals(PcRaceMemory& memory);
    ~Locals();
    Locals(const Locals&) = delete;
    Locals& operator=(const Locals&) = delete;
    std::uint8_t* bytes() { return bytes_; }

private:
    PcRaceMemory& memory_;
    std::size_t count_;
    std::uint8_t bytes_[kBytes] = {};
};
// Writes at `address` the row-major identity matrix with x, y, z as elements
// 12, 13 and 14.
void translation(PcRaceMemory& memory, std::uint32_t address, float x, float y, float z);

// The scratch record of a step that passes the address of a game routine's
// own local record: 176 zero bytes at guest 0x7FFE0000 for the step.
class ScratchRecord {
public:
    static constexpr std::uint32_t kBase = 0x7FFE0000;
    static constexpr std::uint32_t kBytes = 176;
    explicit ScratchRecord(PcRaceMemory& memory);
    ~ScratchRecord();
    ScratchRecord(const ScratchRecord&) = delete;
    ScratchRecord& operator=(const ScratchRecord&) = delete;

private:
    PcRaceMemory& memory_;
    std::size_t count_;
    std::uint8_t bytes_[kBytes] = {};
};

// The display and glyph lists a display entry lends to the call hook for
// its run; taken back when the entry returns, also by a throw, so that no
// later call finds a list that is gone.
class DisplayLists {
public:
    DisplayLists(NativeRaceEnd& end, std::vector<RaceHudDraw>& draws, std::vector<FrontendGlyph>& glyphs)
        : end_(end) {
        end_.display_list = &draws;
        end_.glyph_list = &glyphs;
    }
    ~DisplayLists() {
        end_.display_list = nullptr;
        end_.glyph_list = nullptr;
    }
    DisplayLists(const DisplayLists&) = delete;
    DisplayLists& operator=(const DisplayLists&) = delete;

private:
    NativeRaceEnd& end_;
};

// The network translation set for LAN races, or null.
const TranslatedModule* lan_network_module(const NativeRuntimeContext& context);

}  // namespace velora::platform
