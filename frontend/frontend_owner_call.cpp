// The game routines that code outside the native frontend (the network
// play's translated and native routines, the title pause service) calls on
// the frontend owner object, on UI resource records in the network play's
// memory and on the text and sprite layer, answered by x86 address.
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/frontend_base.h"
#include "frontend/frontend_glue.h"
#include "frontend/frontend_screen_lists.h"
#include "frontend/frontend_sprite_calls.h"
#include "frontend/frontend_stack_services.h"
#include "frontend/frontend_text.h"
#include "frontend/frontend_title_widgets.h"
#include "frontend/frontend_ui_resources.h"
#include "runtime/display_rate.h"
#include "runtime/event_control.h"
#include "runtime/float_transition.h"
#include "runtime/native_runtime_context.h"
#include "runtime/object_lifecycle.h"
#include "runtime/object_states.h"

namespace velora::platform {
namespace {

using driving::Bytes;
using u32 = std::uint32_t;
using State = NativeEventFunction36State;
namespace VLR_UNITY_ID {
namespace ol = driving::owner_layout;

constexpr u32 kNoClass = driving::kNoClass;
constexpr u32 kResourceFirst = 0x465160;
// The last address is itself a resource routine: the dispatcher's test includes both ends.
constexpr u32 kResourceLast = 0x4659F0;
constexpr u32 kResourceTint = 0x465770;
constexpr u32 kBaseSize = 52;
// The embedded slots block with the rest of the owner's page after it.
constexpr std::size_t kSlotsWindow = kFrontendOwnerPage - ol::kSlots;

const FrontendServiceCalls& calls() { return frontend_service_calls(); }

// The sub call is made only for its bounds check, since indexing data has none. The result is a
// reference, so callers also write through it.
std::uint8_t& byte_at(Bytes owner, std::size_t offset) {
    (void)owner.sub(offset, 1);
    return owner.data[offset];
}

// The class of the overlay screen when one is up, else 83.
u32 overlay_class(State& s, Bytes owner) {
    const u32 handle = owner.u32(ol::kOverlay);
    // The handle and the up byte are separate fields and both must be set: a handle whose byte is
    // 0 counts as no overlay.
    if (handle == 0 || byte_at(owner, ol::kOverlayUp) == 0) return kNoClass;
    return frontend_handle_class(s, handle);
}

void drop_overlay(State& s, Bytes owner) {
    const u32 handle = owner.u32(ol::kOverlay);
    // The release runs while the owner still holds the handle. Both fields are cleared afterwards,
    // even when there was no handle, so overlay_class then answers kNoClass.
    if (handle != 0) native_frontend_release_441200(&s, handle);
    owner.put32(ol::kOverlay, 0);
    byte_at(owner, ol::kOverlayUp) = 0;
}

// The answer's low byte is the success flag, which show_class tests; rebuild_stack ignores it.
u32 init_slot(State& s, u32 handle) { return calls().handle_virtual(&s, handle, screen_slot::kInit); }

// Pushes the state-pair stack (the new level takes the old top's flags)
// and runs the block's push through the command step; at depth 32 nothing
// happens and the answer is 1.
unsigned push_pair(State& s, Bytes owner) {
    // Starts at 1 because the callback, the only place that changes it, isn't run when the stack
    // is full.
    unsigned answer = 1;
    struct Step {
        State* state;
        unsigned* answer;
    } step{&s, &answer};
    driving::PcObjectChildServices services;
    services.user = &step;
    services.call_void = [](void* user, u32 routine, u32 offset) {
        auto& st = *static_cast<Step*>(user);
        unsigned result = 0;
        *st.answer = frontend_command_step(*st.state, routine, offset, nullptr, 0, result);
    };
    driving::object_push_byte_state_440e10(owner, services);
    return answer;
}

// Pops the state-pair stack and lowers the embedded slots block's level.
void pop_pair(Bytes owner) {
    driving::PcObjectChildServices services;
    services.user = &owner;
    services.call_void = [](void* user, u32, u32 offset) {
        const Bytes& o = *static_cast<Bytes*>(user);
        // The window's length fits a block that starts at ol::kSlots: from there it ends exactly
        // at the end of the owner's page.
        driving::runtime_child_counter_dec_4464f0(o.sub(offset, kSlotsWindow));
    };
    driving::object_pop_byte_state_440e60(owner, services);
}

// Levels count from 1: at depth 0 the handle goes to kStack + 4 and the depth becomes 1, so the
// top is read at kStack + 4 * depth. The state pair is not touched; the caller stores it
// separately.
void push_handle(Bytes owner, u32 handle) {
    const std::int32_t depth = owner.i32(ol::kStackDepth);
    if (depth < 0 || depth >= kStackLevels) throw std::out_of_range("frontend stack full");
    owner.put32(ol::kStack + 4 + 4 * static_cast<std::size_t>(depth), handle);
    owner.puti(ol::kStackDepth, depth + 1);
}

void keep_snapshot(State& s, Bytes owner) {
    (void)owner.sub(ol::kStateTable, ol::kFlags - ol::kStateTable);
    // Byte 0 of the snapshot stands for owner offset 4, hence the 4 taken off the destination. The
    // sub call before it checks the source range, which memcpy would not.
    std::memcpy(s.service.runtime_snapshot.data() + (ol::kStateTable - 4), owner.data + ol::kStateTable,
                ol::kFlags - ol::kStateTable);
}

void mark_rebuilt(Bytes owner) {
    // Clears bits 2 to 4 and sets bit 2 again, leaving the rest alone: 0x1B becomes 0x07.
    owner.put32(ol::kFlags, (owner.u32(ol::kFlags) & ~0x1Cu) | 4u);
    owner.put32(ol::kCommit, 1);
}

// x86 0x4440F0: a listed screen of the class, or the class's screen made
// the only entry of the callback list.
unsigned show_class(State& s, Bytes owner, u32 cls, u32& out) {
    const std::int32_t listed = owner.i32(ol::kListCount);
    if (listed != 0) {
        // The count comes from the owner's bytes, so it is bounded before it is used to index the
        // list.
        if (listed < 0 || listed > 32) throw std::out_of_range("frontend callback list count");
        for (std::int32_t i = 0; i < listed; ++i)
            if (frontend_handle_class(s, owner.u32(ol::kList + 4 * static_cast<std::size_t>(i))) == cls) return 1;
        // Only an empty list can take a new screen here. A filled list without the class fails the
        // call and records this routine's address.
        s.service.stack_missing = 0x4440F0;
        return 0;
    }
    const u32 handle = frontend_create_screen(s, cls);
    if (handle == 0) return 1;
    // The screen is listed before its init runs, so code called from init can already find it. If
    // init refuses, the lines below suspend and release it, then empty the list again.
    owner.put32(ol::kList, handle);
    owner.puti(ol::kListCount, 1);
    if ((init_slot(s, handle) & 0xFF) != 0) {
        out = handle;
        return 1;
    }
    calls().handle_virtual(&s, handle, screen_slot::kSuspend);
    native_frontend_release_441200(&s, handle);
    owner.put32(ol::kList, 0);
    owner.puti(ol::kListCount, 0);
    return 1;
}

// x86 0x444B20: the owner's stack built again from the welcome screens.
unsigned rebuild_stack(State& s, Bytes owner, bool keep_top, bool refresh, bool drop_overlay_up) {
    const std::int32_t depth = owner.i32(ol::kStackDepth);
    if (depth > kStackLevels) return 0;
    // A lambda, so the class word is read at the moment the last screen is chosen, after any
    // releases: 0 gives 8, anything else 7.
    const auto last_class = [&] { return owner.u32(ol::kClass) == 0 ? 8u : 7u; };
    if (depth == 0 && refresh) {
        if (drop_overlay_up && byte_at(owner, ol::kOverlayUp) != 0) {
            drop_overlay(s, owner);
            driving::object_transition_latch_441130(owner);
        }
        // The whole table is reset first so that no class from a deeper, older stack survives.
        // With class word 0 and keep_top false it ends as 0, 1, 6, 8 and then kNoClass throughout.
        for (std::size_t i = 0; i < ol::kStateTableCount; ++i) owner.put32(ol::kStateTable + 4 * i, kNoClass);
        owner.put32(ol::kStateTable, 0);
        owner.put32(ol::kStateTable + 4, 1);
        owner.put32(ol::kStateTable + 8, 6);
        if (!keep_top) owner.put32(ol::kStateTable + 12, last_class());
        mark_rebuilt(owner);
        keep_snapshot(s, owner);
        // This route returns without pushing a state pair, unlike the one below.
        return 1;
    }
    // Runs from the top down and lowers the depth only after each release, so a screen is still
    // counted while it is being released. From a positive depth this ends at 0, and the new
    // screens start again at level 1.
    for (std::int32_t level = depth; level > 0; --level) {
        const u32 top = owner.u32(ol::kStack + 4 * static_cast<std::size_t>(level));
        // The release pops the screen's state-pair level itself: one level
        // per released screen.
        if (top != 0) native_frontend_release_441200(&s, top);
        owner.puti(ol::kStackDepth, level - 1);
    }
    if (drop_overlay_up && byte_at(owner, ol::kOverlayUp) != 0) {
        drop_overlay(s, owner);
        driving::object_transition_latch_441130(owner);
    }
    const auto push_class = [&](u32 cls, std::uint8_t flag) {
        // A creation that gives handle 0 still takes a level, which keeps the depth and the flag
        // pairs in step. That is why the top is tested for 0 further down.
        push_handle(owner, frontend_create_screen(s, cls));
        driving::object_store_depth_pair_442f20(owner, flag, flag);
    };
    // The bottom screen gets flag 0 and those above it flag 1, in both bytes of the pair.
    push_class(0, 0);
    push_class(1, 1);
    push_class(6, 1);
    // Flags and commit word are set before the optional fourth screen is created and before the
    // snapshot is taken.
    mark_rebuilt(owner);
    if (!keep_top) push_class(last_class(), 1);
    if (refresh) {
        driving::PcObjectStateServices states;
        states.user = &s;
        states.call_u32 = [](void* user, u32 routine, u32 handle) {
            return native_state2_runtime_u32(user, routine, handle);
        };
        // The refresh asks for each handle's class through the callback, so it has to follow the
        // pushes. The snapshot then copies the refreshed table.
        driving::object_refresh_state_table_442e70(owner, states);
        keep_snapshot(s, owner);
    } else if (const u32 top = owner.u32(ol::kStack + 4 * static_cast<std::size_t>(owner.i32(ol::kStackDepth)));
               top != 0) {
        // A last root screen the factory could not make leaves no screen
        // on top, so there is nothing to initialise and no header to open.
        init_slot(s, top);
        const u32 cls = frontend_handle_class(s, top);
        frontend_store_header(s, cls);
        native_frontend_stack(s).event(&s, 0x4447D0, cls);
    }
    // The depth is read as a signed byte. From 32 upward the push is skipped and the call still
    // counts as served.
    if (static_cast<std::int8_t>(byte_at(owner, ol::kPairDepth)) > 31) return 1;
    return push_pair(s, owner);
}

// --- The UI resource methods -----------------------------------------------------

bool effect_play(void* user, u32 sound) {
    // The user pointer must be the session's effect record, as both callers set it. Without a play
    // function the sound is refused.
    const auto& effect = *static_cast<const NativeFrontendEffect*>(user);
    return effect.play != nullptr && effect.play(effect.user, sound);
}

// self is a guest address; network_view turns it into a host pointer for a whole record, and a
// null view fails the call. out is written only on full success.
unsigned resource_call(NativeRuntimeContext& c, u32 routine, u32 self, const u32* args, unsigned long count,
                       u32& out) {
    State& s = c.frontend;
    std::uint8_t* view = calls().network_view(self, driving::ui_record::kSize);
    if (view == nullptr) return 0;
    // 0x465770: the sprite's colour; a handle outside the sprites changes nothing.
    if (routine == kResourceTint) {
        if (count >= 1) {
            const u32 handle = Bytes(view, driving::ui_record::kSize).u32(driving::ui_record::kHandle);
            // The bound is tested before get, so a record that holds no valid sprite handle is
            // passed over and the call still answers 1.
            if (handle < FrontendSprites::kSlots) s.sprites.get(handle)->colour = args[0];
        }
        return 1;
    }
    if (routine == kResourceFirst) return title_ui_resource_construct_465160(view, driving::ui_record::kSize) ? 1 : 0;
    // Built afresh for each call, so an error latched in it belongs to this call alone.
    FrontendUiResources ui;
    ui.sprites = &s.sprites;
    ui.step = s.frame_seconds;
    if (c.session.effect.play != nullptr) ui.sound = {&c.session.effect, effect_play};
    u32 result = 0;
    const bool served = ui.call(routine, Bytes(view, driving::ui_record::kSize), args, count, result);
    if (!served || ui.error != 0) {
        // A latched error takes priority over the routine's own address, so the event names the
        // more specific cause.
        s.event.missing = ui.error != 0 ? ui.error : routine;
        return 0;
    }
    out = result;
    return 1;
}

// --- The owner routines -----------------------------------------------------------

bool net_screens_trace() { return frontend_owner_trace().screens; }

unsigned base_call(NativeRuntimeContext& c, u32 routine, u32 self, const u32* args, unsigned long count, u32& out) {
    State& s = c.frontend;
    std::uint8_t* view = calls().network_view(self, kBaseSize);
    if (view == nullptr) return 0;
    // 0x48F4D0: the base destructor; the record is a bare base again.
    if (routine == 0x48F4D0) {
        // Only the vtable word is put back; the other fields keep their values.
        Bytes(view, kBaseSize).put32(frontend_base::kVtable, frontend_base::kBaseVtable);
        return 1;
    }
    if (routine == 0x48F480) return title_base_construct_48f480(view, kBaseSize, s.screens.input_word) ? 1 : 0;
    FrontendUiResources ui;
    ui.sprites = &s.sprites;
    ui.step = s.frame_seconds;
    if (c.session.effect.play != nullptr) ui.sound = {&c.session.effect, effect_play};
    // Joins the UI services and the owner's bytes, since the feedback callback takes a single user
    // pointer.
    FrontendUiFeedback feedback{&ui, frontend_owner_bytes(s)};
    // out takes this value even when the input call fails, so a caller sees kNoAction and not the
    // 0 set at entry.
    u32 action = kNoAction;
    const std::int32_t argument = count >= 1 ? static_cast<std::int32_t>(args[0]) : 0;
    const bool ok = frontend_input_action_48f5f0(view, kBaseSize, s.event.input, argument, s.screens.input_word,
                                                 &feedback, frontend_ui_input_feedback, action);
    out = action;
    if (net_screens_trace() && action != kNoAction)
        std::printf("[screen] input %08X action %u ok %d\n", self, action, ok ? 1 : 0);
    return ok ? 1 : 0;
}

// The return value says only whether the routine is known here; answer says whether it worked. A
// known routine with too few arguments returns true with answer 0, which stops the dispatcher from
// trying the text layer.
bool owner_call(NativeRuntimeContext& c, u32 routine, const u32* args, unsigned long count, u32& out,
                unsigned& answer) {
    State& s = c.frontend;
    const Bytes owner = frontend_owner_bytes(s);
    answer = 1;
    // Clears answer itself, so a case that lacks arguments can simply return true.
    const auto needs = [&](unsigned long n) {
        if (count >= n) return true;
        answer = 0;
        return false;
    };
    switch (routine) {
    case 0x43FA00:
        out = enhancements::display_frames() ? c.words.word_43fa00 : 1;
        return true;
    case 0x440E00:
        if (needs(1)) driving::object_set_field8_440e00(owner, args[0]);
        return true;
    case 0x440E10:
        answer = push_pair(s, owner);
        return true;
    case 0x440E60:
        pop_pair(owner);
        return true;
    case 0x440F70:
        if (needs(3))
            driving::object_transition_config_440f70(owner, static_cast<std::uint8_t>(args[0]), args[1], args[2],
                                                     s.event.transition);
        return true;
    case 0x441130:
        driving::object_transition_latch_441130(owner);
        return true;
    case 0x441260: {
        // Runs before the readiness test because that test is handed s.service.network_globals.
        native_network_globals_in(s);
        driving::PcRuntimeControlServices services;
        services.user = &s;
        services.call_u32 = [](void* user, u32 r, u32 handle) { return native_state2_runtime_u32(user, r, handle); };
        services.call_bool_pair = [](void* user, u32 r, u32 a, u32) {
            return native_state2_network_query(user, r, a) != 0;
        };
        out = driving::runtime_ready_441260(owner, s.service.network_globals, services) ? 1 : 0;
        return true;
    }
    case 0x4412C0:
        out = overlay_class(s, owner);
        return true;
    case 0x4412F0:
        // The raw byte is passed on, not reduced to 0 or 1.
        out = byte_at(owner, ol::kOverlayUp);
        return true;
    case 0x441300:
        if (!needs(1)) return true;
        // kNoClass as the argument matches whatever is up, and also matches when nothing is, so
        // out is 1 even with no overlay to drop. Another class drops the overlay only if it is the
        // one showing; otherwise out stays 0 and the overlay stays up.
        if (args[0] == kNoClass || overlay_class(s, owner) == args[0]) {
            if (byte_at(owner, ol::kOverlayUp) != 0) drop_overlay(s, owner);
            out = 1;
        }
        return true;
    case 0x442EC0:
    case 0x443040: {
        driving::PcObjectStateServices states;
        states.user = &s;
        states.call_u32 = [](void* user, u32 r, u32 handle) { return native_state2_runtime_u32(user, r, handle); };
        out = routine == 0x442EC0 ? driving::object_query_previous_state_442ec0(owner, states)
                                  : driving::object_query_last_state_443040(owner, states);
        return true;
    }
    case 0x442EF0: {
        const std::int32_t depth = owner.i32(ol::kStackDepth);
        // A depth equal to kStackLevels is valid here, as levels count from 1, though push_handle
        // refuses to go beyond it. Depth 0 answers kNoClass without reading the stack.
        if (depth < 0 || depth > kStackLevels) throw std::out_of_range("frontend stack depth outside 0..128");
        out = depth == 0 ? kNoClass
                         : frontend_handle_class(s, owner.u32(ol::kStack + 4 * static_cast<std::size_t>(depth)));
        return true;
    }
    case 0x442F20:
        if (needs(2))
            driving::object_store_depth_pair_442f20(owner, static_cast<std::uint8_t>(args[0]),
                                                    static_cast<std::uint8_t>(args[1]));
        return true;
    case 0x4440F0:
        if (needs(1)) answer = show_class(s, owner, args[0], out);
        return true;
    case 0x444780:
        if (needs(1)) frontend_open_overlay(s, owner, args[0]);
        return true;
    case 0x444B20:
        // Only the low byte of each flag counts: 0x100 is false and 0x101 true.
        if (needs(3))
            answer = rebuild_stack(s, owner, (args[0] & 0xFF) != 0, (args[1] & 0xFF) != 0, (args[2] & 0xFF) != 0);
        return true;
    case 0x4459F0:
        if (!needs(1)) return true;
        // The flag decides whether 46 becomes a new stack level, with the push's result in out, or
        // the overlay, with out left at 0.
        if ((args[0] & 0xFF) != 0)
            out = frontend_push_444fe0(owner, 46, native_frontend_stack(s));
        else
            frontend_open_overlay(s, owner, 46);
        return true;
    default:
        return false;
    }
}

// --- The text and sprite layer ------------------------------------------------------

// Toward zero into 32 bits; the integer indefinite for NaN and values out
// of range, as the game's conversion gives.
std::int32_t truncate32(float v) {
    // The negated comparison also catches NaN, for which every ordered comparison is false. 319.9
    // gives 319 and -2.7 gives -2.
    if (!(std::fabs(v) < 2147483648.0f)) return static_cast<std::int32_t>(0x80000000u);
    return static_cast<std::int32_t>(std::trunc(v));
}

FrontendTextStyle current_style(const NativeFrontendServiceWords& w) {
    FrontendTextStyle style;
    style.scale_x = w.text_scale[0];
    style.scale_y = w.text_scale[1];
    style.colour = w.text_colour;
    style.mode = w.text_mode;
    return style;
}

const FrontendFont* current_font(State& s) {
    // Valid font indices are 0 to 9. Callers treat null as a failed call.
    if (s.font_pack == nullptr || s.service.font > 9) return nullptr;
    return &s.font_pack->fonts[s.service.font];
}

unsigned draw_text(NativeRuntimeContext& c, const u32* args, unsigned long count) {
    State& s = c.frontend;
    const FrontendFont* font = current_font(s);
    if (font == nullptr) return 0;
    // args[0] is the format and the rest its values. The caller has checked that there is at least
    // one argument; with none, count - 1 would wrap to a huge number.
    const std::string text = calls().network_format(args[0], args + 1, count - 1);
    NativeFrontendServiceWords& w = s.service;
    // Tested before the counter goes up, so the first call is printed, then every 200th after it.
    if (frontend_owner_trace().text && w.text_draw_calls % 200 == 0)
        std::printf("[nettext] '%s' at %d,%d colour %08X mode %u clip %d..%d scale %.2f\n", text.c_str(),
                    static_cast<std::int16_t>(w.cursor_x), static_cast<std::int16_t>(w.cursor_y), w.text_colour,
                    w.text_mode, w.clip_start, w.clip_end, static_cast<double>(w.text_scale[0]));
    ++w.text_draw_calls;
    FrontendTextCursor cursor;
    // The stored words are widened as signed 16-bit values, so 0xFFF6 becomes -10 and text can
    // start left of the screen. The cursor is a local copy and its final position is not written
    // back.
    cursor.line_x = static_cast<std::int16_t>(w.cursor_line_x);
    cursor.x = static_cast<std::int16_t>(w.cursor_x);
    cursor.y = static_cast<std::int16_t>(w.cursor_y);
    // The network screens print peers' names through here: a byte the font
    // lacks draws nothing, and the rest is drawn.
    frontend_text_draw_shown(*font, w.font, current_style(w), cursor, text, w.clip_start, w.clip_end,
                             native_frontend_lists(c).glyphs);
    // Set for any draw that had a font, even if the text was empty or fully clipped.
    w.text_drawn = 1;
    return 1;
}

// Keeps the same contract as owner_call: the return value means the routine is known, answer means
// it worked.
bool text_call(NativeRuntimeContext& c, u32 routine, const u32* args, unsigned long count, u32& out,
               unsigned& answer) {
    State& s = c.frontend;
    NativeFrontendServiceWords& w = s.service;
    answer = 1;
    const auto needs = [&](unsigned long n) {
        if (count >= n) return true;
        answer = 0;
        return false;
    };
    switch (routine) {
    case 0x4249F0:
        if (!needs(1)) return true;
        answer = c.session.effect.play != nullptr && c.session.effect.play(c.session.effect.user, args[0]) ? 1 : 0;
        return true;
    case 0x4294C0: {
        if (!needs(3)) return true;
        FrontendSpriteTiming timing{0, 0, 640.0f, 480.0f, 0};
        // A failed lookup is still a served call: out is 0xFFFFFFFF and neither target address is
        // written.
        if (!s.sprites.bank_scene(args[0], timing)) {
            out = 0xFFFFFFFF;
            return true;
        }
        // The size is cut to a whole number before halving, so a width of 641.9 gives 320.5. The
        // result is written as the bits of a float.
        calls().network_put32(args[1], std::bit_cast<u32>(static_cast<float>(truncate32(timing.width)) * 0.5f));
        calls().network_put32(args[2], std::bit_cast<u32>(static_cast<float>(truncate32(timing.height)) * 0.5f));
        return true;
    }
    case 0x429810:
        if (needs(1)) w.sprite_pause = args[0];
        return true;
    case 0x42C360:
        if (needs(1)) w.text_ready = args[0];
        return true;
    case 0x42C370: {
        if (!needs(1)) return true;
        const FrontendFont* font = current_font(s);
        // Without a usable font the call fails, so a width of 0 is never mistaken for a
        // measurement.
        if (font == nullptr) {
            answer = 0;
            return true;
        }
        out = static_cast<u32>(
            frontend_text_width_42c480(*font, current_style(w), calls().network_string(args[0]), 0.3f));
        return true;
    }
    case 0x42C820:
        if (!needs(2)) return true;
        w.clip_start = static_cast<std::int32_t>(args[0]);
        w.clip_end = static_cast<std::int32_t>(args[1]);
        return true;
    case 0x42C840:
        w.clip_start = 0;
        w.clip_end = 640;
        return true;
    case 0x42CA60:
        if (!needs(1)) return true;
        // A bad index or an absent font pack is refused before any word changes. A valid choice
        // also resets scale and colour, so those must be set after the font; mode and clip range
        // are kept.
        if (args[0] > 9 || s.font_pack == nullptr) {
            answer = 0;
            return true;
        }
        w.font = args[0];
        w.text_scale[0] = 1.0f;
        w.text_scale[1] = 1.0f;
        w.text_colour = 0xFFFFFFFF;
        w.text_ready = 1;
        return true;
    case 0x42CC00:
        if (!needs(2)) return true;
        // Only the low 16 bits are kept, so -10 is stored as 0xFFF6 and read back as -10 by
        // draw_text. The line start moves along with x.
        w.cursor_x = static_cast<std::uint16_t>(args[0]);
        w.cursor_line_x = w.cursor_x;
        w.cursor_y = static_cast<std::uint16_t>(args[1]);
        return true;
    case 0x42CC60: {
        if (!needs(2)) return true;
        const float x = std::bit_cast<float>(args[0]);
        const float y = std::bit_cast<float>(args[1]);
        // Zero means keep the current scale for that axis: (0, 2.0) changes only the vertical one.
        if (x != 0.0f) w.text_scale[0] = x;
        if (y != 0.0f) w.text_scale[1] = y;
        return true;
    }
    case 0x42CCA0:
        if (needs(1)) w.text_colour = args[0];
        return true;
    case 0x42CCB0:
        if (needs(1)) w.text_mode = args[0];
        return true;
    case 0x42CDD0:
        if (needs(1)) answer = draw_text(c, args, count);
        return true;
    case 0x429530: {
        // Translated code's sprite draws (the network panels' button icons,
        // the rooms' ready marks) join the frontend layer's icons.
        if (!needs(5)) return true;
        FrontendWindowIcon icon;
        // A draw that yields no icon queues nothing, yet still counts as served.
        if (frontend_sprite_draw_429530(args[0], args[1], args[2], args[3], args[4], icon))
            native_frontend_lists(c).icons.push_back(icon);
        return true;
    }
    case 0x42D280:
    case 0x42D300: {
        const unsigned long words = routine == 0x42D280 ? 6 : 9;
        if (!needs(words)) return true;
        // The list image's own order, as the native widgets queue it and
        // the 2D pass reads it, not the stack's: the image (and the
        // stretch kind), the colour, x and y, then the frame or the width
        // and height, and the layer last; the unused stack word is dropped.
        FrontendListImage image;
        image.routine = routine;
        // The two routines order their arguments differently: colour is args[5] in the first and
        // args[8] in the second, layer args[4] and args[7]. The second's args[6] is the word that
        // is dropped.
        if (routine == 0x42D280)
            image.args = {0, args[0], args[5], args[1], args[2], args[3], 0, 0, args[4]};
        else
            image.args = {args[0], args[1], args[8], args[2], args[3], 0, args[4], args[5], args[7]};
        native_frontend_lists(c).images.push_back(image);
        return true;
    }
    case 0x42EFA0:
    case 0x42FC90:
        if (!needs(1)) return true;
        // Without title widgets in the session the volume change is refused with answer 0.
        answer = c.session.title_widgets != nullptr && c.session.title_widgets->volume(routine, args[0]) ? 1 : 0;
        return true;
    default:
        return false;
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace

FrontendOwnerTrace& frontend_owner_trace() {
    // The environment is read once, on the first call, and only presence counts, so a value of 0
    // also turns a trace on. The reference lets callers change the flags later.
    static FrontendOwnerTrace trace{std::getenv("VLR_NET_SCREENS") != nullptr, std::getenv("VLR_NET_TEXT") != nullptr};
    return trace;
}

// Tries the groups in a fixed order: UI resource records, the slots block inside the owner, the
// base record, the owner, then text and sprites. A 0 means the call failed or no group knows the
// routine.
unsigned native_frontend_owner_call(NativeRuntimeContext& context, unsigned routine, unsigned self,
                                    const unsigned* args, unsigned long count, unsigned& out) {
    using namespace VLR_UNITY_ID;
    out = 0;
    // A null argument pointer counts as no arguments, so the count checks further on refuse before
    // anything is read through it.
    if (args == nullptr) count = 0;
    State& s = context.frontend;
    if (routine >= kResourceFirst && routine <= kResourceLast)
        return resource_call(context, routine, self, args, count, out);
    // The first comparison keeps the unsigned subtraction from wrapping for addresses below the
    // owner.
    const bool in_owner = self >= kFrontendOwnerGuest && self - kFrontendOwnerGuest < kFrontendOwnerPage;
    // The embedded slots block's own level decrement, on the block inside
    // the owner as its push is: the pop a screen makes of its legend.
    if (in_owner && routine == 0x4464F0) {
        const unsigned long offset = self - kFrontendOwnerGuest;
        const Bytes owner = frontend_owner_bytes(s);
        // The size is compared with the offset first, so the subtraction can't wrap. At least 1036
        // bytes must remain from the block's start.
        if (owner.size < offset || owner.size - offset < 1036) return 0;
        driving::runtime_child_counter_dec_4464f0(owner.sub(offset, owner.size - offset));
        return 1;
    }
    if (in_owner && (routine == 0x440EA0 || routine == 0x442AC0 || (routine >= 0x446A80 && routine <= 0x4470F0))) {
        // 0x440EA0 always works on the slots block, wherever self points in the page. The others
        // work at self's own distance from the owner's start.
        const unsigned long offset = routine == 0x440EA0 ? ol::kSlots : self - kFrontendOwnerGuest;
        return frontend_command_step(s, routine, offset, args, count, out);
    }
    if (routine == 0x48F480 || routine == 0x48F4D0 || routine == 0x48F5F0)
        return base_call(context, routine, self, args, count, out);
    unsigned answer = 0;
    // self is not passed on from here: these routines act on the one owner and the one text state
    // whatever address the caller gave.
    if (owner_call(context, routine, args, count, out, answer)) return answer;
    if (text_call(context, routine, args, count, out, answer)) return answer;
    return 0;
}

}  // namespace velora::platform
