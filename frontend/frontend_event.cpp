// The frontend runtime event (slot 405, routine descriptor 36): its init
// (0x49E490), control (0x49E4A0), display (0x49E4B0) and close (0x49E4C0)
// over the frontend owner object in the state's object arena, the owner's
// call-out for the game routines that take an object (0x445500's loader
// stages among them), and the door to the UI command interpreter.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>

#include "frontend/frontend_glue.h"
#include "frontend/frontend_license_owners.h"
#include "frontend/frontend_profiles.h"
#include "frontend/frontend_screen_lists.h"
#include "frontend/frontend_stack_services.h"
#include "frontend/frontend_text.h"
#include "frontend/frontend_title_widgets.h"
#include "frontend/frontend_ui_resources.h"
#include "frontend/frontend_welcome.h"
#include "network/pc_network_services.h"
#include "runtime/event_control.h"
#include "runtime/float_transition.h"
#include "runtime/frontend_event.h"
#include "runtime/frontend_loader.h"
#include "runtime/frontend_loader_services.h"
#include "runtime/frontend_owner.h"
#include "runtime/native_runtime_context.h"
#include "runtime/object_lifecycle.h"
#include "runtime/object_runtime.h"
#include "runtime/object_states.h"
#include "runtime/object_ui.h"
#include "runtime/race_services.h"
#include "runtime/service_hole.h"

namespace velora::platform {
namespace {

using driving::Bytes;
using u8 = std::uint8_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;
namespace VLR_UNITY_ID {
namespace ol = driving::owner_layout;

// The owner's time step, the game's constant 0x3C881469.
constexpr float kFrameStep = 0.016611295f;
static_assert(std::bit_cast<u32>(kFrameStep) == 0x3C881469);

constexpr u32 kEvent = 405;
constexpr u32 kInit = 0x49E490;
constexpr u32 kControl = 0x49E4A0;
constexpr u32 kDisplay = 0x49E4B0;
constexpr u32 kClose = 0x49E4C0;

// Native screen handles the event names.
constexpr u32 kLicenceOwner21 = 0x73000006;
constexpr u32 kLicenceOwner24 = 0x73000007;
constexpr u32 kTitleOwner = 0x73000005;
constexpr u32 kNetworkScreens = 0x73000100;
constexpr u32 kNetworkClasses = 96;

// Guest words of the network play.
constexpr u32 kSessionPointer = 0x7D68AC;
constexpr u32 kFirstTransitionFlag = 0x7D68CB;
constexpr u32 kSecondTransitionFlag = 0x7D68D0;
constexpr u32 kLoadingRequest = 0x7B17ED;

constexpr std::size_t kOwnerWordA = 3152;
constexpr std::size_t kOwnerWordB = 3324;

NativeEventFunction36State& as_state(void* user) { return *static_cast<NativeEventFunction36State*>(user); }


bool network_handle(u32 handle) {
    return handle >= kNetworkScreens && handle < kNetworkScreens + kNetworkClasses &&
           frontend_network_class(handle - kNetworkScreens);
}

bool licence_owner(u32 handle) { return handle == kLicenceOwner21 || handle == kLicenceOwner24; }

void count_owner_call(NativeEventFunction36State& s, u32 routine) { ++s.event.owner_calls[routine]; }

// The UI resources over the state's sprite table, with the host's menu
// sound when a context is attached.
FrontendUiResources ui_resources(NativeEventFunction36State& s) {
    FrontendUiResources ui;
    ui.sprites = &s.sprites;
    ui.owner = s.event.command_position;
    ui.step = s.frame_seconds;
    if (s.context != nullptr) ui.sound = FrontendSoundHook{s.context->session.effect.user, s.context->session.effect.play};
    return ui;
}

// --- Adapters from the object runtime's service shapes to the glue ---------
// The screens' factory, slots and the embedded slots are reached through the
// frontend's service calls, as the stack services reach them.

void embedded_void(void* s, u32 routine, Bytes owner, unsigned long offset) {
    frontend_service_calls().embedded_void(s, routine, owner, offset);
}

u32 embedded_u32(void* s, u32 routine, Bytes owner, unsigned long offset, u32 value) {
    return frontend_service_calls().embedded_u32(s, routine, owner, offset, value);
}

u32 stage12_callback(void* s, u32 factory, u32 index) { return frontend_service_calls().callback(s, factory, index); }

void dispatch_global(void* s, u32 routine, u32 a, u32) { native_stage12_dispatch_global(s, routine, a); }

void handle_virtual_void(void* s, u32 handle, u32 slot) { frontend_service_calls().handle_virtual(s, handle, slot); }

u8 handle_ready(void* s, u32 handle, u32 slot) {
    return static_cast<u8>(frontend_service_calls().handle_virtual(s, handle, slot));
}

void selector_void(void* s, u32 routine, u32 handle) { native_state2_selector_void(s, routine, handle); }

void owner_action(void* s, u32 routine, Bytes owner, u32 value, u32 flag) {
    native_state2_owner_action(s, routine, owner, static_cast<int>(value), flag);
}

u32 commit_global(void* s, u32 routine, u32, u32, u32 value) {
    native_commit_global(s, routine, value);
    return 0;
}

u32 commit_virtual(void* s, u32 handle, u32 slot, u32 a, u32 b) {
    return native_commit_virtual(s, handle, slot, a, b != 0);
}

// The runtime's own release of a screen (0x441210) is the frontend's
// release; its second entry point and the level query have nothing left
// to do after it, as the release already popped the handle's level.
// Network routines of the session steps go to the network play.
u32 network_call(NativeEventFunction36State& s, u32 routine, const u32* args, unsigned long count) {
    u32 out = 0;
    if (s.context == nullptr || native_network_invoke(*s.context, routine, 0, args, count, out) == 0) return 0;
    return out;
}

void control_void(void* user, u32 routine, u32 a) {
    if (routine == 0x441210) {
        native_frontend_release_441200(user, a);
        return;
    }
    network_call(as_state(user), routine, &a, 1);
}

void control_void_arg(void* user, u32 routine, u32 a, u32 b) {
    if (routine == 0x441219) return;
    const u32 args[2] = {a, b};
    network_call(as_state(user), routine, args, 2);
}

u8 control_u8(void* user, u32 routine, u32 a) { return static_cast<u8>(network_call(as_state(user), routine, &a, 1)); }

u32 control_u32(void* user, u32 routine, u32 handle) { return native_state2_runtime_u32(user, routine, handle); }

bool control_pair(void* user, u32 routine, u32 a, u32) { return native_state2_network_query(user, routine, a) != 0; }

std::int8_t control_i8(void*, u32, u32) { return 0; }

driving::PcRuntimeControlServices control_services(NativeEventFunction36State& s) {
    return driving::PcRuntimeControlServices{&s,        control_void, control_void_arg, control_u8,
                                             control_u32, control_pair, control_i8};
}

driving::PcObjectStateServices state_services(NativeEventFunction36State& s) {
    return driving::PcObjectStateServices{&s, handle_virtual_void, embedded_void, native_state2_runtime_u32};
}

// What opening a screen needs, kept together for one call.
struct OpenServices {
    driving::PcObjectStatePairTable pairs;
    driving::PcObjectEventCallbackTable callbacks;
    driving::PcObjectEventModeInputs inputs;
    driving::PcObjectEventDispatch443eb0Services dispatch;
    driving::PcRuntimeControlServices control;
    driving::PcObjectOpenCallbackServices open;

