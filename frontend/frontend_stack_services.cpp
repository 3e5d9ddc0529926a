// The services NativeEventFunction36State hands the native object runtime
// and the native screens: the frontend stack (open, push, unwind, close and
// pop of screens on the owner's stack), the class and event queries, the UI
// resource and text services, the gate, transition and queue services, the
// loader's stage-12 call-outs, the pause service, the network globals and
// the race set-up's commit. Each answers game routines by x86 address; what
// it does not answer goes to the state's missing-routine word or to the
// stack's own.
#include "frontend/frontend_stack_services.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

#include "frontend/frontend_glue.h"
#include "frontend/frontend_license_owners.h"
#include "frontend/frontend_screen_lists.h"
#include "frontend/frontend_text.h"
#include "frontend/frontend_ui_resources.h"
#include "network/pc_network_services.h"
#include "runtime/dev_hooks.h"
#include "runtime/event_control.h"
#include "runtime/mode_control.h"
#include "runtime/frontend_event.h"
#include "runtime/frontend_loader_services.h"
#include "runtime/native_handles.h"
#include "runtime/native_runtime_context.h"
#include "runtime/object_lifecycle.h"
#include "runtime/object_overlays.h"
#include "runtime/object_runtime.h"
#include "runtime/object_states.h"
#include "runtime/object_ui.h"
#include "runtime/race_services.h"
#include "runtime/runtime_prepare.h"
#include "runtime/service_hole.h"

