// The host list: the LAN screen on which a player picks a game to join. It
// lists the hosts the lobby search found, shows the settings of the host
// under the cursor in the screen base's labels, joins it, searches again or
// leaves, and offers to open a game in a small dialog when no host was
// found. Names from other machines are list texts only, never formats.
#include <bit>
#include <cstdint>

#include "bridge/x87.h"
#include "lan/lan_local.h"
#include "lan/lan_screens.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace lan {

namespace {

using lan_local::bits;

using driving::X87;

constexpr u32 kTable = 0x5C97FC;
constexpr u32 kSize = 8704;
// These offsets lay out the 8704-byte screen: the panel and menu make up the dialog, the host list
// follows, then the state word and two flag bytes. The last flag is at 8701, which leaves two
// bytes before kSize must grow.
constexpr u32 kPanel = 2708;
constexpr u32 kMenu = 7492;
constexpr u32 kHostList = 7552;
constexpr u32 kState = 8696;
constexpr u32 kCleared = 8700;
constexpr u32 kRefill = 8701;

using lan_local::kHosts;
using lan_local::kHostEntry;
using lan_local::kMaxHosts;
using lan_local::kHostCount;
constexpr u32 kJoinIndex = 0x659934;
using lan_local::kLobbyState;
// This byte lies outside the screen. When it is nonzero, confirming with no host found leaves the
// screen instead of offering the dialog.
constexpr u32 kMenuFlag = 0x84AA00;

using lan_local::kOne;  // 1.0f
using lan_local::kMinusOne;  // -1.0f

// The dialog is a detour from kBrowsing: kAskWanted builds it, kAsking takes its answer, and
// kAskClosing removes it and returns to kBrowsing.
enum : u32 { kOpening, kBrowsing, kAskWanted, kAsking, kAskClosing, kLeaving, kLeft };

// `rate` is the playback rate word the runtime reads (the tenth); -1.0
// plays the frames backwards.
void configure_range(N& n, u32 resource, u32 first, u32 last, u32 mode, u32 rate = kOne) {
    n.call_list(0x465860, {0x440001, first, last, 0, mode, 0, 0, kOne, kOne, rate, 0}, resource);
    n.call(0x465970, {}, resource);
}

// The single a whole-number word of the game's data becomes.
u32 float_of(const PcRaceMemory& m, u32 address) { return bits(static_cast<float>(m.i32(address))); }

}  // namespace

u32 N::hosts_new_441690() {
    const u32 screen = call(0x5802CF, {kSize});
    // A failed allocation is passed on as 0, and nothing is constructed at it.
    return screen == 0 ? 0 : hosts_4c6300(screen);
}

u32 N::hosts_4c6300(u32 screen) {
    screen_4ee5d0(screen);
    // Stored after the base's set-up, so this screen's table is the one left in word 0. The state
    // word is not set here; hosts_open_4c6a90 must run before the first update.
    memory.put32(screen, kTable);
    call(0x48C490, {}, screen + kPanel);
    call(0x4ED950, {}, screen + kMenu);
    call(0x48E310, {}, screen + kHostList);
    memory.put8(screen + screen::kDone, 0);
    memory.put8(screen + kRefill, 0);
    memory.put32(screen + 8, 11);
    return screen;
}

u32 N::hosts_open_4c6a90(u32 screen) {
    memory.put8(screen + screen::kDone, 0);
    memory.put8(screen + kCleared, 0);
    memory.put8(screen + kRefill, 0);
    memory.put32(screen + 4, 83);
    memory.put32(screen + kState, kOpening);
    call(0x465250, {}, screen + screen::kImage);
    configure_range(*this, screen + screen::kImage, 0, 23, 1);
    hosts_fill_4c6860(screen);
    labels_4ee2e0(screen);
    const u32 o = owner();
    call(0x442F20, {1, 0}, o);
    call(0x440EA0, {4, 661, 0x8000, 663, 0x20, 688, 8, 662}, o);
    return 1;
}

