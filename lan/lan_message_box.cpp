// The network screens' message box: a frontend screen (number 46) that
// shows the shared message buffer in a window with one or two answers and
// acts on the answer by the message kind; the error notice that fills the
// buffer from the network error code; the answers passed to the lobby's
// query object; and the notice ticker of short messages with a name.
// A message is shown as it stands: it may carry names from other machines
// and is never used as a format.
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "bridge/x87.h"
#include "frontend/frontend_text.h"
#include "lan/lan_local.h"
#include "lan/lan_race.h"
#include "lan/lan_widgets.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace lan {

using namespace race;
using driving::X87;

namespace {

using lan_local::bits;

constexpr u32 kBoxTable = 0x5C1C2C;
using lan_local::kMessageId;
using lan_local::kMessageText;
using lan_local::kMessageKind;
using lan_local::kMessageLayer;
using lan_local::kLobbyState;
// Written by the display from the scroller's answer and read by the control, so a step down goes
// by what the last drawing found.
constexpr u32 kMoreBelow = 0x65E014;
constexpr u32 kFirstLine = 0x65E018;
constexpr u32 kQuery = 0x988F40;
// This is kQuery + 5812, the byte just before the fields at +5816 and up that the two answer
// methods fill.
constexpr u32 kQueryByte = 0x98A5F4;
constexpr u32 kAnswerState = 0x65994C;
constexpr u32 kMenuRecord = 0x659930;
constexpr u32 kNameRecord = 0x830D48;
// The two name fields lie 16 bytes apart, so a copy into this one must end within 16 bytes, NUL
// included, or it runs into the edited name.
constexpr u32 kOwnName = 0x830C10;
constexpr u32 kEditedName = 0x830C20;
constexpr u32 kErrorCode = 0x830C34;

// The menu's first word is the selected row, the next (box + 56) the row count, and box + 60 heads
// the chain of its items. The window part runs from 112 up to the box's own bytes at 4896 to 4898.
constexpr u32 kBoxMenu = 52;
constexpr u32 kWindow = 112;

// The length of the guest string, at most `limit`.
u32 bounded_length(const PcRaceMemory& m, u32 text, u32 limit) {
    // The limit is tested before the byte is read, so text + limit is not touched. A result equal
    // to the limit means no NUL was found before it.
    u32 n = 0;
    while (n < limit && m.u8(text + n) != 0) ++n;
    return n;
}

// A 16-byte name field copied with its NUL; a name without a NUL within the
// field is cut at the field's end.
void copy_name(PcRaceMemory& m, u32 to, u32 from) {
    // The limit of 15 leaves the sixteenth byte for the NUL: a field of 16 non-zero bytes keeps 15
    // of them and gets its NUL at to + 15. Bytes after an earlier NUL keep their old values.
    const u32 n = bounded_length(m, from, 15);
    for (u32 i = 0; i < n; ++i) m.put8(to + i, m.u8(from + i));
    m.put8(to + n, 0);
}

}  // namespace

// ---- Construction and start ----------------------------------------------------

u32 N::message_new_441c90() {
    // The size must cover the last flag the box uses, at +4898. When the allocation answers 0
    // nothing is constructed and 0 is passed on.
    const u32 box = call(0x5802CF, {4900});
    return box == 0 ? 0 : message_4926f0(box);
}

u32 N::message_4926f0(u32 box) {
    call(0x48F480, {}, box);
    memory.put32(box, kBoxTable);
    call(0x4ED950, {}, box + kBoxMenu);
    call(0x48C490, {}, box + kWindow);
    // The box's own number stays at +8. The word at +4 is another one: the init fills it from
    // kMessageId, and the answers overwrite it with the number of the screen to go to.
    memory.put32(box + 8, 46);
    return box;
}

