// The wait and error screens' frames for the screens' differential target,
// over every lobby state word the session layer writes (0 to 34 and one
// past), each event pair the session layer raises, a session and a second
// object idle or busy, the frontend busy or not, the host search's table
// with and without places to join, and the owner's stack by class: the
// states a LAN session hands these two screens frame after frame.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <tuple>
#include <vector>

#include "lan/lan_state.h"
#include "runtime/object_records.h"
#include "support/lan_screens_twin_rig.h"
#include "support/network_twin_cases.h"

namespace velora::test_support {

namespace lan_screens_twin_wait_detail {

using u32 = std::uint32_t;
using u8 = std::uint8_t;

// The lobby's bytes from 0x7D68BC to 0x7D68DB as the session layer leaves
// them: the four event pairs, the error number, the notice, the shutdown
// bytes, the drop request, the latch and the state word W.
struct Lobby {
    u8 a = 0, a2 = 0, b = 0, b2 = 0, c = 0, c2 = 0, d = 0, d2 = 0;
    u32 error = 0;
    u8 notice = 0, shutdown = 0, shutdown2 = 0, request = 0, latch = 0;
    u32 w = 0;

    TwinBytes bytes() const {
        std::vector<u8> v(32, 0);
        v[0] = a;
        v[1] = a2;
        v[2] = b;
        v[3] = b2;
        v[0x0B] = c;
        v[0x0C] = c2;
        v[0x0D] = d;
        v[0x0E] = d2;
        for (u32 k = 0; k < 4; ++k) v[0x10 + k] = static_cast<u8>(error >> (8 * k));
        v[0x14] = notice;
        v[0x15] = shutdown;
        v[0x16] = shutdown2;
        v[0x17] = request;
        v[0x18] = latch;
        for (u32 k = 0; k < 4; ++k) v[0x1C + k] = static_cast<u8>(w >> (8 * k));
        return TwinBytes::raw(0x7D68BC, std::move(v));
    }
};

// Who is busy: the session (0x7D68AC), the second object (0x7D68B0), the
// frontend's busy byte; the session's lobby (+5) and host (+7) bytes.
struct Who {
    bool session = true, session_busy = false, second = false, second_busy = false;
    u8 frontend_busy = 0, lobby = 0, hosting = 0;
};

}  // namespace lan_screens_twin_wait_detail

// The cases it returns are laid after every other case of the table, so
// that the seeds over the cases before keep their indices.
inline std::vector<TwinCase> lan_screens_twin_wait_cases(LanScreensTwinRig& rig, std::vector<TwinCase>& c) {
    using namespace lan_screens_twin_wait_detail;
    constexpr u32 kAll = 0xFFFFFFFF;
    constexpr u32 kSessionClass = 0x627EB8;  // the LAN session's class, as its start sets it
    // A session and a second object in the scratch block, each with a
    // listener chain of one node, pending (+4 = 1) when it is busy.
    const u32 session = twin(0x100), second = twin(0x180), node = twin(0x200), idle = twin(0x220);
    const u32 wait = rig.native(0x441D50, 0), error = rig.native(0x441DB0, 0);
    rig.keeps_its_object(wait);
    rig.keeps_its_object(error);
    const u32 under = rig.owner_screen(), top = rig.owner_screen();
    namespace ol = velora::driving::owner_layout;
    const u32 owner = velora::platform::lan::kOwnerWindow;

    const auto world = [&](u32 screen, u32 size, const Lobby& l, const Who& who, u32 below, u32 last) {
        std::vector<TwinBytes> v{rig.record(screen, size), l.bytes(),
                                 TwinBytes::words(0x7D68AC, {who.session ? session : 0u, who.second ? second : 0u}),
                                 TwinBytes::raw(0x830C00, {who.frontend_busy}),
                                 TwinBytes::words(session, {kSessionClass,
                                                            u32{who.lobby} << 8 | u32{who.hosting} << 24, 0,
                                                            who.session_busy ? node : idle, 0, 0}),
                                 TwinBytes::words(second, {kSessionClass, 0, 0, who.second_busy ? node : idle, 0, 0}),
                                 TwinBytes::words(node, {0, 1, 0, 0, 0}),
                                 TwinBytes::words(idle, {0, 0, 0, 0, 0}),
                                 TwinBytes::words(owner + static_cast<u32>(ol::kStack) + 4, {under, top}),
                                 TwinBytes::words(owner + static_cast<u32>(ol::kStackDepth), {2}),
                                 TwinBytes::words(under, {0, 0, below, 0}),
                                 TwinBytes::words(top, {0, 0, last, 0})};
        return v;
    };
    // The cases go to the table, then to those laid last.
    std::vector<TwinCase> last_cases;
    std::vector<TwinCase>* into = &c;
    const auto add = [&](const char* name, u32 routine, u32 self, std::vector<TwinBytes> placed, u32 buttons = 0) {
        into->push_back(TwinCase{name, routine, self, {}, std::move(placed), {}, 0, kAll, 0, {}});
        into->back().buttons = buttons;
    };
    const auto waiting = [&](const char* name, const Lobby& l, const Who& who, std::initializer_list<TwinBytes> more = {},
                             u32 below = 3, u32 last = 7) {
        std::vector<TwinBytes> v = world(wait, 216, l, who, below, last);
        v.insert(v.end(), more);
        add(name, 0x4DC1A0, wait, std::move(v));
    };

    // ---- The wait screen's frame
    // Every state word, nothing raised, nobody busy, and once more with the
    // session busy and the latch set (it runs on), and the frontend busy.
    for (u32 w = 0; w <= 35; ++w) {
        Lobby l;
        l.w = w;
        waiting("the wait screen's frame in a lobby state", l, Who{});
        l.latch = 1;
        waiting("the wait screen's frame in a lobby state, latched over a busy session", l,
                Who{.session_busy = true});
        Who second;
        second.second = true;
        second.second_busy = true;
        waiting("the wait screen's frame in a lobby state, its second object busy", l, second);
        Who frontend;
        frontend.frontend_busy = 1;
        waiting("the wait screen's frame in a lobby state, the frontend busy", l, frontend);
    }
    // Busy and not latched: it waits.
    {
        Lobby l;
        l.w = 5;
        waiting("the wait screen's frame, its session busy", l, Who{.session_busy = true});
    }
    // The animation not yet ready (a handle, frames kept), the screen shown
    // or not.
    for (const u8 shown : {0, 1}) {
        Lobby l;
        l.w = 1;
        waiting("the wait screen's frame, its animation playing", l, Who{},
                {TwinBytes::words(wait + 56 + 8, {5}), TwinBytes::words(wait + 56 + 36, {5}),
                 TwinBytes::raw(wait + 52, {shown})});
    }
    // Event pair A over the states that name the next screen.
    for (const u32 w : {5u, 6u, 7u, 8u}) {
        Lobby l;
        l.a = l.a2 = 1;
        l.w = w;
        waiting("the wait screen's frame, event A", l, Who{});
    }
    {
        Lobby l;
        l.a2 = 1;
        l.w = 6;
        waiting("the wait screen's frame, event A half raised", l, Who{});
    }
    // Event pair B: held (its first byte clear, the frontend busy, the
    // session busy) in a state that waits or one that runs on; taken with
    // a join pending, in the state that holds it, and with its shutdown
    // bytes.
    for (const u32 w : {5u, 10u, 11u, 19u, 20u}) {
        Lobby l;
        l.b2 = 1;
        l.w = w;
        waiting("the wait screen's frame, event B held", l, Who{});
        l.b = 1;
        Who frontend;
        frontend.frontend_busy = 1;
        waiting("the wait screen's frame, event B held by the frontend", l, frontend);
        waiting("the wait screen's frame, event B held by the session", l, Who{.session_busy = true});
    }
    for (const u32 w : {5u, 19u}) {
        Lobby l;
        l.a = l.b = l.b2 = 1;
        l.latch = 1;
        l.w = w;
        waiting("the wait screen's frame, event B with a join pending", l, Who{}, {TwinBytes::words(0x63AA70, {3})});
        l.shutdown = l.shutdown2 = 1;
        waiting("the wait screen's frame, event B with both shutdown bytes", l, Who{}, {TwinBytes::words(0x63AA70, {3})});
    }
    // Event pairs D and C, whole and half raised, over the states C knows.
    for (const auto& [d, d2] : {std::pair<u8, u8>{1, 1}, {1, 0}, {0, 1}}) {
        Lobby l;
        l.d = d;
        l.d2 = d2;
        l.w = 2;
        waiting("the wait screen's frame, event D", l, Who{});
    }
    for (const u32 w : {2u, 3u, 4u, 5u}) {
        Lobby l;
        l.c = l.c2 = 1;
        l.w = w;
        waiting("the wait screen's frame, event C", l, Who{});
    }
    for (const auto& [cc, c2] : {std::pair<u8, u8>{1, 0}, {0, 1}}) {
        Lobby l;
        l.c = cc;
        l.c2 = c2;
        l.w = 3;
        waiting("the wait screen's frame, event C half raised", l, Who{});
    }
    {
        Lobby l;
        l.d = 1;
        l.w = 3;
        waiting("the wait screen's frame, event D's first byte alone", l, Who{});
    }
    // The search's states (22, 23): no session, a lobby session, one that
    // hosts, the owner's screen another than the host list (7) or the
    // setup word set, and the host table by its count (none, past the
    // table, one, three) with places open at the third host or at none.
    for (const u32 w : {22u, 23u}) {
        Lobby l;
        l.w = w;
        waiting("the search's state, no session", l, Who{.session = false});
        Who lobby;
        lobby.lobby = 1;
        waiting("the search's state, a lobby session", l, lobby);
        lobby.hosting = 1;
        waiting("the search's state, a hosting lobby session", l, lobby);
        waiting("the search's state under another screen", l, Who{}, {}, 3, 8);
        waiting("the search's state with the setup word set", l, Who{}, {TwinBytes::words(0x68C81C, {1})});
        for (const auto& [count, open] : {std::pair<u32, u32>{0, 2}, {0xFFFFFFFFu, 2}, {1, 0}, {3, 2}, {3, 9},
                                          {0x7FFFFFFFu, 0}, {40, 9}}) {
            std::vector<TwinBytes> hosts{TwinBytes::words(0x659930, {count, 0, 5, 6})};
            for (u32 h = 0; h < 3; ++h)
                hosts.push_back(TwinBytes::words(0x7DBDB8 + 144 * h + 36, {h == open ? 2u : 0u}));
            std::vector<TwinBytes> v = world(wait, 216, l, Who{}, 3, 7);
            v.insert(v.end(), hosts.begin(), hosts.end());
            add("the search's state over the host table", 0x4DC1A0, wait, std::move(v));
        }
    }
    // The settings word the owner keeps (+524), rewritten from the
    // selection word (W 29) over selections of each range.
    // Its mode bits (0 and 1) set or clear.
    for (const u32 selection : {0u, 29u, 30u, 45u, 59u, 60u, 65u, 69u, 70u, 75u, 79u, 80u, 81u, 83u, 90u, 0xFFFFFFF0u})
        for (const u32 mode : {0u, 1u, 3u}) {
            Lobby l;
            l.w = 29;
            waiting("the wait screen's frame rewriting the owner's settings", l, Who{},
                    {TwinBytes::words(0x672DF0, {selection}), TwinBytes::words(owner + 524, {0x0003F800u | mode})});
        }

    // The reset's state (W 18) with no session to wake.
    {
        Lobby l;
        l.w = 18;
        waiting("the wait screen's reset with no session", l, Who{.session = false});
    }
    // The service shut down with no join pending: quietly (its second
    // shutdown byte), or on to the screen the owner's last and previous
    // classes name, none among them (0).
    for (const auto& [below, last, quiet] : {std::tuple<u32, u32, u8>{3, 7, 1}, {3, 12, 0}, {13, 21, 0}, {3, 0, 0}}) {
        Lobby l;
        l.b = l.b2 = 1;
        l.shutdown = 1;
        l.shutdown2 = quiet;
        l.w = 5;
        waiting("the wait screen's frame after a shutdown, by the owner's classes", l, Who{},
                {TwinBytes::words(0x63AA70, {0xFFFFFFFF})}, below, last);
    }
    // The reset's state (W 18) when the session's wake moves the state
    // word: its wake (slot 24) the service shutdown, which moves W to 10
    // while the session's first event byte is up.
    {
        Lobby l;
        l.a = 1;
        l.w = 18;
        const u32 table = twin(0x240);
        std::vector<TwinBytes> v = world(wait, 216, l, Who{}, 3, 7);
        v.push_back(TwinBytes::words(table, {0, 0, 0, 0, 0, 0, 0x4946E0, 0}));
        v.push_back(TwinBytes::words(session, {table}));
        add("the wait screen's reset after a wake that moves the state word", 0x4DC1A0, wait, std::move(v));
    }

    // ---- The error screen's frame
    const auto failing = [&](const char* name, const Lobby& l, const Who& who, u32 buttons,
                             std::initializer_list<TwinBytes> more = {}, u32 below = 3, u32 last = 7) {
        std::vector<TwinBytes> v = world(error, 4840, l, who, below, last);
        v.insert(v.end(), more);
        add(name, 0x4DCD60, error, std::move(v), buttons);
    };
    // Nothing to wait for, the screen shown or not, over every state word.
    for (u32 w = 0; w <= 32; ++w)
        for (const u8 shown : {0, 1}) {
            Lobby l;
            l.w = w;
            failing("the error screen's frame in a lobby state", l, Who{}, 0, {TwinBytes::raw(error + 52, {shown})});
        }
    // Busy: the session, the second object alone, latched or not.
    for (const u8 latch : {0, 1}) {
        Lobby l;
        l.latch = latch;
        l.w = 5;
        failing("the error screen's frame, its session busy", l, Who{.session_busy = true}, 0x1);
        Who second;
        second.session = false;
        second.second = true;
        second.second_busy = true;
        failing("the error screen's frame, its second object busy", l, second, 0x1);
    }
    // Confirmed over a notice: the owner's overlay up or its screen the
    // error's (44), a drop requested or not, in the state that holds the
    // close (31) or another; each class the owner's last screen has.
    for (const u32 w : {5u, 31u})
        for (const u8 request : {0, 1}) {
            Lobby l;
            l.notice = 1;
            l.request = request;
            l.w = w;
            failing("the error screen confirmed under the owner's overlay", l, Who{}, 0x1,
                    {TwinBytes::raw(owner + static_cast<u32>(ol::kOverlayUp), {1})});
            failing("the error screen confirmed over the error's own screen", l, Who{}, 0x1, {}, 3, 44);
        }
    for (const u32 last : {0u, 1u, 6u, 7u, 8u, 11u, 12u, 13u, 21u, 30u}) {
        Lobby l;
        l.notice = 1;
        l.w = 5;
        failing("the error screen confirmed, the owner's last screen by class", l, Who{}, 0x1, {}, 3, last);
        l.w = 31;
        failing("the error screen confirmed in the state that holds the close, by class", l, Who{}, 0x1, {}, 3, last);
    }
    // The drop's state word (+8 of the owner) for the lost-session classes.
    for (const u32 kept : {0u, 1u}) {
        Lobby l;
        l.notice = 1;
        l.w = 5;
        failing("the error screen confirmed after a lost session", l, Who{}, 0x1,
                {TwinBytes::words(owner + 8, {kept})}, 3, 21);
    }
    for (const u32 w : {28u, 29u, 30u}) {
        Lobby l;
        l.notice = 1;
        l.w = w;
        failing("the error screen confirmed in a closing state", l, Who{}, 0x1);
    }
    // Shown and leaving: a session and a second object.
    {
        Lobby l;
        l.notice = 1;
        l.w = 5;
        Who who;
        who.second = true;
        failing("the error screen confirmed with a session and a second object", l, who, 0x1);
    }
    // Shown and leaving: no session with a second object, and neither.
    for (const bool with_second : {true, false}) {
        Lobby l;
        l.notice = 1;
        l.w = 5;
        Who who;
        who.session = false;
        who.second = with_second;
        failing("the error screen confirmed with no session", l, who, 0x1);
    }
    // Not confirmed yet: it waits on the panel.
    {
        Lobby l;
        l.notice = 1;
        l.w = 5;
        failing("the error screen waiting on its panel", l, Who{}, 0);
    }

    // Confirmed in the state that holds the close (31) with no session to
    // leave, so that the accept runs to its end: the follow-up the owner's
    // last screen gives, the network menu (6) for each of the network
    // screens' classes (7, 11, 12, 13, 21) and the class itself for any
    // other, among them its neighbours and 6 itself. Then the drop asked
    // for, under the owner's overlay and not, which the close holds off;
    // and the error that leaves first (9), after which the state is read
    // again. (With the session there, each ends at its leave, whose slot
    // the test image's session class leaves empty.)
    into = &last_cases;
    Who alone;
    alone.session = false;
    for (const u32 last : {7u, 11u, 12u, 13u, 21u, 0u, 6u, 8u, 10u, 14u, 20u, 22u, 44u}) {
        Lobby l;
        l.notice = 1;
        l.w = 31;
        failing("the error screen confirmed in the state that holds the close, alone, by class", l, alone, 0x1, {}, 3,
                last);
    }
    for (const u32 last : {12u, 30u}) {
        Lobby l;
        l.notice = 1;
        l.request = 1;
        l.w = 31;
        failing("the error screen confirmed in the state that holds the close, a drop asked for", l, alone, 0x1, {}, 3,
                last);
        failing("the error screen confirmed in the state that holds the close, a drop asked for under the overlay", l,
                alone, 0x1, {TwinBytes::raw(owner + static_cast<u32>(ol::kOverlayUp), {1})}, 3, last);
        l.request = 0;
        l.error = 9;
        failing("the error screen confirmed in the state that holds the close, error 9", l, alone, 0x1, {}, 3, last);
    }
    // Confirmed in another state with no session to leave: the lobby state
    // the owner's last screen gives, for each class the switch names and
    // one it does not, and the lost-session classes' drop state word.
    for (const u32 last : {0u, 1u, 6u, 7u, 8u, 11u, 12u, 13u, 21u, 30u}) {
        Lobby l;
        l.notice = 1;
        l.w = 5;
        failing("the error screen confirmed, alone, the owner's last screen by class", l, alone, 0x1, {}, 3, last);
    }
    for (const u32 kept : {0u, 1u}) {
        Lobby l;
        l.notice = 1;
        l.w = 5;
        failing("the error screen confirmed, alone, after a lost session", l, alone, 0x1,
                {TwinBytes::words(owner + 8, {kept})}, 3, 21);
    }
    return last_cases;
}

}  // namespace velora::test_support