    explicit OpenServices(NativeEventFunction36State& s)
        : pairs{driving::pc_object_state_pair_table_r065(), driving::kStatePairCount},
          callbacks{s.event.callbacks.data(), s.event.callbacks.size()},
          inputs{0, s.event.variant_copy, s.event.mode_copy, 0},
          dispatch{&s, embedded_void, embedded_u32, stage12_callback, dispatch_global},
          control(control_services(s)),
          open{&s, handle_ready} {}

    driving::PcRuntimeOpenContext context() const {
        return driving::PcRuntimeOpenContext{pairs, callbacks, inputs, dispatch, control, open};
    }
};

// The loading object of a kind, added as the owner call 0x4440F0 adds it.
void add_loading_object(void* user, Bytes, u32 kind) {
    NativeEventFunction36State& s = as_state(user);
    u32 out = 0;
    if (s.context == nullptr || native_frontend_owner_call(*s.context, 0x4440F0, kFrontendOwnerGuest, &kind, 1, out) == 0)
        s.event.missing = 0x4440F0;
}

void gate_configure(void* s, Bytes, u32, u32) { native_state2_gate_configure(s); }
void gate_action(void* s, u32 routine, Bytes, u32) { native_state2_gate_action(s, routine); }

driving::PcRuntimeGateServices gate_services(NativeEventFunction36State& s) {
    return driving::PcRuntimeGateServices{&s, gate_configure, gate_action};
}

i32 loading_sprite(const NativeEventFunction36State& s) {
    return s.context != nullptr ? static_cast<i32>(s.context->words.loading_sprite) : -1;
}

u32 race_over(const NativeEventFunction36State& s) {
    return s.context != nullptr ? race_over_state_450240(s.context->race.manager) : 0;
}

// --- The UI resource calls of the owner's header, notify and status lines --

struct UiCall {
    NativeEventFunction36State* state;
    FrontendUiResources ui;
};

void ui_refused(UiCall& c, u32 routine) { c.state->event.missing = c.ui.error != 0 ? c.ui.error : routine; }

void ui_call_void(void* user, u32, u32 routine, Bytes owner, unsigned long offset) {
    auto& c = *static_cast<UiCall*>(user);
    u32 result = 0;
    if (!c.ui.call(routine, owner.sub(offset, ui_resource::kSize), nullptr, 0, result)) ui_refused(c, routine);
}

void ui_call_config(void* user, u32, u32 routine, Bytes owner, unsigned long offset,
                    const driving::PcUiResourceConfig* config) {
    auto& c = *static_cast<UiCall*>(user);
    const Bytes record = owner.sub(offset, ui_resource::kSize);
    u32 result = 0;
    const bool done = config != nullptr ? c.ui.call(routine, record, config->data(), config->size(), result)
                                        : c.ui.call(routine, record, nullptr, 0, result);
    if (!done) ui_refused(c, routine);
}

void ui_open_state(void* s, u32 routine, Bytes owner, u32 value) { native_state2_ui_open(s, routine, owner, value); }

// A missing routine the UI services reported goes to the event's word.
void take_ui_report(NativeEventFunction36State& s) {
    if (s.event.ui_reported != 0) s.event.missing = s.event.ui_reported;
}

// --- The staged loader 0x445500 --------------------------------------------

void loader_request(void* s, u32 routine, u32 id, u32 kind) { native_loader_request(s, routine, id, kind); }

// The loader's calls of the game routines go through the frontend's calls
// out, so that the frontend loader and the stage-12 rows answer them.
u32 loader_call(NativeEventFunction36State& s, u32 routine, const u32* args, u32 count) {
    return frontend_service_calls().loader_call(s, routine, args, count);
}

u32 shared_call(void* s, u32 routine, const u32* args, u32 count) {
    return loader_call(as_state(s), routine, args, count);
}

u32 stage12_global(void* s, u32 routine, const u32* args, u32 count) {
    return frontend_service_calls().stage12_call(s, routine, args, count);
}

u32 stage12_this(void* s, u32 routine, Bytes object, unsigned long offset, const u32* args, u32 count) {
    return native_stage12_this_call(s, routine, object, offset, args, count);
}

u8 stage12_virtual(void* s, u32 handle, u32 slot) {
    return static_cast<u8>(frontend_service_calls().handle_virtual(s, handle, slot));
}

// The loader sprite's scene (bank 71, scene 0) and the UI banks the first
// stages ask for.
constexpr u32 kLoaderSprite = 0x470000;
constexpr u32 kLoaderBank[2] = {71, 2};
constexpr u32 kControlSlot = 8;
constexpr u32 kFinished = 2;

// The embedded slots shown (x86 0x447000 with 0, 0 on the embedded-slot
// record).
void slots_visible(NativeEventFunction36State& s, Bytes object) {
    const u32 zero[2] = {0, 0};
    native_stage12_this_call(&s, 0x447000, object, ol::kSlots, zero, 2);
}

// Stages 0 to 2: the loader sprite's UI bank requested, committed once every
// request is done, and the loader sprite made once the banks are ready.
// Answers true when stage 3 follows in the same call.
bool loader_first_stages(NativeEventFunction36State& s, Bytes object, u32 stage) {
    NativeFrontendEventWords& e = s.event;
    switch (stage) {
        case 0:
            slots_visible(s, object);
            loader_call(s, 0x42DEB0, kLoaderBank, 2);
            object.put32(0, 1);
            return false;
        case 1:
            slots_visible(s, object);
            if (loader_call(s, 0x42DF90, nullptr, 0) == 0) return false;
            loader_call(s, 0x429920, kLoaderBank, 2);
            object.put32(0, 2);
            return false;
        default:
            if (loader_call(s, 0x4299A0, nullptr, 0) == 0) return false;
            e.runtime_flag = 0;
            e.stage12.release_handle = s.sprites.create(kLoaderSprite, 0, 1, -1, -1, false, 0);
            e.loader_flag = 1;
            object.put32(0, 3);
            return true;
    }
}

// From stage 3 on, a listed loading object runs first: the stages wait until
// its control answers finished, and the object is released and unlisted in
// that call.
bool loading_list_served(NativeEventFunction36State& s, Bytes object) {
    if (object.i32(ol::kListCount) <= 0) return false;
    const u32 head = object.u32(ol::kList);
    if (frontend_service_calls().handle_virtual(&s, head, kControlSlot) == kFinished) {
        native_frontend_release_441200(&s, head);
        driving::compact_u32_list_441410(object.sub(ol::kList, 132), 0);
    }
    return true;
}

void staged_loader_445500(NativeEventFunction36State& s, Bytes object) {
    NativeFrontendEventWords& e = s.event;
    u32 stage = object.u32(0);
    if (stage >= 3 && loading_list_served(s, object)) return;
    if (stage <= 2) {
        if (!loader_first_stages(s, object, stage)) return;
        stage = 3;
    }
    switch (stage) {
        case 3: {
            const driving::PcRuntimeLoaderServices48bf20 services{&s, loader_request};
            const Bytes record(e.loader_record.data(), e.loader_record.size());
            if (driving::object_runtime_loader_stage3_4455df(object, record, services)) ++e.loader_passes;
            break;
        }
        case 4:
            driving::object_runtime_loader_stage4_4455f2(object, s.loader.busy);
            ++e.loader_passes;
            if (object.u32(0) != 5) break;
            [[fallthrough]];
        case 5: {
            const driving::PcRuntimeSharedLoaderServices49e580 services{&s, shared_call};
            const bool done = driving::runtime_shared_loader_49e580(e.shared_loader, services);
            e.shared_result = done ? 1 : 0;
            if (done) {
                const u32 morph[2] = {68, 9};
                loader_call(s, 0x42DEB0, morph, 2);
                object.put32(0, 6);
            }
            break;
        }
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11: {
            const driving::PcRuntimeTopLoaderServicesR110 services{&s, shared_call};
            driving::object_runtime_loader_stages6_to11_445627(object, services);
            ++e.loader_passes;
            if (object.u32(0) != 12) break;
        }
            [[fallthrough]];
        case 12: {
            // The record takes the state's words before each call: the
            // reset byte as the release-pending flag, the class being built
            // as the start word; it keeps the release-pending flag after a
            // call that succeeded.
            e.stage12.release_pending = s.arena_reset_byte;
            e.stage12.start_word = static_cast<i32>(e.current_class);
            const driving::PcRuntimeTopLoaderStage12ServicesR112 services{&s, stage12_global, stage12_this,
                                                                         stage12_virtual};
            if (driving::object_runtime_loader_stage12_4456ea(object, e.stage12, services)) {
                s.arena_reset_byte = e.stage12.release_pending;
                ++e.builds;
                e.last_class = e.current_class;
                // The title's screens are built: the host may show the
                // frontend layer from now on (cleared when mode 32 leaves).
                if (s.context != nullptr) s.context->session.ready = 1;
            }
            break;
        }
        case 13:
            // The active profile is saved when the options ask for it, as
            // at the end of stage 12 (the same words stand for the profile
            // index and the options).
            e.stage12.start_word = static_cast<i32>(e.current_class);
            if (e.stage12.start_word != -1 && (e.stage12.start_flags & 2) != 0) {
                stage12_global(&s, 0x416420, nullptr, 0);
            }
            object.put32(0, 14);
            break;
        default: break;
    }
}

// --- Close, control, init, display ----------------------------------------

// Close steps 4 to 6 after the screens are gone.
void reset_session_widgets(NativeRuntimeContext& c) {
    if (c.session.title_widgets != nullptr) c.session.title_widgets->reset();
    if (c.session.license_owners != nullptr) c.session.license_owners->reset();
}

void free_course_tables(NativeEventFunction36State& s) {
    for (FrontendCourseTable& table : s.course_tables) table = FrontendCourseTable{};
    s.loader.course_table_built = {};
    s.loader.bulk = driving::PcFrontendBulkLoaderState4e8620{};
    driving::frontend_bulk_loader_initialize_4e85e0(s.loader.bulk);
    s.loader.blob = driving::PcRelocCategoryBlobR077{};
    s.loader.more_to_load = 1;
}

unsigned close_49e4c0(NativeRuntimeContext& c) {
    if (c.object_runtime_ready != 1) return 0;
    NativeEventFunction36State& s = c.frontend;
    native_frontend_destroy_screens(s);
    reset_session_widgets(c);
    driving::runtime_destroy_entry_49e4c0(frontend_owner_bytes(s), driving::PcObjectRuntimeTeardownServices{});
    free_course_tables(s);
    c.object_runtime_ready = 0;
    ++s.event.closes;
    return 1;
}

// The host's navigation requests turned into the requested action (mode 32).
void navigate(NativeEventFunction36State& s, NativeRuntimeContext& c) {
    NativeFrontendEventWords& e = s.event;
    const NativeRuntimeWords& w = c.words;
    const Bytes owner = frontend_owner_bytes(s);
    const i32 depth = owner.i32(ol::kStackDepth);
    const u32 top = depth >= 1 && depth <= 128 ? owner.u32(ol::kStack + 4 * static_cast<std::size_t>(depth)) : 0;
    const u32 first = s.screens.choice_handle[0];
    const u32 second = s.screens.choice_handle[1];
    const bool overlay_up = owner.data[ol::kOverlayUp] != 0;
    const bool child_up = owner.data[ol::kChildUp] != 0;
    const bool fixed_top = top != 0 && (top == first || top == second);

    // While a fixed choice or a licence owner is up the action lasts one
    // frame, and the host's select bytes are not taken.
    if (fixed_top || licence_owner(top) || (overlay_up && licence_owner(owner.u32(ol::kOverlay))) ||
        (child_up && licence_owner(owner.u32(ol::kChild)))) {
        e.requested_action = -1;
    } else {
        if (e.choice_done == 0 && e.pending_select == -1) {
            if (w.select_bytes[0] != 0)
                e.pending_select = 0;
            else if (w.select_bytes[1] != 0)
                e.pending_select = 1;
        }
        if (owner.u32(ol::kPhase) == 2 && s.screens.handle_count != 0 && e.gate_completion[0] != 0 &&
            e.gate_completion[1] != 0) {
            e.gate_done = 1;
            e.gate_completion[0] = 0;
            e.gate_completion[1] = 0;
        }
    }

    bool welcome_ready = false;
    if (top != 0 && top == s.screens.welcome_handle) {
        const driving::PcNativeHandleEntry* entry = driving::native_handle_find(frontend_handle_resolver(s), top);
        if (entry != nullptr && entry->storage != nullptr)
            welcome_ready = Bytes(entry->storage, entry->length).u32(welcome::kState) == 1;
    }
    if (e.choice_done == 0 && (overlay_up || fixed_top || welcome_ready)) {
        if (e.pending_select == 0 || e.pending_select == 1) {
            e.requested_action = e.pending_select;
            ++e.selects_delivered[e.pending_select];
            e.pending_select = -1;
        } else if (w.request_bytes[0] != 0) {
            e.requested_action = 2;
        } else if (w.request_bytes[1] != 0) {
            e.requested_action = 4;
        } else if (fixed_top && w.request_bytes[2] != 0) {
            e.requested_action = 3;
        } else if (fixed_top && w.request_bytes[3] != 0) {
            e.requested_action = 5;
        }
    }

    if (w.commit != 0 && e.choice_done == 0) {
        if (s.race_pack != nullptr && s.assignment_pack != nullptr) {
            u32 key = 0;
            u32 variant = 0;
            if (race_menu_choice_4eeb50(*s.race_pack, *s.assignment_pack, e.commit_slot, e.commit_choice, key,
                                        variant)) {
                c.words.chosen_race[0] = key;
                c.words.chosen_race[1] = variant;
                c.races.race_chosen = 1;
                c.races.race_requested = 1;
            }
        }
        e.choice_done = 1;
        ++e.commits;
        driving::object_set_token_440de0(owner, 13);
    }
}

unsigned control_49e4a0(NativeRuntimeContext& c) {
    if (c.object_runtime_ready != 1) return 0;
    NativeEventFunction36State& s = c.frontend;
    NativeFrontendEventWords& e = s.event;

    // 1. The screens' per-frame lists start empty.
    NativeFrontendLists& lists = native_frontend_lists(c);
    for (auto& list : lists.screen_glyphs) list.clear();
    for (auto& list : lists.screen_images) list.clear();
    lists.screen_icons.clear();

    // 2. The licence progress tables, unless they are pinned.
    if ((s.loader.course_tables_byte & 1) == 0) {
        LicenseProgressTables tables;
        if (frontend_license_progress_tables(s.race_pack, s.assignment_pack, s.course_tables, c.mode.current, tables))
            e.progress = tables;
    }

    // 3. The title layer's frame.
    if (c.session.title_widgets != nullptr) c.session.title_widgets->begin_frame();
    if (c.session.license_owners != nullptr) c.session.license_owners->begin_frame();
    lists.glyphs.clear();
    lists.images.clear();
    lists.icons.clear();

    // 4. Attach the context and copy this frame's words.
    s.context = &c;
    e.event_pause = &c.events;
    e.pause_flag = &e.pause_byte;
    const u32 mode = c.mode.current;
    e.mode_copy = mode;
    e.variant_copy = e.race_variant;
    e.input = c.session.input;
    e.clock += s.frame_seconds;
    const bool shown = mode == 16 || mode == 18 ? c.words.race_frontend != 0 : c.words.frontend_visible == 1;
    e.mode_flags = shown ? (e.mode_flags | 1u) : (e.mode_flags & ~1u);

    // 5. The sprites run, but not under the race.
    if (mode != 16) s.sprites.tick(FrontendSpriteClock{1, 1, static_cast<u8>(s.service.sprite_pause != 0 ? 1 : 0)});

    // 6. The host's navigation.
    if (mode == 32) navigate(s, c);

    // 7. The network session.
    const u32 session = native_network_u32(kSessionPointer);
    if (session != 0) {
        e.session_active = native_network_u8(session + 5);
        e.session_starting = native_network_u8(session + 8);
    }
    const u8 starting = e.session_starting;

    // 8. The owner's frame.
    driving::PcObjectRuntimeSnapshot444350 snapshot;
    snapshot.bytes = s.service.runtime_snapshot;
    snapshot.had_screens = e.had_screens;
    driving::PcRuntimeOwnerServices445be0 services;
    services.user = &s;
    services.call_this = native_event36_owner_call;
    services.selectors = driving::PcObjectSelectorServices{&s, native_state2_selector_virtual, selector_void};
    services.actions = driving::PcRuntimeTransitionServicesR079{&s, owner_action};
    services.states = state_services(s);
    services.control = control_services(s);
    services.commit = driving::PcObjectRuntimeCommitServices{&s, native_commit_prepare, commit_global, commit_virtual};
    const driving::PcRuntimeOwnerInputs445be0 inputs{static_cast<float>(c.frame.presented), kFrameStep};
    const bool result = driving::runtime_owner_entry_49e4a0(frontend_owner_bytes(s), snapshot, e.selector, inputs, services);
    s.service.runtime_snapshot = snapshot.bytes;
    e.had_screens = snapshot.had_screens;

    // 9. Keep the answer.
    e.result_byte = result ? 1 : 0;
    if (session != 0 && starting != 0 && e.session_starting == 0) native_network_put8(session + 8, 0);
    ++e.controls;
    if (result) ++e.active_controls;
    return 1;
}

float event_timer(void* s, u32 routine) { return native_event_timer(s, routine); }

void init_owner_handle_void(void* s, u32 routine, u32 handle) { native_state2_ui_release(s, routine, handle); }

unsigned init_49e490(NativeRuntimeContext& c) {
    NativeEventFunction36State& s = c.frontend;
    NativeFrontendEventWords& e = s.event;
    const Bytes owner = frontend_owner_bytes(s);

    // 1. Destroy what was built and clear the frontend tables.
    native_frontend_destroy_screens(s);
    e.progress = LicenseProgressTables{};
    e.progress.mode = 32;
    free_course_tables(s);
    native_frontend_clear_screens(s);
    e.title_bytes[0] = 0;
    e.title_bytes[1] = 0;
    e.title_frame = 0;
    e.input = FrontendInputSnapshot{};
    e.gate_done = 0;
    e.gate_completion[0] = 0;
    e.gate_completion[1] = 0;
    e.current_class = 0xFFFFFFFF;
    e.last_class = 0xFFFFFFFF;
    e.builds = 0;
    e.requested_action = -1;
    e.pending_select = -1;
    e.choice_done = 0;
    e.clock = 0.0f;
    e.missing = 0;
    e.text_words[0] = 0x295;
    e.text_words[1] = 0x296;
    s.text_ids[0] = 0x295;
    s.text_ids[1] = 0x296;
    owner.puti(kOwnerWordA, -1);
    owner.puti(kOwnerWordB, -1);

    // 2. The licence bank takes its keys once per run.
    if (e.bank_initialised == 0) {
        std::array<u32, 4> keys{};
        for (u32& key : keys) key = frontend_crt_random_580f40(s.random_seed);
        frontend_profiles_initialize_bank_4162d0(s.profiles, keys);
        e.bank_initialised = 1;
    }

    // 3. The sprites, the embedded slots block and the runtime's init.
    s.sprites.reset();
    native_frontend_commands(s, 0x442AC0, owner, ol::kSlots, nullptr, 0);
    const driving::PcObjectRuntimeInitServices services{&s, embedded_void, &s, init_owner_handle_void};
    driving::runtime_init_entry_49e490(owner, e.callbacks, s.arena_reset_byte, services);

    // 4. Ready.
    c.object_runtime_ready = 1;
    e.task_state = 7;
    ++e.inits;

    // 5. An owner state reset the mode control asked for.
    if (c.mode.object_state_pending != 0) {
        const driving::PcObjectResetServices timer{&s, event_timer};
        driving::object_state_reset_442c20(owner, s.arena_reset_byte, kFrameStep, timer);
        ++c.mode.object_state_resets;
        c.mode.object_state_pending = 0;
    }
    return 1;
}

// The display's slot service: slot 12 of the title owner, of the native
// screens that draw and of the network screens.
void display_slot(void* user, u32 handle, u32 slot) {
    NativeEventFunction36State& s = as_state(user);
    if (slot != 12) return;
    if (handle == kTitleOwner) {
        FrontendTitleWidgets* widgets = s.context != nullptr ? s.context->session.title_widgets : nullptr;
        u32 out = 0;
        if (widgets == nullptr || !widgets->invoke(0x4D7260, 0, out))
            s.event.missing =
                widgets != nullptr && widgets->failing_routine() != 0 ? widgets->failing_routine() : 0x4D7260;
        return;
    }
    if (network_handle(handle) || (handle >= 0x73000006 && handle <= 0x73000010) || handle == 0x73000013 ||
        handle == 0x73000014 || handle == 0x73000018)
        native_stage12_handle_virtual(user, handle, 12);
}

void display_command(void* user, u32 routine, Bytes, unsigned long offset) {
    if (routine == 0x446A50 && offset == ol::kSlots) {
        ++as_state(user).event.display_commands;
        return;
    }
    driving::service_hole("native_runtime_event_function36_display", "call_embedded_void");
}

}  // namespace VLR_UNITY_ID
}  // namespace

unsigned native_runtime_event_function36_invoke(NativeRuntimeContext& context, unsigned routine, unsigned event) {
    using namespace VLR_UNITY_ID;
    if (event != kEvent) return 0;
    switch (routine) {
        case kInit: return init_49e490(context);
        case kControl: return control_49e4a0(context);
        case kClose: return close_49e4c0(context);
        default: return 0;  // 0x49E4B0 has its own entry
    }
}

unsigned native_runtime_event_function36_display(NativeRuntimeContext& context) {
    using namespace VLR_UNITY_ID;
    if (context.object_runtime_ready != 1) return 0;
    const driving::PcEventSlot& slot = context.events.slots[kEvent];
    if ((slot.flags & driving::kEventRunning) == 0 || slot.display != kDisplay) return 0;
    NativeEventFunction36State& s = context.frontend;
    const driving::PcObjectStateServices services{&s, display_slot, display_command, native_state2_runtime_u32};
    driving::runtime_display_entry_49e4b0(frontend_owner_bytes(s), services);
    return 1;
}

namespace {
namespace VLR_UNITY_ID {

// The transition flags a runtime row leaves: kept in the network globals
// and, while the network play's memory is mapped, in its bytes beside the
// loading request, which the second overlay's row also hands back.
void store_transition_flags(NativeEventFunction36State& s, const driving::PcRuntimeTransitionFlags444530& flags,
                            const std::uint8_t* loading) {
    driving::PcRuntimeControlGlobals& globals = s.service.network_globals;
    globals.first_transition = flags.request;
    globals.second_transition = flags.done;
    const FrontendServiceCalls& net = frontend_service_calls();
    if (!net.network_mapped()) return;
    if (loading != nullptr) net.network_put8(kLoadingRequest, *loading);
    net.network_put8(kFirstTransitionFlag, flags.request);
    net.network_put8(kSecondTransitionFlag, flags.done);
}

// The queue's packed record, gathered from the network play's memory: the
// lobby query's 20 message entries (which its intake fills with a peer's
// requests and invitations) and its answer words, beside the bytes that hold
// notices back.
constexpr u32 kQuery = 0x988F40;
constexpr u32 kQueryLength = 5864;
constexpr std::size_t kQueryEventCode = 4;
constexpr std::size_t kQueryEntries = 24;
constexpr std::size_t kQueryEntriesLength = 20 * 48;
constexpr std::size_t kQueryAnswerId = 992;
constexpr std::size_t kQuerySession = 1000;
constexpr std::size_t kQueryBoxByte = 5812;
constexpr std::size_t kQueryFetchDone = 5813;
constexpr std::size_t kQueryState = 5840;
constexpr u32 kNetworkClosing = 0x7D68D2;
constexpr u32 kNoticesHeld = kSecondTransitionFlag;
constexpr u32 kQueueRecord = 988;
constexpr u32 kQueueEntries = 28;

// The message box's text ids by the queue's flag.
constexpr u32 kQueueTexts = 3336;
constexpr std::size_t kRequestTextWord = 3328;
constexpr std::size_t kInviteTextWord = 3332;

// The shown message goes to the message box as its kind (0: a peer's request,
// answered to the sender kept in the answer words; 1: an invitation, joined
// through the session kept beside them), with no message id and panel 10.
void queue_format(void* user, u32, u32 flag, u32, Bytes message, u32, u32 start, u32 id, u32 panel) {
    native_state2_queue_format(user, flag, flag, message, start, id, panel);
}

void run_message_queue(NativeEventFunction36State& s, Bytes owner) {
    const FrontendServiceCalls& net = frontend_service_calls();
    if (!net.network_mapped()) return;
    std::uint8_t* const query_view = net.network_view(kQuery, kQueryLength);
    if (query_view == nullptr) return;
    const Bytes query(query_view, kQueryLength);
    std::array<std::uint8_t, kQueueRecord> record{};
    const Bytes queue(record.data(), record.size());
    queue.data[0] = net.network_u8(kNetworkClosing);
    queue.data[1] = query.data[kQueryFetchDone];
    queue.data[2] = net.network_u8(kNoticesHeld);
    queue.data[3] = query.data[kQueryBoxByte];
    queue.put32(4, query.u32(kQueryEventCode));
    queue.put32(8, query.u32(kQueryState));
    std::copy_n(query.data + kQueryAnswerId, 8, queue.data + 12);
    std::copy_n(query.data + kQuerySession, 8, queue.data + 20);
    std::copy_n(query.data + kQueryEntries, kQueryEntriesLength, queue.data + kQueueEntries);
    std::array<std::uint8_t, kQueueTexts> text_words{};
    const Bytes texts(text_words.data(), text_words.size());
    texts.put32(kRequestTextWord, 0x340);
    texts.put32(kInviteTextWord, 0x341);
    const OpenServices open(s);
    const driving::PcRuntimeQueueServices services{&s, queue_format};
    driving::object_runtime_queue_445a50(owner, owner, query, texts, queue, s.service.network_globals,
                                         open.context(), services);
    // The query lies in the network play's statics, which stay where they
    // are while the memory is mapped, so the view holds across the open.
    query.data[kQueryBoxByte] = queue.data[3];
    std::copy_n(queue.data + 12, 8, query.data + kQueryAnswerId);
    std::copy_n(queue.data + 20, 8, query.data + kQuerySession);
    std::copy_n(queue.data + kQueueEntries, kQueryEntriesLength, query.data + kQueryEntries);
}

}  // namespace VLR_UNITY_ID
}  // namespace

void native_event36_owner_call(void* state, unsigned routine, Bytes object, unsigned long offset) {
    using namespace VLR_UNITY_ID;
    if (state == nullptr) return;
    NativeEventFunction36State& s = as_state(state);
    if (routine == 0x446CF0) {
        if (offset != ol::kSlots) return;
        count_owner_call(s, routine);
        native_frontend_commands(s, routine, object, offset, nullptr, 0);
        return;
    }
    if (offset != 0) return;
    switch (routine) {
        case 0x444470: {
            count_owner_call(s, routine);
            const OpenServices open(s);
            driving::PcRuntimeGate444470Inputs inputs;
            inputs.gate_mode = s.event.mode_copy;
            inputs.pause = s.event.pause_flag != nullptr ? *s.event.pause_flag : 0;
            inputs.race_entry = loading_sprite(s);
            inputs.race_over = race_over(s);
            inputs.flags = static_cast<u8>(s.event.mode_flags);
            driving::object_runtime_gate_444470(object, object, frontend_handle_resolver(s), inputs, open.context(), gate_services(s));
            break;
        }
        case 0x445500: staged_loader_445500(s, object); break;
        case 0x441020: {
            const driving::PcFloatTransitionServices services{&s, native_state2_transition_activate};
            driving::object_transition_update_441020(object, s.event.transition, services);
            count_owner_call(s, routine);
            break;
        }
        case 0x4411A0: {
            native_network_globals_in(s);
            driving::PcRuntimeControlGlobals& globals = s.service.network_globals;
            std::uint8_t* view = native_network_view(globals.session_handle, 9);
            const Bytes session = view != nullptr ? Bytes(view, 9) : Bytes{};
            driving::runtime_shutdown_4411a0(globals, session, control_services(s));
            count_owner_call(s, routine);
            break;
        }
        case 0x443110: {
            s.event.ui_reported = 0;
            UiCall call{&s, ui_resources(s)};
            const driving::PcUiNotifyServices notify = native_state2_ui_services(s);
            const driving::PcObjectUiOpenServices open{&call, ui_call_void, ui_call_config};
            driving::object_ui_state_update_443110(object, s.event.ui_globals, notify, open);
            take_ui_report(s);
            count_owner_call(s, routine);
            break;
        }
        case 0x444530: {
            native_network_globals_in(s);
            driving::PcRuntimeControlGlobals& globals = s.service.network_globals;
            driving::PcRuntimeTransitionFlags444530 flags{globals.first_transition, globals.second_transition};
            const OpenServices open(s);
            driving::object_runtime_transition_444530(object, flags, globals, frontend_handle_resolver(s),
                                                      open.context());
            store_transition_flags(s, flags, nullptr);
            count_owner_call(s, routine);
            break;
        }
        case 0x444650: {
            native_network_globals_in(s);
            driving::PcRuntimeControlGlobals& globals = s.service.network_globals;
            driving::PcRuntimeTransitionFlags444530 flags{globals.first_transition, globals.second_transition};
            const OpenServices open(s);
            // The loading request byte lies in the network play's memory,
            // beside the transition flags; without it there is none.
            const FrontendServiceCalls& net = frontend_service_calls();
            std::uint8_t loading = net.network_mapped() ? net.network_u8(kLoadingRequest) : 0;
            const driving::PcRuntimeLoadingServices444650 services{&s, add_loading_object};
            driving::object_runtime_second_overlay_444650(object, loading, flags, globals, frontend_handle_resolver(s),
                                                          open.context(), services);
            store_transition_flags(s, flags, &loading);
            count_owner_call(s, routine);
            break;
        }
        case 0x444840: {
            s.event.ui_reported = 0;
            FrontendUiResources ui = ui_resources(s);
            const driving::PcUiNotifyServices notify = native_state2_ui_services(s);
            const driving::PcUiResourceTickServices4659f0 tick = ui.ticks();
            const driving::PcRuntimeUiTickServices444840 services{&s, ui_open_state};
            driving::object_runtime_ui_tick_444840(object, frontend_handle_resolver(s), notify, tick, services);
            if (ui.error != 0) s.event.missing = ui.error;
            take_ui_report(s);
            count_owner_call(s, routine);
            break;
        }
        case 0x445810: {
            const OpenServices open(s);
            driving::PcRuntimeGate445810Inputs inputs;
            inputs.race_entry = loading_sprite(s);
            inputs.race_over = race_over(s);
            inputs.event_flags = s.event.input.buttons;
            inputs.event_code = s.event.mode_copy;
            inputs.open_code = s.event.variant_copy == 4 ? 1 : 0;
            driving::object_runtime_gate_445810(object, object, frontend_handle_resolver(s), inputs, open.context(), gate_services(s));
            count_owner_call(s, routine);
            break;
        }
        case 0x445A50:
            native_network_globals_in(s);
            run_message_queue(s, object);
            count_owner_call(s, routine);
            break;
        default: break;
    }
}

unsigned native_frontend_commands(NativeEventFunction36State& state, unsigned routine, Bytes object,
                                  unsigned long offset, const unsigned* args, unsigned long count) {
    using namespace VLR_UNITY_ID;
    if (offset > object.size) Bytes::out_of_view(offset, 0, object.size);
    if (object.data == nullptr && object.size != 0) Bytes::null_view();
    const Bytes block = object.sub(offset, object.size - offset);
    ++state.event.command_calls;
    FrontendUiResources ui = ui_resources(state);
    u32 result = 0;
    if (!ui.commands(routine, block, args, count, state.event.ui_globals, result)) {
        state.event.missing = ui.error != 0 ? ui.error : routine;
        return 0;
    }
    return result;
}

unsigned native_stage12_embedded_void(void* state, unsigned routine, Bytes object, unsigned long offset) {
    using namespace VLR_UNITY_ID;
    if (state == nullptr) return 0;
    return native_frontend_commands(as_state(state), routine, object, offset, nullptr, 0);
}

unsigned native_stage12_embedded_u32(void* state, unsigned routine, Bytes object, unsigned long offset,
                                     unsigned value) {
    using namespace VLR_UNITY_ID;
    if (state == nullptr) return 0;
    return native_frontend_commands(as_state(state), routine, object, offset, &value, 1);
}

}  // namespace velora::platform