// Rebuilds the list from nothing: empties it, lays it out again from the game's data words, then
// adds one row per host. It serves both the opening and the refill after a new search.
u32 N::hosts_fill_4c6860(u32 screen) {
    const u32 list = screen + kHostList;
    call(0x48E440, {}, list);
    Frame style(*this, 1088);
    const u32 s = style.address();
    call(0x48D570, {}, s);
    for (u32 i = 0; i < 1024; i += 4) memory.put32(s + i, 0);
    memory.put32(s + 1024, 9);
    memory.put32(s + 1028, 2);
    memory.put32(s + 1056, 0xFFFFFFFF);
    memory.put32(s + 1068, float_of(memory, 0x68D584));
    memory.put32(s + 1072, float_of(memory, 0x68D588));
    call_list(0x48D970, {0x5C97C0, 1, 3, 2, 1, 7, s, 1}, list);
    call(0x48E260, {float_of(memory, 0x68D58C), float_of(memory, 0x68D590)}, list);
    call(0x48E250, {float_of(memory, 0x68D594)}, list);
    call(0x48E280, {float_of(memory, 0x68D584), float_of(memory, 0x68D588)}, list);
    memory.put8(list + 27, 0);
    call(0x48E2A0, {2}, list);
    memory.put8(list + 29, 1);
    // The search fills at most 25 records; a larger count names no more.
    const std::int32_t stored = memory.i32(kHostCount);
    const u32 hosts = stored <= 0 ? 0 : stored > static_cast<std::int32_t>(kMaxHosts) ? kMaxHosts : static_cast<u32>(stored);
    // With no host the list still gets one row, holding text 495. A stored count of 30 gives 25
    // rows, 3 gives 3, and 0 or -1 gives 1, so the returned row count cannot tell one host from
    // none; hosts_input_4c6b40 tests kHostCount for that.
    const u32 rows = hosts == 0 ? 1 : hosts;
    for (u32 i = 0; i < rows; ++i) {
        // A 17-byte name field: the row's text stops at the print's bound.
        const u32 text = hosts != 0 ? kHosts + kHostEntry * i + 48 : call(0x465EB0, {495});
        call(0x48DB30, {text}, list);
    }
    return rows;
}

// Copies the settings of the host under the cursor, whose row is the list's first word, into the
// base's label words. Row i and record i must therefore stay in the same order.
void N::hosts_settings_4c6700(u32 screen) {
    const u32 h = kHosts + kHostEntry * memory.u32(screen + kHostList);
    const u32 values[screen::kLabels] = {memory.u32(h + 100), memory.u32(h + 104), memory.u32(h + 116),
                                         memory.u32(h + 120), memory.u32(h + 128), memory.u32(h + 44),
                                         memory.u32(h + 96) + 2};
    // The flag is rewritten on each run: it is 1 only if some label word differed this time, and a
    // second run on the same unchanged host puts it back to 0.
    bool changed = false;
    for (u32 i = 0; i < screen::kLabels; ++i) {
        const u32 at = screen + screen::kWords + 4 * i;
        if (memory.u32(at) != values[i]) {
            memory.put32(at, values[i]);
            changed = true;
        }
    }
    memory.put8(screen + screen::kChanged, changed ? 1 : 0);
}

// Runs one step of the screen and returns 0 until it has finished leaving. The action is fetched
// once per step, in whichever state, and only kBrowsing and kAsking use it.
u32 N::hosts_update_4c6cb0(u32 screen) {
    const u32 image = screen + screen::kImage;
    call(0x4659F0, {}, image);
    const u32 action = vcall(screen, 20, {1});
    switch (memory.u32(screen + kState)) {
    case kOpening:
        // Once the opening range has finished, the image is set to hold on its last frame, 23, and
        // input starts with the next step.
        if (call(0x4652E0, {}, image) != 0) {
            memory.put32(screen + kState, kBrowsing);
            call(0x465250, {}, image);
            configure_range(*this, image, 23, 23, 0);
        }
        return 0;
    case kBrowsing:
        vcall(screen, 36);
        hosts_input_4c6b40(screen, action);
        return 0;
    // Building the dialog takes a step of its own, so the action that asked for it is not also
    // read as the answer to it.
    case kAskWanted: hosts_ask_4c6440(screen); return 0;
    case kAsking:
        vcall(screen, 36);
        hosts_answer_4c6540(screen, action);
        return 0;
    case kAskClosing: hosts_back_4c6610(screen); return 0;
    case kLeaving:
        if (call(0x4652E0, {}, image) != 0) memory.put32(screen + kState, kLeft);
        return 0;
    default:
        // Clearing kDone hands the result over once; later calls in this state return 0.
        if (memory.u8(screen + screen::kDone) == 0) return 0;
        memory.put8(screen + screen::kDone, 0);
        return memory.u32(screen + screen::kResult);
    }
}

