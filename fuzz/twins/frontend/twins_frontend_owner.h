// The frontend owner's services over its screen stack and overlays, each
// over one laid owner state run twice: the native body over a host owner
// record, the game's routine (bulk set) over a guest owner record laid from
// the same bytes. The routines the translation calls out (the status
// wanted, the screen factory, the class of a screen, the release, the close
// of both overlays) are served by the native rows over the guest owner,
// through the same recording services the native body is given, so what
// differs is the step itself. A screen's init runs through its guest
// vtable on one side and the open services on the other; both answer the
// same laid byte.
//
// Compared: refusal, the whole owner record (screen stack, pair stack,
// overlay and child slots with their open flags), the loading, network
// request and shown bytes, and the calls made out in order (the loading
// object added, the factory's index, releases, inits, session pairs).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "frontend/frontend_glue.h"
#include "frontend/frontend_stack.h"
#include "frontend/frontend_stack_services.h"
#include "runtime/event_control.h"
#include "runtime/float_transition.h"
#include "runtime/frontend_owner.h"
#include "runtime/native_runtime_context.h"
#include "runtime/native_handles.h"
#include "runtime/object_overlays.h"
#include "runtime/object_records.h"
#include "runtime/object_states.h"
#include "support/translated_fixture.h"
#include "support/twin_rulings_frontend.h"
#include "translated/bulk/bulk_set.h"
#include "twins_frontend_recorded.h"

namespace twins_frontend_owner {

using u32 = std::uint32_t;
using u8 = std::uint8_t;
using velora::test::TranslatedFixture;
namespace vp = velora::platform;
namespace vd = velora::driving;
namespace ol = vd::owner_layout;

inline u8 byte(const u8* data, std::size_t size, std::size_t at) { return at < size ? data[at] : 0; }

// What one side called out, in order: a routine and its two words.
struct Calls {
    std::vector<std::array<u32, 3>> lines;
    u32 made = 0;        // the handle the screen factory answers
    u8 accepts = 0;      // the screen's init answer
    u8 paired = 0;       // the session pair test's answer
    std::vector<u32> makes;  // the factory's answers in turn, `made` after them
    std::size_t next = 0;
    // The factory's screen takes the class asked for, as the game's makes
    // it (where a step reads the made screens' classes back).
    bool classed = false;
    vd::PcNativeHandleResolver resolver{};
    void add(u32 routine, u32 a, u32 b) { lines.push_back({routine, a, b}); }
};
inline Calls& calls(void* u) { return *static_cast<Calls*>(u); }

inline void release_void(void* u, u32 routine, u32 a) { calls(u).add(routine, a, 0); }
inline void release_void_arg(void* u, u32 routine, u32 a, u32 b) { calls(u).add(routine, a, b); }
inline u8 control_u8(void* u, u32 routine, u32 a) {
    calls(u).add(routine, a, 0);
    return 0;
}
inline u32 control_u32(void* u, u32 routine, u32 a) {
    calls(u).add(routine, a, 0);
    return vd::native_handle_state_564c90(calls(u).resolver, a);
}
inline bool session_pair(void* u, u32 routine, u32 a, u32 b) {
    calls(u).add(routine, a, b);
    return calls(u).paired != 0;
}
// The screen's level in the pair stack: none, so the release leaves the
// pair stack as it is on both sides.
inline std::int8_t pair_level(void* u, u32 routine, u32 a) {
    calls(u).add(routine, a, 0);
    return 0;
}
inline void embedded_void(void* u, u32 routine, vd::Bytes, unsigned long offset) {
    calls(u).add(routine, static_cast<u32>(offset), 0);
}
inline u32 embedded_u32(void* u, u32 routine, vd::Bytes, unsigned long offset, u32 value) {
    calls(u).add(routine, static_cast<u32>(offset), value);
    return 0;
}
inline u32 factory(void* u, u32 made_by, u32 index) {
    calls(u).add(0x443EB0, made_by, index);
    return calls(u).made;
}
inline void global(void* u, u32 routine, u32 a, u32 b) { calls(u).add(routine, a, b); }
inline u8 handle_ready(void* u, u32 handle, u32 slot) {
    calls(u).add(0x10000 + slot, handle, 0);
    return calls(u).accepts;
}
inline void add_loading(void* u, vd::Bytes, u32 kind) { calls(u).add(0x4440F0, kind, 0); }

// One side's services: the callback table, the pair table, the control and
// open services over its own recorder.
struct Side {
    Calls rec;
    std::array<vd::PcObjectEventCallbackEntry, vd::kCallbackTableSize> table{};
    vd::PcObjectEventCallbackTable callbacks{table.data(), table.size()};
    vd::PcObjectStatePairTable pairs{vd::pc_object_state_pair_table_r065(), vd::kStatePairCount};
    vd::PcObjectEventModeInputs inputs{};
    vd::PcObjectEventDispatch443eb0Services dispatch{&rec, embedded_void, embedded_u32, factory, global};
    vd::PcRuntimeControlServices control{&rec, release_void, release_void_arg, control_u8, control_u32, session_pair,
                                         pair_level};
    vd::PcObjectOpenCallbackServices open{&rec, handle_ready};
    Side() {
        for (u32 i = 0; i < table.size(); ++i) table[i] = {i, 0x441000 + i};
    }
    vd::PcRuntimeOpenContext context() const { return {pairs, callbacks, inputs, dispatch, control, open}; }
};

struct Rig {
    static constexpr u32 kOwner = 0x0EE00000, kScreens = 0x0EE10000, kVtable = 0x0EE11000, kInit = 0x0EE12000;
    static constexpr u32 kLoadingRequest = 0x7B17ED, kNetworkRequest = 0x7D68CB, kNetworkShown = 0x7D68D0;
    static constexpr u32 kScreenCount = 4;
    TranslatedFixture f{vp::bulk_functions, vp::bulk_pops_table()};
    Side native, translated;
    std::vector<u8> host = std::vector<u8>(ol::kSize, 0);
    std::array<std::array<u8, 16>, kScreenCount> screens{};
    std::array<vd::PcNativeHandleEntry, kScreenCount> entries{};
    vd::PcNativeHandleRegistry registry{entries.data(), entries.size(), 0, 0};
    vd::PcRuntimeControlGlobals globals{};

