// The arcade result screens' menus: the scrolling list that the option,
// course and music screens share. The list is one frame-driven sprite
// whose frame is the scroll position; each row owns `pitch` frames of it.
// Its state is the game's block at 0x84A260, shared by whichever screen is
// open.
#pragma once

#include <cstdint>

#include "bridge/translated_bridge.h"

namespace velora::platform {

// The list block's fields, by guest address.
namespace arcade_list {
inline constexpr std::uint32_t kClassNow = 0x84A260, kClassBefore = 0x84A261;
inline constexpr std::uint32_t kPosition = 0x84A264, kTravel = 0x84A268, kSpeed = 0x84A26C, kShown = 0x84A270;
inline constexpr std::uint32_t kHalfWidth = 0x84A274, kPitch = 0x84A278, kLength = 0x84A27C;
inline constexpr std::uint32_t kBaseFrame = 0x84A280, kEndFrame = 0x84A284, kHoldLimit = 0x84A288;
inline constexpr std::uint32_t kSettled = 0x84A28C, kHoldForward = 0x84A28D, kHoldBack = 0x84A28E;
inline constexpr std::uint32_t kAtFirst = 0x84A28F, kAtLast = 0x84A290, kRows = 0x84A291;
inline constexpr std::uint32_t kInputDelay = 0x84A292, kFlipPlaying = 0x84A293, kAltOffset = 0x84A294;
inline constexpr std::uint32_t kCodeWanted = 0x84A298, kCodeCurrent = 0x84A29C, kGroup = 0x84A2A0;
inline constexpr std::uint32_t kHoldFlag = 0x84A2A4;
// The list sprite's handle.
inline constexpr std::uint32_t kSprite = 0x8449C4;
// The image's constants the list reads.
inline constexpr std::uint32_t kRowCentre = 0x628064, kStep = 0x62806C, kScale = 0x6280B0;
inline constexpr std::uint32_t kMarginA = 0x689AA0, kMarginB = 0x689AA4, kStickSmall = 0x689AA8;
inline constexpr std::uint32_t kEdgeSpeed = 0x689FBC, kMoveSpeed = 0x689FC4;
inline constexpr std::uint32_t kBandUpper = 0x5A29E0, kBandLower = 0x5C9404;
inline constexpr std::uint32_t kHoldSmall = 0x689FC0, kHoldLarge = 0x84A9FC;
// Event record bytes: moved (1 forward, 2 back), cursor, cursor before.
inline constexpr std::uint32_t kMoved = 24, kCursor = 25, kCursorBefore = 26;
}  // namespace arcade_list

// x86 0x4BEE90: starts a list of `rows` rows.
void arcade_list_4bee90(PcRaceContext& race, std::uint32_t code, std::int8_t rows, std::uint32_t event,
                        float half_width, float base_frame, float alt_offset, std::uint32_t group);
// x86 0x4C0EB0: one frame of the list.
void arcade_scroll_4c0eb0(PcRaceContext& race, std::uint32_t event, std::uint32_t use_alt_offset,
                          std::uint32_t check_channel);
// The same frame with the stick step taken from `stick` (the screens pass
// the arcade stick; a trace passes a scripted one).
using ArcadeStick = std::int32_t (*)(PcRaceContext& race, std::uint32_t repeat);
void arcade_scroll_with(PcRaceContext& race, std::uint32_t event, std::uint32_t use_alt_offset,
                        std::uint32_t check_channel, ArcadeStick stick);
// x86 0x4BEF90: the signed travel from the position to row `row`'s target.
float arcade_row_4bef90(PcRaceContext& race, std::int32_t row);
// x86 0x4BEFE0: one step of the idle creep.
void arcade_4befe0(PcRaceContext& race, float limit, float restart);
// The frame step's edge classifier (0 to 4) of a position relative to the
// cursor row.
std::uint8_t arcade_edge_class(float a, float b, float k, float m, float o);

}  // namespace velora::platform

