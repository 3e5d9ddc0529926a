// The network wait screen and the network error screen: plain frontend
// objects that follow what LAN play is doing. The wait screen watches the
// session layer's event bytes and the lobby state word W once per frame and
// answers a verdict for the frontend; the error screen shows the error text
// in a panel, waits for the player while the session still works, and then
// decides the same way.
#include <array>
#include <cstdint>

#include "lan/lan_local.h"
#include "lan/lan_screens.h"
#include "lan/lan_widgets.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace lan {

namespace {

using lan_local::configure;

constexpr u32 kWaitTable = 0x5CD834;
constexpr u32 kErrorTable = 0x5CD84C;
constexpr u32 kWidgetBase = 0x5C18C8;
constexpr u32 kWaitSize = 216;
constexpr u32 kErrorSize = 4840;
constexpr u32 kActive = 52;
constexpr u32 kWaitResource = 56;
constexpr u32 kWaitPanel = 56;
constexpr u32 kWaitPanelText = 3620;
constexpr u32 kErrorText = 256;  // the error text's buffer

constexpr u32 kSecond = 0x7D68B0;
constexpr u32 kPairA = 0x7D68BC, kPairA2 = 0x7D68BD;
constexpr u32 kPairB = 0x7D68BE, kPairB2 = 0x7D68BF;
constexpr u32 kPairC = 0x7D68C7, kPairC2 = 0x7D68C8;
constexpr u32 kPairD = 0x7D68C9, kPairD2 = 0x7D68CA;
constexpr u32 kErrorNumber = 0x7D68CC;
constexpr u32 kNotice = 0x7D68D0;
constexpr u32 kShutdown = 0x7D68D1, kShutdown2 = 0x7D68D2;
constexpr u32 kRequest = 0x7D68D3;
constexpr u32 kLatch = 0x7D68D4;
constexpr u32 kW = 0x7D68D8;
constexpr u32 kBusyFlag = 0x830C00;
constexpr u32 kJoinWord = 0x63AA70;
constexpr u32 kFollowUp = 0x63AA6C;
using lan_local::kHostCount;
constexpr u32 kHostIndex = 0x659934;
constexpr u32 kSavedCount = 0x659938, kSavedIndex = 0x65993C;
using lan_local::kHosts;
using lan_local::kHostEntry;
constexpr u32 kOpenPlaces = 36;  // u32 of a host entry the search fills: places left to join
using lan_local::kMaxHosts;
using lan_local::kService;
using lan_local::kOne;

// The class of each W the wait screen knows (0 to 34).
constexpr std::array<u8, 35> kWaitClass = {0, 1,  2,  2, 2,  1,  1,  1,  1,  17, 3,  3, 17, 4, 17, 5,  6, 7,
                                           8, 8,  9,  9, 10, 11, 12, 1,  1,  1,  13, 14, 1, 17, 1, 15, 16};
// The class of each W the error screen knows (2 to 30).
constexpr std::array<u8, 29> kErrorClass = {0, 9, 9, 1, 2, 3, 4, 5, 9, 9, 9, 5, 1, 6, 7,
                                            8, 9, 9, 9, 9, 9, 9, 9, 1, 9, 9, 1, 1, 1};

bool busy_of(N& n, u32 session) { return session != 0 && n.call(0x453CA0, {}, session) != 0; }

// The session at 0x7D68AC or the second object is busy.
bool either_busy(N& n) { return busy_of(n, n.memory.u32(kSessionWord)) || busy_of(n, n.memory.u32(kSecond)); }

// busy(both): the busy flag, the session, and with `both` the second object.
bool busy(N& n, bool both) {
    if (n.memory.u8(kBusyFlag) != 0) return true;
    if (busy_of(n, n.memory.u32(kSessionWord))) return true;
    return both && busy_of(n, n.memory.u32(kSecond));
}

void session_slot24(N& n) {
    const u32 s = n.memory.u32(kSessionWord);
    if (s != 0) n.vcall(s, 24);
}

void session_leave(N& n) {
    const u32 s = n.memory.u32(kSessionWord);
    if (s != 0) n.vcall(s, 4, {0});
}

// The state that the owner's last state gives the wait screen after a
// service shutdown.
u32 after_shutdown(N& n) {
    const u32 last = n.call(0x443040, {}, n.owner());
    if (last == 0) return 0;
    // The screen beneath is asked whatever the newest is, the owner fetched
    // again for it.
    const u32 previous = n.call(0x442EC0, {}, n.owner());
    if (last == 7 || last == 8 || last == 11 || last == 12 || last == 13) return 6;
    if (last == 21) return previous == 12 || previous == 13 ? 6 : 21;
    return last;
}

void post_no_host(N& n) { message_492690(n, 20, n.call(0x465EB0, {496}), 0xFFFFFFFF, 10); }

}  // namespace

