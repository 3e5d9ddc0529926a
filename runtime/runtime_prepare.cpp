/*
 * Turns the packed settings word of a race owner into the prepare state, and receives the calls
 * that the object runtime makes while it commits those settings. The commit enters through the
 * three bridges, which check the routine address and pass on to the functions above them. They
 * share one bridge record that points at the prepare state and the course state. The decoder
 * either finishes a numbered race itself or hands the choice to the route configuration, which
 * asks the category services how many entries there are and then selects one.
 */
#include "runtime/runtime_prepare.h"

#include <algorithm>
#include <stdexcept>

#include "runtime/service_hole.h"

namespace velora::driving {

namespace {

// Swaps neighbours: 0 with 1, and 2 with 3.
constexpr std::uint32_t kPrimaryModes[4] = {1, 0, 3, 2};
// Entry 0 is never read, because both users of the table skip index 0.
constexpr std::uint32_t kRouteModes[7] = {0, 1, 2, 9, 7, 8, 10};

// Kinds 0 to 3 pick an entry through the services and end in route mode 6. Kinds 4 to 6 fill the
// course fields and end in route mode 5, leaving selection_active as it was.
void route_config(std::uint32_t kind, std::uint32_t number, std::uint32_t entry, PcRuntimePrepareState& state,
                  PcRuntimePrepareServices const& services) {
    // The settings word has three bits for the kind, so 7 can arrive here. It changes nothing, and
    // the kind - 4 subscripts below rely on that.
    if (kind > 6) return;
    if (kind <= 3) {
        // With no count service this value stays, the minimum below no longer limits the entry,
        // and entry + 1 is selected. With a count of 5, entry 7 gives 5 and entry 2 gives 3.
        std::uint32_t last = 0xFFFFFFFF;
        if (services.count == nullptr)
            service_hole("runtime_route_config_4eeb50", "services.count_entries");
        else
            last = static_cast<std::uint32_t>(services.count(services.user, number)) - 1;
        state.selection_active = 1;
        // Unsigned minimum: an empty category (last = -1) selects entry + 1.
        std::uint32_t const value = std::min(entry, last) + 1;
        if (services.select == nullptr)
            service_hole("runtime_route_config_4eeb50", "services.select_entry");
        else
            services.select(services.user, number, value);
        state.route_mode = 6;
        return;
    }
    static constexpr std::uint32_t kKindA[3] = {1, 0, 3};
    static constexpr std::uint32_t kKindB[3] = {1, 0, 2};
    state.kind_a = kKindA[kind - 4];
    // The number is one-based and 0 means no course: 3 gives index 2, while 0 and 1 both give
    // index 0 and differ only in course_given.
    state.course_given = number != 0 ? 1 : 0;
    state.course_index = number != 0 ? number - 1 : 0;
    // An entry of 4 or more falls back to 0; it is not clamped to 3.
    state.entry_index = entry < 4 ? entry : 0;
    state.kind_b = kKindB[kind - 4];
    // Replaces the primary mode that the decoder took from the low two bits.
    state.primary_mode = kind == 5 ? 1 : 0;
    state.route_mode = 5;
}

}  // namespace

// From bit 0 up the word holds p (2 bits), s (3), r (3), k (3), alternate (1), n (6) and e (3).
// For example 0x14080 has r = 4 and n = 20; p = 0 makes the primary mode 1, so race_number_7
// becomes 35.
void runtime_prepare_4eec80(Bytes object, PcRuntimePrepareState& state, PcRuntimePrepareServices const& services) {
    // Covers the word at 520 and the flag byte at 524.
    object.require(528);
    std::uint32_t const word = object.u32(520);
    std::uint32_t const p = word & 3;
    std::uint32_t const s = (word >> 2) & 7;
    std::uint32_t const r = (word >> 5) & 7;
    std::uint32_t const k = (word >> 8) & 7;
    bool const alternate = ((word >> 11) & 1) != 0;
    std::uint32_t const n = (word >> 12) & 63;
    std::uint32_t const e = (word >> 18) & 7;

    // Set before any early return, so it changes even when s stops the decoding.
    state.primary_mode = kPrimaryModes[p];
    if (s != 0) {
        if (s == 1 && services.select != nullptr) services.select(services.user, 0, 1);
        return;
    }
    // r = 7 keeps the previous route mode, and r = 0 leaves the choice to route_config.
    if (r >= 1 && r <= 6) state.route_mode = kRouteModes[r];
    if (r == 0) {
        route_config(k, n, e, state, services);
        return;
    }
    // Only r 4 and 5 carry a race number.
    if (r != 4 && r != 5) return;
    bool const seven = r == 4;

    if (!alternate) {
        // Numbers run in blocks of 15 that alternate between the primary modes: n = 3 gives 3, or
        // 18 in mode 0, and n = 20 gives 35, or 50 in mode 0.
        std::uint32_t v = n > 14 ? n + 15 : n;
        if (state.primary_mode == 0) v += 15;
        if (seven) {
            state.race_number_7 = v;
            state.flag_7 = object.data[524] & 1;
        } else {
            state.race_number = v;
        }
        return;
    }
    // The alternate numbering: the primary mode tested is the one just set.
    bool const first = state.primary_mode != 0;
    if (seven) {
        // These two values take 80 to 83 and move the primary mode to 3 or 2: n = 5 gives 80 or
        // 82, n = 11 gives 81 or 83.
        if (n == 11 || n == 5) {
            state.primary_mode = first ? 3 : 2;
            state.race_number_7 = (first ? 80 : 82) + (n == 11 ? 1 : 0);
        } else if (first) {
            // n = 5 is already taken, so 0 to 4 give 60 to 64 and 6 to 10 give 70 to 74. The other
            // branch gives 65 to 69 and 75 to 79.
            state.race_number_7 = n > 5 ? n + 64 : n + 60;
        } else {
            state.race_number_7 = n > 5 ? n + 69 : n + 65;
        }
        state.flag_7 = 0;
    } else if (first) {
        // Here 5 is an ordinary number, so the second run starts at n = 5, which gives 70.
        state.race_number = n > 4 ? n + 65 : n + 60;
    } else {
        state.race_number = n > 4 ? n + 70 : n + 65;
    }
}

bool runtime_route_config_4eeb50(std::uint32_t kind, std::uint32_t number, std::uint32_t entry,
                                 PcRuntimePrepareState& state, PcRuntimePrepareServices const& services) {
    if (kind > 6) return false;
    route_config(kind, number, entry, state, services);
    return true;
}

bool runtime_primary_mode_4eea70(std::uint32_t index, PcRuntimePrepareState& state) {
    if (index > 3) return false;
    state.primary_mode = kPrimaryModes[index];
    return true;
}

// Index 0 is accepted but keeps the current route mode.
bool runtime_route_mode_4eead0(std::uint32_t index, PcRuntimePrepareState& state) {
    if (index > 6) return false;
    if (index >= 1) state.route_mode = kRouteModes[index];
    return true;
}

void runtime_game_flag_43f870(PcRuntimePrepareState& state, std::uint8_t value) { state.game_flag = value; }

void runtime_selection_disable_4957e0(PcRuntimePrepareState& state) { state.selection_active = 0; }

std::uint32_t runtime_count_entries_495930(PcRuntimeCategoryState const& state, std::uint32_t category) {
    if (state.mode != 3 || state.ids == nullptr || category >= state.id_count || state.races == nullptr) return 0;
    return platform::race_count_with_key_495930(*state.races, state.ids[category]);
}

int runtime_count_entries_495930_service(void* user, std::uint32_t category) {
    if (user == nullptr) return 0;
    return static_cast<int>(runtime_count_entries_495930(*static_cast<PcRuntimeCategoryState*>(user), category));
}

// A category outside the table throws here, whereas the count answers 0 for it. The value is
// stored without a check against the count.
void runtime_select_entry_4958a0(PcRuntimeCategoryState& state, std::uint32_t category, std::uint32_t value) {
    if (state.ids == nullptr || category >= state.id_count) throw std::out_of_range("r074 category selector");
    state.selected_id = state.ids[category];
    state.selected_value = value;
}

void runtime_select_entry_4958a0_service(void* user, std::uint32_t category, std::uint32_t value) {
    if (user == nullptr) return;
    runtime_select_entry_4958a0(*static_cast<PcRuntimeCategoryState*>(user), category, value);
}

// The result keeps the bridge pointer, so the bridge must outlive it.
PcObjectRuntimeCommitServices runtime_commit_services_r078(PcRuntimeCommitBridgeR078* bridge) {
    return {bridge, runtime_commit_prepare_bridge_r078, runtime_commit_global_bridge_r078,
            runtime_commit_virtual_bridge_r078};
}

void runtime_commit_prepare_bridge_r078(void* bridge_ptr, std::uint32_t routine, Bytes object, unsigned long offset) {
    auto* bridge = static_cast<PcRuntimeCommitBridgeR078*>(bridge_ptr);
    if (bridge == nullptr) return;
    if (routine != 0x4EEC80) throw std::invalid_argument("r078 unexpected commit prepare entry");
    if (bridge->prepare == nullptr) return;
    // Checked before the subtraction, which would otherwise wrap to a huge size.
    if (offset > object.size) throw std::out_of_range("r078 commit prepare object offset");
    std::uint64_t const rest = object.size - offset;
    if (object.data == nullptr && rest != 0) Bytes::null_view();
    Bytes from;
    from.data = object.data != nullptr ? object.data + offset : nullptr;
    from.size = rest;
    runtime_prepare_4eec80(from, *bridge->prepare, bridge->prepare_services);
}

std::uint32_t runtime_commit_global_bridge_r078(void* bridge_ptr, std::uint32_t routine, std::uint32_t argument1,
                                                std::uint32_t argument2, std::uint32_t argument_count) {
    auto* bridge = static_cast<PcRuntimeCommitBridgeR078*>(bridge_ptr);
    if (bridge == nullptr) return 0;
    switch (routine) {
    case 0x4957E0:
        if (argument_count != 0) throw std::invalid_argument("r078 4957e0 argc");
        if (bridge->prepare != nullptr) runtime_selection_disable_4957e0(*bridge->prepare);
        return 0;
    // Only the low byte of the second argument is passed on: 0x1FF arrives as 0xFF.
    case 0x44DA00:
        if (argument_count != 2) throw std::invalid_argument("r078 44da00 argc");
        if (bridge->course_state == nullptr) return 0;
        return static_cast<std::uint32_t>(runtime_course_load_44da00(
            argument1, static_cast<std::uint8_t>(argument2 & 0xFF), *bridge->course_state, bridge->course_services));
    case 0x43F870:
        if (argument_count != 1) throw std::invalid_argument("r078 43f870 argc");
        if (bridge->prepare != nullptr) runtime_game_flag_43f870(*bridge->prepare, static_cast<std::uint8_t>(argument1));
        return 0;
    default:
        throw std::invalid_argument("r078 unexpected commit global entry");
    }
}

std::uint32_t runtime_commit_virtual_bridge_r078(void* bridge_ptr, std::uint32_t routine, std::uint32_t slot,
                                                 std::uint32_t argument, std::uint32_t flag) {
    auto* bridge = static_cast<PcRuntimeCommitBridgeR078*>(bridge_ptr);
    if (bridge == nullptr) return 0;
    if (bridge->virtual_call == nullptr) {
        service_hole("runtime_commit_virtual_bridge_r078", "bridge.virtual_call");
        return 0;
    }
    // The callee gets virtual_user, not the bridge.
    return bridge->virtual_call(bridge->virtual_user, routine, slot, argument, flag);
}

void runtime_external_block_4872e0(std::uint32_t) {}

// Handle 0 counts as active.
bool runtime_system_handle_active_4999c0(std::uint32_t handle) { return handle != 0xFFFFFFFF; }

std::uint32_t runtime_current_player_47f110() { return 0; }

std::uint32_t runtime_feature_mask_4536f0(std::uint32_t a, std::uint32_t b) { return a & b; }

std::uint32_t callback_key_48f4e0(Bytes object) {
    object.require(8);
    return object.u32(4);
}

bool callback_append_48d870(Bytes list, std::uint32_t value) {
    if (value == 0) return false;
    std::uint32_t const count = list.u32(1232);
    if (count >= 8) return false;
    // The eighth key goes to 1228, just below the count at 1232. Duplicate keys are kept.
    std::uint64_t const slot = 1200 + std::uint64_t{4} * count;
    list.put32(slot, value);
    list.put32(1232, count + 1);
    return true;
}

// Bit 23 of the word at +4 and the control of slot 8 change together; a mode other than 0 or 1
// changes neither.
void select_pl_car_ctrl_486942(Bytes object, PcEventControlState& events, std::uint32_t mode) {
    object.require(8);
    if (mode == 1) {
        events.slots[8].control = 0x475720;
        object.put32(4, object.u32(4) | (1u << 23));
    } else if (mode == 0) {
        events.slots[8].control = 0x4A8330;
        object.put32(4, object.u32(4) & ~(1u << 23));
    }
}

}  // namespace velora::driving