void N::message_init_4927b0(u32 box) {
    memory.put8(box + 4896, 0);
    memory.put8(box + 4897, 0);
    memory.put32(box + 4, memory.u32(kMessageId));
    vcall(box + kWindow, 4);
    // The kind is compared with its sign here, as the game's init does.
    const std::int32_t kind = memory.i32(kMessageKind);
    const u32 layer = memory.u32(kMessageLayer);
    // A text of 1023 bytes still goes into the window whole, while one of 1024 is drawn line by
    // line with scrolling. The count stops at 4096, the size the error notice also gives for the
    // buffer.
    const bool long_text = bounded_length(memory, kMessageText, 4096) >= 1024;
    if (!long_text) {
        memory.put8(box + 4898, 0);
        call_list(0x48D0C0,
                  {0x6255D5, kMessageText, 0, memory.u32(0x65CFF4), memory.u32(0x65CFF8), memory.u32(0x65CFFC),
                   memory.u32(0x65D000), layer, 0},
                  box + kWindow);
    } else {
        // The long text is not handed to the window here. The display passes it to the scroller on
        // each drawing, starting from kFirstLine.
        call_list(0x48D0C0,
                  {0x6255D5, 0x6255D5, 0, bits(80.0f), bits(129.0f), bits(480.0f), bits(222.0f), layer, 0},
                  box + kWindow);
        memory.put8(box + 4898, 1);
        // Set before anything is drawn, so that a step down can already scroll; the first drawing
        // then replaces it with the real answer.
        memory.put8(kMoreBelow, 1);
        memory.put32(kFirstLine, 0);
    }
    const std::int32_t width = memory.i16(box + 166);
    call(0x4ECFB0, {0x65CFC4, bits(static_cast<float>(width - 37)), 1, 0, 96}, box + kBoxMenu);
    memory.put8(box + 71, 0);
    call(0x48CEF0, {long_text ? 0u : 1u, kind <= 23 ? 30u : 12u}, box + kWindow);
    const X87 x = X87(memory.f32(box + 4848)) + X87(memory.f32(0x628074));
    X87 y;
    if (long_text) {
        // A height of 222 leaves 142, or 110 when either of the two window bytes is set.
        std::int32_t height = memory.i16(box + 168) - 80;
        if (memory.u8(box + 177) != 0 || memory.u8(box + 178) != 0) height -= 32;
        const X87 top = X87(memory.f32(box + 4852)) + X87(memory.f32(0x5C1858));
        // The offset taken from the bottom splits at kind 23, the same place where the two-row
        // kinds end, so the two limits must change together.
        y = (top + X87(static_cast<float>(height))) - X87(memory.f32(kind <= 23 ? 0x628074 : 0x6281E8));
    } else {
        y = X87(static_cast<float>(memory.i32(box + 4892))) + X87(memory.f32(0x5C1C44));
    }
    memory.putf(box + 84, x.stored());
    memory.putf(box + 88, y.stored());
    memory.putf(box + 80, 17.0f);
    // The window was given the layer itself, so the menu lies one above it. The error notice's
    // layer 10 puts its menu on 11.
    memory.put32(box + 92, layer + 1);
    auto row = [&](u32 id) { call(0x4ED160, {call(0x465EB0, {id}), 0}, box + kBoxMenu); };
    // Kinds from 30 up and kinds 24 to 29 get a single row, whose index is 0. The rest, negative
    // ones included, get two, and the control treats row 0 as the accepting answer and row 1 as
    // the cancelling one.
    if (kind >= 30) {
        row(527);
    } else if (kind >= 24) {
        row(499);
    } else {
        row(497);
        row(498);
        // These two kinds open with the cancelling row selected. The selection is moved only when
        // it already names an existing row; an empty selection such as -1 stays.
        if (kind == 3 || kind == 13) {
            const std::int32_t selection = memory.i32(box + kBoxMenu);
            if (selection >= 0 && selection < memory.i32(box + 56)) memory.put32(box + kBoxMenu, 1);
        }
    }
}

// ---- Control -------------------------------------------------------------------

