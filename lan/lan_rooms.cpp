// The host room and the guest room: the LAN screens on which the players
// wait for a race. Both show the room name, up to six player rows with their
// pictures and names, the ready marks, the race settings in the screen
// base's labels and a short command list; the host room also decides
// whether the race may start and shows a notice panel. Names from other
// machines are printed through the plain-string format only.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>

#include "bridge/checked_convert.h"
#include "frontend/frontend_glue.h"
#include "lan/lan_local.h"
#include "lan/lan_race.h"
#include "lan/lan_screens.h"
#include "lan/lan_widgets.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace lan {

namespace {

using lan_local::bits;
using lan_local::configure;

constexpr u32 kRows = 6;
constexpr u32 kBars = 2708;
constexpr u32 kCars = 3668;
constexpr u32 kThirds = 4628;
constexpr u32 kMarks = 5588;
constexpr u32 kMarkSize = 60;
constexpr u32 kNames = 5948;
constexpr u32 kResource = 160;
constexpr u32 kRoomPanel = 7956;
constexpr u32 kPanelText = 11520;
constexpr u32 kPanelOpen = 12740;
constexpr u32 kPending = 12741;

constexpr u32 kRowMirror = 0x659940;
using lan_local::kLobbyState;
using lan_local::kGate;
constexpr u32 kRefusal = 0x68DC70;
using lan_local::kFrameClock;
constexpr u32 kRoomName = 0x65A7B8;
constexpr u32 kOptionName = 0x84B3A0;

using lan_local::kOne;
using lan_local::kMinusOne;

// What differs between the two rooms.
struct Room {
    u32 table, kind, size, cursor, text, row_table, list_words, list_word44;
    bool host;
};
constexpr Room kHost{0x5C9920, 12, 12744, 6788, 6792, 0x68DC84, 0x68DC4C, 2, true};
constexpr Room kGuest{0x5C9A28, 13, 7952, 1388, 6788, 0x68E360, 0x68E33C, 3, false};

u32 session_of(N& n) { return n.memory.u32(kSessionWord); }

// A frontend request that may be refused: true when it was served. A
// watch of the module's calls sees it as any call that leaves the module.
bool try_frontend(N& n, u32 routine, const std::vector<u32>& args, u32 self) {
    if (CallWatch* watch = n.state.call_watch; watch != nullptr && watch->inside == 0) {
        PcRaceCall call;
        call.address = routine;
        call.ecx = self;
        call.count = static_cast<u32>(std::min<std::size_t>(args.size(), 12));
        std::copy_n(args.begin(), call.count, call.args);
        watch->seen(watch->user, call);
    }
    unsigned out = 0;
    return native_frontend_owner_call(n.ctx, routine, self, args.data(), args.size(), out) != 0;
}

u32 bar(u32 screen, u32 r) { return screen + kBars + kResource * r; }
u32 car(u32 screen, u32 r) { return screen + kCars + kResource * r; }
u32 third(u32 screen, u32 r) { return screen + kThirds + kResource * r; }
u32 mark(u32 screen, u32 r) { return screen + kMarks + kMarkSize * r; }
u32 name(u32 screen, u32 r) { return screen + kNames + screen::kLabelSize * r; }

// A format of one plain string, on the scratch stack for the call, its
// terminator written as the game writes it: a frame holds what the last
// call left.
struct Plain {
    N::Frame frame;
    explicit Plain(N& n) : frame(n, 4) {
        n.memory.put8(frame.address(), '%');
        n.memory.put8(frame.address() + 1, 's');
        n.memory.put8(frame.address() + 2, 0);
    }
    u32 address() const { return frame.address(); }
};

void print_plain(N& n, u32 widget, u32 text) {
    Plain plain(n);
    n.call(0x48EE80, {widget, plain.address(), text});
}

void reset_rows(N& n, u32 screen) {
    for (u32 r = 0; r < kRows; ++r) {
        n.call(0x465250, {}, bar(screen, r));
        n.call(0x465250, {}, car(screen, r));
        n.call(0x465250, {}, third(screen, r));
    }
}

void reset_names(N& n, u32 screen) {
    for (u32 r = 0; r < kRows; ++r) n.call(0x4EDC80, {}, name(screen, r));
}

void button_guide(N& n, u32 owner) {
    n.call(0x442F20, {1, 0}, owner);
    n.call(0x440EA0, {4, 661, 0x8000, 663, 0xFFFFFFFF, 0xFFFFFFFF, 8, 662}, owner);
}

const Room& room_of(N& n, u32 screen) { return n.memory.u32(screen + 8) == kHost.kind ? kHost : kGuest; }

}  // namespace