namespace velora::platform {

// ---- The screens' shared routines ------------------------------------------------------

// x86 0x4BF970: one frame of the music change (the wanted track 0x844A00
// starts once 20 frames have passed since the last start).
void arcade_music_4bf970(PcRaceContext& race);
// x86 0x4BFAC0: the stick's auto-repeat on analogue channel 4: -1, 0 or +1.
std::int32_t arcade_repeat_4bfac0(PcRaceContext& race);
// x86 0x4C0340: one frame of the gear selector of the music list.
void arcade_gear_4c0340(PcRaceContext& race, std::uint32_t event);
// x86 0x4BF400: the option list's row animation and overlay for the
// current row and variant.
void arcade_4bf400(PcRaceContext& race, std::uint32_t event);

// The course choice's routines.
void arcade_course_4c1ac0(PcRaceContext& race, std::uint32_t event);
std::uint32_t arcade_choose_4bfbd0(PcRaceContext& race, std::uint32_t event);
std::uint32_t arcade_close_4c2c60(PcRaceContext& race, std::uint32_t event);
void arcade_4bf030(PcRaceContext& race, std::uint32_t event);
void arcade_4bf2e0(PcRaceContext& race, std::uint32_t model);
void arcade_4bf340(PcRaceContext& race, std::uint32_t model, std::uint8_t variant);
void arcade_models_4bf260(PcRaceContext& race);
// The index (from 1) of the first variant entry from entry 1 on whose kind
// is `kind` (4 first replaced by the row's kind); 0 when the table's end
// entry comes first.
std::uint32_t arcade_index_4bf370(PcRaceContext& race, std::uint32_t kind, std::uint8_t row);

// What the menus share of guest memory.
namespace arcade_menu {
// 0x428880's status of a sprite that has played once.
inline constexpr std::uint32_t kDone = 3;
inline constexpr std::uint32_t kNone = 0xFFFFFFFF;
// True when the sprite in `slot` exists and has played once.
bool sprite_done(PcRaceContext& race, std::uint32_t slot);
// True when the sprite in `slot` is absent or has played once.
bool sprite_absent_or_done(PcRaceContext& race, std::uint32_t slot);
void release(PcRaceContext& race, std::uint32_t slot);
void release_none(PcRaceContext& race, std::uint32_t slot);  // and set to -1
// The owner word; the pads count only while it is not positive.
std::int32_t owner_word(PcRaceContext& race);
std::uint32_t pressed(PcRaceContext& race, std::uint32_t mask);  // 0x4536F0
std::uint32_t held(PcRaceContext& race, std::uint32_t mask);     // 0x4536C0
// Frames of a sprite made by the list's rules (truncated, 0x80000000 out of range).
std::uint32_t frame_word(float frame);
// E+8's closing bits, E+10's bits.
std::uint32_t closing(const PcRaceMemory& m, std::uint32_t event);
void set_closing(const PcRaceMemory& m, std::uint32_t event, std::uint32_t bits);
void clear_flags(const PcRaceMemory& m, std::uint32_t event);  // E+8 and E+10 lose bits 0-1
void set_speed(PcRaceContext& race, std::uint32_t slot, float speed);
}  // namespace arcade_menu

}  // namespace velora::platform

namespace velora::platform::arcade_menu {
// 0x428460(code, group, mode, first, last) with the frames of the sprite
// row at `row`, exchanged when `reversed`.
std::uint32_t make(PcRaceContext& race, std::uint32_t code, std::uint32_t group, std::uint32_t mode,
                   std::uint32_t row, bool reversed = false);
// The list sprite once a flip has played: released and made again at
// `code_wanted` from `base_frame` to `end_frame`, its frame the shown row
// (plus `alt_offset` while E+72 is set).
void restart_list(PcRaceContext& race, std::uint32_t event);
}  // namespace velora::platform::arcade_menu
