// The frontend owner object's life: its init (which also fills the callback
// table), its teardown, the commit that closes every stacked screen and picks
// the game mode to go to, and the small network-session routines the
// frontend consults before it leaves.
#pragma once

#include <array>
#include <cstdint>

#include "bridge/bytes.h"
#include "runtime/object_overlays.h"
#include "runtime/object_records.h"
#include "runtime/object_runtime.h"
#include "runtime/object_states.h"
#include "runtime/runtime_prepare.h"

namespace velora::driving {

struct PcObjectRuntimeInitServices {
    void* user = nullptr;
    void (*init_embedded)(void* user, std::uint32_t routine, Bytes owner, unsigned long offset) = nullptr;
    void* second_user = nullptr;
    void (*handle_void)(void* user, std::uint32_t routine, std::uint32_t handle) = nullptr;
};

// Owner bytes 4..531 as the commit found them, and whether screens were
// stacked (set by a commit, never cleared by one).
struct PcObjectRuntimeSnapshot444350 {
    std::array<std::uint8_t, 528> bytes{};
    std::uint8_t had_screens = 0;
};

// The game's network session globals, copied in before these routines run
// and back out after.
struct PcRuntimeControlGlobals {
    std::uint8_t session_active = 0;     // 0x7D68D2
    std::uint8_t shutdown_busy = 0;      // 0x7D68BF
    std::uint8_t gate = 0;               // 0x7D68D4
    std::uint8_t finished = 0;           // 0x7D68D1
    std::uint32_t session_handle = 0;    // 0x7D68AC
    std::uint32_t target_session = 0;    // 0x7D68B0
    std::uint32_t session_mode = 0;      // 0x836130
    std::uint32_t listener_word = 0;     // 0x659930
    std::uint8_t first_transition = 0;   // 0x7D68CB
    std::uint8_t second_transition = 0;  // 0x7D68D0
};

inline constexpr std::size_t kCallbackTableSize = 83;

bool object_runtime_init_4436c0(Bytes owner, std::array<PcObjectEventCallbackEntry, kCallbackTableSize>& table,
                                unsigned char quiet, const PcObjectRuntimeInitServices& services);

// object_runtime_teardown_443c30 is declared in runtime/object_runtime.h.

void object_runtime_commit_444350(Bytes owner, PcObjectRuntimeSnapshot444350& snapshot,
                                  const PcObjectStateServices& states, const PcRuntimeControlServices& control,
                                  const PcObjectRuntimeCommitServices& services);

void runtime_shutdown_4411a0(PcRuntimeControlGlobals& globals, Bytes session,
                             const PcRuntimeControlServices& services);
void runtime_manager_reset_454200(Bytes session, PcRuntimeControlGlobals& globals);
void runtime_set_gate_454220(PcRuntimeControlGlobals& globals, unsigned char gate);
std::uint8_t runtime_get_gate_454230(const PcRuntimeControlGlobals& globals);
std::uint8_t runtime_finish_454240(PcRuntimeControlGlobals& globals, const PcRuntimeControlServices& services);
bool runtime_ready_441260(Bytes owner, const PcRuntimeControlGlobals& globals,
                          const PcRuntimeControlServices& services);

}  // namespace velora::driving