// ---- Shared by both rooms --------------------------------------------------------

// The colour of a highlighted row's bar: its alpha and red pulse with the
// frontend timer.
u32 room_pulse(float timer) {
    const auto t = static_cast<std::int32_t>(timer);
    const std::int32_t v = static_cast<std::int32_t>(static_cast<std::uint32_t>(t) * 4u) % 256;
    const u32 a = static_cast<u32>(std::abs(128 - v));
    return a << 24 | (a + 127) << 16 | 0x4040;
}

void N::number_51bf50(u32 record, u32 image, u32 mode, u32 b, u32 x, u32 y, u32 colour) {
    memory.put32(record + 48, mode);
    memory.put32(record + 0, x);
    memory.put32(record + 40, image);
    memory.put32(record + 52, b);
    memory.put32(record + 4, y);
    memory.put32(record + 44, colour);
    memory.put32(record + 8, 0);
    for (u32 i = 0; i < 3; ++i) memory.put32(record + 12 + 4 * i, memory.u32(record + 4 * i));
    memory.put8(record + 36, 0);
}

void N::number_draw_51bfd0(u32 record) {
    // Toward zero; NaN and values out of range give the integer indefinite,
    // as the game's conversion does.
    const std::int32_t x = driving::truncate_or(static_cast<double>(memory.f32(record)));
    const std::int32_t y = driving::truncate_or(static_cast<double>(memory.f32(record + 4)));
    call(0x42D280, {memory.u32(record + 40), static_cast<u32>(x), static_cast<u32>(y), 0, memory.u32(record + 48),
                    memory.u32(record + 44)});
}

u32 N::ready_marks_4465e0(u32 x, u32 y, u32 depth) {
    u32 session = session_of(*this);
    if (session == 0) return 0;
    bool first = true;
    // The draw takes the position as floats.
    const u32 fx = bits(static_cast<float>(static_cast<std::int32_t>(x)));
    const u32 fy = bits(static_cast<float>(static_cast<std::int32_t>(y)));
    // The count and the session are read afresh after every slot, as the
    // game's loop does; a session gone meanwhile ends the scan. The count is
    // the record's signed word as it stands, not bounded by the slots a room
    // holds: a larger one reads on past them, as the game does, and a slot
    // word there naming unmapped memory refuses the call.
    for (std::int32_t i = 0; session != 0 && i < memory.i32(session + 20); ++i) {
        const u32 p = memory.u32(session + 24 + 4 * static_cast<u32>(i));
        if (p == 0 || memory.u32(p + 8) != 3 || memory.u8(p + 2140) == 0) continue;
        const bool styled = memory.u8(p + 2148) != 0;
        if (first) {
            call(0x429530, {styled ? 0x4400C2u : 0x4400C3u, fx, fy, depth, 0});
            first = false;
        }
        const u32 sprite = memory.u32(0x59DCB4 + 4 * memory.u32(p + 2152));
        const float rate = memory.f32(styled ? 0x6281E8 : 0x59DCCC);
        // The time is a peer's float: one single-rounded product, and NaN or
        // out of range gives the integer indefinite, as the game's
        // conversion does.
        const float product = memory.f32(p + 2144) * rate;
        const std::int32_t frame = driving::truncate_or(static_cast<double>(product));
        call(0x429530, {sprite, fx, fy, depth, static_cast<u32>(frame)});
        session = session_of(*this);
    }
    return session;
}