    static u32 handle(u32 i) { return kScreens + 0x40 * i; }
    vd::Bytes guest_owner() { return f.memory.bytes(kOwner, ol::kSize); }

    Rig() {
        f.block(kOwner, 0x1000);
        f.block(kScreens, 0x3000);
        f.block(kLoadingRequest & ~0xFFFu, 0x1000);
        f.block(kNetworkRequest & ~0xFFFu, 0x1000);
        f.image32(kVtable, {0, kInit});
        for (u32 i = 0; i < kScreenCount; ++i) vd::native_handle_register(registry, screens[i].data(), 16, handle(i));
        const vd::PcNativeHandleResolver r = vd::native_handle_resolver(registry);
        native.rec.resolver = r;
        translated.rec.resolver = r;
        // The routines the game's step calls out, as the native rows answer
        // them over the guest owner.
        Side& t = translated;
        f.stand_in(0x4440F0, 4, [this](TranslatedFixture& fx, const vp::PcRaceCall& c) {
            add_loading(&translated.rec, fx.memory.bytes(kOwner, ol::kSize), c.args[0]);
            return 0u;
        });
        f.stand_in(0x441260, 0, [this, &t](TranslatedFixture& fx, const vp::PcRaceCall&) {
            return vd::runtime_ready_441260(fx.memory.bytes(kOwner, ol::kSize), globals, t.control) ? 1u : 0u;
        });
        f.stand_in(0x564C90, 0, [&t](TranslatedFixture&, const vp::PcRaceCall& c) {
            return vd::native_handle_state_564c90(t.rec.resolver, c.ecx);
        });
        f.stand_in(0x443EB0, 4, [&t](TranslatedFixture& fx, const vp::PcRaceCall& c) {
            return vd::object_dispatch_callback_443eb0(fx.memory.bytes(kOwner, ol::kSize), c.args[0], t.pairs,
                                                       t.callbacks, t.inputs, t.dispatch);
        });
        f.stand_in(0x441200, 4, [&t](TranslatedFixture& fx, const vp::PcRaceCall& c) {
            vd::runtime_release_handle_441200(fx.memory.bytes(kOwner, ol::kSize), c.args[0], t.control);
            return 0u;
        });
        f.stand_in(0x4430B0, 0, [&t](TranslatedFixture& fx, const vp::PcRaceCall&) {
            vd::object_release_flagged_handles_4430b0(fx.memory.bytes(kOwner, ol::kSize), t.control);
            return 0u;
        });
        // The screen's init through its guest vtable (slot 1).
        f.stand_in(kInit, 0, [&t](TranslatedFixture&, const vp::PcRaceCall& c) {
            t.rec.add(0x10000 + 4, c.ecx, 0);
            return u32{t.rec.accepts};
        });
    }
};

[[noreturn]] inline void differs(u32 x86, const char* what, u32 native, u32 translated) {
    std::fprintf(stderr, "twins_frontend: 0x%X differs (%s): native %x, translation %x\n", x86, what, native,
                 translated);
    __builtin_trap();
}

// The calls out, compared in order: the first that differs, then the count.
// The service calls a run replaced go back to those kept before it; the
// frontend holds a pointer to them, so they live in a static.
inline void restore_service_calls(const vp::FrontendServiceCalls& kept) {
    static vp::FrontendServiceCalls restored;
    restored = kept;
    vp::frontend_set_service_calls(&restored);
}

inline void same_calls(u32 x86, const Calls& native, const Calls& translated) {
    const std::size_t n = native.lines.size(), t = translated.lines.size();
    for (std::size_t i = 0; i < n && i < t; ++i)
        if (native.lines[i] != translated.lines[i]) differs(x86, "call out", native.lines[i][0], translated.lines[i][0]);
    if (n != t) differs(x86, "calls out", static_cast<u32>(n), static_cast<u32>(t));
}

// Both twins refused, or both answered, with the same calls out; true when
// they answered, the owner's bytes then alike over the guest's view.
inline bool same_outcome(u32 x86, bool n_refused, bool t_refused, const Calls& native, const Calls& translated,
                         const vd::Bytes& host, const vd::Bytes& guest) {
    if (n_refused != t_refused) differs(x86, "refusal", n_refused, t_refused);
    same_calls(x86, native, translated);
    if (n_refused) return false;
    for (std::size_t at = 0; at < guest.size; ++at)
        if (host.data[at] != guest.data[at]) differs(x86, "owner byte", static_cast<u32>(at), guest.data[at]);
    return true;
}

// A laid handle: one of the four screens, none, or one the runtime does
// not hold.
inline u32 pick_handle(u8 b) {
    const u32 i = b % 6;
    if (i < Rig::kScreenCount) return Rig::handle(i);
    return i == 4 ? 0u : 0x0EE1F000u;
}

// 0x444650. Byte 1: bit 0 the loading request, bit 1 the network request,
// bit 2 the status gate, bit 3 the second overlay open, bit 4 the first
// overlay open, bit 5 the init's answer, bit 6 the session pair's answer,
// bit 7 a session handle; bytes 2 to 4: the second overlay's screen, the
// first overlay's, and the one the factory makes; bytes 5 to 8: the four
// screens' classes (the status and network kinds, or any class); byte 9 the
// owner's phase, byte 10 the pair stack depth, byte 11 the session mode.
inline void second_overlay_step(Rig& rig, const u8* data, std::size_t size) {
    constexpr u32 x86 = 0x444650;
    const u8 bits = byte(data, size, 1);
    for (u32 i = 0; i < Rig::kScreenCount; ++i) {
        const u8 b = byte(data, size, 5 + i);
        const u32 cls = (b & 3) == 0 ? 14u : (b & 3) == 1 ? 15u : b % 90;
        rig.screens[i].fill(0);
        std::memcpy(rig.screens[i].data() + 8, &cls, 4);
        rig.f.put32(Rig::handle(i), Rig::kVtable);
    }
    const vd::Bytes host(rig.host.data(), rig.host.size());
    std::memset(host.data, 0, host.size);
    host.put32(ol::kChild, pick_handle(byte(data, size, 2)));
    host.data[ol::kChildUp] = (bits >> 3) & 1;
    host.put32(ol::kOverlay, pick_handle(byte(data, size, 3)));
    host.data[ol::kOverlayUp] = (bits >> 4) & 1;
    host.put32(ol::kPhase, byte(data, size, 9) % 5);
    host.data[ol::kPairDepth] = byte(data, size, 10) % 36;
    std::memcpy(rig.guest_owner().data, host.data, ol::kSize);
    rig.globals = {};
    rig.globals.gate = (bits >> 2) & 1;
    rig.globals.session_handle = (bits & 0x80) != 0 ? 0x0D00u : 0u;
    rig.globals.session_mode = byte(data, size, 11) % 3;
    for (Side* side : {&rig.native, &rig.translated}) {
        side->rec.lines.clear();
        // A factory makes a screen object or nothing, never a handle the
        // runtime does not hold.
        side->rec.made = pick_handle(byte(data, size, 4) % 5);
        side->rec.accepts = (bits >> 5) & 1;
        side->rec.paired = (bits >> 6) & 1;
    }
    TranslatedFixture& f = rig.f;
    f.memory.put8(Rig::kLoadingRequest, bits & 1);
    f.memory.put8(Rig::kNetworkRequest, (bits >> 1) & 1);
    f.memory.put8(Rig::kNetworkShown, 0);
    bool t_refused = false;
    try {
        f.run(x86, Rig::kOwner, {});
    } catch (const std::exception&) {
        t_refused = true;
    }
    u8 loading = bits & 1;
    vd::PcRuntimeTransitionFlags444530 flags{static_cast<u8>((bits >> 1) & 1), 0};
    bool n_refused = false;
    try {
        const vd::PcRuntimeLoadingServices444650 services{&rig.native.rec, add_loading};
        vd::object_runtime_second_overlay_444650(host, loading, flags, rig.globals, rig.native.rec.resolver,
                                                 rig.native.context(), services);
    } catch (const std::exception&) {
        n_refused = true;
    }
    if (!same_outcome(x86, n_refused, t_refused, rig.native.rec, rig.translated.rec, host, rig.guest_owner())) return;
    if (loading != f.memory.u8(Rig::kLoadingRequest)) differs(x86, "loading request", loading, f.memory.u8(Rig::kLoadingRequest));
    if (flags.request != f.memory.u8(Rig::kNetworkRequest))
        differs(x86, "network request", flags.request, f.memory.u8(Rig::kNetworkRequest));
    if (flags.done != f.memory.u8(Rig::kNetworkShown)) differs(x86, "network shown", flags.done, f.memory.u8(Rig::kNetworkShown));
}

// 0x444780: the first overlay opened. The native row runs in the native
// frontend over its own owner (its screen creation, init and release
// through the frontend's service calls); the game's routine over the guest
// owner, its calls out served by the same native rows on a second frontend
// whose owner is the guest owner copied in and back out around each call.
struct OverlayRig {
    static constexpr u32 kOwner = 0x0EE20000, kScreens = 0x0EE30000, kVtable = 0x0EE31000, kInit = 0x0EE32000,
                         kSuspend = 0x0EE32200;
    // A screen's deleting destructor (its own argument removed), answered here.
    static constexpr u32 kDestroy = 0x4C5DA0;
    static constexpr u32 kKindCopy = 0x7B15E0;
    static constexpr u32 kScreenCount = 4;
    u32 destroys = 0;  // the game's deleting destructor, each with flags 1
    TranslatedFixture f{vp::bulk_functions, vp::bulk_pops_table()};
    std::unique_ptr<vp::NativeRuntimeContext> native = std::make_unique<vp::NativeRuntimeContext>();
    std::unique_ptr<vp::NativeRuntimeContext> translated = std::make_unique<vp::NativeRuntimeContext>();
    Calls native_calls, translated_calls;
    vp::FrontendServiceCalls calls = vp::frontend_default_service_calls();
    std::array<std::array<u8, 16>, kScreenCount> screens{};