u32 N::message_control_492b90(u32 box) {
    // The input is fetched before the closing branch, so it is taken on every call. If the box is
    // not yet ready to close, the same input is still handled below.
    const u32 input = vcall(box, 20, {0xFFFFFFFF});
    if (memory.u8(box + 4896) != 0) {
        if (memory.u32(kAnswerState) == 0) {
            // Only the low byte of the answer counts, here and at the other calls masked with
            // 0xFF.
            if ((call(0x48F970, {}, kMenuRecord) & 0xFF) != 0) {
                call(0x440E00, {1}, owner());
                copy_name(memory, kOwnName, kEditedName);
            }
            memory.put8(box + 4896, 0);
            return 2;
        }
        if (message_close_ready_492a00(box) == 5) {
            if (memory.u8(box + 4897) != 0) {
                memory.put8(box + 4897, 0);
                memory.put32(kAnswerState, 1);
            } else {
                message_title_492a40();
            }
            memory.put8(box + 4896, 0);
            return 2;
        }
    }
    const bool long_text = memory.u8(box + 4898) != 0;
    switch (input) {
    case 0: {
        call(0x4249F0, {64});
        const std::int32_t selection = memory.i32(box + kBoxMenu);
        // Row 1 ends like the cancel input, and any other row but 0, such as -1 for no selection,
        // leaves the box standing.
        if (selection == 1) return message_cancel_492a80(box);
        if (selection != 0) return 0;
        // Read unsigned here: a kind of -1 becomes 0xFFFFFFFF and fails the table test, although
        // the init gave it two rows.
        const u32 kind = memory.u32(kMessageKind);
        // A kind past the table answers before the session is looked at.
        if (kind > 30) return 0;
        const u32 session = memory.u32(kSessionWord);
        const bool active = session != 0 && memory.u8(session + 5) != 0;
        switch (kind) {
        case 0:
            memory.put32(kLobbyState, 25);
            memory.put8(kQueryByte, 0);
            query_answer_434c60(kQuery, 1);
            return 2;
        case 1:
            memory.put8(kQueryByte, 0);
            if (active && session == kLanSession && memory.u8(session + 7) == 0 &&
                (call(0x524100, {0x989328}, 0x7DCBC8) & 0xFF) != 0) {
                memory.put32(kLobbyState, 1);
                return 2;
            }
            // The state is chosen from the session as it was before query_leave_434e00 runs,
            // because that call may put the LAN session into the session word.
            memory.put32(kLobbyState, active ? 24 : 22);
            call(0x440E00, {1}, owner());
            call(0x454220, {1});
            query_leave_434e00();
            memory.put32(box + 4, 13);
            return 2;
        case 2: memory.put8(0x672DF7, 1); return 2;
        case 3: {
            const u32 o = owner();
            call(0x442F20, {1, 1}, o);
            copy_name(memory, kOwnName, 0x7C23E0);
            if (active) {
                // Both the session and the owner's word are read before the calls below, which
                // might change them.
                const u32 state = session == kLanSession && memory.u32(o + 536) == 3 ? 21 : 19;
                call(0x454220, {1});
                memory.put32(kLobbyState, state);
                vcall(session, 4, {1});
            } else {
                call(0x454240, {});
            }
            return 2;
        }
        case 14: lobby_state_48ff00(18); return 2;
        case 19:
            memory.put32(kLobbyState, 25);
            box_answer_491fe0(kNameRecord, 4);
            return 2;
        case 20: {
            const u32 previous = call(0x442EC0, {}, owner());
            memory.put32(kLobbyState, 22);
            if (previous == 8) call(0x454220, {1});
            // The host value is passed by address and needs to live only until the menu call
            // returns. A previous value of 8 gives 0, any other gives 1.
            const u32 host = previous == 8 ? 0 : 1;
            lan_menu_454100(&host, 1);
            return 2;
        }
        case 22: box_answer_491fe0(kNameRecord, 0); return 2;
        case 23: memory.put32(0x8A8CAC, 1); return 2;
        case 24: case 25: case 26: case 27: case 28: case 30: return 2;
        case 29: memory.put32(box + 4, 32); return 4;
        default: return 0;  // the kinds that stay
        }
    }
    case 1:
        call(0x4249F0, {0});
        return message_cancel_492a80(box);
    case 2:
        if (long_text && memory.i32(box + kBoxMenu) == 0) {
            if (memory.i32(kFirstLine) > 0) memory.put32(kFirstLine, memory.u32(kFirstLine) - 1);
        } else {
            call(0x4ED250, {}, box + kBoxMenu);
        }
        return 0;
    case 4:
        // Scrolling down has precedence over the menu whatever row is selected: the selection
        // moves only once the last drawing found no line below.
        if (long_text && memory.u8(kMoreBelow) != 0)
            memory.put32(kFirstLine, memory.u32(kFirstLine) + 1);
        else
            call(0x4ED2A0, {}, box + kBoxMenu);
        return 0;
    default: return 0;
    }
}

