// The car select, transmission, music and showroom entries: each builds its
// screen's services record from the context for one slot call, runs the
// slot, and keeps the screen's refusal. A refusal keeps init, control and
// display from running until the next construct; destroy and suspend still
// run, so a failed screen can be taken down. A standard error from a screen
// is a failed slot like any other.
#include "frontend/frontend_screen_entries.h"

#include <bit>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>

#include "frontend/frontend_glue.h"
#include "frontend/frontend_screen_entry_routines.h"
#include "frontend/frontend_license_owners.h"
#include "frontend/frontend_music.h"
#include "frontend/frontend_showroom.h"
#include "frontend/frontend_transmission.h"
#include "frontend/frontend_unported_screens.h"
#include "frontend/frontend_vehicle_preview.h"
#include "frontend/frontend_window.h"
#include "runtime/event_control.h"
#include "runtime/float_transition.h"
#include "runtime/frontend_resources.h"
#include "runtime/module_entries.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"
#include "runtime/start_owned_call.h"

namespace velora::platform {

namespace {

using u32 = std::uint32_t;
namespace VLR_UNITY_ID {

// Each constructor address is passed in as the slot number, so it can never collide with the slots
// 0 to 16. Each refusal word is the fallback kept when a slot fails without naming a routine. It
// must not be zero, because zero in a refusal word means that nothing was refused.
constexpr u32 kCarSelectConstructor = 0x4C8DE0;
constexpr u32 kCarSelectRefusal = 0x4C9290;
constexpr u32 kTransmissionConstructor = 0x4DD410;
constexpr u32 kTransmissionRefusal = 0x4DD4A0;
constexpr u32 kMusicConstructor = 0x4C9A90;
constexpr u32 kMusicRefusal = 0x4C9C20;
constexpr u32 kShowroomConstructor = 0x4D4230;
constexpr u32 kShowroomRefusal = 0x4D5880;

// The window the vehicle menu suspends (0x48CA30) is at least this long.
constexpr std::uint64_t kMenuWindowBytes = 4784;
// The owner's word that is 2 while it shows its button hints.
constexpr std::size_t kOwnerHintWord = 536;

// Callbacks get the context as an untyped pointer, and this is where they turn it back. On null it
// throws a standard error, which run_slot turns into a failed slot when the callback runs inside a
// screen routine.
NativeRuntimeContext& context_of(void* user) {
    if (user == nullptr) throw std::invalid_argument("null screen entry context");
    return *static_cast<NativeRuntimeContext*>(user);
}

// Init, control and display do not run while a refusal is kept.
bool latched_out(unsigned slot, u32 refusal) { return refusal != 0 && slot != 0 && slot != 16; }

// Zero counts as empty, so a word that already holds 0x4C9290 stays 0x4C9290 whatever fails later.
void keep_first(u32& word, u32 value) {
    if (word == 0) word = value;
}

// The UI record of one slot call, as the other native screens get it.
FrontendUiResources slot_ui(NativeRuntimeContext& c) {
    // The record is returned by value and lives in the calling entry, so a pointer to it is good
    // only until that slot call returns. The sprites it points at belong to the context and
    // outlive it.
    FrontendUiResources ui;
    ui.sprites = &c.frontend.sprites;
    ui.error = 0;
    ui.owner = 0;
    ui.step = c.frontend.frame_seconds;
    ui.sound = FrontendSoundHook{c.session.effect.user, c.session.effect.play};
    return ui;
}

// The vehicle preview's services over the car select's loader and shown car.
FrontendVehiclePreviewServices preview_services(NativeRuntimeContext& c) {
    NativeCarSelectWords& w = c.screen_entries.car_select;
    FrontendVehiclePreviewServices p;
    // Both spans are views over the car select's own words, not copies. The showroom builds its
    // preview from them too, so the two screens work on the same loader and shown-car bytes.
    p.loader = driving::Bytes(w.loader.data(), w.loader.size());
    p.car = driving::Bytes(w.preview_display.data(), w.preview_display.size());
    // preview_call casts this pointer back to the context, so it must be the context and nothing
    // else.
    p.user = &c;
    p.call = preview_call;
    p.model_ready = resource_ready;
    // Starting from zero means that a nonzero fault read after the slot was set during this very
    // call.
    p.fault = 0;
    return p;
}

bool music_play(void* user, u32 stream, u32 music, u32 loop) {
    NativeRuntimeContext& c = context_of(user);
    NativeScreenEntriesState& e = c.screen_entries;
    // The count and the track are noted before the hook is tried, so they record requests,
    // including those the hook turns down.
    e.music_requests += 1;
    e.last_music_track = music;
    const NativeFrontendMusic& hook = c.session.music;
    // With no play hook the request counts as answered, so a host without music does not make the
    // screen fail.
    return hook.play == nullptr || hook.play(hook.user, stream, music, loop);
}

bool music_stop(void* user, u32 stream) {
    NativeRuntimeContext& c = context_of(user);
    // Counted in the same way as a play request: before the hook runs, and also when there is no
    // hook.
    c.screen_entries.music_stops += 1;
    const NativeFrontendMusic& hook = c.session.music;
    return hook.stop == nullptr || hook.stop(hook.user, stream);
}

// Gives the showroom's services a function of the expected type; addresses, arguments and answer
// pass through unchanged.
bool showroom_call(void* user, u32 x86, const u32* args, std::size_t count) {
    return showroom_external(user, x86, args, count);
}

// Maps a slot number to one of the screen's routines. The return value tells whether the slot
// worked, and `answer` is what the caller of the virtual sees. Apart from destroy, which falls
// back to suspend, a null routine is a failed slot.
template <class State, class Services>
bool run_slot_unguarded(const ScreenSlotRoutines<State, Services>& r, State& state, Services& services,
                        unsigned slot, u32 display_answer, u32& answer) {
    // Set before any routine runs, so suspend, destroy and an unknown slot leave a defined 0.
    answer = 0;
    switch (slot) {
    case 0:
        // A screen without its own destroy is taken down by its suspend; only when both are null
        // does slot 0 fail.
        if (r.destroy != nullptr) return r.destroy(state, services);
        return r.suspend != nullptr && r.suspend(state, services);
    case 4:
        // Init has no result of its own: the answer is 1 when it succeeds. The value is set ahead
        // of the call, so it means something only if the call returns true.
        answer = 1;
        return r.init != nullptr && r.init(state, services);
    case 8:
        // Control is the one routine that writes the answer itself.
        return r.control != nullptr && r.control(state, services, answer);
    case 12:
        // The car select passes 0 here and the showroom 1. The transmission and music entries
        // answer slot 12 themselves before they get this far.
        answer = display_answer;
        return r.display != nullptr && r.display(state, services);
    case 16:
        return r.suspend != nullptr && r.suspend(state, services);
    default:
        return false;  // no such slot: a refusal
    }
}

// A screen's standard error answers as a refusal of its slot.
template <class State, class Services>
bool run_slot(const ScreenSlotRoutines<State, Services>& r, State& state, Services& services, unsigned slot,
              u32 display_answer, u32& answer) {
    try {
        // Whatever the routine changed before it threw stays changed; nothing is rolled back. Only
        // errors derived from std::exception stop here, and others pass on to the caller.
        return run_slot_unguarded(r, state, services, slot, display_answer, answer);
    } catch (const std::exception&) {
        return false;
    }
}

// A construct that throws a standard error has not constructed the screen.
template <class Construct>
bool constructed(Construct construct) {
    try {
        // The constructor lambdas also test their routine for null, so a missing routine and a
        // throwing one give the same false.
        return construct();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace

// The braces fill each table in the order init, control, display, suspend, destroy. Swapping two
// entries with the same signature would compile and run the wrong routine.
NativeScreenEntryRoutines native_screen_entry_defaults() {
    NativeScreenEntryRoutines r;
    r.car_select_construct = frontend_vehicle_menu_construct_4c8de0;
    // The null destroy makes slot 0 use the suspend routine.
    r.car_select = {frontend_vehicle_menu_init_4c9010, frontend_vehicle_menu_control_4c9290,
                    frontend_vehicle_menu_display_4c8d70, frontend_vehicle_menu_suspend_4c8d90, nullptr};
    r.transmission_construct = frontend_transmission_construct_4dd410;
    // The null display is never reached, because the transmission entry answers slot 12 on its
    // own; the music table below relies on the same thing.
    r.transmission = {frontend_transmission_init_4dd250, frontend_transmission_control_4dd4a0, nullptr,
                      frontend_transmission_suspend_4dd2e0, nullptr};
    r.music_construct = frontend_music_construct_4c9a90;
    r.music = {frontend_music_init_4c9790, frontend_music_control_4c9c20, nullptr, frontend_music_suspend_4c9910,
               nullptr};
    r.showroom_construct = frontend_showroom_construct_4d4230;
    // The only table here with a destroy, so for the showroom slot 0 and slot 16 run different
    // routines.
    r.showroom = {frontend_showroom_init_4d4a30, frontend_showroom_control_4d5880, frontend_showroom_display_4d4350,
                  frontend_showroom_suspend_4d4b70, frontend_showroom_destroy_4d5760};
    return r;
}

// One table for the whole process, built on first use and handed out by reference. A routine
// replaced through it is used by later slot calls of every context.
NativeScreenEntryRoutines& native_screen_entry_routines() {
    static NativeScreenEntryRoutines routines = native_screen_entry_defaults();
    return routines;
}

// --- The car select ----------------------------------------------------------

std::uint32_t native_car_select_virtual(NativeRuntimeContext& context, unsigned slot) {
    using namespace VLR_UNITY_ID;
    const NativeScreenEntryRoutines& routines = native_screen_entry_routines();
    NativeCarSelectWords& w = context.screen_entries.car_select;
    FrontendCarSelect& menu = context.frontend.car_select;
    FrontendVehicleMenuServices services;
    services.user = &context;
    services.missing = 0;
    FrontendVehiclePreviewServices preview = preview_services(context);

    // The constructor is tested before the latch, since constructing again is the way out of a
    // kept refusal.
    if (slot == kCarSelectConstructor) {
        w.missing = 0;
        if (constructed([&] {
                return routines.car_select_construct != nullptr && routines.car_select_construct(menu, services);
            }))
            return 1;
        // The routine that was missing is reported, but w.missing stays 0, so a failed construct
        // does not block the later slots.
        if (services.missing != 0) context.frontend.event.missing = services.missing;
        return 0;
    }
    // Slots 0, 4, 8, 12 and 16 count in entries 0 to 4, so slot 12 adds to entry 3. A value such
    // as 6 or 20 is not counted. The count comes before the latch test and so includes calls that
    // the latch turns away.
    if (slot <= 16 && slot % 4 == 0) w.slot_calls[slot / 4] += 1;
    if (latched_out(slot, w.missing)) return 0;

    u32 answer = 0;
    // The car select has no destroy of its own: slot 0 suspends.
    const bool ok = run_slot(routines.car_select, menu, services, slot, 0, answer);
    // Stored before success is tested, so a failed control also replaces the previous result.
    if (slot == 8) w.result = answer;
    if (ok) return answer;
    // The car missing word keeps the first refusal: the car events write it
    // too, and a failing suspend must not replace what failed before it.
    const u32 refusal = preview.fault != 0 ? preview.fault : services.missing;
    keep_first(w.missing, refusal != 0 ? refusal : kCarSelectRefusal);
    // Reports the kept word and not the newest refusal: if init failed first and suspend fails
    // after it, the event still shows the cause from init.
    context.frontend.event.missing = w.missing;
    return 0;
}

// --- The transmission select ---------------------------------------------------

std::uint32_t native_transmission_virtual(NativeRuntimeContext& context, unsigned slot) {
    using namespace VLR_UNITY_ID;
    const NativeScreenEntryRoutines& routines = native_screen_entry_routines();
    NativeScreenEntriesState& e = context.screen_entries;
    NativeEventFunction36State& fe = context.frontend;
    FrontendTransmission& state = fe.transmission;
    if (slot == kTransmissionConstructor) {
        // Cleared before constructing, so a new construct lifts the latch even if it then fails.
        e.transmission_refusal = 0;
        return constructed([&] {
                   return routines.transmission_construct != nullptr &&
                          routines.transmission_construct(state, fe.screens.input_word);
               })
                   ? 1
                   : 0;
    }
    // Must stay ahead of the slot 12 answer below: a refused screen then answers 0 to display
    // instead of 1.
    if (latched_out(slot, e.transmission_refusal)) return 0;
    if (slot == 12) return 1;  // the transmission select draws nothing of its own

    FrontendUiResources ui = slot_ui(context);
    FrontendTransmissionServices services;
    services.ui = &ui;
    services.route = nullptr;
    // Taken afresh on each call and split into pointer and size, the form this services record
    // wants.
    const driving::Bytes owner = frontend_owner_bytes(fe);
    services.owner = owner.data;
    services.owner_size = owner.size;
    services.transitions = &fe.event.transition;
    services.input = fe.event.input;
    // The same word the constructor was given; the music select and showroom use it too, so the
    // last action carries over from one of these screens to the next.
    services.last_action = &fe.screens.input_word;
    services.leave_code = &e.transmission_leave;
    // Points straight at the context's bytes, so there is nothing to copy back after the slot,
    // unlike the music select's track byte.
    services.transmission = fe.g_830374.data();
    services.step = fe.frame_seconds;
    services.fault_out = 0;

    u32 answer = 0;
    const bool ok = run_slot(routines.transmission, state, services, slot, 1, answer);
    if (ok) return answer;
    // The fallback is needed for failures that name no routine, such as a caught exception or a
    // null routine, where fault_out is still 0.
    keep_first(e.transmission_refusal, services.fault_out != 0 ? services.fault_out : kTransmissionRefusal);
    fe.event.missing = e.transmission_refusal;
    return 0;
}

// --- The music select ------------------------------------------------------------

std::uint32_t native_music_virtual(NativeRuntimeContext& context, unsigned slot) {
    using namespace VLR_UNITY_ID;
    const NativeScreenEntryRoutines& routines = native_screen_entry_routines();
    NativeScreenEntriesState& e = context.screen_entries;
    NativeEventFunction36State& fe = context.frontend;
    FrontendMusic& state = fe.music;
    if (slot == kMusicConstructor) {
        // As with the transmission select, constructing is what lifts a kept refusal.
        e.music_refusal = 0;
        return constructed([&] {
                   return routines.music_construct != nullptr && routines.music_construct(state, fe.screens.input_word);
               })
                   ? 1
                   : 0;
    }
    if (latched_out(slot, e.music_refusal)) return 0;
    if (slot == 12) return 1;  // the music select draws nothing of its own

    FrontendUiResources ui = slot_ui(context);
    FrontendMusicServices services;
    services.ui = &ui;
    services.route = nullptr;
    const driving::Bytes owner = frontend_owner_bytes(fe);
    services.owner = owner.data;
    services.owner_size = owner.size;
    services.notify = &fe.event.ui_globals;
    services.licence = fe.profiles.active.data();
    services.input = fe.event.input;
    services.last_action = &fe.screens.input_word;
    // The chosen track's byte is the game's 0x830364.
    e.music_selection[music_selection::kChosen] = fe.g_830364[0];
    // The selection bytes live in the context between calls. Only the chosen-track byte is
    // refreshed from outside before each slot.
    services.selection = e.music_selection.data();
    // Passed by address, so changes to the seed last beyond this slot call.
    services.seed = &fe.random_seed;
    // Reduces one bit of the second input word to 0 or 1: 0x30 has the bit and gives 1, 0x20 lacks
    // it and gives 0.
    services.random = (fe.event.input.second & 0x10) != 0 ? 1 : 0;
    services.step = fe.frame_seconds;
    services.hooks = FrontendMusicHooks{&context, music_play, music_stop};
    services.fault_out = 0;

    u32 answer = 0;
    const bool ok = run_slot(routines.music, state, services, slot, 1, answer);
    // Runs before the success test, so the two copies of the chosen track agree after a failed
    // slot as well.
    fe.g_830364[0] = e.music_selection[music_selection::kChosen];
    if (ok) return answer;
    keep_first(e.music_refusal, services.fault_out != 0 ? services.fault_out : kMusicRefusal);
    fe.event.missing = e.music_refusal;
    return 0;
}

// --- The showroom ------------------------------------------------------------------

std::uint32_t native_showroom_virtual(NativeRuntimeContext& context, unsigned slot) {
    using namespace VLR_UNITY_ID;
    const NativeScreenEntryRoutines& routines = native_screen_entry_routines();
    NativeScreenEntriesState& e = context.screen_entries;
    NativeEventFunction36State& fe = context.frontend;
    FrontendShowroom& state = fe.showroom;
    const FrontendTextTable* texts = context.session.text_table;
    // Tested before the constructor, so without its resources the showroom cannot be constructed
    // either. Nothing can be up at that point, which is why destroy and suspend answer 1.
    if (e.showroom_attached != 1 || fe.font_pack == nullptr || texts == nullptr)
        return slot == 0 || slot == 16 ? 1 : 0;
    if (!state.ui) {
        if (e.showroom_source == nullptr) {
            driving::service_hole("native_showroom_virtual", "sr.ui");
            return 0;
        }
        // Unlike the other screens' record, this one is created once and kept with the showroom's
        // state across slot calls.
        state.ui = std::make_shared<FrontendUiResources>();
        state.ui->sprites = e.showroom_source;
    }
    if (slot == kShowroomConstructor) {
        // A failed construct latches nothing: the screen is then one that
        // was never constructed.
        e.showroom_refusal = 0;
        return constructed([&] {
                   return routines.showroom_construct != nullptr &&
                          routines.showroom_construct(state, e.showroom_source, fe.screens.input_word);
               })
                   ? 1
                   : 0;
    }
    if (latched_out(slot, e.showroom_refusal)) return 0;
    // Before a successful construct there is nothing to take down, so destroy and suspend answer
    // 1. The others answer 0 without latching a refusal.
    if (state.constructed == 0) return slot == 0 || slot == 16 ? 1 : 0;

    // The record outlives the call, so the frame step, owner and sound hook have to be renewed
    // each time.
    state.ui->step = fe.frame_seconds;
    state.ui->owner = 0;
    state.ui->sound = FrontendSoundHook{context.session.effect.user, context.session.effect.play};
    FrontendVehiclePreviewServices preview = preview_services(context);
    // The prices and showroom word are the race end's; without it the
    // showroom refuses what needs them.
    const NativeModuleEntries& modules = native_module_entries();
    // The module entry is tested before it is called; without it the pointer is null.
    const std::array<std::uint32_t, 207>* prices =
        native_module_entry(modules.race_end_prices, "race_end_prices") ? modules.race_end_prices(context) : nullptr;
    std::uint32_t* showroom_word = native_module_entry(modules.race_end_showroom_word, "race_end_showroom_word")
                                       ? modules.race_end_showroom_word(context)
                                       : nullptr;
    FrontendShowroomServices services;
    services.route = nullptr;
    const driving::Bytes owner = frontend_owner_bytes(fe);
    services.owner = owner.data;
    services.owner_size = owner.size;
    services.notify = &fe.event.ui_globals;
    services.licence = driving::Bytes(fe.profiles.active.data(), fe.profiles.active.size());
    services.input = fe.event.input;
    services.last_action = &fe.screens.input_word;
    services.fonts = fe.font_pack;
    services.texts = texts;
    services.prices = prices;
    services.preview = &preview;
    // The module holds the word unsigned and the screen takes it signed. C++ allows access through
    // the signed form of the same type, and the pointer stays null when the module has no such
    // entry.
    services.preview_shown = reinterpret_cast<std::int32_t*>(showroom_word);
    services.step = fe.frame_seconds;
    services.window_step = fe.frame_seconds;
    // An owner shorter than 540 bytes (536 + 4) does not hold the word; it is then taken as 0,
    // which is not the 2 that means hints are shown.
    services.window_word = owner.fits(kOwnerHintWord, 4) ? owner.u32(kOwnerHintWord) : 0;
    services.external = FrontendShowroomExternal{&context, showroom_call};
    services.fault_out = 0;

    u32 answer = 0;
    const bool ok = run_slot(routines.showroom, state, services, slot, 1, answer);
    if (ok) return slot == 0 ? 0 : answer;
    const u32 refusal = preview.fault != 0 ? preview.fault : services.fault_out;
    // The preview's fault is taken first, then the showroom's own, then the fixed word. None of
    // them replaces a refusal that is already kept.
    keep_first(e.showroom_refusal, refusal != 0 ? refusal : kShowroomRefusal);
    fe.event.missing = e.showroom_refusal;
    return 0;
}

// --- External calls ------------------------------------------------------------------

bool menu_external(void* user, std::uint32_t x86, const std::uint32_t* args, std::size_t count,
                   driving::Bytes view) {
    using namespace VLR_UNITY_ID;
    NativeRuntimeContext& c = context_of(user);
    driving::PcFloatTransitionGlobals& transition = c.frontend.event.transition;
    switch (x86) {
    case 0x48B130:
    case 0x48B150:
    case 0x48B190:
    {
        std::uint32_t result = 0;
        // Only success is passed on; the routine's result word is dropped.
        return native_start_owned_call(c, x86, args, count, result);
    }
    case 0x48CA30:
        // The length is required before the window is touched, so the suspend works only on a view
        // of at least 4,784 bytes.
        view.require(kMenuWindowBytes);
        frontend_window_suspend_48ca30(view);
        return count == 0;
    case 0x4C50D0:
        driving::transition_global_set_active_4c50d0(transition);
        return count == 0;
    case 0x4C50F0:
        // Count and pointer are tested before args[0] is read, and a badly formed call leaves the
        // transition as it was.
        if (count != 1 || args == nullptr) return false;
        // Arguments travel as raw 32-bit words, so the float's bits are reinterpreted: 0x3F800000
        // becomes 1.0. A plain conversion would give 1065353216.0.
        driving::transition_global_set_primary_4c50f0(transition, std::bit_cast<float>(args[0]));
        return true;
    case 0x4C5100:
        if (count != 1 || args == nullptr) return false;
        driving::transition_global_set_secondary_4c5100(transition, std::bit_cast<float>(args[0]));
        return true;
    case 0x4C5110:
        driving::transition_global_clear_active_4c5110(transition);
        return count == 0;
    default:
        // An address not listed here is refused, so a newly needed routine has to be added as a
        // case.
        return false;
    }
}

bool showroom_external(void* user, std::uint32_t x86, const std::uint32_t* args, std::size_t count) {
    using namespace VLR_UNITY_ID;
    NativeRuntimeContext& c = context_of(user);
    switch (x86) {
    case 0x4C50D0:
    case 0x4C50F0:
    case 0x4C5100:
    case 0x4C5110:
        // These four cases never look at the view, so an empty one is enough.
        return menu_external(user, x86, args, count, driving::Bytes{});
    case 0x42E020:
        // Nothing is carried out for this routine beyond the count; three arguments make it
        // answered.
        c.screen_entries.showroom_counted += 1;
        return count == 3;
    case 0x401000:
        if (count != 3 || args == nullptr) return false;
        // The words are stream, music and loop, in that order.
        return music_play(user, args[0], args[1], args[2]);
    case 0x401030:
        if (count != 1 || args == nullptr) return false;
        return music_stop(user, args[0]);
    case 0x416420: {
        // Tested before the save, so a call with stray arguments writes nothing.
        if (count != 0) return false;
        FrontendLicenseOwners* owners = c.session.license_owners;
        // Without licence owners there is nothing to save and the call counts as answered;
        // otherwise a failed save is passed on as a refusal.
        return owners == nullptr || owners->save_active();
    }
    default:
        return false;
    }
}

bool preview_call(void* user, std::uint32_t x86, const std::uint32_t* args, std::size_t count) {
    using namespace VLR_UNITY_ID;
    NativeRuntimeContext& c = context_of(user);
    NativeCarSelectWords& w = c.screen_entries.car_select;
    // Both flags include the null test, so the cases below may read args[0], or args[0] and
    // args[1], once their flag holds.
    const bool one = count == 1 && args != nullptr;
    const bool two = count == 2 && args != nullptr;
    switch (x86) {
    case 0x40EC60:
        if (!one) return false;
        // Only remembered in the car select's words; preview_b below is kept in the same way.
        w.preview_a = args[0];
        return true;
    case 0x440110:
        if (!two) return false;
        // Works on the context's own event list, the same one the two close routines below act on.
        driving::event_setup_440110(c.events, args[0], args[1], c.event_descriptors, c.routine_descriptors);
        return true;
    case 0x4401D0:
        if (!one) return false;
        driving::event_close_4401d0(c.events, args[0]);
        return true;
    case 0x440330:
        if (!two) return false;
        driving::event_close_serial_440330(c.events, args[0], args[1]);
        return true;
    case 0x44A1A0:
    case 0x44C3D0:
    case 0x4F2210:
        // These three have no effect here except this shared count, which does not tell them
        // apart.
        c.screen_entries.preview_counted += 1;
        return count == 0;
    case 0x49A650:
    case 0x44C0D0:
        // Answered without any effect or count, provided no arguments come with the call.
        return count == 0;
    case 0x44C0A0:
        if (!one) return false;
        w.preview_b = args[0];
        return true;
    default:
        return false;
    }
}

}  // namespace velora::platform