    static u32 handle(u32 i) { return kScreens + 0x40 * i; }
    // A laid handle: one of the four screens or none.
    static u32 pick(u8 b) {
        const u32 i = b % 5;
        return i < kScreenCount ? handle(i) : 0u;
    }
    // Each screen's class from its input byte (from `first` on), the
    // screens bound to the class table.
    void lay_screens(const u8* data, std::size_t size, std::size_t first) {
        for (u32 i = 0; i < kScreenCount; ++i) {
            screens[i].fill(0);
            const u32 c = byte(data, size, first + i) % 90;
            std::memcpy(screens[i].data() + 8, &c, 4);
            f.put32(handle(i), kVtable);
        }
    }
    static constexpr std::size_t kArena = std::tuple_size_v<decltype(vp::NativeEventFunction36State::object_arena)>;

    static OverlayRig*& current() {
        static OverlayRig* rig = nullptr;
        return rig;
    }
    static Calls& side(void* state) {
        OverlayRig& r = *current();
        return state == &r.native->frontend ? r.native_calls : r.translated_calls;
    }
    // The frontend's calls out: the factory answers the laid screen, a
    // screen's init its laid byte, every other slot nothing.
    static unsigned handle_virtual(void* state, unsigned h, unsigned slot) {
        side(state).add(0x10000 + slot, h, 0);
        return slot == vp::screen_slot::kInit ? side(state).accepts : 0u;
    }
    static unsigned callback(void* state, unsigned made_by, unsigned long cls) {
        Calls& c = side(state);
        c.add(0x443EB0, made_by, static_cast<u32>(cls));
        const u32 made = c.next < c.makes.size() ? c.makes[c.next++] : c.made;
        if (c.classed && made != 0) {
            const u32 asked = static_cast<u32>(cls);
            std::memcpy(current()->screens[(made - kScreens) / 0x40].data() + 8, &asked, 4);
        }
        return made;
    }
    static unsigned embedded_void(void* state, unsigned routine, vd::Bytes, unsigned long offset) {
        side(state).add(routine, static_cast<u32>(offset), 0);
        return 0;
    }
    static unsigned embedded_u32(void* state, unsigned routine, vd::Bytes, unsigned long offset, unsigned value) {
        side(state).add(routine, static_cast<u32>(offset), value);
        return 0;
    }