// Answers 4 when a next screen number was put at box + 4 and 2 otherwise. A kind without a case
// still answers 2 here, whereas accepting such a kind answers 0 and the box stays.
u32 N::message_cancel_492a80(u32 box) {
    const u32 kind = memory.u32(kMessageKind);
    auto next = [&](u32 id) {
        memory.put32(box + 4, id);
        return 4u;
    };
    switch (kind) {
    case 0:
        memory.put32(kLobbyState, 25);
        memory.put8(kQueryByte, 0);
        query_answer_434c60(kQuery, 0);
        return 2;
    case 1: memory.put8(kQueryByte, 0); return 2;
    case 3: call(0x442F20, {1, 1}, owner()); return 2;
    case 15:
    case 19: return next(33);
    case 29: return next(32);
    default: return 2;
    }
}

// ---- Drawing, suspension, closing ----------------------------------------------

void N::message_display_492fb0(u32 box) {
    const bool long_text = memory.u8(box + 4898) != 0;
    // Nothing of a long message is drawn while the owner's count is above zero, and kMoreBelow and
    // kFirstLine keep their values. A short message is drawn regardless.
    if (memory.i32(owner() + 1304) > 0 && long_text) return;
    call(0x4ED3E0, {}, box + kBoxMenu);
    vcall(box + kWindow, 8);
    vcall(box + kWindow, 12);
    if (!long_text) return;
    const u32 more = call(0x48CE20, {kMessageText, memory.u32(kFirstLine), 1}, box + kWindow);
    // The scroller answers how many lines lie below, not a flag.
    memory.put8(kMoreBelow, more != 0 ? 1 : 0);
}

u32 N::message_suspend_492b50(u32 box) {
    call(0x4EDA60, {}, box + kBoxMenu);
    return vcall(box + kWindow, 16);
}

// Answers 5 for ready and 0 for not yet. Outside variants 3 and 4, a clear byte at +4897 is
// enough; otherwise both the global byte and the owner's answer must be zero.
u32 N::message_close_ready_492a00(u32 box) {
    const u32 variant = memory.u32(0x780258);
    if (variant != 3 && variant != 4 && memory.u8(box + 4897) == 0) return 5;
    if (memory.u8(0x830C00) != 0) return 0;
    return (call(0x441260, {}, owner()) & 0xFF) != 0 ? 0 : 5;
}

void N::message_title_492a40() {
    call(0x450230, {7});
    call(0x43F8C0, {(call(0x43F860, {}) & 0xFF) != 0 ? 34u : 27u});
    call(0x4409C0, {});
    call(0x4EDCE0, {8}, kMenuRecord);
}

// Empties the box without releasing its own storage. Unlike the delete, it walks the menu's items
// itself and frees each one.
void N::message_free_492750(u32 box) {
    memory.put32(box, kBoxTable);
    call(0x48C520, {}, box + kWindow);
    u32 item = memory.u32(box + 60);
    // The chain lives in guest memory: a loop in it must not hang the host.
    for (u32 guard = 0; item != 0 && guard < 0x10000; ++guard) {
        // The link is read before the item is released, since the item's memory may not be used
        // afterwards.
        const u32 next = memory.u32(item + 372);
        memory.put8(item + 228, 0);
        memory.put8(item + 229, 0);
        call(0x465250, {}, item + 20);
        call(0x5801A7, {item});
        item = next;
    }
    // With the head cleared, a later walk of the chain finds nothing to free twice.
    memory.put32(box + 60, 0);
    call(0x48F4D0, {}, box);
}

