// The input configuration screen's routines: init 0x4D7E00, control
// 0x4D7FB0, display 0x4D6A60 and leave 0x4D6E50, with the device methods
// they use while listening for a control. Everything the screen keeps is in
// the owner (mapped at 0xF600000) and in the devices' guest records, so the
// game's code sees the same state between calls.
#include <bit>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "bridge/guest_string.h"
#include "bridge/vlrx86_cpu.h"
#include "bridge/x87.h"
#include "input/pc_input_config_screen.h"

namespace velora::platform::input_config {

namespace {

using driving::X87;

// By row: the field the row assigns (an axis source word for rows 1..6, a
// button slot for rows 7..15), -1 the device row, -2 the defaults row.
constexpr i32 kRowField[17] = {-1, 0, 1, 2, 3, 5, 4, 4, 5, 0, 1, 2, 3, 8, 6, 7, -2};
// Button slot to logical button.
constexpr u32 kSlotButton[9] = {7, 6, 0, 1, 10, 11, 2, 3, 12};
// Axis 0..7 to the text id of its name; 8 (none) to 1174.
constexpr u32 kAxisName[9] = {1176, 1177, 1178, 1179, 1180, 1181, 1182, 1183, 1174};
// Help while an axis's ends are captured, by field: first end, second end.
constexpr u32 kCaptureHelp[6][2] = {{1191, 1192}, {1193, 1194}, {1196, 1195},
                                    {1197, 1198}, {1201, 1202}, {1200, 1199}};
// Default axis source of a pad's seven axis words; 8 is no axis, so words 0 and 1 start
// unassigned.
constexpr u32 kPadAxes[7] = {8, 8, 2, 0, 4, 1, 3};

constexpr u32 kNone = 12;  // no menu action this tick
constexpr i32 kListenTicks = 602;
// The timer starts at 602 and is lowered before it is tested, so sampling begins on the 61st step,
// after 60 steps that leave the pad time to come to rest.
constexpr i32 kSampleFrom = 541;
// While the timer runs the menu is not read, so this holds off the next menu action after an
// assignment or a finished capture.
constexpr i32 kSettleTicks = 60;
constexpr i32 kLeastMovement = 0x3000;

// x87 truncation to a 32-bit integer: NaN and out-of-range values give the
// integer indefinite 0x80000000, and the C++ conversion never sees them.
i32 truncate(X87 v) { return static_cast<i32>(vlrx86::fpu_round_mode(3, v.value, 32)); }
// Floats travel to the game routines as their raw 32-bit pattern in an argument word.
u32 bits(float f) { return std::bit_cast<u32>(f); }

// The game's 32-bit wrapping words.
i32 wrap_sub(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b)); }
// The most negative value has no positive twin and comes back unchanged; working unsigned avoids
// signed overflow, and listen_2c never takes the negative result for a new peak.
i32 wrap_abs(i32 v) { return static_cast<i32>(v < 0 ? 0u - static_cast<u32>(v) : static_cast<u32>(v)); }