// The field of the owner's word +524 (bits 12 to 17) from the selection
// word's bits `word`, with its bit 11 and its low bits 0 and 1. The
// selection is signed: a negative one is below 30, its field taken modulo 64.
u32 netwait_field(u32 w, u32 word) {
    const std::int64_t u = static_cast<std::int32_t>(word);
    const bool low = (w & 3) != 0;
    std::int64_t field = 0;
    if (u < 60) {
        field = !low ? (u < 30 ? u : u - 15) : (u < 30 ? u - 15 : u - 30);
        w &= ~(1u << 11);
    } else if (u < 80) {
        field = !low ? (u < 70 ? u + 4 : u) : (u < 70 ? u - 1 : u - 5);
        w |= 1u << 11;
    } else {
        field = (u == 81 || u == 83) ? 11 : 5;
        w |= 1u << 11;
    }
    return (w & ~(0x3Fu << 12)) | ((static_cast<u32>(field & 0x3F)) << 12);
}

// ---- The wait screen --------------------------------------------------------------

u32 N::netwait_4dc080(u32 screen) {
    call(0x48F480, {}, screen);
    memory.put32(screen, kWaitTable);
    call(0x465160, {}, screen + kWaitResource);
    memory.put32(screen + 8, 14);
    return screen;
}

void N::netwait_free_4dc0e0(u32 screen) {
    memory.put32(screen, kWaitTable);
    memory.put8(screen + kActive, 0);
    call(0x465250, {}, screen + kWaitResource);
    memory.put32(screen, kWidgetBase);
}

u32 N::netwait_open_4dc140(u32 screen) {
    memory.put8(screen + kActive, 0);
    memory.put32(screen + 4, 83);
    call(0x440F70, {1, 30, 7}, owner());
    call(0x465250, {}, screen + kWaitResource);
    configure(*this, screen + kWaitResource, {0x2C00FE, 0, 20, 15, 3, 0, 0, kOne, kOne, kOne, 0});
    return 1;
}

void N::netwait_close_4dcbc0(u32 screen) {
    call(0x441130, {}, owner());
    call(0x465250, {}, screen + kWaitResource);
    memory.put8(screen + kActive, 0);
}