void N::hosts_input_4c6b40(u32 screen, u32 action) {
    // A search leaves kLobbyState at 23, and the rows are rebuilt only when it has moved on. This
    // comes before the action, so a confirm in the same step acts on the new list.
    if (memory.u8(screen + kRefill) != 0 && memory.u32(kLobbyState) != 23) {
        memory.put8(screen + kRefill, 0);
        hosts_fill_4c6860(screen);
    }
    switch (action) {
    case 0:
        if (memory.i32(kHostCount) <= 0) {
            if (memory.u8(kMenuFlag) == 0) {
                memory.put32(screen + kState, kAskWanted);
            } else {
                memory.put32(screen + screen::kResult, 2);
                vcall(screen, 40);
            }
            return;
        }
        // The chosen row is stored before the lobby state becomes 22. kState is left alone here,
        // so joining does not itself start the leaving animation.
        memory.put32(kJoinIndex, memory.u32(screen + kHostList));
        {
            const u32 previous = call(0x442EC0, {}, owner());
            call(0x454180, {previous != 8 ? 1u : 0u, 0});
        }
        memory.put32(kLobbyState, 22);
        memory.put32(screen + 4, 13);
        return;
    case 1:
        memory.put32(screen + screen::kResult, 2);
        vcall(screen, 40);
        return;
    case 2: vcall(screen, 28); return;
    case 4: vcall(screen, 24); return;
    case 7:
    case 9: {
        // State 23 and the refill flag go together: the flag alone would rebuild the list at the
        // next step, before the search had changed the state.
        memory.put32(kLobbyState, 23);
        memory.put8(screen + kRefill, 1);
        const u32 fresh = memory.u8(kMenuFlag) == 0 ? 1 : 0;
        const u32 k = call(0x564C90, {}, owner());
        call(0x454140, {k, fresh});
        return;
    }
    default: return;
    }
}

void N::hosts_ask_4c6440(u32 screen) {
    const u32 panel = screen + kPanel;
    const u32 menu = screen + kMenu;
    memory.put32(screen + kState, kAsking);
    vcall(panel, 4);
    call_list(0x48D0C0,
              {call(0x465EB0, {495}), call(0x465EB0, {496}), 0, memory.u32(0x68D598), memory.u32(0x68D59C),
               memory.u32(0x68D5A0), memory.u32(0x68D5A4), 4, 0},
              panel);
    // The panel's height word is read as signed and only after the panel calls above, so the menu
    // follows what they set. A word of 137 passes 100.0 to the menu.
    const std::int32_t height = memory.i16(panel + 54) - 37;
    call(0x4ECFB0, {0x68D56C, bits(static_cast<float>(height)), 1, 0, 0}, menu);
    memory.put8(menu + 19, 0);
    memory.putf(menu + 32, (X87(memory.f32(panel + 4736)) + X87(memory.f32(0x628074))).stored());
    // Summed in double precision, stored as a single.
    const double y = static_cast<double>(memory.f32(panel + 4740)) + static_cast<double>(memory.f32(0x5C1858)) +
                     static_cast<double>(memory.f32(0x5B4354));
    // Rounded to single once, after both additions; adding in singles would round twice and could
    // change the last bit.
    memory.putf(menu + 36, static_cast<float>(y));
    memory.putf(menu + 28, 17.0f);
    memory.put32(menu + 40, 6);
    // hosts_answer_4c6540 tells the two choices apart by item number, so their order matters: 0
    // opens a game, 1 returns to the list.
    call(0x4ED160, {call(0x465EB0, {497}), 0}, menu);
    call(0x4ED160, {call(0x465EB0, {498}), 0}, menu);
}

void N::hosts_answer_4c6540(u32 screen, u32 action) {
    const u32 menu = screen + kMenu;
    vcall(screen + kPanel, 8);
    // Read before the action is handled, so a cursor move takes effect for a confirm in a later
    // step. An item other than 0 or 1 makes a confirm do nothing.
    const std::int32_t item = memory.i32(menu);
    switch (action) {
    case 0:
        if (item == 0) {
            memory.put32(kLobbyState, 22);
            if (call(0x442EC0, {}, owner()) == 8) {
                call(0x454220, {1});
                call(0x454100, {0, 1});
            } else {
                call(0x454100, {1});
            }
            // The same result, 2, is stored when the player cancels the list, so the caller cannot
            // tell the two exits apart by the result alone.
            memory.put32(screen + screen::kResult, 2);
            vcall(screen, 40);
        } else if (item == 1) {
            memory.put32(screen + kState, kAskClosing);
        }
        return;
    case 1: memory.put32(screen + kState, kAskClosing); return;
    case 2: call(0x4ED250, {}, menu); return;
    case 4: call(0x4ED2A0, {}, menu); return;
    default: return;
    }
}

// Only the dialog is taken down. The list keeps its rows and cursor, and a pending refill stays
// pending.
void N::hosts_back_4c6610(u32 screen) {
    memory.put32(screen + kState, kBrowsing);
    call(0x4EDA60, {}, screen + kMenu);
    vcall(screen + kPanel, 16);
}