void N::room_row(u32 screen, u32 r, u32 highlight, u32 rows) {
    call(0x465250, {}, bar(screen, r));
    call(0x465250, {}, car(screen, r));
    call(0x465250, {}, third(screen, r));
    // Singles, one rounding a step, as the game computes them.
    const float y = memory.f32(0x628100) * static_cast<float>(r) - memory.f32(0x6282CC);
    const u32 yb = bits(y);
    const u32 session = session_of(*this);
    // An empty entry of the player list draws as a row without a player.
    const u32 p = session != 0 ? race::player_at(memory, session, r) : 0;
    const bool lit = p != 0 && memory.u32(p + 12) != 0;
    const bool h = session != 0 ? ((highlight != 0) != lit) : highlight != 0;
    memory.put32(name(screen, r) + 136, h ? 0xFF3F474A : 0xFFFFFFFF);
    // The commit takes the sprite's matrix from the record: the bar is
    // placed between its configure and its commit.
    call_list(0x465860, {0x440063, h ? 1u : 0u, h ? 1u : 0u, 3, 0, 0, 0, kOne, kOne, kOne, 0}, bar(screen, r));
    call(0x4653C0, {bits(-122.0f), yb, 0, 0}, bar(screen, r));
    call(0x465970, {}, bar(screen, r));
    const bool white = session != 0 && !lit;
    call(0x465770, {white ? 0xFFFFFFFFu : room_pulse(memory.f32(kFrameClock))}, bar(screen, r));
    if (p == 0) return;
    // A car number, colour or picture frame from another copy may lie
    // outside the frontend's bank: that picture stays empty for the frame.
    // The picture number is a signed word: the own player's unset choice
    // (-1) is on the first sheet.
    const std::int32_t car_number = memory.i32(p + 148);
    const u32 colour = memory.u32(p + 152);
    const bool first_sheet = car_number <= 14;
    const u32 block = 8u * static_cast<u32>(car_number);
    const u32 frame = first_sheet ? colour - 1 + block : colour - 1 + block - 120;
    const u32 picture = first_sheet ? 0x440065 : 0x4400CD;
    const bool car_shown = try_frontend(*this, 0x465860,
                                        {picture, frame, frame, 4, 0, bits(-22.0f), yb, kOne, kOne, kOne, 0},
                                        car(screen, r));
    const u32 p_frame = memory.u32(p + 156);
    const bool third_shown = try_frontend(
        *this, 0x465860, {0x440062, p_frame, p_frame, 4, 0, bits(-57.0f), yb, kOne, kOne, kOne, 0}, third(screen, r));
    const u32 state = memory.u32(p + 8);
    const u32 image = memory.u32(state <= 1 ? 0x6A32D0 : state == 2 ? 0x6A32CC : state <= 4 ? 0x6A32C4 : 0x6A329C);
    const float mark_y = y - memory.f32(rows) + memory.f32(0x6281CC);
    number_51bf50(mark(screen, r), image, 4, 0, bits(228.0f), bits(mark_y), 0xFFFFFFFF);
    if (!car_shown || !try_frontend(*this, 0x465970, {}, car(screen, r))) call(0x465250, {}, car(screen, r));
    if (!third_shown || !try_frontend(*this, 0x465970, {}, third(screen, r))) call(0x465250, {}, third(screen, r));
    number_draw_51bfd0(mark(screen, r));
    const u32 label = name(screen, r);
    // The text is set every frame: a name wider than the label runs on
    // from where the last frame left its scroll.
    call(0x4EDD50, {p + 32}, label);
    memory.put32(label + 4, 71);
    const float label_y = y - memory.f32(0x628248) + memory.f32(0x6281CC);
    memory.put32(label + 8, static_cast<u32>(driving::truncate_or(label_y)));
    memory.put32(label, 4);
    call(0x4EDB90, {}, label);
}

u32 N::room_rows(u32 screen) {
    const u32 session = session_of(*this);
    if (session == 0) return 0;
    const Room& room = room_of(*this, screen);
    reset_rows(*this, screen);
    const u32 count = race::players_of(memory, session);
    const u32 cursor = memory.u32(screen + room.cursor);
    const bool rows_mode = memory.u8(screen + screen::kListFocus) == 0;
    for (u32 r = 0; r < count && r < kRows; ++r)
        room_row(screen, r, (r == cursor && rows_mode) ? 1 : 0, room.row_table);
    return memory.u32(session + 20);
}

