// The frontend owner's frame: its timer, the staged load, the per-frame
// routines, the selectors' verdicts, the gates that open screens in answer
// to events, the child-screen transition and the thin event 405 entries.
#pragma once

#include <array>
#include <cstdint>

#include "bridge/bytes.h"
#include "runtime/native_handles.h"
#include "runtime/object_lifecycle.h"
#include "runtime/object_overlays.h"
#include "runtime/object_states.h"

namespace velora::driving {

struct PcRuntimeOwnerInputs445be0 {
    float frame_count = 0.0f;
    float frame_time = 0.0f;
};

struct PcRuntimeTransitionServicesR079 {
    void* user = nullptr;
    void (*action)(void* user, std::uint32_t routine, Bytes owner, std::uint32_t value, std::uint32_t flag) = nullptr;
};

struct PcRuntimeOwnerServices445be0 {
    void* user = nullptr;
    void (*call_this)(void* user, std::uint32_t routine, Bytes owner, unsigned long offset) = nullptr;
    PcObjectSelectorServices selectors;
    PcRuntimeTransitionServicesR079 actions;
    PcObjectStateServices states;
    PcRuntimeControlServices control;
    PcObjectRuntimeCommitServices commit;
};

struct PcRuntimeGate444470Inputs {
    std::uint32_t gate_mode = 0;
    std::uint32_t pause = 0;
    std::int32_t race_entry = -1;
    std::uint32_t race_over = 0;
    std::uint8_t flags = 0;
};

struct PcRuntimeGate445810Inputs {
    std::int32_t race_entry = -1;
    std::uint32_t race_over = 0;
    std::uint32_t event_flags = 0;
    std::uint32_t event_code = 0;
    std::uint8_t open_code = 0;
};

struct PcRuntimeGateServices {
    void* user = nullptr;
    void (*configure)(void* user, Bytes area, std::uint32_t code, std::uint32_t value) = nullptr;
    void (*action)(void* user, std::uint32_t routine, Bytes owner, std::uint32_t state) = nullptr;
};

struct PcRuntimeTransitionFlags444530 {
    std::uint8_t request = 0;
    std::uint8_t done = 0;
};

// What opening a screen needs: the tables, the mode inputs and the services
// of the creating, releasing and readiness calls.
struct PcRuntimeOpenContext {
    const PcObjectStatePairTable& pairs;
    const PcObjectEventCallbackTable& callbacks;
    const PcObjectEventModeInputs& inputs;
    const PcObjectEventDispatch443eb0Services& dispatch;
    const PcRuntimeControlServices& control;
    const PcObjectOpenCallbackServices& open;
};

bool object_runtime_owner_445be0(Bytes owner, PcObjectRuntimeSnapshot444350& snapshot,
                                 PcObjectSelectorGlobals& selector, const PcRuntimeOwnerInputs445be0& inputs,
                                 const PcRuntimeOwnerServices445be0& services);
bool runtime_owner_entry_49e4a0(Bytes owner, PcObjectRuntimeSnapshot444350& snapshot,
                                PcObjectSelectorGlobals& selector, const PcRuntimeOwnerInputs445be0& inputs,
                                const PcRuntimeOwnerServices445be0& services);

bool object_runtime_dispatch_primary_445430(Bytes owner, std::uint32_t kind, std::uint32_t value,
                                            const PcRuntimeTransitionServicesR079& actions);
bool object_runtime_dispatch_secondary_4454b0(Bytes owner, std::uint32_t kind, std::uint32_t value,
                                              const PcRuntimeTransitionServicesR079& actions);

void object_runtime_gate_444470(Bytes owner, Bytes second, const PcNativeHandleResolver& resolver,
                                const PcRuntimeGate444470Inputs& inputs, const PcRuntimeOpenContext& open,
                                const PcRuntimeGateServices& gate);
void object_runtime_gate_445810(Bytes owner, Bytes second, const PcNativeHandleResolver& resolver,
                                const PcRuntimeGate445810Inputs& inputs, const PcRuntimeOpenContext& open,
                                const PcRuntimeGateServices& gate);

void object_runtime_transition_444530(Bytes owner, PcRuntimeTransitionFlags444530& flags,
                                      const PcRuntimeControlGlobals& globals, const PcNativeHandleResolver& resolver,
                                      const PcRuntimeOpenContext& open);

// The second overlay's loading request: the call that adds a loading
// object of a screen kind to the owner.
struct PcRuntimeLoadingServices444650 {
    void* user = nullptr;
    void (*add_loading)(void* user, Bytes owner, std::uint32_t kind) = nullptr;
};

// The owner's second-overlay step: a pending loading request adds its
// loading object and is cleared; then the network overlay on its request
// (which becomes "shown") or the status overlay while it is wanted, unless
// the second overlay already shows that kind. A network overlay replaces a
// showing overlay; a status overlay made while one shows is released again.
void object_runtime_second_overlay_444650(Bytes owner, std::uint8_t& loading_request,
                                          PcRuntimeTransitionFlags444530& flags,
                                          const PcRuntimeControlGlobals& globals,
                                          const PcNativeHandleResolver& resolver, const PcRuntimeOpenContext& open,
                                          const PcRuntimeLoadingServices444650& loading);

void object_runtime_open_4459f0(Bytes owner, unsigned char flag, const PcRuntimeOpenContext& open,
                                const PcRuntimeTransitionServicesR079& actions);

struct PcRuntimeQueueServices {
    void* user = nullptr;
    // Formats and shows a message: routine, flag (0 kind 1, 1 kind 5), text
    // word, the 48-byte message, then the game's constant words.
    void (*format_emit)(void* user, std::uint32_t routine, std::uint32_t flag, std::uint32_t text, Bytes message,
                        std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) = nullptr;
};

// The queue state is the game's packed record of 988 bytes (20 messages of
// 48 bytes from +28).
void object_runtime_queue_445a50(Bytes owner, Bytes phase, Bytes network, Bytes text, Bytes queue,
                                 const PcRuntimeControlGlobals& globals, const PcRuntimeOpenContext& open,
                                 const PcRuntimeQueueServices& services);

bool runtime_pair_idle_434de0(Bytes network);

// Event 405's init, display and destroy entries.
unsigned runtime_init_entry_49e490(Bytes owner, std::array<PcObjectEventCallbackEntry, kCallbackTableSize>& table,
                                   unsigned char quiet, const PcObjectRuntimeInitServices& services);
void runtime_display_entry_49e4b0(Bytes owner, const PcObjectStateServices& services);
void runtime_destroy_entry_49e4c0(Bytes owner, const PcObjectRuntimeTeardownServices& services);
void runtime_teardown_alias_443e90(Bytes owner, const PcObjectRuntimeTeardownServices& services);

}  // namespace velora::driving