    // Runs a native row on the second frontend over the guest owner.
    template <class Row>
    u32 over_guest(TranslatedFixture& fx, Row row) {
        vd::Bytes guest = fx.memory.bytes(kOwner, kArena);
        std::memcpy(translated->frontend.object_arena.data(), guest.data, kArena);
        const u32 answer = row();
        std::memcpy(guest.data, translated->frontend.object_arena.data(), kArena);
        return answer;
    }

    OverlayRig() {
        calls.handle_virtual = handle_virtual;
        calls.callback = callback;
        calls.embedded_void = embedded_void;
        calls.embedded_u32 = embedded_u32;
        f.block(kOwner, 0x1000);
        f.block(kScreens, 0x3000);
        f.block(kKindCopy & ~0xFFFu, 0x1000);
        f.image32(kVtable, {kDestroy, kInit, 0, 0, kSuspend});
        for (vp::NativeRuntimeContext* c : {native.get(), translated.get()}) {
            vp::NativeEventFunction36State& st = c->frontend;
            for (u32 i = 0; i < st.event.callbacks.size(); ++i) st.event.callbacks[i] = {i, 0x441000 + i};
            st.screens.handle_count = kScreenCount;
            for (u32 i = 0; i < kScreenCount; ++i) st.screens.handles[i] = {handle(i), screens[i].data(), 16};
        }
        f.stand_in(0x4430B0, 0, [this](TranslatedFixture& fx, const vp::PcRaceCall&) {
            return over_guest(fx, [this] {
                vp::native_event36_close_overlays_443ea0(*translated);
                return 0u;
            });
        });
        f.stand_in(0x443EB0, 4, [this](TranslatedFixture& fx, const vp::PcRaceCall& c) {
            const u32 cls = c.args[0];
            return over_guest(fx, [this, cls] { return vp::frontend_create_screen(translated->frontend, cls); });
        });
        f.stand_in(0x441200, 4, [this](TranslatedFixture& fx, const vp::PcRaceCall& c) {
            const u32 h = c.args[0];
            return over_guest(fx, [this, h] {
                vp::native_frontend_release_441200(&translated->frontend, h);
                return 0u;
            });
        });
        f.stand_in(kInit, 0, [this](TranslatedFixture&, const vp::PcRaceCall& c) {
            translated_calls.add(0x10000 + vp::screen_slot::kInit, c.ecx, 0);
            return u32{translated_calls.accepts};
        });
        // A stacked screen released the game's way: suspended, then deleted
        // (the native release suspends it and frees its handle).
        f.stand_in(kSuspend, 0, [this](TranslatedFixture&, const vp::PcRaceCall& c) {
            translated_calls.add(0x10000 + vp::screen_slot::kSuspend, c.ecx, 0);
            return 0u;
        });
        f.stand_in(kDestroy, 4, [this](TranslatedFixture&, const vp::PcRaceCall& c) {
            if (c.args[0] == 1) ++destroys;
            return 0u;
        });
        f.stand_in(0x441130, 0, [this](TranslatedFixture& fx, const vp::PcRaceCall&) {
            return over_guest(fx, [this] {
                vd::object_transition_latch_441130(vp::frontend_owner_bytes(translated->frontend));
                return 0u;
            });
        });
        // The embedded slots' pop and push, at their block in the owner.
        f.stand_in(0x4464F0, 0, [](TranslatedFixture& fx, const vp::PcRaceCall& c) {
            vd::runtime_child_counter_dec_4464f0(fx.memory.bytes(c.ecx, kOwner + kArena - c.ecx));
            return 0u;
        });
        f.stand_in(0x446FC0, 0, [this](TranslatedFixture& fx, const vp::PcRaceCall& c) {
            const unsigned long offset = c.ecx - kOwner;
            return over_guest(fx, [this, offset] {
                unsigned result = 0;
                if (vp::frontend_command_step(translated->frontend, 0x446FC0, offset, nullptr, 0, result) == 0)
                    throw std::runtime_error("the embedded slots' push refused");
                return u32{result};
            });
        });
        f.stand_in(0x442E70, 0, [this](TranslatedFixture& fx, const vp::PcRaceCall&) {
            return over_guest(fx, [this] {
                vd::PcObjectStateServices states;
                states.user = &translated->frontend;
                states.call_u32 = [](void* user, u32 routine, u32 h) {
                    return u32{vp::native_state2_runtime_u32(user, routine, h)};
                };
                vd::object_refresh_state_table_442e70(vp::frontend_owner_bytes(translated->frontend), states);
                return 0u;
            });
        });
        f.stand_in(0x564C90, 0, [this](TranslatedFixture&, const vp::PcRaceCall& c) {
            return vp::frontend_handle_class(translated->frontend, c.ecx);
        });
        for (const u32 routine : {0x4432B0u, 0x4447D0u})
            f.stand_in(routine, 0, [this, routine](TranslatedFixture& fx, const vp::PcRaceCall& c) {
                const u32 kind = c.args[0];
                return over_guest(fx, [this, routine, kind] {
                    vp::NativeEventFunction36State& st = translated->frontend;
                    return vp::native_frontend_stack(st).event(&st, routine, kind);
                });
            });
    }
};

// 0x444780. Byte 1: the class asked for; byte 2: bit 0 the first overlay
// open, bit 1 the second, bit 2 the init's answer; bytes 3 to 5: the first
// overlay's screen, the second's, the one the factory makes (a screen or
// none); bytes 6 to 9 the screens' classes; byte 10 the owner's phase,
// byte 11 the pair stack depth.
inline void first_overlay_step(OverlayRig& rig, const u8* data, std::size_t size) {
    constexpr u32 x86 = 0x444780;
    const u32 cls = byte(data, size, 1) % 90;
    const u8 bits = byte(data, size, 2);
    rig.lay_screens(data, size, 6);
    const vd::Bytes host = vp::frontend_owner_bytes(rig.native->frontend);
    std::memset(host.data, 0, host.size);
    host.put32(ol::kOverlay, OverlayRig::pick(byte(data, size, 3)));
    host.data[ol::kOverlayUp] = bits & 1;
    host.put32(ol::kChild, OverlayRig::pick(byte(data, size, 4)));
    host.data[ol::kChildUp] = (bits >> 1) & 1;
    host.put32(ol::kPhase, byte(data, size, 10) % 5);
    host.data[ol::kPairDepth] = byte(data, size, 11) % 36;
    std::memcpy(rig.f.memory.bytes(OverlayRig::kOwner, OverlayRig::kArena).data, host.data, OverlayRig::kArena);
    for (Calls* c : {&rig.native_calls, &rig.translated_calls}) {
        c->lines.clear();
        c->made = OverlayRig::pick(byte(data, size, 5));
        c->accepts = (bits >> 2) & 1;
        c->classed = false;
    }
    const vp::FrontendServiceCalls& before = vp::frontend_service_calls();
    vp::FrontendServiceCalls kept = before;
    OverlayRig::current() = &rig;
    vp::frontend_set_service_calls(&rig.calls);
    bool t_refused = false, n_refused = false;
    try {
        rig.f.run(x86, OverlayRig::kOwner, {cls});
    } catch (const std::exception&) {
        t_refused = true;
    }
    try {
        const u32 args[1] = {cls};
        u32 out = 0;
        if (vp::native_frontend_owner_call(*rig.native, x86, 0, args, 1, out) == 0) n_refused = true;
    } catch (const std::exception&) {
        n_refused = true;
    }
    restore_service_calls(kept);
    same_outcome(x86, n_refused, t_refused, rig.native_calls, rig.translated_calls, host,
                 rig.f.memory.bytes(OverlayRig::kOwner, OverlayRig::kArena));
}

// 0x444B20: back to the root screens, over the first overlay's rig. Byte 1:
// bit 0 the kept top, bit 1 the refresh, bit 2 the overlay dropped, bit 3
// the overlay up, bit 4 the init's answer, bit 5 the owner's class word;
// byte 2 the stack depth (0 to 6); bytes 3 to 8 the stacked screens (a
// screen or none); byte 9 the overlay's screen; byte 10 the pair stack
// depth; bytes 11 to 14 what the factory makes in turn; bytes 15 to 18 the
// screens' classes; byte 19 the kind table's old words.
inline void root_screens_step(OverlayRig& rig, const u8* data, std::size_t size) {
    constexpr u32 x86 = 0x444B20;
    using OR = OverlayRig;
    const u8 bits = byte(data, size, 1);
    const u8 keep_top = bits & 1, refresh = (bits >> 1) & 1, drop = (bits >> 2) & 1;
    rig.lay_screens(data, size, 15);
    const vd::Bytes host = vp::frontend_owner_bytes(rig.native->frontend);
    std::memset(host.data, 0, host.size);
    const std::int32_t depth = byte(data, size, 2) % 7;
    for (std::int32_t i = 1; i <= depth; ++i)
        host.put32(ol::kStack + 4 * static_cast<std::size_t>(i), OverlayRig::pick(byte(data, size, 2 + i)));
    host.puti(ol::kStackDepth, depth);
    host.put32(ol::kOverlay, OverlayRig::pick(byte(data, size, 9)));
    host.data[ol::kOverlayUp] = (bits >> 3) & 1;
    host.put32(ol::kClass, (bits >> 5) & 1);
    host.data[ol::kPairDepth] = byte(data, size, 10) % 36;
    for (std::size_t i = 0; i < ol::kStateTableCount; ++i)
        host.put32(ol::kStateTable + 4 * i, (byte(data, size, 19) + i) % 90);
    std::memcpy(rig.f.memory.bytes(OR::kOwner, OR::kArena).data, host.data, OR::kArena);
    rig.native->frontend.service.runtime_snapshot.fill(0);
    std::memset(rig.f.memory.bytes(OR::kKindCopy, 512).data, 0, 512);
    // Over an empty stack, refreshed, the game's routine makes the root
    // screens and reads their kinds back: each made (the factory never
    // fails a root screen), of the class asked for, in a screen of its own.
    const bool roots_made = velora::test_support::frontend_rulings::root_refresh_over_empty_stack(depth, refresh);
    for (Calls* c : {&rig.native_calls, &rig.translated_calls}) {
        c->lines.clear();
        c->made = 0;
        c->makes.clear();
        for (std::size_t i = 0; i < 4; ++i)
            c->makes.push_back(roots_made ? OverlayRig::handle(static_cast<u32>(i))
                                          : OverlayRig::pick(byte(data, size, 11 + i)));
        c->next = 0;
        c->accepts = (bits >> 4) & 1;
        c->classed = roots_made;
    }
    rig.destroys = 0;
    const vp::FrontendServiceCalls& before = vp::frontend_service_calls();
    vp::FrontendServiceCalls kept = before;
    OverlayRig::current() = &rig;
    vp::frontend_set_service_calls(&rig.calls);
    bool t_refused = false, n_refused = false;
    try {
        rig.f.run(x86, OR::kOwner, {keep_top, refresh, drop});
    } catch (const std::exception&) {
        t_refused = true;
    }
    try {
        const u32 args[3] = {keep_top, refresh, drop};
        u32 out = 0;
        if (vp::native_frontend_owner_call(*rig.native, x86, 0, args, 3, out) == 0) n_refused = true;
    } catch (const std::exception&) {
        n_refused = true;
    }
    restore_service_calls(kept);
    if (n_refused != t_refused) differs(x86, "refusal", n_refused, t_refused);
    if (n_refused) return;
    const vd::Bytes guest = rig.f.memory.bytes(OR::kOwner, OR::kArena);
    const vd::Bytes copy = rig.f.memory.bytes(OR::kKindCopy, 512);
    const u8* snapshot = rig.native->frontend.service.runtime_snapshot.data() + (ol::kStateTable - 4);
    if (velora::test_support::frontend_rulings::root_refresh_over_empty_stack(depth, refresh)) {
        velora::fuzz::recorded_ruling_held(x86, "back to the root screens over an empty stack, refreshed");
        // Each twin's own outcome: the native writes the callback codes and
        // makes no screen, the game's routine makes the root screens and
        // refreshes the kind table from them.
        for (const auto& line : rig.native_calls.lines)
            if (line[0] == 0x443EB0) differs(x86, "ruled: native made a screen", line[2], 0);
        if (host.i32(ol::kStackDepth) != 0) differs(x86, "ruled: native stack", host.u32(ol::kStackDepth), 0);
        const u32 codes[4] = {0, 1, 6, host.u32(ol::kClass) == 0 ? 8u : 7u};
        for (u32 i = 0; i < (keep_top != 0 ? 3u : 4u); ++i)
            if (host.u32(ol::kStateTable + 4 * i) != codes[i])
                differs(x86, "ruled: native code", i, host.u32(ol::kStateTable + 4 * i));
        const u32 roots = keep_top != 0 ? 3u : 4u;
        if (guest.u32(ol::kStackDepth) != roots)
            differs(x86, "ruled: translation stack", guest.u32(ol::kStackDepth), roots);
        for (std::size_t at = 0; at < 512; ++at) {
            if (snapshot[at] != host.data[ol::kStateTable + at])
                differs(x86, "ruled: native snapshot", static_cast<u32>(at), snapshot[at]);
            if (copy.data[at] != guest.data[ol::kStateTable + at])
                differs(x86, "ruled: kind copy", static_cast<u32>(at), copy.data[at]);
            // The rebuild through 0x444E10 reads the kinds from the copy
            // (the translation's) or the snapshot (the native's): whatever
            // else each twin did, the two hold the same kinds.
            if (snapshot[at] != copy.data[at])
                differs(x86, "ruled: the native snapshot against the kind copy", static_cast<u32>(at), copy.data[at]);
        }
        return;
    }
    namespace rulings = velora::test_support::frontend_rulings;
    // The last push at depth 31: the native's takes the level and runs the
    // embedded slots' push, the game's leaves both as they were; the same
    // push run over the game's owner must then give the native's.
    const bool push_at_31 = rulings::root_push_at_depth_31(host.data[0x220], guest.data[0x220]);
    if (push_at_31) velora::fuzz::recorded_ruling_held(x86, "back to the root screens, the last push at depth 31");
    if (push_at_31)
        rig.over_guest(rig.f, [&rig] {
            vd::PcObjectChildServices services;
            services.user = &rig.translated->frontend;
            services.call_void = [](void* user, u32 routine, u32 offset) {
                unsigned result = 0;
                auto& st = *static_cast<vp::NativeEventFunction36State*>(user);
                if (vp::frontend_command_step(st, routine, offset, nullptr, 0, result) == 0)
                    throw std::runtime_error("the embedded slots' push refused");
            };
            vd::object_push_byte_state_440e10(vp::frontend_owner_bytes(rig.translated->frontend), services);
            return 0u;
        });
    same_calls(x86, rig.native_calls, rig.translated_calls);
    u32 stacked = 0;
    for (std::int32_t i = 1; i <= depth; ++i) stacked += OverlayRig::pick(byte(data, size, 2 + i)) != 0 ? 1 : 0;
    if (rig.destroys != stacked) differs(x86, "screens deleted", rig.destroys, stacked);
    for (std::size_t at = 0; at < OR::kArena; ++at)
        if (host.data[at] != guest.data[at]) differs(x86, "owner byte", static_cast<u32>(at), guest.data[at]);
    if (refresh != 0)
        for (std::size_t at = 0; at < 512; ++at)
            if (snapshot[at] != copy.data[at]) differs(x86, "kind table copy", static_cast<u32>(at), copy.data[at]);
}

// 0x444650 as the frontend owner calls it: through the frontend's own row
// (the owner call at offset 0), over the first overlay's rig. The native
// row runs in the native frontend, its factory, inits and releases through
// the frontend's service calls, and reads and writes the network play's
// bytes through them too (a byte store here, mapped or not); the game's
// routine runs over the guest owner, its calls out served by the same
// native rows on the second frontend, and reads the same bytes in guest
// memory (without the network memory: no loading request, and the
// transition flags the frontend keeps). Byte 1: bit 0 the network memory
// mapped, bit 1 the loading request, bit 2 the network request, bit 3 the
// shown byte, bit 4 the status gate, bit 5 the init's answer, bit 6 the
// second overlay open, bit 7 the first overlay open; bytes 2 to 4: the
// second overlay's screen, the first overlay's, the one the factory makes;
// bytes 5 to 8 the screens' classes (the status and network kinds, or any
// class); byte 9 the owner's phase, byte 10 the pair stack depth, byte 11
// the session mode, byte 12 bit 0 a session handle.
struct TransitionRig : OverlayRig {
    static constexpr u32 kNetPage = 0x7D6800, kLoadingPage = 0x7B1700;
    static constexpr u32 kLoadingRequest = 0x7B17ED, kNetworkRequest = 0x7D68CB, kNetworkShown = 0x7D68D0;
    static constexpr u32 kGate = 0x7D68D4, kSession = 0x7D68AC, kSessionMode = 0x836130;
    std::array<u8, 0x100> net_page{}, loading_page{};
    u32 session_mode = 0;
    bool mapped = false;