u32 N::netwait_update_4dc1a0(u32 screen) {
    PcRaceMemory& m = memory;
    const u32 resource = screen + kWaitResource;
    call(0x4659F0, {}, resource);
    if (m.i32(resource + 8) == -1 || call(0x4652E0, {}, resource) != 0) {
        configure(*this, resource, {0x2C00FE, 20, 80, 15, 0, 0, 0, kOne, kOne, kOne, 0});
        m.put8(screen + kActive, 1);
    }
    if (m.u8(screen + kActive) == 0) return 0;
    const u32 w = m.u32(kW);
    // Event pair A.
    if (m.u8(kPairA2) != 0 && m.u8(kPairA) != 0) {
        m.put8(kPairA2, 0);
        if (w == 8) return m.put32(screen + 4, 33), 4;
        if (w == 7) return m.put32(screen + 4, 7), 1;
        if (w == 6) return m.put32(screen + 4, 1), 1;
        return 2;
    }
    // Event pair B.
    if (m.u8(kPairB2) != 0) {
        if (m.u8(kPairB) == 0 || m.u8(kBusyFlag) != 0 || busy_of(*this, m.u32(kSessionWord))) {
            if (w != 10 && w != 11 && w != 19 && w != 20) return 0;
        } else if (w != 19) {
            m.put8(kPairB2, 0);
            m.put8(kPairA, 0);
            m.put8(kPairA2, 0);
            m.put8(kLatch, 0);
            if (m.u32(kJoinWord) != 0xFFFFFFFF) {
                call(0x454B00, {m.u32(kJoinWord), 0});
                m.put32(kJoinWord, 0xFFFFFFFF);
            }
            if (m.u8(kShutdown) != 0) {
                m.put8(kShutdown, 0);
                if ((call(0x494410, {}, kService) & 0xFF) != 0) return 0;
                if (m.u8(kShutdown2) != 0) {
                    m.put8(kShutdown2, 0);
                    return 0;
                }
                m.put32(screen + 4, after_shutdown(*this));
                return 3;
            }
        }
    }
    // Event pair D.
    if (m.u8(kPairD) != 0 && m.u8(kPairD2) != 0) {
        m.put8(kPairD, 0);
        return 2;
    }
    // Event pair C.
    if (m.u8(kPairC) != 0 && m.u8(kPairC2) != 0) {
        m.put8(kPairC, 0);
        if (w == 2) return 2;
        if (w == 4) {
            m.put32(kW, 22);
            call(0x454140, {0, 1});
            return 0;
        }
        if (w == 3) {
            m.put32(kW, 22);
            m.put8(kLatch, 1);
            call(0x454100, {0});
            return 0;
        }
    }
    if (either_busy(*this) && m.u8(kLatch) == 0) return 0;
    m.put8(kLatch, 0);
    const u32 now = m.u32(kW);
    if (now > 34) return 0;
    const u32 session = m.u32(kSessionWord);
    auto wait_busy = [&](bool both) {
        if (!busy(*this, both)) return false;
        m.put8(kLatch, 1);
        return true;
    };
    switch (kWaitClass[now]) {
    case 1: return 2;
    case 2:
        if (m.u8(kPairC) != 0) return 0;
        return m.u8(kPairD) != 0 ? 0 : 2;
    case 3:
        if (m.u8(kBusyFlag) != 0) {
            m.put8(kLatch, 1);
            return 0;
        }
        m.put8(kNotice, 0);
        return 2;
    case 4: m.put32(screen + 4, 0); return 1;
    case 5:
    case 6:
    case 7: {
        static constexpr u32 kStates[] = {6, 8, 7};
        m.put8(kNotice, 0);
        session_slot24(*this);
        m.put32(screen + 4, kStates[kWaitClass[now] - 5]);
        return 3;
    }
    case 8:
        if (wait_busy(false)) return 0;
        if (now == 19) {
            m.put32(kW, 0);
            m.put8(kShutdown, 1);
            call(0x4946E0, {}, kService);
            return 0;
        }
        m.put8(kNotice, 0);
        session_slot24(*this);
        // The wake is the session's own code, which may move W: the reset
        // takes the word as it is after it.
        call(0x444B20, {m.u32(kW) != 18 ? 1u : 0u, 0, 1}, owner());
        return 2;
    case 9:
        if (wait_busy(true)) return 0;
        m.put8(kNotice, 0);
        session_slot24(*this);
        return 2;
    case 10:
    case 11: {
        if (now == 23) {
            m.put32(kW, 0);
            if (session == 0 || m.u8(session + 5) == 0) return 2;
        } else if (session == 0) {
            return 2;
        }
        if (m.u8(session + 5) != 0) {
            m.put32(screen + 4, m.u8(session + 7) != 0 ? 12 : 13);
            return 1;
        }
        if (call(0x442EF0, {}, owner()) != 7 || m.u32(0x68C81C) != 0) {
            m.put32(screen + 4, 11);
            return 1;
        }
        const std::int32_t stored = m.i32(kHostCount);
        const u32 hosts = stored <= 0 ? 0 : stored > static_cast<std::int32_t>(kMaxHosts) ? kMaxHosts : static_cast<u32>(stored);
        if (hosts != 0) {
            for (u32 i = 0; i < hosts; ++i)
                if (m.u32(kHosts + kHostEntry * i + kOpenPlaces) != 0) {
                    m.put32(kHostIndex, i);
                    call(0x454180, {1, 0});
                    return 0;
                }
            m.put32(kHostIndex, m.u32(kHostCount));
        }
        post_no_host(*this);
        m.put32(screen + 4, 46);
        return 4;
    }
    case 12:
        if (wait_busy(false)) return 0;
        session_slot24(*this);
        m.put32(kW, 22);
        call(0x440E00, {1}, owner());
        query_leave_434e00();
        return 0;
    case 13: m.put32(kW, 0); return 2;
    case 14: {
        const u32 o = owner();
        m.put32(o + 524, netwait_field(m.u32(o + 524), m.u32(0x672DF0)));
        m.put32(screen + 4, 10);
        return 1;
    }
    case 15:
        if (wait_busy(true)) return 0;
        m.put8(kNotice, 0);
        session_slot24(*this);
        m.put32(kHostCount, m.u32(kSavedCount));
        m.put32(kHostIndex, m.u32(kSavedIndex));
        m.put32(kSessionWord, 0x98A650);
        m.put32(kW, 22);
        call(0x454180, {1, 0});
        return 0;
    case 16:
        if (wait_busy(true)) return 0;
        m.put8(kNotice, 0);
        session_slot24(*this);
        m.put32(kW, 0);
        post_no_host(*this);
        m.put32(screen + 4, 46);
        return 4;
    default: return 0;
    }
}