u32 N::room_can_start_4c74c0() {
    const u32 session = session_of(*this);
    auto refuse = [&](u32 text) {
        memory.put32(kRefusal, text);
        return 0u;
    };
    if (session == 0 || memory.i32(session + 20) < 2) return refuse(502);
    const u32 own = memory.u32(session + 88);
    bool playing = false, joining = false;
    const u32 count = race::players_of(memory, session);
    for (u32 i = 0; i < count; ++i) {
        const u32 p = race::player_at(memory, session, i);
        if (p == 0 || p == own) continue;
        const u32 state = memory.u32(p + 8);
        if (state >= 3 && state <= 6) playing = true;
        if (state == 2) joining = true;
    }
    if (playing) return refuse(500);
    if (joining) return refuse(501);
    new_race_4f50d0();
    return 1;
}

// ---- Construction, open, fill, close and destruction ---------------------------------

u32 N::room_new(bool host) {
    const Room& room = host ? kHost : kGuest;
    const u32 screen = call(0x5802CF, {room.size});
    return screen == 0 ? 0 : room_construct(screen, host);
}

u32 N::room_construct(u32 screen, bool host) {
    const Room& room = host ? kHost : kGuest;
    screen_4ee5d0(screen);
    memory.put32(screen, room.table);
    for (u32 r = 0; r < kRows; ++r) call(0x465160, {}, bar(screen, r));
    for (u32 r = 0; r < kRows; ++r) call(0x465160, {}, car(screen, r));
    for (u32 r = 0; r < kRows; ++r) call(0x465160, {}, third(screen, r));
    for (u32 r = 0; r < kRows; ++r) vector_51c000(mark(screen, r));
    call(0x48E590, {}, screen + room.text);
    if (host) call(0x48C490, {}, screen + kRoomPanel);
    memory.put8(screen + screen::kListFocus, 0);
    memory.put8(screen + screen::kDone, 0);
    memory.put32(screen + room.cursor, 0);
    memory.put32(screen + 8, room.kind);
    return screen;
}

u32 N::room_open(u32 screen) {
    const Room& room = room_of(*this, screen);
    memory.put8(screen + screen::kListFocus, 0);
    memory.put8(screen + screen::kDone, 0);
    if (room.host) memory.put8(screen + kPanelOpen, 0);
    memory.put32(screen + room.cursor, 0);
    for (u32 r = 0; r < kRows; ++r) call(0x4EDAF0, {0x6255D5, 0, 0, 152, 0xFFFFFFFF}, name(screen, r));
    memory.put32(screen + 4, 83);
    room_fill(screen);
    const u32 o = owner();
    button_guide(*this, o);
    memory.put32(o + 4, 1);
    memory.put32(o + 524, (memory.u32(o + 524) & ~0x1Cu) | 4);
    if (room.host)
        memory.put8(screen + kPending, 0);
    else
        service_reset_4940d0(0x65F0C0);
    return 1;
}