namespace velora::platform {
namespace {

using driving::Bytes;
using u32 = std::uint32_t;
using State = NativeEventFunction36State;
namespace VLR_UNITY_ID {
namespace ol = driving::owner_layout;

constexpr u32 kNoClass = driving::kNoClass;
constexpr u32 kNone = 0xFFFFFFFF;
constexpr u32 kOne = 0x3F800000;  // 1.0f

// The stack routines by x86 address.
constexpr u32 kOpen = 0x4442A0;
constexpr u32 kPush = 0x4450A0;
constexpr u32 kUnwind = 0x4448C0;
// One address with two actions: native_state2_owner_action takes flag 1 as a close and flag 0 as a
// pop, and both are tallied under it.
constexpr u32 kCloseOrPop = 0x445160;

// The licence owners' handles (0x73000006 and 0x73000007) halved.
constexpr u32 kLicenceOwnersHalf = 0x39800003;

// One table for the whole process, not one per state: a table set through
// frontend_set_service_calls serves every NativeEventFunction36State from then on.
FrontendServiceCalls g_calls = frontend_default_service_calls();

State* state_of(void* state) { return static_cast<State*>(state); }

void tally(State& s, u32 routine) { ++s.service.calls[routine]; }

// The key word (+4) of a handle's storage; false when the table lacks it.
bool handle_key(State& s, u32 handle, u32& key) {
    // The handle is looked up first, so the key is read just for one that the table holds. On
    // false `key` keeps the caller's value.
    const auto r = frontend_handle_resolver(s);
    if (driving::native_handle_find(r, handle) == nullptr) return false;
    key = driving::native_handle_key_48f4e0(r, handle);
    return true;
}


// A class is a network class when it lies in 11..74 and its bit of the
// game's mask is set.

u32 virtual_slot(State& s, u32 handle, u32 slot) { return g_calls.handle_virtual(&s, handle, slot); }

// --- Call-outs handed to the object runtime ----------------------------------

void embedded_void_out(void* state, u32 routine, Bytes owner, unsigned long offset) {
    g_calls.embedded_void(state, routine, owner, offset);
}
u32 embedded_u32_out(void* state, u32 routine, Bytes owner, unsigned long offset, u32 value) {
    return g_calls.embedded_u32(state, routine, owner, offset, value);
}
u32 callback_out(void* state, u32 factory, u32 index) { return g_calls.callback(state, factory, index); }
void dispatch_global_out(void* state, u32 routine, u32 value, u32) {
    native_stage12_dispatch_global(state, routine, value);
}
void virtual_void_out(void* state, u32 handle, u32 slot) { g_calls.handle_virtual(state, handle, slot); }
u32 runtime_u32_out(void* state, u32 routine, u32 handle) { return native_state2_runtime_u32(state, routine, handle); }

driving::PcObjectStateServices state_services(State& s) {
    driving::PcObjectStateServices services;
    services.user = &s;
    services.call_virtual_void = virtual_void_out;
    services.call_embedded_void = embedded_void_out;
    services.call_u32 = runtime_u32_out;
    return services;
}

driving::PcObjectStatePairTable pair_table() {
    return {driving::pc_object_state_pair_table_r065(), driving::kStatePairCount};
}

void update_state(State& s, Bytes owner) {
    driving::PcObjectStateUpdateServices services;
    services.user = &s;
    services.call_u32 = runtime_u32_out;
    services.call_embedded_u32 = embedded_u32_out;
    driving::object_update_state_442fd0(owner, pair_table(), services);
}

// The release lambda of 0x441200: the embedded slots block's own decrement
// of its level counter.
void release_child_call(void* state, u32 routine, u32 offset) {
    State& s = *state_of(state);
    // One routine is answered, the decrement 0x4464F0. Another routine, or an offset above
    // kFrontendOwnerPage, is reported as a service hole and the level counter stays as it was.
    if (routine != 0x4464F0 || offset > kFrontendOwnerPage) {
        driving::service_hole("native_frontend_release_441200", "child call");
        return;
    }
    const Bytes owner = frontend_owner_bytes(s);
    driving::runtime_child_counter_dec_4464f0(owner.sub(offset, owner.size - offset));
}

driving::PcObjectChildServices release_child_services(State& s) {
    driving::PcObjectChildServices services;
    services.user = &s;
    services.call_void = release_child_call;
    return services;
}

// The pause setter given with the pause services.
void pause_setter(void* state, u32 routine, u32 value) {
    State& s = *state_of(state);
    switch (routine) {
    // native_state2_ui_resource_call later hands this word to the sprite calls as `owner`.
    case 0x429810: s.service.sprite_pause = value; break;
    case 0x449040: s.service.second_pause = value; break;
    case 0x43F9D0:
        // This is the byte that close_child watches while it clears the pause. The value is
        // narrowed to its low byte, so 0x100 stores 0.
        if (s.event.pause_flag != nullptr) *s.event.pause_flag = static_cast<std::uint8_t>(value);
        break;
    default: break;
    }
}

driving::PcEventPauseServices pause_services(State& s) { return {&s, pause_setter}; }

// --- The stack's own steps -----------------------------------------------------

std::size_t slot_of_kind(Bytes owner, int kind) {
    // Picks the owner word that holds the handle an action starts from: 0 the top of the stack, 1
    // the overlay, 2 the child, and any other kind the head of the list.
    switch (kind) {
    case 0: {
        const std::int32_t depth = owner.i32(ol::kStackDepth);
        if (depth < 0 || depth > kStackLevels) throw std::out_of_range("frontend stack depth outside 0..128");
        // Level n is at kStack + 4n, so the depth itself names the top: depth 2 gives kStack + 8.
        // Depth 0 passes the check and names the word below level 1.
        return ol::kStack + 4 * static_cast<std::size_t>(depth);
    }
    case 1: return ol::kOverlay;
    case 2: return ol::kChild;
    default: return ol::kList;
    }
}

Bytes list_view(Bytes owner) { return owner.sub(ol::kList, 132); }

void release_list_head(State& s, Bytes owner) {
    // The handle is read and released before the list is compacted at index 0, because the word no
    // longer has to hold this screen afterwards.
    native_frontend_release_441200(&s, owner.u32(ol::kList));
    driving::compact_u32_list_441410(list_view(owner), 0);
}

void release_child(State& s, Bytes owner) {
    native_frontend_release_441200(&s, owner.u32(ol::kChild));
    // Word and up byte are cleared together. native_state2_owner_action closes the overlays right
    // after this on an unwind from the child, and an up byte still set would have the same child
    // released again.
    owner.put32(ol::kChild, 0);
    owner.data[ol::kChildUp] = 0;
}

// Suspends a screen leaving as the child or the list head (a licence owner
// is also destroyed) and pops its state-pair level.
void suspend_and_pop(State& s, Bytes owner, u32 handle) {
    // Takes the steps of native_frontend_release_441200 without its test for handle 0: the handle
    // comes from a slot whose key native_state2_owner_action has already found in the table.
    virtual_slot(s, handle, screen_slot::kSuspend);
    if (handle / 2 == kLicenceOwnersHalf) virtual_slot(s, handle, screen_slot::kDestroy);
    driving::object_pop_byte_state_440e60(owner, release_child_services(s));
}

bool key_admitted_for_open(State& s, u32 key) {
    // Network classes pass without a further condition. Class 16 needs the runtime context and
    // class 24 the licence owners; the remaining classes are refused as overlays.
    return frontend_network_class(key) || (key == 16 && s.context != nullptr) || (key == 24 && frontend_licence_owners(s) != nullptr);
}

bool key_admitted_for_push(State& s, u32 key) {
    // Push admits by exclusion: classes above 74 and the listed ones are refused, 21 and 24 depend
    // on the licence owners, and the rest pass, so a new class below 75 is pushable unless it is
    // listed here.
    if (key > 74) return false;
    switch (key) {
    case 3: case 5: case 7: case 9: case 18: case 20: case 23: case 29: case 30: case 31: case 32: case 33:
    case 35: case 39: case 40: case 41: case 42: case 45: case 47: case 52: case 54: case 55: case 56:
    case 62: case 63: case 64: case 66: case 67: case 68: case 69:
        return false;
    case 21:
    case 24:
        return frontend_licence_owners(s) != nullptr;
    default:
        return true;
    }
}

void refuse(State& s, u32 key, u32 routine) {
    // A later push that succeeds puts these back to kNone and 0; an open that succeeds leaves
    // them.
    s.screens.unserved_class = key;
    s.service.stack_missing = routine;
}

// Close child: the pause flag is cleared at most this often, so a pause
// routine that keeps it set cannot hold the frontend.
constexpr int kPauseClears = 256;

// Closes one screen by kind and, when no active state is left, lifts the pause. Unlike pop it runs
// no state update and does not touch the stack, so kind 0 must not come here: it would be taken
// for the list.
void close_child(State& s, Bytes owner, int kind) {
    if (kind == 2) {
        suspend_and_pop(s, owner, owner.u32(ol::kChild));
        owner.put32(ol::kChild, 0);
        owner.data[ol::kChildUp] = 0;
    } else if (kind == 1) {
        frontend_close_overlays_4430b0(owner, native_frontend_stack(s));
    } else {
        suspend_and_pop(s, owner, owner.u32(ol::kList));
        driving::compact_u32_list_441410(list_view(owner), 0);
    }
    // The pause is lifted in phase 3 and when no state is active any more. The test has to follow
    // the close, since the closed screen's own level could otherwise count as active.
    if (owner.u32(ol::kPhase) == 3 && !driving::object_has_active_state_443060(owner) &&
        s.event.event_pause != nullptr && s.event.pause_flag != nullptr) {
        // One clear may not be enough, so the flag is read again after each; the loop ends as soon
        // as the byte is not 1.
        for (int i = 0; i < kPauseClears && *s.event.pause_flag == 1; ++i)
            driving::clr_ev_pause_flag_4409c0(*s.event.event_pause, pause_services(s));
        s.service.title_pause = 0;
        // In mode 18 the previous mode is asked for, but only when no request is pending (-1). A
        // previous mode of 5 is requested as 5; a previous mode of 18 becomes 16, so that mode 18
        // does not ask for itself again.
        if (s.event.mode_copy == 18 && owner.i32(ol::kModeRequest) == -1 && s.context != nullptr) {
            const u32 previous = s.context->mode.previous;
            owner.put32(ol::kModeRequest, previous == 18 ? 16 : previous);
        }
    }
    tally(s, kCloseOrPop);
}

// Releases the screen of one kind, then refreshes the state for whichever kind it was; the pause
// is left as it is. A kind other than 1 and 2 pops the stack, which also closes the overlays and
// initialises the screen below.
void pop(State& s, Bytes owner, int kind) {
    if (kind == 1)
        frontend_close_overlays_4430b0(owner, native_frontend_stack(s));
    else if (kind == 2)
        release_child(s, owner);
    else
        frontend_pop_444f40(owner, native_frontend_stack(s));
    update_state(s, owner);
    tally(s, kCloseOrPop);
}

// --- The stack services record's lambdas ---------------------------------------

u32 stack_create(void* state, u32 cls) { return frontend_create_screen(*state_of(state), cls); }
u32 stack_virtual(void* state, u32 handle, u32 slot) { return g_calls.handle_virtual(state, handle, slot); }
u32 stack_class_of(void* state, u32 handle) { return frontend_handle_class(*state_of(state), handle); }

u32 stack_event(void* state, u32 routine, u32 value) {
    State& s = *state_of(state);
    const Bytes owner = frontend_owner_bytes(s);
    switch (routine) {
    case 0x4448C0:
        // 0x4448C0 stops here: it neither opens the class's UI nor adds to the tally, unlike the
        // shared tail below.
        frontend_show_state_code(s, value);
        update_state(s, owner);
        return 0;
    case 0x4432B0:
        return driving::object_event_dispatch_4432b0(owner, value, state_services(s));
    case 0x444880:
        // The header is stored first, then the case falls into the shared tail, which counts the
        // routine and opens the class's UI. An unlisted routine gets that tail alone.
        frontend_store_header(s, value);
        [[fallthrough]];
    default:
        tally(s, routine);
        frontend_open_class_ui(s, value);
        return 0;
    }
}

// --- UI services ---------------------------------------------------------------

u32 ui_commit_call(void* state, u32 routine, const u32* words, u32 count) {
    return native_state2_ui_resource_call(state, routine, words, count);
}
void ui_commit_finalize(void* state, u32 routine, Bytes record) { native_state2_ui_finalize(state, routine, record); }

driving::PcUiResourceCommitServices465970 commit_services(State& s) { return {&s, ui_commit_call, ui_commit_finalize}; }

void ui_release_out(void* state, u32 routine, u32 handle) { native_state2_ui_release(state, routine, handle); }

std::int32_t ui_status(void* state, u32 routine, u32 handle) {
    State* s = state_of(state);
    if (s == nullptr || routine != 0x428880) return 0;
    return static_cast<std::int32_t>(s->sprites.status(handle));
}

void ui_font(void* state, u32 routine, u32 index) {
    State* s = state_of(state);
    // There are ten fonts, 0 to 9. A refused call leaves the font chosen before, with its scale
    // and colour, in force.
    if (s == nullptr || routine != 0x42CA60 || index > 9 || s->font_pack == nullptr) {
        driving::service_hole("native_state2_ui_services", "value_void (42CA60 font)");
        return;
    }
    s->service.font = index;
    // Choosing a font puts the scale back to 1 and the colour to 0xFFFFFFFF. ui_text keeps this
    // scale but replaces the colour with that of the notify globals.
    s->service.text_scale[0] = 1.0f;
    s->service.text_scale[1] = 1.0f;
    s->service.text_colour = 0xFFFFFFFF;
    s->service.text_ready = 1;
}

// Answers the id itself, so that the later draw gets a text id and looks it up in the table on its
// own. Another routine is reported but gets the same answer.
u32 ui_lookup(void*, u32 routine, u32 id) {
    if (routine != 0x465EB0) driving::service_hole("native_state2_ui_services", "lookup");
    return id;
}

// The text draw: text `id` of the text table with its first "%s" (or, in a
// text without one, its first "%d") replaced.
void ui_text(void* state, u32 routine, u32 id, u32 value) {
    State* s = state_of(state);
    if (s == nullptr || routine != 0x42CDD0) return;
    const FrontendTextTable* table = s->context != nullptr ? s->context->session.text_table : nullptr;
    const char* text = table != nullptr ? table->get(id) : nullptr;
    if (s->service.font > 9 || s->font_pack == nullptr || text == nullptr) {
        driving::service_hole("native_state2_ui_services", "draw (42CDD0 text)");
        return;
    }
    std::string line = text;
    if (const std::size_t at = line.find("%s"); at != std::string::npos) {
        // With `alternative` 0 the marker is removed and nothing takes its place; otherwise
        // `value` names the network string to insert.
        const std::string inserted = s->event.ui_globals.alternative != 0 ? g_calls.network_string(value) : "";
        line.replace(at, 2, inserted);
    } else if (const std::size_t at_d = line.find("%d"); at_d != std::string::npos) {
        // The value is printed signed: 0xFFFFFFFF in "Lap %d" gives "Lap -1". One marker is
        // replaced, so a second one stays in the line.
        line.replace(at_d, 2, std::to_string(static_cast<std::int32_t>(value)));
    }
    const driving::PcUiNotifyGlobals& g = s->event.ui_globals;
    s->service.cursor_x = g.x;
    s->service.cursor_line_x = g.x;
    s->service.cursor_y = g.y;
    s->service.text_colour = g.colour;
    s->service.text_mode = g.draw_mode;
    FrontendTextStyle style;
    style.scale_x = s->service.text_scale[0];
    style.scale_y = s->service.text_scale[1];
    style.colour = s->service.text_colour;
    style.mode = s->service.text_mode;
    FrontendTextCursor cursor;
    // The pen words are narrowed to 16 bits in a local cursor, and nothing of it is copied back to
    // the service words after the draw.
    cursor.line_x = static_cast<std::int16_t>(s->service.cursor_line_x);
    cursor.x = static_cast<std::int16_t>(s->service.cursor_x);
    cursor.y = static_cast<std::int16_t>(s->service.cursor_y);
    const u32 font = s->service.font;
    if (!frontend_text_draw(s->font_pack->fonts[font], font, style, cursor, line, frontend_text_lists(*s).glyphs)) {
        driving::service_hole("native_state2_ui_services", "draw (text outside the font)");
        return;
    }
    s->service.text_drawn = 1;
}

void invalid_tail(void* state, u32 routine, Bytes, u32) { native_state2_ui_invalid(state, routine); }

driving::PcRuntimeUiOpenServices4447d0 open_services(State& s, const driving::PcUiNotifyServices& notify,
                                                      const driving::PcUiResourceCommitServices465970& commit) {
    // The record keeps plain pointers to `notify` and `commit`; both must outlive the call it is
    // used for, which native_state2_ui_open arranges with two locals.
    driving::PcRuntimeUiOpenServices4447d0 services;
    services.notify = &notify;
    services.commit = &commit;
    services.user = &s;
    services.invalid_tail = invalid_tail;
    return services;
}

// --- Stage-12 rebuild of the stack (0x444E10) ------------------------------------

u32 rebuild_from_snapshot(State& s, Bytes owner) {
    tally(s, 0x444E10);
    // Every entry is first set to no class, so an entry the snapshot does not reach is skipped by
    // the loop below instead of creating a screen from an old value.
    for (std::size_t i = 0; i < ol::kStateTableCount; ++i) owner.put32(ol::kStateTable + 4 * i, kNoClass);
    std::memcpy(owner.data + 4, s.service.runtime_snapshot.data(), s.service.runtime_snapshot.size());
    for (std::size_t i = 0; i < ol::kStateTableCount; ++i) {
        const u32 cls = owner.u32(ol::kStateTable + 4 * i);
        // Negative words and kNoClass mean no screen. Class 0 is a real one and is created.
        if (static_cast<std::int32_t>(cls) < 0 || cls == kNoClass) continue;
        const u32 handle = frontend_create_screen(s, cls);
        // A class without a screen ends the rebuild with 0 and leaves 0x444E4E in the missing word
        // for the caller to find.
        if (handle == 0) {
            s.event.missing = 0x444E4E;
            return 0;
        }
        const std::int32_t index = owner.i32(ol::kStackDepth);
        // `index` is the depth before this screen, so 127 is the last that fits: it fills level
        // 128. The handle goes to level index + 1; with index 0 that is kStack + 4.
        if (index < 0 || index > 127) throw std::out_of_range("444E10 callback list capacity");
        owner.put32(ol::kStack + 4 + 4 * static_cast<std::size_t>(index), handle);
        owner.puti(ol::kStackDepth, index + 1);
    }
    const u32 top = owner.u32(slot_of_kind(owner, 0));
    // Only the top screen is initialised, after all are in place. Those below wait until
    // frontend_pop_444f40 or frontend_unwind_4448c0 reaches them.
    virtual_slot(s, top, screen_slot::kInit);
    const unsigned shown[2] = {0, 1};
    const unsigned hidden[2] = {1, 0};
    g_calls.commands(s, 0x447000, owner, ol::kSlots, shown, 2);
    g_calls.commands(s, 0x447000, owner, ol::kSlots, hidden, 2);
    const u32 cls = frontend_handle_class(s, top);
    // Header and state code follow the class of the top screen, so both are taken once the stack
    // is complete.
    frontend_store_header(s, cls);
    frontend_show_state_code(s, cls);
    return 1;
}

// --- Race set-up commit ------------------------------------------------------------

struct PrepareUser {
    // Travels as the user pointer of the two prepare callbacks and lives on the stack of
    // native_commit_prepare for the length of its decode.
    State* state;
    NativeRuntimeContext* context;
};

// The menus' race keys are those of the race assignment pack the frontend
// holds (its 40 keys); without the pack there is no entry to count or choose.
std::size_t race_key_count(const State& s) {
    const RaceAssignmentPack* keys = s.assignment_pack;
    if (keys == nullptr) return 0;
    // The smallest of the stated count, the array and the fixed limit is taken, so an index below
    // the result is inside `keys`: a stated count of 12 gives at most 12.
    return std::min<std::size_t>({keys->count, keys->keys.size(), kRaceAssignmentCount});
}

int prepare_count(void* user, u32 n) {
    const auto& p = *static_cast<PrepareUser*>(user);
    const std::size_t count = race_key_count(*p.state);
    // This also covers a missing assignment pack, which is dereferenced below.
    if (count == 0) return 0;
    // An attached pack is loaded race data (state 3); the count itself
    // refuses one that is not valid.
    const driving::PcRuntimeCategoryState races{
        .mode = 3,
        .ids = p.state->assignment_pack->keys.data(),
        .id_count = count,
        .races = p.state->race_pack,
    };
    return static_cast<int>(driving::runtime_count_entries_495930(races, n));
}

void prepare_select(void* user, u32 n, u32 value) {
    const auto& p = *static_cast<PrepareUser*>(user);
    // An entry outside the keys withdraws the choice but leaves the chosen_race words as they
    // were, so race_chosen has to be read before them.
    if (n >= race_key_count(*p.state)) {
        p.context->races.race_chosen = 0;
        return;
    }
    auto& words = p.context->words;
    words.chosen_race[0] = p.state->assignment_pack->keys[n];
    words.chosen_race[1] = value;
    p.context->races.race_chosen = 1;
}

}  // namespace VLR_UNITY_ID
}  // namespace

// --- Shared with the owner call ------------------------------------------------------

FrontendServiceCalls frontend_default_service_calls() {
    FrontendServiceCalls calls;
    calls.network_mapped = native_network_mapped;
    calls.network_u32 = native_network_u32;
    calls.network_u8 = native_network_u8;
    calls.network_string = native_network_string;
    calls.network_put32 = native_network_put32;
    calls.network_put8 = native_network_put8;
    calls.network_put_string = native_network_put_string;
    calls.network_view = native_network_view;
    calls.network_format = native_network_format;
    calls.network_invoke = native_network_invoke;
    calls.handle_virtual = native_stage12_handle_virtual;
    calls.callback = native_stage12_callback;
    calls.commands = native_frontend_commands;
    calls.embedded_void = native_stage12_embedded_void;
    calls.embedded_u32 = native_stage12_embedded_u32;
    calls.loader_call = native_shared_loader_call;
    calls.stage12_call = native_stage12_global_call;
    return calls;
}

const FrontendServiceCalls& frontend_service_calls() { using namespace VLR_UNITY_ID; return g_calls; }

void frontend_set_service_calls(const FrontendServiceCalls* calls) {
    using namespace VLR_UNITY_ID;
    // Null brings back the defaults. The table is copied, so the caller's need not outlive the
    // call; its pointers are called without a null test, so each one that will be reached has to
    // be filled in.
    g_calls = calls != nullptr ? *calls : frontend_default_service_calls();
}

// Screens are made here for the stack's push, the overlay, the rebuild and routine 0x443EB0 alike,
// so they share the pair table, the callbacks and the mode rules. The answer is the new handle, 0
// when none was made.
u32 frontend_create_screen(State& s, u32 cls) {
    using namespace VLR_UNITY_ID;
    // The creation steers the game mode only while the owner commits (phase
    // 3): its targets are the mode the frontend runs in and the mode asked
    // for next, so a screen opened over the race (16) asks for mode 18.
    driving::PcObjectEventModeInputs inputs;
    inputs.current_mode = s.event.mode_copy;
    inputs.first_target = s.event.mode_copy;
    inputs.second_target = s.context != nullptr ? s.context->mode.requested : s.event.mode_copy;
    driving::PcObjectEventDispatch443eb0Services services;
    services.user = &s;
    services.call_embedded_void = embedded_void_out;
    services.call_embedded_u32 = embedded_u32_out;
    services.call_callback = callback_out;
    services.call_global = dispatch_global_out;
    const driving::PcObjectEventCallbackTable callbacks{s.event.callbacks.data(), s.event.callbacks.size()};
    return driving::object_dispatch_callback_443eb0(frontend_owner_bytes(s), cls, pair_table(), callbacks, inputs,
                                                    services);
}

// Brings up a screen as the overlay. Unlike a push it neither suspends the screen on top nor
// changes the depth.
void frontend_open_overlay(State& s, Bytes owner, u32 cls) {
    using namespace VLR_UNITY_ID;
    frontend_close_overlays_4430b0(owner, native_frontend_stack(s));
    // The word takes what the factory made, nothing included: a closed
    // overlay's stale handle must not outlive a class without a screen.
    const u32 handle = frontend_create_screen(s, cls);
    owner.put32(ol::kOverlay, handle);
    if (handle == 0) return;
    // The up byte is set once the init has agreed. Until then frontend_close_overlays_4430b0 would
    // pass over the screen, which is why a refused one is released by hand below and its word
    // cleared.
    if ((virtual_slot(s, handle, screen_slot::kInit) & 0xFF) != 0) {
        owner.data[ol::kOverlayUp] = 1;
        return;
    }
    native_frontend_release_441200(&s, handle);
    owner.put32(ol::kOverlay, 0);
}

void frontend_open_class_ui(State& s, u32 cls) {
    native_state2_ui_open(&s, 0x4447D0, frontend_owner_bytes(s), cls);
}

u32 frontend_store_header(State& s, u32 cls) {
    using namespace VLR_UNITY_ID;
    const Bytes owner = frontend_owner_bytes(s);
    const u32 result = driving::object_event_dispatch_4432b0(owner, cls, state_services(s));
    owner.put32(ol::kHeaderRequested, result);
    // Byte 3312 tells whether there is a header: 1 for any answer but kNone. Byte 3313 starts
    // again at 0 with each store.
    owner.data[3312] = result != kNone ? 1 : 0;
    owner.data[3313] = 0;
    return result;
}

void frontend_show_state_code(State& s, u32 cls) {
    using namespace VLR_UNITY_ID;
    const Bytes owner = frontend_owner_bytes(s);
    const u32 code = driving::object_state_code_443ff0(owner, cls, owner, state_services(s));
    const driving::PcUiNotifyServices notify = native_state2_ui_services(s);
    const Bytes record = owner.sub(ol::kStatusRecord, driving::ui_record::kSize);
    // The record is reset even when the class has no state code, so the former contents do not
    // stay. Configure and commit follow in that order and are left out for kNone.
    driving::ui_resource_reset_465250(record, notify);
    if (code != kNone) {
        driving::ui_resource_configure_465860(record, {code, 0, 0, 0, 0, 0, 0, kOne, kOne, kOne, 0}, notify);
        driving::ui_resource_commit_465970(record, commit_services(s));
    }
    s.service.current_resource = code;
}

unsigned frontend_command_step(State& s, unsigned routine, unsigned long offset, const unsigned* args,
                               unsigned long count, unsigned& result) {
    using namespace VLR_UNITY_ID;
    // The missing word is set aside so that a failure of this command can be told from an earlier
    // one. If 0x444E4E was there and the command runs through, it is put back and the answer is 1;
    // if the command sets a word of its own, that word stays and the answer is 0.
    const u32 remembered = s.event.missing;
    s.event.missing = 0;
    result = g_calls.commands(s, routine, frontend_owner_bytes(s), offset, args, count);
    if (s.event.missing != 0) return 0;
    s.event.missing = remembered;
    return 1;
}

NativeFrontendLists& frontend_text_lists(State& s) {
    // With a context the text shares its lists; without one the state makes a set of its own on
    // first use and keeps it for later calls.
    if (s.context != nullptr) return native_frontend_lists(*s.context);
    if (!s.service.text_lists) s.service.text_lists = std::make_shared<NativeFrontendLists>();
    return *s.service.text_lists;
}

// --- The entry points ------------------------------------------------------------------

FrontendStackServices native_frontend_stack(State& state) {
    using namespace VLR_UNITY_ID;
    FrontendStackServices services;
    services.state = &state;
    services.create = stack_create;
    services.call_virtual = stack_virtual;
    services.release = native_frontend_release_441200;
    services.class_of = stack_class_of;
    services.event = stack_event;
    return services;
}

// x86 0x441200 as the frontend answers it: the screen is suspended (a
// licence owner also destroyed) and its state-pair level popped.
void native_frontend_release_441200(void* state, unsigned handle) {
    using namespace VLR_UNITY_ID;
    State* s = state_of(state);
    // Handle 0 is ignored, so the callers may pass an empty slot.
    if (s == nullptr || handle == 0) return;
    virtual_slot(*s, handle, screen_slot::kSuspend);
    if (handle / 2 == kLicenceOwnersHalf) virtual_slot(*s, handle, screen_slot::kDestroy);
    driving::object_pop_byte_state_440e60(frontend_owner_bytes(*s), release_child_services(*s));
}

// x86 0x443EA0.
void native_event36_close_overlays_443ea0(NativeRuntimeContext& context) {
    frontend_close_overlays_4430b0(frontend_owner_bytes(context.frontend), native_frontend_stack(context.frontend));
}

// Works in three stages: routine, kind and flag choose a step, the handle in the slot of `kind`
// gives the key, and an open, push or unwind takes that key as its class.
void native_state2_owner_action(void* state, unsigned routine, Bytes object, int kind, unsigned flag) {
    using namespace VLR_UNITY_ID;
    State* sp = state_of(state);
    if (sp == nullptr) return;
    State& s = *sp;
    enum class Step { none, open, push, unwind, close_child, pop };
    Step step = Step::none;
    if (kind >= 0 && kind <= 3) {
        // Open takes any flag, push and unwind need 0. For 0x445160 flag 1 closes kinds 1 to 3 and
        // flag 0 pops kinds 0 to 2; flag 1 with kind 0 matches nothing and ends in stack_missing.
        if (routine == kOpen)
            step = Step::open;
        else if (routine == kPush && flag == 0)
            step = Step::push;
        else if (routine == kUnwind && flag == 0)
            step = Step::unwind;
        else if (routine == kCloseOrPop && flag == 1 && kind >= 1)
            step = Step::close_child;
        else if (routine == kCloseOrPop && flag == 0 && kind <= 2)
            step = Step::pop;
    }
    if (step == Step::none) {
        s.service.stack_missing = routine;
        return;
    }
    u32 key = 0;
    // The key is read before anything is released, because the steps below can clear the slot it
    // comes from. A handle the table lacks ends the action with nothing changed.
    if (!handle_key(s, object.u32(slot_of_kind(object, kind)), key)) return;
    const FrontendStackServices stack = native_frontend_stack(s);
    switch (step) {
    case Step::open:
        if (!key_admitted_for_open(s, key)) return refuse(s, key, kOpen);
        frontend_open_overlay(s, object, key);
        if (kind == 3) release_list_head(s, object);
        tally(s, kOpen);
        return;
    case Step::push:
        if (!key_admitted_for_push(s, key)) return refuse(s, key, kPush);
        if (kind == 3) release_list_head(s, object);
        // A push that makes no screen is not counted and leaves the refusal words alone; for kind
        // 3 the list head has already been released by then.
        if (frontend_push_444fe0(object, key, stack) == 0) return;
        tally(s, kPush);
        if (key == 1 || key == 2) ++s.service.choice_pushes[key - 1];
        s.screens.unserved_class = kNone;
        s.service.stack_missing = 0;
        return;
    case Step::unwind:
        // The screen that asked goes before the stack is unwound. From the child, release_child
        // has cleared the up byte, so closing the overlays then finds just the overlay; kind 0 has
        // nothing to drop.
        if (kind == 3) {
            release_list_head(s, object);
        } else if (kind == 2) {
            release_child(s, object);
            frontend_close_overlays_4430b0(object, stack);
        } else if (kind == 1) {
            frontend_close_overlays_4430b0(object, stack);
        }
        // The answer is not used: the action is counted even when no screen of the class is on the
        // stack.
        frontend_unwind_4448c0(object, key, stack);
        tally(s, kUnwind);
        return;
    case Step::close_child:
        return close_child(s, object, kind);
    case Step::pop:
        return pop(s, object, kind);
    case Step::none:
        return;
    }
}

unsigned native_state2_runtime_u32(void* state, unsigned routine, unsigned handle) {
    using namespace VLR_UNITY_ID;
    State* s = state_of(state);
    if (s == nullptr || routine != 0x564C90) return 0;
    return frontend_handle_class(*s, handle);
}

unsigned native_state2_network_query(void* state, unsigned routine, unsigned value) {
    using namespace VLR_UNITY_ID;
    State* s = state_of(state);
    if (s == nullptr || routine != 0x453CA0 || s->context == nullptr) return 0;
    u32 out = 0;
    // An invoke that answers 0 gives 0; otherwise the low byte of `out` is the answer, so 0x100
    // reads as 0.
    if (g_calls.network_invoke(*s->context, 0x453CA0, value, nullptr, 0, out) == 0) return 0;
    return out & 0xFF;
}

unsigned native_state2_ui_open(void* state, unsigned routine, Bytes object, unsigned value) {
    using namespace VLR_UNITY_ID;
    State* s = state_of(state);
    if (s == nullptr || routine != 0x4447D0) return 0;
    const driving::PcUiNotifyServices notify = native_state2_ui_services(*s);
    const driving::PcUiResourceCommitServices465970 commit = commit_services(*s);
    const bool opened = driving::object_runtime_ui_open_known_4447d0(object, value, object, state_services(*s),
                                                                     open_services(*s, notify, commit));
    // A refused open leaves the tally and both resource words as they were.
    if (!opened) return 0;
    tally(*s, 0x4447D0);
    const u32 resource = object.u32(ol::kStatusRecord);
    s->service.open_resource = resource;
    s->service.current_resource = resource;
    return 1;
}

unsigned native_state2_ui_release(void* state, unsigned routine, unsigned sprite) {
    using namespace VLR_UNITY_ID;
    State* s = state_of(state);
    if (s == nullptr || routine != 0x4285A0) return 0;
    // The table answers the slot's former in-use word, so a second release of the same handle, or
    // a handle past the table, gives 0 and is not counted.
    const u32 released = s->sprites.release(sprite);
    if (released != 0) tally(*s, 0x4285A0);
    return released;
}

unsigned native_state2_ui_resource_call(void* state, unsigned routine, const unsigned* args, unsigned long count) {
    using namespace VLR_UNITY_ID;
    State* s = state_of(state);
    if (s == nullptr) return 0xFFFFFFFF;
    FrontendUiResources ui;
    ui.sprites = &s->sprites;
    ui.owner = s->service.sprite_pause;
    const u32 result = ui.sprite_call(routine, args, count);
    // Copied just when set, so a call that went well does not wipe an earlier missing routine.
    if (ui.error != 0) s->event.missing = ui.error;
    if ((routine == 0x428320 && count == 3) || (routine == 0x428460 && count == 5)) {
        ++s->service.calls[routine];
        s->service.last_sprite = result;
    } else if (routine == 0x428800 && count == 2) {
        ++s->service.calls[routine];
    }
    return result;
}

unsigned native_state2_ui_finalize(void* state, unsigned routine, Bytes object) {
    using namespace VLR_UNITY_ID;
    State* s = state_of(state);
    if (s == nullptr || routine != 0x4656B0) return 0;
    FrontendUiResources ui;
    ui.sprites = &s->sprites;
    if (ui.finalize(object)) return 1;
    // The routine's own address stands in when finalize gives no error word, so a failure does not
    // leave the missing word at 0.
    s->event.missing = ui.error != 0 ? ui.error : routine;
    return 0;
}

void native_state2_ui_invalid(void* state, unsigned routine) {
    using namespace VLR_UNITY_ID;
    State* s = state_of(state);
    if (s != nullptr && routine == 0x1039CC4) tally(*s, routine);
}

driving::PcUiNotifyServices native_state2_ui_services(State& state) {
    using namespace VLR_UNITY_ID;
    driving::PcUiNotifyServices services;
    services.user = &state;
    services.handle_void = ui_release_out;
    services.handle_i32 = ui_status;
    services.value_void = ui_font;
    services.lookup = ui_lookup;
    services.draw = ui_text;
    return services;
}

void native_state2_gate_configure(void* state) {
    using namespace VLR_UNITY_ID;
    if (State* s = state_of(state)) ++s->service.gate_configures;
}

void native_state2_gate_action(void* state, unsigned routine) {
    using namespace VLR_UNITY_ID;
    State* s = state_of(state);
    if (s != nullptr && routine == 0x444FE0) tally(*s, routine);
}

void native_state2_transition_activate(void* state) {
    using namespace VLR_UNITY_ID;
    if (State* s = state_of(state)) ++s->service.transition_activations;
}

void native_network_globals_in(State& state) {
    using namespace VLR_UNITY_ID;
    // Without the network memory the globals keep their last values. Otherwise all ten are read
    // afresh; nothing is written back to the network side.
    if (!g_calls.network_mapped()) return;
    driving::PcRuntimeControlGlobals& g = state.service.network_globals;
    g.gate = g_calls.network_u8(0x7D68D4);
    g.session_handle = g_calls.network_u32(0x7D68AC);
    g.target_session = g_calls.network_u32(0x7D68B0);
    g.session_mode = g_calls.network_u32(0x836130);
    g.session_active = g_calls.network_u8(0x7D68D2);
    g.shutdown_busy = g_calls.network_u8(0x7D68BF);
    g.finished = g_calls.network_u8(0x7D68D1);
    g.listener_word = g_calls.network_u32(0x659930);
    g.first_transition = g_calls.network_u8(0x7D68CB);
    g.second_transition = g_calls.network_u8(0x7D68D0);
}

// The queued network message of x86 0x445A50: text 0x340 (or 0x341) formatted
// with the message string and handed to the network routine 0x492690.
void native_state2_queue_format(void* state, unsigned flag, unsigned target, Bytes message, unsigned long start,
                                unsigned word1, unsigned word2) {
    using namespace VLR_UNITY_ID;
    State* s = state_of(state);
    if (s == nullptr) return;
    const FrontendTextTable* table = s->context != nullptr ? s->context->session.text_table : nullptr;
    const char* text = table != nullptr ? table->get(flag != 0 ? 0x341 : 0x340) : nullptr;
    // A text that was found proves that there is a context, which the invoke at the end relies on
    // without a test of its own.
    if (text == nullptr || !g_calls.network_mapped()) {
        driving::service_hole("native_runtime.cpp:445A50", "the network layer (492690)");
        return;
    }
    // `start` must not be past the end of `message`, as the length is an unsigned difference.
    const Bytes from = message.sub(start, message.size - start);
    const auto* begin = from.data;
    // The string ends at its first zero byte or at the end of the view, so one without a zero is
    // not read beyond it. A null view gives an empty string.
    const auto* end = begin == nullptr ? begin : std::find(begin, begin + from.size, std::uint8_t{0});
    const std::string string(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
    // Text and string are put in network memory first, because the formatter is given addresses:
    // the text's, and one argument that is the string's.
    g_calls.network_put_string(0x65D80C, text);
    g_calls.network_put_string(0x65DC0C, string);
    const u32 argument = 0x65DC0C;
    std::string formatted = g_calls.network_format(0x65D80C, &argument, 1);
    if (formatted.size() > kNetworkMessageMax) formatted.resize(kNetworkMessageMax);
    g_calls.network_put_string(0x65D40C, formatted);
    const u32 args[4] = {target, 0x65D40C, word1, word2};
    u32 out = 0;
    g_calls.network_invoke(*s->context, 0x492690, 0, args, 4, out);
}

float native_event_timer(void* state, unsigned routine) {
    using namespace VLR_UNITY_ID;
    State* s = state_of(state);
    if (s == nullptr || routine != 0x4AF500) return 0.0f;
    return s->event.event_timer;
}

unsigned native_stage12_global_call(void* state, unsigned routine, const unsigned* args, unsigned long count) {
    using namespace VLR_UNITY_ID;
    State* sp = state_of(state);
    if (sp == nullptr) return 0;
    State& s = *sp;
    switch (routine) {
    case 0x401000:
        // A routine that reads `args` checks the count first; a wrong count answers 0 and does
        // nothing.
        if (count != 3) return 0;
        ++s.service.calls[routine];
        if (args[0] == 0 && args[1] == 30 && args[2] == 1) ++s.service.title_music_starts;
        s.welcome.last_music_track = args[1];
        if (s.context != nullptr && s.context->session.music.play != nullptr)
            s.context->session.music.play(s.context->session.music.user, args[0], args[1], args[2]);
        return 1;
    case 0x416420:
        tally(s, routine);
        if (FrontendLicenseOwners* owners = frontend_licence_owners(s)) owners->save_active();
        return 0;
    case 0x4285A0:
        return count == 1 ? s.sprites.release(args[0]) : 0;
    case 0x428880:
        return count == 1 ? s.sprites.status(args[0]) : 0;
    case 0x48C370:
        tally(s, routine);
        return 0;
    case 0x4999F0:
        tally(s, routine);
        if (s.context != nullptr) {
            u32& sprite = s.context->words.loading_sprite;
            if (sprite != kNone) {
                const FrontendSprite* slot = s.sprites.get(sprite);
                // The slot may have gone to another sprite since, so it is released just when its
                // token is still 0x480000. The handle is forgotten in either case.
                if (slot != nullptr && slot->token == 0x480000) s.sprites.release(sprite);
            }
            sprite = kNone;
        }
        return 0;
    case 0x4EDCE0:
        // One object is answered, 0x659930. Its value 2 is counted even without a context; the
        // word itself is passed on when there is one.
        if (count != 2 || args[0] != 0x659930) return 0;
        if (args[1] == 2) ++s.service.race_end_twos;
        if (s.context != nullptr) native_race_end_set_word(*s.context, routine, args[1]);
        return 0;
    default:
        return 0;
    }
}

unsigned native_stage12_this_call(void* state, unsigned routine, Bytes object, unsigned long offset,
                                  const unsigned* args, unsigned long count) {
    using namespace VLR_UNITY_ID;
    State* sp = state_of(state);
    if (sp == nullptr) return 0;
    State& s = *sp;
    switch (routine) {
    case 0x4470F0:
        if (offset != ol::kSlots || count != 0) return 0;
        ++s.service.calls[routine];
        return g_calls.commands(s, routine, object, offset, nullptr, 0);
    case 0x447000:
        // Answered for the slots block and the pair (0, 0) alone; other arguments give 0 and are
        // not counted.
        if (offset != ol::kSlots || count != 2 || args[0] != 0 || args[1] != 0) return 0;
        ++s.service.calls[routine];
        return g_calls.commands(s, routine, object, offset, args, 2);
    case 0x443EB0:
        if (offset != 0 || count != 1 || args[0] != 0) return 0;
        ++s.service.calls[routine];
        // Makes the screen of class 0 and returns its handle; it is not put on the stack here.
        return frontend_create_screen(s, 0);
    case 0x444E10:
        if (offset != 0 || count != 0) return 0;
        return rebuild_from_snapshot(s, frontend_owner_bytes(s));
    // A first screen whose init failed is released, and the object runtime
    // torn down.
    case 0x441200:
        if (offset != 0 || count != 1) return 0;
        ++s.service.calls[routine];
        native_frontend_release_441200(&s, args[0]);
        return 0;
    case 0x443C30: {
        if (offset != 0 || count != 0) return 0;
        ++s.service.calls[routine];
        driving::PcObjectRuntimeTeardownServices services{};
        services.user = &s;
        // The teardown's clear routine is the embedded-slot record's: run on
        // the owner's head it would wipe the loader stage, which stays 12.
        services.reset_runtime = [](void* user, u32 r, Bytes owner, unsigned long) -> u32 {
            return g_calls.commands(*static_cast<State*>(user), r, owner, ol::kSlots, nullptr, 0);
        };
        services.handle_virtual = [](void* user, u32 slot, u32 handle, u32) -> u32 {
            // The teardown gives the slot before the handle, while handle_virtual takes the handle
            // first; the two are swapped here.
            return g_calls.handle_virtual(user, handle, slot);
        };
        services.global_call = native_mode32_pair_counter;
        driving::object_runtime_teardown_443c30(object, services);
        return 0;
    }
    default:
        return 0;
    }
}

driving::PcEventPauseServices native_frontend_pause_services(NativeEventFunction36State& state) {
    using namespace VLR_UNITY_ID;
    return pause_services(state);
}

unsigned native_stage12_dispatch_global(void* state, unsigned routine, unsigned value) {
    using namespace VLR_UNITY_ID;
    State* s = state_of(state);
    if (s == nullptr) return 0;
    if (routine == 0x440930) {
        // Without both the pause record and the flag byte nothing is set, and the answer is 0.
        if (s->event.event_pause == nullptr || s->event.pause_flag == nullptr) return 0;
        driving::set_ev_pause_flag_440930(*s->event.event_pause, pause_services(*s));
        tally(*s, routine);
        return 1;
    }
    if (routine == 0x43F9E0) {
        s->service.title_pause = static_cast<std::uint8_t>(value);
        return 1;
    }
    return 0;
}

// x86 0x4EEC80 for the race set-up: the prepare state is gathered from the
// context's set-up words, decoded from the owner and written back.
void native_commit_prepare(void* state, unsigned routine, Bytes object, unsigned long offset) {
    using namespace VLR_UNITY_ID;
    State* s = state_of(state);
    if (s == nullptr) return;
    if (routine != 0x4EEC80) {
        s->service.stack_missing = routine;
        return;
    }
    if (s->context == nullptr || offset > object.size) return;
    NativeRuntimeContext& c = *s->context;
    driving::PcRuntimePrepareState prepared;
    // The state is filled through its bytes: setup_block from byte 8 and setup_tail from byte 40
    // to its end. The write-back uses the same offsets, so a change to PcRuntimePrepareState's
    // layout has to be matched in both places.
    auto* bytes = reinterpret_cast<std::uint8_t*>(&prepared);
    prepared.primary_mode = c.words.setup_first;
    prepared.route_mode = s->event.race_variant;
    std::memcpy(bytes + 8, c.words.setup_block.data(), c.words.setup_block.size());
    std::memcpy(bytes + 40, c.words.setup_tail.data(), sizeof prepared - 40);
    // Set after the two copies, so that they cannot overwrite it.
    prepared.selection_active = c.races.race_requested;
    PrepareUser user{s, &c};
    const driving::PcRuntimePrepareServices services{&user, prepare_count, prepare_select};
    // While this runs, prepare_select may write chosen_race and race_chosen straight into the
    // context; they do not pass through `prepared`.
    driving::runtime_prepare_4eec80(object.sub(offset, object.size - offset), prepared, services);
    const DevHooks& hooks = dev_hooks();
    if (hooks.variant_set) {
        // A hook that moves the race away from variant 7 takes the number along: with a decoded 7
        // and a hook of 2, race_number becomes race_number_7 and route_mode then 2. The test needs
        // the decoded route_mode, so it comes before the overwrite.
        if (hooks.variant != 7 && prepared.route_mode == 7) prepared.race_number = prepared.race_number_7;
        prepared.route_mode = hooks.variant;
    }
    c.words.setup_first = prepared.primary_mode;
    s->event.race_variant = prepared.route_mode;
    std::memcpy(c.words.setup_block.data(), bytes + 8, c.words.setup_block.size());
    std::memcpy(c.words.setup_tail.data(), bytes + 40, sizeof prepared - 40);
    // Stored as 0 or 1, whatever non-zero value the decode left.
    c.races.race_requested = prepared.selection_active != 0 ? 1 : 0;
    tally(*s, routine);
}

void native_commit_global(void* state, unsigned routine, unsigned value) {
    using namespace VLR_UNITY_ID;
    State* s = state_of(state);
    if (s == nullptr) return;
    if (routine == 0x43F870) {
        if (s->context != nullptr) s->context->words.game_byte_43f870 = static_cast<std::uint8_t>(value);
    } else if (routine == 0x4957E0) {
        // Withdraws the race request; `value` is not used.
        if (s->context != nullptr) s->context->races.race_requested = 0;
    } else {
        s->service.stack_missing = routine;
    }
}

}  // namespace velora::platform