std::string format_word(const char* format, u32 value) {
    char text[80];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Devices

u32 ConfigScreen::count() const { return m_.u32(kCount); }

// The result is a guest address read from the slot table. The index must be from 0 to count - 1;
// callers sort out negative ones first.
u32 ConfigScreen::device(i32 index) const { return m_.u32(kSlots + 4u * static_cast<u32>(index)); }

// The first word of a device is its method table, which tells the keyboard from a pad.
bool ConfigScreen::keyboard(u32 d) const { return m_.u32(d) == kKeyboardTable; }

// The screen treats the last slot as the keyboard's. The 64-bit subtraction makes a count of 0
// give -1 and not FFFFFFFF.
bool ConfigScreen::last(i32 index) const { return std::int64_t{index} == std::int64_t{count()} - 1; }

// Listening sets the active index to -1, and this puts the saved one back. If the last device was
// active the index stays -1, which init_4d7e00 shows as the last device again.
void ConfigScreen::restore_active() {
    const i32 saved = m_.i32(kSaved);
    if (!last(saved)) m_.put32(kActive, static_cast<u32>(saved));
}

// The device's poll: its own method (slot 0x50) when enabled, else its
// buttons shift to the previous poll.
void ConfigScreen::poll(u32 d) {
    if (m_.u8(d + kDevEnabled) != 0) {
        native_pc_input_method(context_, d, 0x50);
        return;
    }
    // The current buttons must be copied before they are cleared, or the previous poll would read
    // as empty.
    m_.put32(d + kDevPrevBits, m_.u32(d + kDevBits));
    m_.put32(d + kDevBits, 0);
    std::memset(m_.at(d + kDevValues, 64, true), 0, 64);
}

// Clears a button slot by storing FFFFFFFF as its source. Slot 0 is logical button 7, so its word
// lies 28 bytes into the table; slots above 8 are ignored.
void ConfigScreen::set_source_20(u32 d, u32 slot) {
    if (slot > 8) return;
    const u32 table = keyboard(d) ? kRaceKeys : kDevButtons;
    m_.put32(d + table + 4 * kSlotButton[slot], 0xFFFFFFFFu);
}

void ConfigScreen::move_source(u32 d, u32 button, u32 source) {
    if (button > 15) return;
    const u32 table = d + (keyboard(d) ? kRaceKeys : kDevButtons);
    // The old source is read before the loop, because a button already holding the new one
    // receives it in exchange. If button 2 holds 5 and button 4 holds 9, moving 9 to button 2
    // leaves 5 on button 4.
    const u32 old = m_.u32(table + 4 * button);
    for (u32 k = 0; k < 16; ++k)
        if (m_.u32(table + 4 * k) == source) m_.put32(table + 4 * k, old);
    m_.put32(table + 4 * button, source);
}

void ConfigScreen::listen_begin_28(u32 d) {
    if (keyboard(d)) {
        // Keys already down go into this snapshot, so pressed_3c does not take the key that opened
        // the row for the answer.
        std::memcpy(m_.at(d + kPrevKeys, 256, true), m_.at(d + kKeys, 256, false), 256);
        return;
    }
    std::memset(m_.at(d + kPadBaseline, kPadTailEnd - kPadBaseline, true), 0, kPadTailEnd - kPadBaseline);
    // The baseline is not taken yet: listen_2c copies it from the first sample, so a stick's
    // resting position does not count as movement.
    m_.put8(d + kPadBaselineRequest, 1);
}

// Updates the pad's peaks and returns the current value of one axis. Axis 8 asks for whichever
// moved most, and the answer is 0 when none did or the device is the keyboard.
i32 ConfigScreen::listen_2c(u32 d, u32 axis) {
    if (keyboard(d)) return 0;
    if (m_.u8(d + kPadBaselineRequest) != 0) {
        std::memcpy(m_.at(d + kPadBaseline, 80, true), m_.at(d + kPadCurrent, 80, false), 80);
        m_.put8(d + kPadBaselineRequest, 0);
    }
    for (u32 a = 0; a < 8; ++a) {
        const i32 moved = wrap_abs(wrap_sub(m_.i32(d + kPadCurrent + 4 * a), m_.i32(d + kPadBaseline + 4 * a)));
        // Movement is a peak: an axis that goes out by 20000 and returns still counts as 20000.
        if (moved > m_.i32(d + kPadMovement + 4 * a)) m_.put32(d + kPadMovement + 4 * a, static_cast<u32>(moved));
    }
    for (u32 b = 0; b < 32; ++b) {
        const int activity = m_.u8(d + kPadActivity + b);
        const int button = m_.u8(d + kPadCurrent + 48 + b);
        // This latches a press: from activity 0, a button value of 128 stores 128, and neither
        // holding nor releasing it then gives a larger change. The activity therefore outlasts the
        // press until it is cleared.
        const int change = activity > button ? activity - button : button - activity;
        if (change > activity) m_.put8(d + kPadActivity + b, static_cast<u8>(change));
    }
    if (axis == 8) axis = axis_moved_38(d);
    return axis <= 7 ? m_.i32(d + kPadCurrent + 4 * axis) : 0;
}

// Returns the lowest key or button newly pressed, or -1. A key must be down and differ from its
// snapshot; a pad button is read from the latched activity, which only listen_2c raises.
i32 ConfigScreen::pressed_3c(u32 d) {
    if (keyboard(d)) {
        for (u32 k = 0; k < 256; ++k) {
            const u8 key = m_.u8(d + kKeys + k);
            if ((key & 0x80) != 0 && key != m_.u8(d + kPrevKeys + k)) return static_cast<i32>(k);
        }
        return -1;
    }
    for (u32 b = 0; b < 32; ++b)
        if (m_.u8(d + kPadActivity + b) > 30) return static_cast<i32>(b);
    return -1;
}

// The axis that moved most, at least 12,288; on equal movement the higher
// index. 8 when none did.
u32 ConfigScreen::axis_moved_38(u32 d) {
    if (keyboard(d)) return 8;
    u32 best = 8;
    i32 most = 0;
    for (u32 a = 0; a < 8; ++a) {
        const i32 moved = m_.i32(d + kPadMovement + 4 * a);
        if (moved >= kLeastMovement && (best == 8 || moved >= most)) {
            best = a;
            most = moved;
        }
    }
    return best;
}

// The keyboard gets the game's own key table, while a pad gets button k from source k and the
// default axis words. Captured axis ranges are left as they are.
void ConfigScreen::defaults_404050(i32 index) {
    const u32 d = device(index);
    if (last(index)) {
        for (u32 k = 0; k < 16; ++k) m_.put32(d + kRaceKeys + 4 * k, m_.u32(kKeyboardRaceKeys + 4 * k));
        return;
    }
    for (u32 k = 0; k < 16; ++k) m_.put32(d + kDevButtons + 4 * k, k);
    for (u32 w = 0; w < 7; ++w) m_.put32(d + kDevAxes + 4 * w, kPadAxes[w]);
}

void ConfigScreen::listen_4d7010(u32 field, u32 axis_row) {
    m_.put8(kAxisRow, static_cast<u8>(axis_row));
    const i32 shown = m_.i32(kShown);
    m_.put32(kListened, static_cast<u32>(shown));
    // Saved before the active index becomes -1 below; in the other order restore_active would have
    // nothing to bring back.
    m_.put32(kSaved, m_.u32(kActive));
    m_.put32(kField, field);
    m_.put32(kTimer, kListenTicks);
    listen_begin_28(device(shown));
    if (count() > 0) m_.put32(kActive, 0xFFFFFFFFu);
    m_.put8(kMark, 1);
    // From the next step control_4d7fb0 hands the work to listening_step.
    m_.put32(kState, 1);
}

// ---------------------------------------------------------------------------
// Texts

u32 ConfigScreen::sprintf_84b100(u32 format, std::initializer_list<u32> args) {
    // The text lands in the one buffer at kText, which the next call overwrites, so a caller must
    // use it first. Two words go to target and format, leaving room for ten arguments.
    std::array<u32, 12> words{};
    words[0] = kText;
    words[1] = format;
    std::size_t i = 2;
    for (const u32 a : args) words[i++] = a;
    return call_words(0x5802DD, 0, words);
}

void ConfigScreen::message_48ca40(u32 text, std::initializer_list<u32> args) {
    std::array<u32, 12> words{};
    words[0] = text;
    // The format takes index 0, so its arguments are stored and read from index 1.
    std::size_t i = 1;
    for (const u32 a : args) words[i++] = a;
    const std::string message = guest_format(m_, text, FormatArgs{&words, 1, 0});
    // At most 1,024 bytes; the zero only when the text is shorter.
    put_bytes(m_, kHelpText, message.c_str(), message.size() < kHelpBytes ? message.size() + 1 : kHelpBytes);
    call(0x48EE80, 0, {kHelpCaption, kHelpText});
}

// Up to four characters of the text at `text`, each outside 32..123 folded:
// a code the game's glyph list lacks becomes glyph 209, a listed one its
// replacement when it has one.
std::u16string ConfigScreen::key_name_wide(u32 text) {
    std::u16string wide;
    for (u32 i = 0; i < 4; ++i) {
        const u8 c = m_.u8(text + i);
        if (c == 0) break;
        char16_t w = c;
        if (w < 32 || w > 123) {
            bool listed = false;
            for (u32 k = 0; k < 61 && !listed; ++k) listed = m_.u16(kGlyphCodes + 2 * k) == w;
            if (!listed) {
                // Glyph 209 also marks a key without a usable name: listening_step refuses a key
                // whose first glyph it is.
                w = 209;
            } else {
                for (u32 k = 0; k < 64; ++k) {
                    if (m_.u16(kGlyphPairs + 4 * k) == w) {
                        w = m_.u16(kGlyphPairs + 4 * k + 2);
                        break;
                    }
                }
            }
        }
        wide.push_back(w);
    }
    return wide;
}

// The name of keyboard key `code` into 0x84B100: the game's key table by
// virtual key (or by scan code for a key without one), else the character
// of a letter, digit or space key.
void ConfigScreen::key_name_84b100(u32 code) {
    const u32 vk = scan_to_vk(code);
    // Table entries are 12 bytes: scan code at +0, virtual key at +4 and text id at +8.
    const u32 column = vk != 0 ? 4 : 0;
    const u32 match = vk != 0 ? vk : code;
    for (u32 e = 0; e < kKeyEntries; ++e) {
        const u32 entry = kKeyTable + 12 * e;
        if (m_.u32(entry + column) != match) continue;
        const std::string name = guest_string(m_, text_465eb0(m_.u32(entry + 8)));
        put_bytes(m_, kText, name.c_str(), name.size() + 1);
        return;
    }
    const bool letter = vk >= 'A' && vk <= 'Z';
    if (letter || (vk >= '0' && vk <= '9') || vk == ' ') {
        // Letters are shown in lower case: virtual key 65 becomes 97, "a".
        sprintf_84b100(kCharFormat, {letter ? vk + 32 : vk});
        const std::u16string wide = key_name_wide(kText);
        std::string folded;
        for (const char16_t w : wide) folded.push_back(static_cast<char>(w & 0xFF));
        put_bytes(m_, kText, folded.c_str(), folded.size() + 1);
        return;
    }
    // A key with no table entry and no character gets an empty name, which also clears the
    // previous text.
    put_bytes(m_, kText, "", 1);
}

// The slot must be 0 to 8, since it indexes the button table directly.
void ConfigScreen::source_name_4d6900(u32 slot, u32 d) {
    const u32 button = kSlotButton[slot];
    if (keyboard(d)) {
        key_name_84b100(m_.u32(d + kRaceKeys + 4 * button));
        return;
    }
    const u32 source = m_.u32(d + kDevButtons + 4 * button);
    // Buttons are counted from 1 for the player, so source 0 reads 1; an unassigned FFFFFFFF wraps
    // to 0.
    sprintf_84b100(text_465eb0(1184), {source + 1});
}

void ConfigScreen::help_4d6ea0() {
    const i32 row = m_.i32(kList);
    const u32 state = m_.u32(kState);
    const bool listening = state == 1 && m_.i32(kListened) >= 0;
    if (row <= 0 || row > 16) {
        message_48ca40(text_465eb0(1185), {});
    } else if (row >= 7 && row <= 15) {
        message_48ca40(text_465eb0(listening ? 1190 : 1187), {});
    } else if (row == 16) {
        message_48ca40(text_465eb0(1188), {});
    } else if (listening) {
        const u32 format = text_465eb0(1189);
        const u32 axis = axis_moved_38(device(m_.i32(kListened)));
        message_48ca40(format, {text_465eb0(kAxisName[axis])});
    } else if (state <= 1) {
        message_48ca40(text_465eb0(1186), {});
    } else {
        const u32 field = m_.u32(kField);
        // State 2 asks for the first end and state 3 for the second, so field 0 shows 1191 and
        // then 1192.
        message_48ca40(text_465eb0(field < 6 ? kCaptureHelp[field][state == 3 ? 1 : 0] : 1191), {});
    }
}

// ---------------------------------------------------------------------------
// The screen's routines

namespace {

// The first row's y: origin y + 38 + 44, as the game adds them.
X87 rows_top(const PcRaceMemory& m) { return (X87(m.f32(kOriginY)) + X87(38)) + X87(44); }

}  // namespace

u32 ConfigScreen::owner_input_14() {
    if (access_.input == nullptr)
        throw std::runtime_error(format_word("input devices: PC callee %08X not bridged", 0x48F5F0));
    // Preset so that a callback that leaves the action untouched reads as no action.
    u32 action = kNone;
    if (!access_.input(widgets_, 1, action))
        throw std::runtime_error(format_word("configuration: owner call %08X failed", 0x48F5F0));
    return action;
}

// The two groups of rows get opposite calls depending on whether the keyboard is shown.
// display_4d6a60 leaves out the same rows, so a change to one set must be made in both.
void ConfigScreen::rows_4d7080() {
    const bool keys = last(m_.i32(kShown));
    const u32 pad_rows = keys ? 0x4ED360 : 0x4ED390;
    const u32 key_rows = keys ? 0x4ED390 : 0x4ED360;
    for (const u32 row : {1u, 2u, 3u, 4u, 5u, 6u, 13u}) call(pad_rows, kList, {row});
    for (const u32 row : {7u, 8u}) call(key_rows, kList, {row});
}

u32 ConfigScreen::init_4d7e00() {
    const i32 active = m_.i32(kActive);
    m_.put32(kSaved, static_cast<u32>(active));
    m_.put32(kListened, 0xFFFFFFFFu);
    m_.put32(kRangeAxis, 7);
    m_.put32(kState, 0);
    m_.put32(kFirstEnd, 0);
    m_.put32(kSecondEnd, 0);
    m_.put32(kTimer, 0);
    i32 shown = active;
    // A negative active index shows the last device; it stays -1 only when there are no devices at
    // all.
    if (shown < 0 && count() > 0) shown = static_cast<i32>(count() - 1);
    m_.put32(kShown, static_cast<u32>(shown));

    const u32 title = text_465eb0(1185);
    const auto corner = [&](u32 offset) { return bits(static_cast<float>(m_.i32(kRectangle + offset))); };
    call(0x48D0C0, kWindow,
         {kWindowName, title, kOwner + 2 + (shown >= 0 ? 1u : 0u), corner(0x12C), corner(0x130), corner(0x13C),
          corner(0x140), m_.u32(kLayout)});
    call(0x48EE80, 0, {kCaption661, text_465eb0(661)});
    call(0x48EE80, 0, {kCaption662, text_465eb0(662)});

    const i32 width = m_.i16(kWidth);
    call(0x4ECFB0, kList, {0, bits(static_cast<float>(width - 37)), 1});
    call(0x4ED8A0, kList, {bits((X87(m_.f32(kOriginX)) + X87(17)).stored()), bits(rows_top(m_).stored())});
    call(0x4ED880, kList, {bits(17.0f)});
    call(0x4ED8C0, kList, {m_.u32(kListStyle)});
    const u32 labels = m_.u32(kLabelCount);
    for (u32 i = 0; i < labels; ++i) call(0x4ED160, kList, {text_465eb0(m_.u32(kLabels + 4 * i)), 0});
    // The labels are already in the list when the calls for single rows go out, and the shown
    // device has been stored, since the choice depends on it.
    rows_4d7080();
    m_.put32(kCounter, m_.u32(kCounter) + 1);
    return 1;
}

u32 ConfigScreen::display_4d6a60() {
    call(0x4ED3E0, kList, {});
    const std::int64_t devices = count();
    const i32 shown = m_.i32(kShown);
    // With no device shown this stays 0, and the loop below tests for that case before anything is
    // read through it.
    const u32 d = shown >= 0 ? device(shown) : 0;
    const bool keys = shown >= 0 && keyboard(d);
    const u32 state = m_.u32(kState);
    const i32 current = m_.i32(kList);
    const X87 top = rows_top(m_);
    // The value column: 0.8 of half the list's width, the game's double
    // constant and single precision.
    const i32 column = truncate(X87(0.8) * (X87(m_.i16(kWidth) - 37) / X87(2)));

    // Counts rows that put out text, apart from the row number, so rows that do not apply to this
    // device leave no gap.
    i32 line = 0;
    for (u32 row = 0; row < 17; ++row) {
        call(0x42CA60, 0, {9});
        call(0x42CCB0, 0, {m_.u32(kTextStyle)});
        call(0x42CCA0, 0, {0xFF3F474Au});
        const i32 x = truncate(X87(m_.f32(kValueX)));
        const i32 y = truncate(X87(17 * line) + top);
        call(0x42CC00, 0, {static_cast<u32>(x), static_cast<u32>(y)});

        u32 text = 0;
        if ((state == 2 || state == 3) && static_cast<i32>(row) == current) {
            // The slider's level; a raw value near the ends of the word
            // wraps as the game's does.
            const i32 level = static_cast<i32>(static_cast<u32>(m_.i32(kValue)) + 0x7FFFu) / 6553;
            // Maps the value to the slider's range of 0 to 10: -32767 gives 0, 0 gives 5 and 32767
            // gives 10.
            m_.put32(kLevel, static_cast<u32>(level));
            call(0x4469C0, kSlider, {});
        } else if (shown < 0) {
            text = text_465eb0(row == 0 ? 1175 : 1174);
        } else if (row == 0) {
            const char* name = keys ? "Keyboard" : "Nintendo Switch Controller";
            put_bytes(m_, kNames, name, std::strlen(name) + 1);
            text = kNames;
            if (shown == m_.i32(kActive)) {
                sprintf_84b100(kActiveFormat, {kNames});
                text = kText;
            }
            // Arrows: the list image's words (image, colour, x, y, mirrored).
            const u32 arrow_y = static_cast<u32>(y);
            // An arrow appears only where a device lies on that side, the same bounds that
            // control_4d7fb0 puts on a move.
            if (shown > 0) call(0x42D280, 0, {0, kArrowImage, 0xFFFFFFFFu, static_cast<u32>(x) - 16, arrow_y, 0});
            if (shown < devices - 1)
                call(0x42D280, 0,
                     {0, kArrowImage, 0xFFFFFFFFu, static_cast<u32>(x) + static_cast<u32>(column), arrow_y, 1});
        } else if (row <= 6) {
            if (!keys) {
                const u32 word = m_.u32(d + kDevAxes + 4 * static_cast<u32>(kRowField[row]));
                // A word above 8 has no name, so the text stays 0 and the row is passed over.
                if (word <= 8) text = text_465eb0(kAxisName[word]);
            }
        } else if (row <= 15) {
            // Rows 7 and 8 belong to the keyboard alone and row 13 to pads alone; the other button
            // rows serve both.
            const bool listed = (row == 7 || row == 8) ? keys : row == 13 ? !keys : true;
            if (listed) {
                source_name_4d6900(static_cast<u32>(kRowField[row]), d);
                text = kText;
            }
        }
        if (text != 0) {
            call(0x42CE70, 0, {static_cast<u32>(column), kValueFormat, text});
            ++line;
        }
    }
    return 0;
}

// Listening for a control (state 1): sample until something is pressed or
// the timer runs out, then assign it.
void ConfigScreen::listening_step(i32 listened, i32 timer) {
    const u32 d = device(listened);
    if (pressed_3c(d) == -1 && timer > 0) {
        poll(d);
        // Before sampling starts the pad's activity is not updated, so a pad button answers only
        // from here on, while a key can answer at once.
        if (timer <= kSampleFrom) listen_2c(d, 8);
        help_4d6ea0();
        return;
    }
    m_.put32(kTimer, 0);
    if (m_.u8(kAxisRow) != 0) {
        // Axis 8, nothing moved, assigns nothing, yet the capture of the ends still starts below.
        const u32 axis = axis_moved_38(d);
        m_.put32(kRangeAxis, axis);
        if (!keyboard(d) && axis <= 7) {
            // The axis moves to the field; a word that held it takes the
            // field's old source.
            const u32 field = d + kDevAxes + 4 * m_.u32(kField);
            const u32 old = m_.u32(field);
            for (u32 w = 0; w < 7; ++w)
                if (m_.u32(d + kDevAxes + 4 * w) == axis) m_.put32(d + kDevAxes + 4 * w, old);
            m_.put32(field, axis);
        }
        const X87 y = X87(static_cast<i32>(17u * m_.u32(kList))) + rows_top(m_);
        call(0x446340, kSlider, {kSliderTable, 0, 10, m_.u32(kValueX), bits(y.stored()), m_.u32(kLayout)});
        m_.put32(kState, 2);
        m_.put32(kTimer, kListenTicks);
        // A fresh baseline, so the movement that chose the axis is not carried into the capture.
        listen_begin_28(d);
    } else {
        const u32 field = m_.u32(kField);
        // A field above 8 becomes button 16, which move_source ignores.
        const u32 button = field <= 8 ? kSlotButton[field] : 16;
        const i32 source = pressed_3c(d);
        bool assign = true;
        if (keyboard(d) && source >= 0) {
            key_name_84b100(static_cast<u32>(source));
            const std::u16string name = key_name_wide(kText);
            // A key whose name starts with glyph 209 cannot be shown and is refused; one with an
            // empty name is still assigned.
            assign = name.empty() || name[0] != 209;
        }
        if (assign) move_source(d, button, static_cast<u32>(source));
        restore_active();
        m_.put32(kListened, 0xFFFFFFFFu);
        m_.put8(kMark, 0);
        m_.put32(kState, 0);
        m_.put32(kTimer, kSettleTicks);
    }
    help_4d6ea0();
}

void ConfigScreen::confirm(i32 row) {
    const u32 state = m_.u32(kState);
    if (state == 2) {
        // The value is this step's sample, which control_4d7fb0 stores before calling here.
        m_.put32(kFirstEnd, m_.u32(kValue));
        m_.put32(kState, 3);
    } else if (state == 3) {
        m_.put32(kSecondEnd, m_.u32(kValue));
        m_.put32(kTimer, kSettleTicks);
        const u32 d = device(m_.i32(kListened));
        const u32 axis = m_.u32(kRangeAxis);
        if (!keyboard(d) && axis <= 7) {
            // Each axis has a pair of words: axis 3 keeps its first end at +24 and its second at
            // +28.
            m_.put32(d + kDevRanges + 8 * axis, m_.u32(kFirstEnd));
            m_.put32(d + kDevRanges + 8 * axis + 4, m_.u32(kSecondEnd));
        }
        call(0x465250, kSliderResource, {});
        m_.put32(kValue, 0);
        m_.put32(kState, 0);
        restore_active();
        m_.put32(kListened, 0xFFFFFFFFu);
        m_.put8(kMark, 0);
    } else if (state == 0) {
        const i32 shown = m_.i32(kShown);
        if (shown < 0) return;
        if (row == 0) {
            // The last device is not made active; choosing it leaves the index as it is.
            if (!last(shown)) m_.put32(kActive, static_cast<u32>(shown));
        } else if (row >= 1 && row <= 15) {
            // Axis and button rows share field numbers, rows 1 and 9 both giving 0, so the flag
            // for rows 1 to 6 tells them apart.
            listen_4d7010(static_cast<u32>(kRowField[row]), row <= 6 ? 1 : 0);
        } else if (row == 16) {
            defaults_404050(shown);
        }
    }
}

// Leaving with a save: every device into the profile of its index.
void ConfigScreen::save_profiles() {
    const u32 devices = count();
    for (u32 i = 0; i < devices; ++i) {
        const u32 d = device(static_cast<i32>(i));
        // A profile is 176 bytes: a used byte at 0, the identifier at 4, seven axis words at 20,
        // sixteen sources at 48 and eight range pairs at 112.
        const u32 p = kProfiles + 176 * i;
        m_.put8(p, 1);
        for (u32 k = 0; k < 4; ++k) m_.put32(p + 4 + 4 * k, m_.u32(d + kDevGuid + 4 * k));
        for (u32 w = 0; w < 7; ++w) m_.put32(p + 20 + 4 * w, m_.u32(d + kDevAxes + 4 * w));
        const u32 table = d + (keyboard(d) ? kRaceKeys : kDevButtons);
        for (u32 k = 0; k < 16; ++k) m_.put32(p + 48 + 4 * k, m_.u32(table + 4 * k));
        for (u32 k = 0; k < 16; ++k) m_.put32(p + 112 + 4 * k, m_.u32(d + kDevRanges + 4 * k));
    }
    // Only one bit is added, so the byte's other bits survive.
    m_.put8(kOptionByte, static_cast<u8>(m_.u8(kOptionByte) | 2));
    m_.put32(kCounter, m_.u32(kCounter) + 1);
    m_.put32(kCloseB, 6);
    m_.put32(kCloseA, 1);
}

u32 ConfigScreen::control_4d7fb0() {
    const i32 row = m_.i32(kList);
    i32 timer = m_.i32(kTimer);
    u32 action = kNone;
    // The menu is read only once the timer has run out; until then each step just lowers it.
    if (timer < 1) {
        action = owner_input_14();
        const i32 shown = m_.i32(kShown);
        if (shown >= 0) {
            const u32 keys = device(static_cast<i32>(count() - 1));
            // Scan code 14 on the last device, with the high bit meaning down. This branch returns
            // before the action is used, so a menu action in the same step is dropped.
            if (m_.u8(keys + kDevCreated) != 0 && (m_.u8(keys + kKeys + 14) & 0x80) != 0) {
                // Backspace clears the row's assignment.
                const u32 d = device(shown);
                if (row >= 1 && row <= 6)
                    m_.put32(d + kDevAxes + 4 * static_cast<u32>(kRowField[row]), 8);
                else if (row >= 7 && row <= 15)
                    set_source_20(d, static_cast<u32>(kRowField[row]));
                return 0;
            }
        }
    } else {
        timer = wrap_sub(timer, 1);
        m_.put32(kTimer, static_cast<u32>(timer));
    }

    const u32 state = m_.u32(kState);
    if (state == 1) {
        const i32 listened = m_.i32(kListened);
        if (listened >= 0) {
            listening_step(listened, timer);
            return 0;
        }
    }
    const bool capturing = state == 2 || state == 3;
    // Fixed before confirm can change the state, so the step that ends the capture still refreshes
    // the help at the bottom.
    if (capturing) {
        const u32 d = device(m_.i32(kListened));
        poll(d);
        m_.put32(kValue, 0);
        // The value reads 0 until sampling starts, and an axis of 8 follows whichever axis has
        // moved most.
        if (timer <= kSampleFrom) m_.put32(kValue, static_cast<u32>(listen_2c(d, m_.u32(kRangeAxis))));
        // A press on the device stands for confirm while the menu is silent. Timer and baseline
        // start again first, so the second end needs a new press.
        if (pressed_3c(d) != -1 && action == kNone) {
            m_.put32(kTimer, kListenTicks);
            listen_begin_28(d);
            action = 0;
        }
    }

    switch (action) {
    case 0:
        confirm(row);
        break;
    case 1:
        save_profiles();
        break;
    case 2:
    case 4:
        // The state is read afresh, so the list does not move while a capture is under way.
        if (m_.u32(kState) == 0) {
            call(action == 2 ? 0x4ED250 : 0x4ED2A0, kList, {});
            help_4d6ea0();
        }
        break;
    case 3:
    case 5:
        if (row == 0 && m_.u32(kState) == 0) {
            const std::int64_t next = std::int64_t{m_.i32(kShown)} + (action == 5 ? 1 : -1);
            // The choice stops at either end and does not wrap round; 64 bits keep a count of 0
            // from turning into a large bound.
            if (next >= 0 && next <= std::int64_t{count()} - 1) {
                m_.put32(kShown, static_cast<u32>(next));
                rows_4d7080();
                call(0x4249F0, 0, {1});
            }
        }
        break;
    default:
        break;
    }
    if (capturing) help_4d6ea0();
    return 0;
}

u32 ConfigScreen::leave_4d6e50() {
    const i32 listened = m_.i32(kListened);
    // Leaving in the middle of listening brings back the active device, which listen_4d7010 had
    // set to -1, and keeps the listened one on show.
    if (listened >= 0) {
        m_.put32(kShown, static_cast<u32>(listened));
        restore_active();
    }
    m_.put32(kListened, 0xFFFFFFFFu);
    call(0x4EDA60, kList, {});
    const u32 closed = call(0x48CA30, kWindow, {});
    m_.put8(kLeft, 1);
    return closed;
}

}  // namespace velora::platform::input_config