    static TransitionRig*& live() {
        static TransitionRig* rig = nullptr;
        return rig;
    }
    static u8* byte_at(u32 address) {
        TransitionRig& r = *live();
        if (address - kNetPage < r.net_page.size()) return &r.net_page[address - kNetPage];
        if (address - kLoadingPage < r.loading_page.size()) return &r.loading_page[address - kLoadingPage];
        return nullptr;
    }
    static u8 net_u8(u32 address) {
        const u8* p = byte_at(address);
        return p != nullptr ? *p : 0;
    }
    static u32 net_u32(u32 address) {
        if (address == kSessionMode) return live()->session_mode;
        u32 v = 0;
        for (u32 i = 0; i < 4; ++i) v |= u32{net_u8(address + i)} << (8 * i);
        return v;
    }
    static void net_put8(u32 address, u8 value) {
        if (u8* p = byte_at(address)) *p = value;
    }

    TransitionRig() {
        calls.network_mapped = [] { return live()->mapped; };
        calls.network_u8 = net_u8;
        calls.network_u32 = net_u32;
        calls.network_put8 = net_put8;
        f.block(kNetPage & ~0xFFFu, 0x1000);
        for (vp::NativeRuntimeContext* c : {native.get(), translated.get()}) c->frontend.context = c;
        // The loading object and the readiness test, as the owner call
        // answers them over the guest owner.
        f.stand_in(0x4440F0, 4, [this](TranslatedFixture& fx, const vp::PcRaceCall& c) {
            const u32 kind = c.args[0];
            return over_guest(fx, [this, kind] {
                u32 out = 0;
                if (vp::native_frontend_owner_call(*translated, 0x4440F0, 0, &kind, 1, out) == 0)
                    throw std::runtime_error("the loading object refused");
                return out;
            });
        });
        f.stand_in(0x441260, 0, [this](TranslatedFixture& fx, const vp::PcRaceCall&) {
            return over_guest(fx, [this] {
                u32 out = 0;
                if (vp::native_frontend_owner_call(*translated, 0x441260, 0, nullptr, 0, out) == 0)
                    throw std::runtime_error("the readiness test refused");
                return out;
            });
        });
    }
};

inline void second_overlay_row_step(TransitionRig& rig, const u8* data, std::size_t size) {
    constexpr u32 x86 = 0x444650;
    using TR = TransitionRig;
    TR::live() = &rig;
    const u8 bits = byte(data, size, 1);
    rig.mapped = (bits & 1) != 0;
    for (u32 i = 0; i < OverlayRig::kScreenCount; ++i) {
        const u8 b = byte(data, size, 5 + i);
        const u32 cls = (b & 3) == 0 ? 14u : (b & 3) == 1 ? 15u : b % 90;
        rig.screens[i].fill(0);
        std::memcpy(rig.screens[i].data() + 8, &cls, 4);
        rig.f.put32(OverlayRig::handle(i), OverlayRig::kVtable);
    }
    const vd::Bytes host = vp::frontend_owner_bytes(rig.native->frontend);
    std::memset(host.data, 0, host.size);
    host.put32(ol::kChild, OverlayRig::pick(byte(data, size, 2)));
    host.data[ol::kChildUp] = (bits >> 6) & 1;
    host.put32(ol::kOverlay, OverlayRig::pick(byte(data, size, 3)));
    host.data[ol::kOverlayUp] = (bits >> 7) & 1;
    host.put32(ol::kPhase, byte(data, size, 9) % 5);
    host.data[ol::kPairDepth] = byte(data, size, 10) % 36;
    std::memcpy(rig.f.memory.bytes(OverlayRig::kOwner, OverlayRig::kArena).data, host.data, OverlayRig::kArena);
    const u8 loading = (bits >> 1) & 1, request = (bits >> 2) & 1, shown = (bits >> 3) & 1, gate = (bits >> 4) & 1;
    const u32 session = (byte(data, size, 12) & 1) != 0 ? 0x0D00u : 0u;
    rig.session_mode = byte(data, size, 11) % 3;
    // The frontend's own copy of the network words, as a last visit left
    // them; with the network memory mapped the row reads them afresh.
    for (vp::NativeRuntimeContext* c : {rig.native.get(), rig.translated.get()}) {
        vd::PcRuntimeControlGlobals& g = c->frontend.service.network_globals;
        g = {};
        g.gate = gate;
        g.session_handle = session;
        g.session_mode = rig.session_mode;
        g.first_transition = request;
        g.second_transition = shown;
    }
    rig.net_page.fill(0);
    rig.loading_page.fill(0);
    TR::net_put8(TR::kGate, gate);
    for (u32 i = 0; i < 4; ++i) TR::net_put8(TR::kSession + i, static_cast<u8>(session >> (8 * i)));
    TR::net_put8(TR::kNetworkRequest, request);
    TR::net_put8(TR::kNetworkShown, shown);
    TR::net_put8(TR::kLoadingRequest, rig.mapped ? loading : 0);
    TranslatedFixture& f = rig.f;
    f.memory.put8(TR::kLoadingRequest, rig.mapped ? loading : 0);
    f.memory.put8(TR::kNetworkRequest, request);
    f.memory.put8(TR::kNetworkShown, shown);
    for (Calls* c : {&rig.native_calls, &rig.translated_calls}) {
        c->lines.clear();
        c->made = OverlayRig::pick(byte(data, size, 4));
        c->makes.clear();
        c->next = 0;
        c->accepts = (bits >> 5) & 1;
        c->classed = false;
    }
    const vp::FrontendServiceCalls kept = vp::frontend_service_calls();
    OverlayRig::current() = &rig;
    vp::frontend_set_service_calls(&rig.calls);
    bool t_refused = false, n_refused = false;
    try {
        f.run(x86, OverlayRig::kOwner, {});
    } catch (const std::exception&) {
        t_refused = true;
    }
    vp::NativeEventFunction36State& s = rig.native->frontend;
    s.event.missing = 0;
    try {
        vp::native_event36_owner_call(&s, x86, host, 0);
        if (s.event.missing != 0) n_refused = true;
    } catch (const std::exception&) {
        n_refused = true;
    }
    restore_service_calls(kept);
    if (!same_outcome(x86, n_refused, t_refused, rig.native_calls, rig.translated_calls, host,
                      f.memory.bytes(OverlayRig::kOwner, OverlayRig::kArena)))
        return;
    // The flags as the frontend keeps them, and in the network memory when
    // it is mapped.
    const vd::PcRuntimeControlGlobals& g = s.service.network_globals;
    if (g.first_transition != f.memory.u8(TR::kNetworkRequest))
        differs(x86, "network request", g.first_transition, f.memory.u8(TR::kNetworkRequest));
    if (g.second_transition != f.memory.u8(TR::kNetworkShown))
        differs(x86, "network shown", g.second_transition, f.memory.u8(TR::kNetworkShown));
    if (rig.mapped) {
        for (const u32 at : {TR::kLoadingRequest, TR::kNetworkRequest, TR::kNetworkShown})
            if (TR::net_u8(at) != f.memory.u8(at)) differs(x86, "network byte", at, f.memory.u8(at));
    } else if (f.memory.u8(TR::kLoadingRequest) != 0) {
        differs(x86, "loading request", 0, f.memory.u8(TR::kLoadingRequest));
    }
}

}  // namespace twins_frontend_owner