void N::room_fill(u32 screen) {
    const Room& room = room_of(*this, screen);
    memory.put32(kRowMirror, 0);
    if (room.host) {
        setup_unpack_490f50(*this, kSetupRecord);
        if (memory.u8(kOptionName) != 0 && name_ok_48fea0(*this, kOptionName) == 0) {
            for (u32 i = 0; i < 16; ++i) memory.put8(kOptionName + i, 0);
            memory.put8(0x84B3B0, 0);
        }
        setup_pack_491370(*this, kSetupRecord);
    }
    configure(*this, screen + screen::kImage, {0x440001, 82, 116, 1, 1, 0, 0, kOne, kOne, kOne, 0});
    {
        Frame style(*this, 1088);
        const u32 s = style.address();
        call(0x48D570, {}, s);
        for (u32 i = 0; i < 1024; i += 4) memory.put32(s + i, 0);
        memory.put32(s + 1068, memory.u32(0x5B4394));
        memory.put32(s + 1024, 9);
        memory.put32(s + 1028, 13);
        memory.put32(s + 1056, 0xFFFFFFFF);
        memory.put32(s + 1072, memory.u32(0x5C1C70));
        const u32 list = screen + screen::kList;
        call_list(0x48D970, {room.list_words, 0, 2, 1, 0, 0x60, s, 1}, list);
        memory.put8(list + 27, 0);
        memory.putf(list + 36, -195.0f);
        memory.putf(list + 40, 135.0f);
        memory.putf(list + 1116, -50.0f);
        memory.putf(list + 1120, -8.0f);
        memory.putf(list + 32, 129.0f);
        memory.put32(list + 44, room.list_word44);
        memory.put8(list + 27, 1);
        static constexpr u32 kHostCommands[] = {42, 44, 45, 46};
        static constexpr u32 kGuestCommands[] = {43, 44};
        const u32* commands = room.host ? kHostCommands : kGuestCommands;
        for (u32 i = 0; i < (room.host ? 4u : 2u); ++i) call(0x48DB30, {call(0x465EB0, {commands[i]})}, list);
        const u32 strip = screen + screen::kStrip;
        call_list(0x465860, {0x440064, 0, 45, 1, 1, 0, 0, kOne, kOne, kOne, 0}, strip);
        call(0x4653C0, {0, bits(135.0f), 0, 0}, strip);
        call(0x465970, {}, strip);
        const u32 text = screen + room.text;
        vcall(text, 4);
        memory.put32(s + 1056, 0xFF3F474A);
        call(0x48F2D0, {s}, text);
    }
    const u32 text = screen + room.text;
    memory.putf(text + 52, 70.0f);
    memory.putf(text + 56, 96.0f);
    memory.put32(text + 1108, 2);
    print_plain(*this, text, kRoomName);
    labels_4ee2e0(screen);
    vcall(screen, 36);
    setup_check_4ee930();
    const std::int32_t byte = static_cast<std::int8_t>(memory.u8(0x830364));
    if (byte == -1 || byte > 66) memory.put8(0x830364, memory.u8(0x68F370));
}

void N::room_close(u32 screen) {
    const Room& room = room_of(*this, screen);
    screen_close_4ee6c0(screen);
    call(0x465250, {}, screen + screen::kImage);
    call(0x465250, {}, screen + screen::kStrip);
    call(0x48E440, {}, screen + screen::kList);
    vcall(screen + room.text, 16);
    memory.put8(screen + screen::kDone, 0);
    memory.put32(screen + screen::kResult, 0);
    reset_rows(*this, screen);
    reset_names(*this, screen);
}

void N::room_leave(u32 screen) {
    const Room& room = room_of(*this, screen);
    call(0x465250, {}, screen + screen::kImage);
    call(0x48E440, {}, screen + screen::kList);
    call(0x465250, {}, screen + screen::kStrip);
    vcall(screen + room.text, 16);
    call(0x465250, {}, screen + screen::kPreview);
    reset_rows(*this, screen);
    reset_names(*this, screen);
    // The animation is reset a second time before its closing frames, as
    // the game's leave does.
    call(0x465250, {}, screen + screen::kImage);
    // Backwards: the rate is the tenth word, the one the runtime reads.
    configure(*this, screen + screen::kImage, {0x440001, 116, 82, 1, 1, 0, 0, kOne, kOne, kMinusOne, 0});
    memory.put8(screen + screen::kDone, 1);
}

void N::room_free(u32 screen) {
    const Room& room = room_of(*this, screen);
    memory.put32(screen, room.table);
    room_close(screen);
    if (room.host) call(0x48C520, {}, screen + kRoomPanel);
    const u32 text = screen + room.text;
    for (u32 table : {0x5C18A0u, 0x5C1888u, 0x5C18C8u}) memory.put32(text, table);
    for (u32 r = 0; r < kRows; ++r) vector_51c000(mark(screen, r));
    reset_rows(*this, screen);
    screen_free_4ee850(screen);
}

void N::room_draw(u32 screen) {
    const Room& room = room_of(*this, screen);
    if (call(0x4652E0, {}, screen + screen::kImage) == 0 || memory.u8(screen + screen::kDone) != 0) return;
    const u32 session = session_of(*this);
    if (session != 0 && memory.u8(session + 5) != 0) screen_draw_4ee090(screen);
    call(0x48DDA0, {}, screen + screen::kList);
    vcall(screen + room.text, 12);
    room_rows(screen);
    ready_marks_4465e0(0, 0, 2);
    if (room.host && memory.u8(screen + kPanelOpen) != 0) vcall(screen + kRoomPanel, 12);
}

