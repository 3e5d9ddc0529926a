// The frontend owner object's screens and states: which screen is active
// and running its control or display slot, the class queries, the state
// table, the state-pair stack, and the header and status codes of a class.
#pragma once

#include <array>
#include <cstdint>

#include "bridge/bytes.h"
#include "runtime/object_records.h"

namespace velora::driving {

// An entry of a state-pair table: a class and the two flags a screen of
// that class stores on the state-pair stack.
struct PcObjectStatePairEntry {
    std::uint32_t cls = 0;
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    std::uint8_t zero[2] = {0, 0};
};
static_assert(sizeof(PcObjectStatePairEntry) == 8);

struct PcObjectStatePairTable {
    const PcObjectStatePairEntry* entries = nullptr;
    std::uint64_t count = 0;
};

// The game's table of 48 entries (callers pair it with this count).
inline constexpr std::uint64_t kStatePairCount = 48;
const PcObjectStatePairEntry* pc_object_state_pair_table_r065();

// Header class and status class of each class 0..60 (64 bytes each, the
// last three zero). Only a class tested against 60 indexes them.
extern const std::array<std::uint8_t, 64> R066EventClass;
extern const std::array<std::uint8_t, 64> R071StateClass;
inline constexpr std::uint32_t kLastTableClass = 60;
inline constexpr std::uint32_t kNoCode = 0xFFFFFFFF;

struct PcObjectStateServices {
    void* user = nullptr;
    void (*call_virtual_void)(void* user, std::uint32_t handle, std::uint32_t slot) = nullptr;
    void (*call_embedded_void)(void* user, std::uint32_t routine, Bytes owner, unsigned long offset) = nullptr;
    std::uint32_t (*call_u32)(void* user, std::uint32_t routine, std::uint32_t handle) = nullptr;
};

struct PcObjectStateUpdateServices {
    void* user = nullptr;
    std::uint32_t (*call_u32)(void* user, std::uint32_t routine, std::uint32_t handle) = nullptr;
    std::uint32_t (*call_embedded_u32)(void* user, std::uint32_t routine, Bytes owner, unsigned long offset,
                                       std::uint32_t value) = nullptr;
};

// A screen waiting to be shown by the primary selector.
struct PcObjectSelectorGlobals {
    std::uint32_t handle = 0;
    std::uint8_t enabled = 0;
    std::uint8_t pending = 0;
};

struct PcObjectSelectorServices {
    void* user = nullptr;
    std::uint32_t (*call_virtual_u32)(void* user, std::uint32_t handle, std::uint32_t slot) = nullptr;
    void (*call_void_handle)(void* user, std::uint32_t routine, std::uint32_t handle) = nullptr;
};

// Where a selector found its screen.
enum : int {
    kSourceNone = -1,
    kSourceStack = 0,
    kSourceOverlay = 1,
    kSourceChild = 2,
    kSourceList = 3,
};

// Class of the screen one below the stack top (83 below depth 2) and of the
// top (83 at depth 0); a depth above 128 raises out_of_range.
std::uint32_t object_query_previous_state_442ec0(Bytes owner, const PcObjectStateServices& services);
std::uint32_t object_query_last_state_443040(Bytes owner, const PcObjectStateServices& services);

// Rewrites the state table from the screen stack (classes 4, 10 and 21 stay
// out of it).
void object_refresh_state_table_442e70(Bytes owner, const PcObjectStateServices& services);

// The state-pair stack: flags stored at the current level, a class's pair,
// and the pop that also lowers the embedded block's level counter.
void object_store_depth_pair_442f20(Bytes owner, unsigned char first, unsigned char second);
void object_store_state_pair_442f50(Bytes owner, unsigned cls, const PcObjectStatePairTable& table);
void r072_pop_history(Bytes owner);
// The embedded slots block's own decrement of its level counter.
void runtime_child_counter_dec_4464f0(Bytes block);

// Tells the embedded block the active screen's class and stores its pair.
void object_update_state_442fd0(Bytes owner, const PcObjectStatePairTable& table,
                                const PcObjectStateUpdateServices& services);

bool object_has_active_state_443060(Bytes owner);

// Run the active screen's control slot; `source` tells where it was found.
std::uint32_t object_select_primary_442cb0(Bytes owner, int& source, PcObjectSelectorGlobals& globals,
                                           const PcObjectSelectorServices& services);
std::uint32_t object_select_secondary_442d70(Bytes owner, int& source, const PcObjectSelectorServices& services);

// The display: stack top, list head, child, overlay, then the block's
// captions (0x446A50).
void object_dispatch_state_442e00(Bytes owner, const PcObjectStateServices& services);

// The header code of a class, and the status code (the previous state read
// from `history`); kNoCode for none.
std::uint32_t object_event_dispatch_4432b0(Bytes owner, unsigned cls, const PcObjectStateServices& services);
std::uint32_t object_state_code_443ff0(Bytes owner, unsigned cls, Bytes history,
                                       const PcObjectStateServices& services);

}  // namespace velora::driving