u32 N::message_delete_492b70(u32 box, u32 flags) {
    memory.put32(box, kBoxTable);
    call(0x48C520, {}, box + kWindow);
    call(0x4EDAB0, {}, box + kBoxMenu);
    call(0x48F4D0, {}, box);
    // Bit 0 of the flags decides whether the storage goes too. The address is returned either way,
    // and after a release it must not be used.
    if ((flags & 1) != 0) call(0x5801A7, {box});
    return box;
}

// ---- Error notice and answers --------------------------------------------------

u32 N::error_notice_48fc70(u32 flag) {
    const u32 code = memory.u32(kErrorCode);
    u32 text = 0;
    switch (code) {
    case 1: text = 1089; break;
    // The flag is a byte in its argument word: the bytes above it are not read.
    case 2: text = (flag & 0xFF) != 0 ? 1131 : 620; break;
    case 3: text = call(0x47F110, {}) == 1 ? 1077 : 619; break;
    case 4: text = call(0x47F110, {}) == 1 ? 1079 : 1078; break;
    case 5: text = 1155; break;
    case 7: text = 1145; break;
    case 6:
        memory.put8(0x659951, 0);
        call(0x4440F0, {70}, owner());
        return 0;
    default:
        throw std::runtime_error("network: 48FC70 error " + std::to_string(code) +
                                 " has no text (the PC passes its flag as one)");
    }
    // The init copies this word to box + 4, so the notice starts with -1 there.
    memory.put32(kMessageId, 0xFFFFFFFF);
    call(0x581780, {kMessageText, call(0x465EB0, {text}), 4096});
    // Kind 24 gives the box its single row 499, and accepting it just answers 2.
    memory.put32(kMessageKind, 24);
    memory.put32(kMessageLayer, 10);
    call(0x4459F0, {0}, owner());
    return 1;
}

void N::box_answer_491fe0(u32 object, u32 answer, u8 reason) {
    switch (answer) {
    case 0: {
        const u32 session = memory.u32(kSessionWord);
        if (session == 0) return;
        // An index outside the player list names no player.
        const u32 index = memory.u32(0x659940);
        if (index >= players_of(memory, session)) return;
        const u32 id = memory.u16(player_at(memory, session, index));
        for (u32 i = 0; i < players_of(memory, session); ++i) {
            const u32 p = player_at(memory, session, i);
            if (memory.u16(p) != id) continue;
            // The mark is only set here. On its next pass over this player, host_frame_5165f0 sees
            // it and sends the goodbye, with 3 for a non-zero reason and 2 for a zero one.
            memory.put8(p + 620, 1);
            memory.put8(p + 621, reason);
            return;
        }
        return;
    }
    case 1:
    case 2:
    case 4: {
        u32 record = 0;
        u32 kind = 0;
        u32 at = 0;
        // The identity pair of the entry's information record (+8), or of
        // the received entry whose address the list's first word holds.
        if (answer == 1) {
            record = memory.u32(object + 8);
            kind = 1;
            at = 24;
        } else if (answer == 2) {
            record = memory.u32(kNameRecord);
            kind = 5;
            at = 16;
        } else {
            record = memory.u32(object);
            kind = 2;
            at = 16;
        }
        // With no entry selected there is nobody to ask about.
        if (record == 0) return;
        // These addresses are the query's own fields: kQuery + 5816 and + 5820 for the pair, +
        // 5840 for the kind, + 5837 and + 5852 cleared. They are the ones query_answer_434c60
        // writes, so a later answer replaces an earlier one.
        memory.put32(0x98A5F8, memory.u32(record + at));
        memory.put32(0x98A610, kind);
        memory.put8(0x98A60D, 0);
        memory.put32(0x98A5FC, memory.u32(record + at + 4));
        memory.put32(0x98A61C, 0);
        // Posted last, when the fields it concerns are all in place.
        post_event(kQuery + 4, 1);
        return;
    }
    case 8: query_answer_434c60(kQuery, 1); return;
    case 9: query_answer_434c60(kQuery, 0); return;
    case 10: query_answer_434c60(kQuery, 2); return;
    default: return;
    }
}