// ---- The error screen -------------------------------------------------------------

u32 N::neterror_4dcc00(u32 screen) {
    call(0x48F480, {}, screen);
    memory.put32(screen, kErrorTable);
    call(0x48C490, {}, screen + kWaitPanel);
    memory.put32(screen + 8, 15);
    return screen;
}

void N::neterror_free_4dcc60(u32 screen) {
    memory.put32(screen, kErrorTable);
    call(0x48C520, {}, screen + kWaitPanel);
    memory.put32(screen, kWidgetBase);
}

u32 N::neterror_4dccc0(u32 screen) {
    memory.put32(screen + 4, 6);
    const u32 text = call(0x465EB0, {568 + memory.u32(kErrorNumber)});
    // The text is the format of the copy: every word a conversion of it may
    // take (four for each '%', the most one takes) is a zero of this frame.
    u32 percents = 0;
    for (u32 a = text; memory.u8(a) != 0; ++a)
        if (memory.u8(a) == '%') ++percents;
    const u32 values_size = 4 * (4 * percents + 1);
    {
        Frame scratch(*this, kErrorText + values_size);
        const u32 buffer = scratch.address();
        const u32 values = buffer + kErrorText;
        for (u32 i = 0; i < values_size; ++i) memory.put8(values + i, 0);
        // At most 255 characters: the last byte of the buffer stays its
        // terminator whatever the text's length.
        call(0x580265, {buffer, kErrorText - 1, text, values});
        memory.put8(buffer + kErrorText - 1, 0);
        const u32 panel = screen + kWaitPanel;
        vcall(panel, 4);
        call_list(0x48D0C0,
                  {0x6255D5, buffer, 1, memory.u32(0x694DEC), memory.u32(0x694DF0), memory.u32(0x694DF4),
                   memory.u32(0x694DF8), 14, 0},
                  panel);
    }
    {
        // Its terminator written as the game writes it: a frame holds what
        // the last call left.
        Frame plain(*this, 4);
        memory.put8(plain.address(), '%');
        memory.put8(plain.address() + 1, 's');
        memory.put8(plain.address() + 2, 0);
        call(0x48EE80, {screen + kWaitPanelText, plain.address(), call(0x465EB0, {528})});
    }
    call(0x441300, {40}, owner());
    return 1;
}