void N::hosts_leave_4c6670(u32 screen) {
    const u32 image = screen + screen::kImage;
    call(0x465250, {}, image);
    call(0x48E440, {}, screen + kHostList);
    call(0x4EDA60, {}, screen + kMenu);
    vcall(screen + kPanel, 16);
    call(0x465250, {}, screen + screen::kPreview);
    call(0x465250, {}, image);
    // Plays the opening range in reverse, from frame 23 to 0.
    configure_range(*this, image, 23, 0, 1, kMinusOne);
    // kDone is set already, but hosts_update_4c6cb0 looks at it only after kLeaving has become
    // kLeft, which holds the result back until the animation ends.
    memory.put8(screen + screen::kDone, 1);
    memory.put32(screen + kState, kLeaving);
}

void N::hosts_draw_4c6390(u32 screen) {
    const u32 state = memory.u32(screen + kState);
    // Nothing is drawn while opening or leaving, nor in the two single-step states around the
    // dialog.
    if (state != kBrowsing && state != kAsking) return;
    call(0x48DDA0, {}, screen + kHostList);
    screen_draw_4ee090(screen);
    if (state != kAsking) return;
    call(0x4ED3E0, {}, screen + kMenu);
    vcall(screen + kPanel, 12);
}

// Repeats much of what hosts_leave_4c6670 does, so it also covers a screen closed without leaving
// first. hosts_free_4c69c0 calls it too, so it can run more than once on a screen.
void N::hosts_close_4c63f0(u32 screen) {
    screen_close_4ee6c0(screen);
    call(0x465250, {}, screen + screen::kImage);
    memory.put8(screen + screen::kDone, 0);
    call(0x48E440, {}, screen + kHostList);
    call(0x4EDA60, {}, screen + kMenu);
    vcall(screen + kPanel, 16);
    memory.put8(kMenuFlag, 0);
    memory.put8(screen + kRefill, 0);
}

void N::hosts_free_4c69c0(u32 screen) {
    memory.put32(screen, kTable);
    hosts_close_4c63f0(screen);
    // The parts go in the reverse of the order hosts_4c6300 set them up: list, menu, panel, then
    // the base.
    call(0x48E490, {}, screen + kHostList);
    call(0x4EDAB0, {}, screen + kMenu);
    call(0x48C520, {}, screen + kPanel);
    screen_free_4ee850(screen);
}

// Maps a game address to its native method, with ecx as the screen. An address not listed returns
// false and leaves r untouched; methods without a result give 0.
bool host_list_native(N& n, u32 address, u32 ecx, const u32* args, u32 count, u32& r) {
    const u32 self = ecx;
    // An argument beyond those passed reads as 0 rather than past the array.
    auto arg = [&](u32 i) -> u32 { return i < count ? args[i] : 0; };
    auto give = [&](u32 value) {
        r = value;
        return true;
    };
    switch (address) {
    case 0x441690: return give(n.hosts_new_441690());
    case 0x4C6300: return give(n.hosts_4c6300(self));
    case 0x4C6390: n.hosts_draw_4c6390(self); return give(0);
    case 0x4C63F0: n.hosts_close_4c63f0(self); return give(0);
    case 0x4C6440: n.hosts_ask_4c6440(self); return give(0);
    case 0x4C6540: n.hosts_answer_4c6540(self, arg(0)); return give(0);
    case 0x4C6610: n.hosts_back_4c6610(self); return give(0);
    case 0x4C6640:
        if (n.memory.u32(kSessionWord) != 0) n.call(0x48DC60, {1}, self + kHostList);
        return give(0);
    case 0x4C6660: n.call(0x48DC10, {1}, self + kHostList); return give(0);
    case 0x4C6670: n.hosts_leave_4c6670(self); return give(0);
    case 0x4C6700: n.hosts_settings_4c6700(self); return give(0);
    case 0x4C67C0: n.labels_refresh_4edfc0(self, true); return give(0);
    case 0x4C6860: return give(n.hosts_fill_4c6860(self));
    case 0x4C69C0: n.hosts_free_4c69c0(self); return give(0);
    case 0x4C6A90: return give(n.hosts_open_4c6a90(self));
    case 0x4C6B40: n.hosts_input_4c6b40(self, arg(0)); return give(0);
    case 0x4C6C90:
        n.hosts_free_4c69c0(self);
        // Bit 0 of the argument asks for the memory to be released as well, which must follow the
        // teardown because that still reads the screen. The address returned is then only a
        // number.
        if ((arg(0) & 1) != 0) n.call(0x5801A7, {self});
        return give(self);
    case 0x4C6CB0: return give(n.hosts_update_4c6cb0(self));
    default: return false;
    }
}

}  // namespace lan
}  // namespace velora::platform