void N::query_answer_434c60(u32 query, u32 answer) {
    // Answers 0 and 1 set the kind word to 3 and 4. Answer 2 leaves it as it was and is told apart
    // only by the word at +5828.
    if (answer == 0) memory.put32(query + 5840, 3);
    if (answer == 1) memory.put32(query + 5840, 4);
    memory.put32(query + 5816, memory.u32(query + 992));
    memory.put32(query + 5820, memory.u32(query + 996));
    memory.put8(query + 5837, 0);
    memory.put32(query + 5828, answer);
    memory.put32(query + 5852, 0);
    post_event(query + 4, 1);
}

void N::query_leave_434e00() {
    const u32 session = memory.u32(kSessionWord);
    const bool active = session != 0 && memory.u8(session + 5) != 0;
    // Flag bit 0 without a current session has no session to report to:
    // nothing is called.
    if (active || (memory.u32(kLanFlags) & 1) != 0) {
        vcall_present(session, 4, {0});
        return;
    }
    // A plain store: the game session keeps its own listeners, the lobby's
    // are not chained onto it.
    if (session == 0) memory.put32(kSessionWord, kLanSession);
    memory.put32(0x659934, 0xFFFFFFFF);
    lan_menu_454180(1, 0);
}

// ---- Notice ticker -------------------------------------------------------------

void N::message_459aa0(u32 ticker, u32 id, u32 name) {
    // The ticker is a ring of 16 entries of 24 bytes, 384 in all, followed by head (+384), tail
    // (+388), countdown (+392), two widths and the count (+404). When full it drops its oldest
    // entry: with head 0, tail 0 and count 16, head becomes 1, the new entry takes slot 0, tail
    // becomes 1 and the count is 16 again.
    u32 count = memory.u32(ticker + 404);
    if (count >= 16) {
        memory.put32(ticker + 384, (memory.u32(ticker + 384) + 1) & 15);
        memory.put32(ticker + 392, 240);
        count = 15;
        memory.put32(ticker + 404, count);
    }
    const u32 tail = memory.u32(ticker + 388) & 15;
    const u32 entry = ticker + 24 * tail;
    memory.put32(entry, id);
    for (u32 i = 0; i < 16; ++i) memory.put8(entry + 4 + i, memory.u8(name + i));
    // All 16 name bytes are copied whether or not they hold a NUL, so this one ends the string
    // before its width is measured.
    memory.put8(entry + 20, 0);
    memory.put32(ticker + 396, text_width_42c370(*this, entry + 4));
    // Read after the entry is stored: when head and tail name the same slot, the text measured is
    // the one just added.
    const u32 head = memory.u32(ticker + 384) & 15;
    const u32 head_id = memory.u32(ticker + 24 * head);
    const FrontendTextTable* table = ctx.session.text_table;
    if (table == nullptr || table->get(head_id) == nullptr)
        throw std::runtime_error("network: 459AA0 text " + std::to_string(head_id));
    memory.put32(ticker + 400, text_width_42c370(*this, call(0x465EB0, {head_id})));
    // The tail and count advance only after the head's text was found. If that lookup throws, the
    // new entry is not counted, though a full ring has already given up its oldest.
    memory.put32(ticker + 388, (tail + 1) & 15);
    // Only a message entering an empty ring starts the countdown; one that joins behind others
    // leaves the shown message its remaining time.
    if (count == 0) memory.put32(ticker + 392, 240);
    memory.put32(ticker + 404, count + 1);
}

}  // namespace lan
}  // namespace velora::platform