// ---- Rows, the notice panel and control ------------------------------------------------

void N::room_next(u32 screen) {
    const Room& room = room_of(*this, screen);
    const u32 session = session_of(*this);
    if (session == 0) return;
    const std::int32_t cursor = memory.i32(screen + room.cursor);
    if (cursor >= memory.i32(session + 20)) return;
    memory.put32(screen + room.cursor, static_cast<u32>(cursor + 1));
    memory.put32(kRowMirror, memory.u32(kRowMirror) + 1);
    call(0x4249F0, {1});
}

void N::room_prev(u32 screen) {
    // The row above needs no session to count the rows: up is the same
    // with one open or none.
    const Room& room = room_of(*this, screen);
    const std::int32_t cursor = memory.i32(screen + room.cursor);
    if (cursor <= 0) return;
    memory.put32(screen + room.cursor, static_cast<u32>(cursor - 1));
    memory.put32(kRowMirror, memory.u32(kRowMirror) - 1);
    call(0x4249F0, {1});
}

void N::room_panel_4c7570(u32 screen) {
    const u32 panel = screen + kRoomPanel;
    memory.put8(screen + kPanelOpen, 1);
    vcall(panel, 4);
    // The message's text is looked up before the title's, as the game
    // evaluates its arguments last first: each takes its place in the ring.
    const u32 message = call(0x465EB0, {838});
    const u32 title = call(0x465EB0, {837});
    call_list(0x48D0C0,
              {title, message, 1, memory.u32(0x68DC88), memory.u32(0x68DC8C), memory.u32(0x68DC90),
               memory.u32(0x68DC94), 6, 0},
              panel);
    print_plain(*this, screen + kPanelText, call(0x465EB0, {528}));
    const u32 o = owner();
    call(0x446FC0, {}, o + 1308);
    call(0x440E10, {}, o);
    call(0x440EA0, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF},
         o);
    call(0x442F20, {0, 0}, o);
}

void N::room_panel_close_4c7630(u32 screen) {
    // A panel that is not open is left, and so is the owner's slot level.
    if (memory.u8(screen + kPanelOpen) == 0) return;
    memory.put8(screen + kPanelOpen, 0);
    vcall(screen + kRoomPanel, 16);
    const u32 o = owner();
    call(0x4464F0, {}, o + 1308);
    call(0x440E60, {}, o);
}

void N::room_panel_frame_4c7670(u32 screen) {
    if (memory.u8(screen + kPanelOpen) == 0) return;
    if (vcall(screen + kRoomPanel, 8) != 0) room_panel_close_4c7630(screen);
}

namespace {

// Up, down and the sideways actions, the same in both rooms.
void move(N& n, u32 screen, const Room& room, u32 action) {
    PcRaceMemory& m = n.memory;
    const bool commands = m.u8(screen + screen::kListFocus) != 0;
    const u32 list = screen + screen::kList;
    switch (action) {
    case 2:
        if (commands) {
            m.put8(screen + screen::kListFocus, 0);
            m.put8(list + 27, 1);
            n.call(0x4249F0, {1});
        } else {
            n.vcall(screen, 28);
        }
        return;
    case 4: {
        // Down moves the rows only: in the command list, or with no
        // session to count the rows, it is no move at all.
        if (commands) return;
        const u32 session = session_of(n);
        if (session == 0) return;
        // The count's word less one wraps, as the game's subtraction does.
        if (m.u32(screen + room.cursor) == m.u32(session + 20) - 1) {
            m.put8(screen + screen::kListFocus, 1);
            m.put8(list + 27, 0);
            n.call(0x4249F0, {1});
        } else {
            n.vcall(screen, 24);
        }
        return;
    }
    case 3:
        if (commands) n.call(0x48DC10, {1}, list);
        return;
    case 5:
        if (commands) n.call(0x48DC60, {1}, list);
        return;
    default: return;
    }
}

// Control's steps before the action: the owner's guide, the ticks, the
// opening gate, the answer once left, the room name and the rows' clamp.
// True when the frame's answer is `answer`.
bool before_action(N& n, u32 screen, const Room& room, u32& answer) {
    PcRaceMemory& m = n.memory;
    button_guide(n, n.owner());
    n.call(0x4659F0, {}, screen + screen::kImage);
    n.call(0x4659F0, {}, screen + screen::kStrip);
    answer = 0;
    if (n.call(0x4652E0, {}, screen + screen::kImage) == 0) return true;
    if (m.u8(screen + screen::kDone) != 0) {
        m.put8(screen + screen::kDone, 0);
        answer = m.u32(screen + screen::kResult);
        return true;
    }
    print_plain(n, screen + room.text, kRoomName);
    u32 session = session_of(n);
    if (session != 0) {
        if (m.u8(session + 5) != 0) {
            n.vcall(screen, 36);
            n.setup_check_4ee930();
        }
        session = session_of(n);
        if (session != 0 && m.i32(screen + room.cursor) >= m.i32(session + 20)) {
            const u32 last = m.u32(session + 20) - 1;
            m.put32(screen + room.cursor, last);
            m.put32(kRowMirror, last);
        }
    }
    return false;
}

}  // namespace