u32 N::neterror_update_4dcd60(u32 screen) {
    PcRaceMemory& m = memory;
    const bool waiting = (either_busy(*this) && m.u8(kLatch) == 0) || m.u8(kNotice) != 0;
    if (waiting) {
        if (vcall(screen, 20, {1}) != 0) return 0;
        m.put8(screen + kActive, 1);
        const u32 began = m.u32(kW);
        if (began != 2) {
            // The owner is fetched afresh before each of its queries.
            auto request = [&]() {
                m.put8(kRequest, 0);
                m.put32(kW, 25);
                m.put8(screen + kActive, 0);
            };
            const bool handle = call(0x4412F0, {}, owner()) != 0;
            if ((handle || call(0x442EF0, {}, owner()) == 44) && m.u8(kRequest) != 0 && began != 31) {
                request();
            } else {
                // The owner's queries above are reads, so W is still the
                // word the accept began with; only the leave runs the
                // session's own code, which may move it, and W is read again
                // after the leave alone.
                const u32 w = m.u32(kErrorNumber) != 9 ? began : [&] {
                    m.put8(screen + kActive, 0);
                    session_leave(*this);
                    return m.u32(kW);
                }();
                if (m.u8(kRequest) != 0 && w != 31) {
                    request();
                } else if (w == 31) {
                    const u32 last = call(0x443040, {}, owner());
                    const bool away = last == 7 || last == 11 || last == 12 || last == 13 || last == 21;
                    m.put32(screen + 4, away ? 6 : last);
                } else if (w == 30) {
                    m.put8(screen + kActive, 0);
                } else if (w == 28 || w == 29) {
                    m.put8(screen + kActive, 0);
                    query_reset_435ff0(0x98A708);
                } else {
                    switch (call(0x443040, {}, owner())) {
                    case 0: m.put32(kW, 6); break;
                    case 1: m.put32(kW, 14); break;
                    case 6: m.put32(kW, 7); break;
                    case 7: m.put32(kW, 17); break;
                    case 8: m.put32(kW, 16); break;
                    case 11:
                    case 12:
                    case 13:
                    case 21: m.put32(kW, call(0x564C90, {}, owner()) != 0 ? 17 : 16); break;
                    default: break;
                    }
                }
            }
        }
        m.put8(kNotice, 0);
        m.put8(kLatch, 1);
        if (m.u8(screen + kActive) != 0) {
            const u32 session = m.u32(kSessionWord);
            const u32 second = m.u32(kSecond);
            if (second != 0 && session == 0) call(0x453C40, {}, second);
            if (session != 0) session_leave(*this);
        }
        return 0;
    }
    m.put8(kLatch, 0);
    if (m.u8(screen + kActive) != 0) {
        session_slot24(*this);
        m.put8(0x98A5F4, 0);
    }
    const u32 w = m.u32(kW);
    const u32 cls = w >= 2 && w <= 30 ? kErrorClass[w - 2] : 9;
    switch (cls) {
    case 0: call(0x4946E0, {}, kService); return 2;
    case 1: return 2;
    case 2:
    case 3:
    case 4:
        m.put32(kFollowUp, cls - 2);
        m.put32(screen + 4, 22);
        return 4;
    case 5: m.put32(screen + 4, 0); return 1;
    case 6: m.put32(screen + 4, 6); return 3;
    case 7:
    case 8:
        call(0x444B20, {0, 0, 1}, owner());
        m.put32(screen + 4, cls == 7 ? 8 : 7);
        return 2;
    default: m.put32(screen + 4, call(0x442EF0, {}, owner())); return 3;
    }
}

// ---- Dispatch rows ----------------------------------------------------------------

bool wait_screen_native(N& n, u32 address, u32 ecx, const u32* args, u32 count, u32& r) {
    const u32 self = ecx;
    auto arg = [&](u32 i) -> u32 { return i < count ? args[i] : 0; };
    auto give = [&](u32 value) {
        r = value;
        return true;
    };
    switch (address) {
    case 0x441D50: {
        const u32 screen = n.call(0x5802CF, {kWaitSize});
        return give(screen == 0 ? 0 : n.netwait_4dc080(screen));
    }
    case 0x441DB0: {
        const u32 screen = n.call(0x5802CF, {kErrorSize});
        return give(screen == 0 ? 0 : n.neterror_4dcc00(screen));
    }
    case 0x4DC080: return give(n.netwait_4dc080(self));
    case 0x4DC0E0: n.netwait_free_4dc0e0(self); return give(0);
    case 0x4DC140: return give(n.netwait_open_4dc140(self));
    case 0x4DC1A0: return give(n.netwait_update_4dc1a0(self));
    case 0x4DCBC0: n.netwait_close_4dcbc0(self); return give(0);
    case 0x4DCBE0:
        n.netwait_free_4dc0e0(self);
        if ((arg(0) & 1) != 0) n.call(0x5801A7, {self});
        return give(self);
    case 0x4DCC00: return give(n.neterror_4dcc00(self));
    case 0x4DCC60: n.neterror_free_4dcc60(self); return give(0);
    case 0x4DCCC0: return give(n.neterror_4dccc0(self));
    case 0x4DCD60: return give(n.neterror_update_4dcd60(self));
    case 0x4DD190:
        // The panel's update, then its draw, whose answer is the display's.
        n.vcall(self + kWaitPanel, 8);
        return give(n.vcall(self + kWaitPanel, 12));
    case 0x4DD1B0: n.vcall(self + kWaitPanel, 16); return give(0);
    case 0x4DD1C0:
        n.neterror_free_4dcc60(self);
        if ((arg(0) & 1) != 0) n.call(0x5801A7, {self});
        return give(self);
    default: return false;
    }
}

}  // namespace lan
}  // namespace velora::platform