u32 N::room_update_4c7770(u32 screen) {
    const Room& room = kHost;
    u32 answer = 0;
    if (before_action(*this, screen, room, answer)) return answer;
    if (memory.u8(screen + kPanelOpen) != 0) {
        if (vcall(screen + kRoomPanel, 8) != 0) room_panel_close_4c7630(screen);
        return 0;
    }
    u32 session = session_of(*this);
    if (memory.u8(screen + kPending) != 0) {
        memory.put8(screen + kPending, 0);
        if (session != 0 && memory.i32(session + 20) <= 1) {
            room_panel_4c7570(screen);
            return 0;
        }
    }
    const u32 action = vcall(screen, 20, {1});
    switch (action) {
    case 0: {
        if (memory.u8(screen + screen::kListFocus) == 0) {
            memory.put32(kRowMirror, memory.u32(screen + room.cursor));
            memory.put32(screen + 4, 34);
            memory.put32(screen + screen::kResult, 4);
            memory.put8(screen + screen::kDone, 1);
            return 0;
        }
        const bool hosting = session != 0 && memory.u8(session + 7) != 0;
        auto finish = [&]() -> u32 {
            if (memory.u32(screen + screen::kResult) == 4) return 4;
            const u32 s = session_of(*this);
            if (s != 0 && memory.i32(s + 20) > 1) vcall(screen, 40);
            return 0;
        };
        switch (memory.u32(screen + screen::kList)) {
        case 0:
            memory.put32(screen + 4, hosting ? 25 : 83);
            memory.put32(screen + screen::kResult, hosting ? 4 : 2);
            return finish();
        case 1: memory.put32(screen + 4, 17); return 4;
        case 2:
            if (hosting) {
                setup_random_490fd0(*this, kSetupRecord);
                memory.put32(screen + screen::kResult, 0);
                return 0;
            }
            memory.put32(screen + 4, 83);
            memory.put32(screen + screen::kResult, 2);
            return finish();
        case 3:
            if (session == 0) return finish();
            if (memory.u8(session + 7) == 0 || memory.i32(session + 20) < 2) {
                room_panel_4c7570(screen);
                return 0;
            }
            if (room_can_start_4c74c0() == 0) {
                memory.put32(screen + 4, 19);
                memory.put8(screen + kPending, 1);
                return 4;
            }
            return finish();
        // A choice past the four, or none (-1), ends as a leave does.
        default: return finish();
        }
    }
    case 1:
        message_492690(*this, 14, call(0x465EB0, {1065}), 0xFFFFFFFF, 10);
        call(0x4459F0, {0}, owner());
        return 0;
    default: move(*this, screen, room, action); return 0;
    }
}

u32 N::guest_room_update_4c8360(u32 screen) {
    const Room& room = kGuest;
    u32 answer = 0;
    if (before_action(*this, screen, room, answer)) return answer;
    const u32 action = vcall(screen, 20, {1});
    switch (action) {
    case 0:
        if (memory.u8(screen + screen::kListFocus) == 0) {
            memory.put32(kRowMirror, memory.u32(screen + room.cursor));
            memory.put32(screen + 4, 34);
            memory.put32(screen + screen::kResult, 4);
            memory.put8(screen + screen::kDone, 1);
            return 0;
        }
        switch (memory.u32(screen + screen::kList)) {
        case 1: memory.put32(screen + 4, 17); return 4;
        case 0:
            memory.put32(screen + 4, 25);
            memory.put32(screen + screen::kResult, 4);
            return 4;
        default: {
            // Any other item: a pending 4 stands, else the room is left
            // while the lobby holds more than one player.
            if (memory.u32(screen + screen::kResult) == 4) return 4;
            const u32 session = session_of(*this);
            if (session != 0 && memory.i32(session + 20) > 1) vcall(screen, 40);
            return 0;
        }
        }
    case 1: {
        memory.put32(kLobbyState, 18);
        const u32 session = session_of(*this);
        if (!(session == race::kLanSession && memory.u8(session + 7) != 0)) memory.put8(kGate, 1);
        if (session == 0) return 0;
        vcall(session, 4, {0});
        return 0;
    }
    default: move(*this, screen, room, action); return 0;
    }
}

// ---- Dispatch rows ----------------------------------------------------------------

bool room_native(N& n, u32 address, u32 ecx, const u32* args, u32 count, u32& r) {
    const u32 self = ecx;
    auto arg = [&](u32 i) -> u32 { return i < count ? args[i] : 0; };
    auto give = [&](u32 value) {
        r = value;
        return true;
    };
    auto deleting = [&]() {
        n.room_free(self);
        if ((arg(0) & 1) != 0) n.call(0x5801A7, {self});
        return give(self);
    };
    switch (address) {
    case 0x4416F0: return give(n.room_new(true));
    case 0x441750: return give(n.room_new(false));
    case 0x4C6FD0: return give(n.room_construct(self, true));
    case 0x4C8030: return give(n.room_construct(self, false));
    case 0x4C70F0:
    case 0x4C8140: n.room_fill(self); return give(0);
    case 0x4C7360: reset_rows(n, self); return give(0);
    case 0x4C73A0:
    case 0x4C85F0: n.room_next(self); return give(0);
    case 0x4C73E0:
    case 0x4C8630: n.room_prev(self); return give(0);
    case 0x4C7410:
    case 0x4C8660: n.room_leave(self); return give(0);
    case 0x4C74C0: return give(n.room_can_start_4c74c0());
    case 0x4C7570: n.room_panel_4c7570(self); return give(0);
    case 0x4C7630: n.room_panel_close_4c7630(self); return give(0);
    case 0x4C7670: n.room_panel_frame_4c7670(self); return give(0);
    case 0x4C76A0:
    case 0x4C8710: return give(n.room_open(self));
    case 0x4C7770: return give(n.room_update_4c7770(self));
    case 0x4C8360: return give(n.guest_room_update_4c8360(self));
    case 0x4C7AB0:
    case 0x4C87F0: n.room_close(self); return give(0);
    // The selected flag is its word's low byte.
    case 0x4C7B20: n.room_row(self, arg(0), arg(1) & 0xFF, kHost.row_table); return give(0);
    case 0x4C8880: n.room_row(self, arg(0), arg(1) & 0xFF, kGuest.row_table); return give(0);
    case 0x4C7E30:
    case 0x4C8B90: n.room_free(self); return give(0);
    case 0x4C7F30:
    case 0x4C8C80: return give(n.room_rows(self));
    case 0x4C7F90:
    case 0x4C8CE0: return deleting();
    case 0x4C7FB0:
    case 0x4C8D00: n.room_draw(self); return give(0);
    case 0x4465E0: return give(n.ready_marks_4465e0(arg(0), arg(1), arg(2)));
    case 0x51BF50: n.number_51bf50(self, arg(0), arg(1), arg(2), arg(3), arg(4), arg(5)); return give(0);
    case 0x51BFD0: n.number_draw_51bfd0(self); return give(0);
    default: return false;
    }
}

}  // namespace lan
}  // namespace velora::platform
