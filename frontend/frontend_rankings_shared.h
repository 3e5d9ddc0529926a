// What the rankings family's screens share: the fault they stop a step
// with, the call log, the UI request and button-hint helpers, the owner
// word, the licence unlock bits, the board helpers that keep the hints and
// the selected row in step with the list, and the ranking list widget (the
// game's 159,396-byte list object of the routines 0x51C050 to 0x51F460)
// with its rows, fetch, frame lookup and display. Every board's file
// includes this header; the list lives inside each board's object and is
// always reached through a byte view of exactly its size.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <memory>
#include <vector>

#include "bridge/bytes.h"
#include "frontend/frontend_carousel.h"
#include "frontend/frontend_profiles.h"
#include "frontend/frontend_items.h"
#include "frontend/frontend_rankings.h"
#include "frontend/frontend_text_widget.h"
#include "runtime/race_services.h"  // the records book's addressing (sp_record_4f3810 and kin)

namespace velora::platform {

// What a rankings screen hands the host after its display slot: the line
// table of its texts, the glyphs of the texts and tickers and the list
// images of the rank numbers. Held by FrontendRankings::output.
struct FrontendRankingsOutput {
    FrontendTextLines lines{};
    std::vector<FrontendGlyph> glyphs;
    std::vector<FrontendListImage> images;
};

// The state's output, made when missing.
FrontendRankingsOutput& frontend_rankings_output(FrontendRankings& state);
// Empties the glyphs and images (the line table stays).
void frontend_rankings_clear_output(FrontendRankings& state);

// One deferred call of the image routine 0x42D280 as the list display
// queues it: {0x42D280 as a u64, image, -1, x, y, 0 as a u64, 0, 10.0}.
FrontendListImage frontend_list_image_42d280(std::uint32_t image, std::int32_t x, std::int32_t y);

namespace rankings {

// ---------------------------------------------------------------------------
// Faults and the slot edge

// The exception a rankings step stops with: the x86 address of the routine
// whose native counterpart failed.
struct Fault {
    std::uint32_t address = 0;
};

[[noreturn]] void fault(std::uint32_t address);

// Writes `address` into the screen's fault word (the latest replaces an
// earlier one) and into the call's fault_out.
void latch(FrontendRankings& state, FrontendRankingServices& services, std::uint32_t address);

// A slot's outer edge: runs `body` (answering bool); a Fault latches its
// address, any standard error (a view out of range, a null view) latches
// `default_fault`; either answers false.
template <class Body>
bool slot_edge(FrontendRankings& state, FrontendRankingServices& services, std::uint32_t default_fault,
               Body&& body) {
    try {
        return body();
    } catch (const Fault& f) {
        latch(state, services, f.address);
    } catch (const std::exception&) {
        latch(state, services, default_fault);
    }
    return false;
}

// ---------------------------------------------------------------------------
// The call log

// One logged request (56 bytes): the routine's x86 address, the object's
// offset from the services' log_base (0 for no object) and the first
// twelve argument words (the rest 0).
struct LogEntry {
    std::uint32_t routine = 0;
    std::uint32_t object = 0;
    std::array<std::uint32_t, 12> words{};
};
static_assert(sizeof(LogEntry) == 56);

// Appends one entry when services.log is set; nothing otherwise.
void log(const FrontendRankingServices& services, std::uint32_t routine, const void* object,
         const std::uint32_t* words, std::size_t count);
void log(const FrontendRankingServices& services, std::uint32_t routine, const void* object,
         std::initializer_list<std::uint32_t> words = {});

// ---------------------------------------------------------------------------
// UI requests

// One UI resource request, logged first, then made and tested as the
// screen frame's call pattern says; `out` is the request's result word.
// The resource view must hold 160 bytes. Fault: the UI `error` word, else
// `routine`.
void call(FrontendRankingServices& services, driving::Bytes resource, std::uint32_t routine,
          const std::uint32_t* words, std::size_t count, std::uint32_t& out);
// The same without words (reset, commit, tick), the result dropped.
void call(FrontendRankingServices& services, driving::Bytes resource, std::uint32_t routine);
// Configure (0x465860, eleven words) then commit (0x465970).
void configure_commit(FrontendRankingServices& services, driving::Bytes resource,
                      const std::array<std::uint32_t, 11>& words);

// The owner's embedded button hints (0x440EA0) with eight words, pairs of
// {button bit, text number} (-1 for an empty pair), on the owner view from
// byte 1,308 on; logged with no object. Fault: the UI `error`, else
// 0x440EA0.
void labels(FrontendRankingServices& services, const std::array<std::uint32_t, 8>& words);

// The u32 at owner byte 1,308 + a + 4 b + 32 p, p the current hint page
// (the owner u32 at 2,340). Fault 0x4464B0 when p is 32 or more.
std::uint32_t label_word(driving::Bytes owner, std::uint32_t a, std::uint32_t b);

// ---------------------------------------------------------------------------
// Text widgets

// Copies a 1,080-byte text format into a 1,164-byte text widget: its text
// (through text_printf), line limit, clip corners (and the wrap byte when
// the clip is not empty), font, colour, mode, scales, flag byte, position
// and flags.
void text_apply_format(driving::Bytes widget, driving::Bytes format);

// Stands for 0x48EE80 with a plain text: the bytes before the first NUL
// (at most `length`) into widget +78 with a NUL after them, the length into
// u16 +1112 and 0 into u16 +1114. Fault 0x48EE80 for a '%' in the text or a
// length over 1,023.
void text_printf(driving::Bytes widget, const char* text, std::size_t length);

// ---------------------------------------------------------------------------
// Licence, owner word, rows

// The licence's unlock bit, the profiles' one body of x86 0x4474E0.
using ::velora::platform::unlocked_4474e0;

// The owner word (u32 at owner +524): bits 0 to 1 the table choice, bits
// 5 to 7 the ranking mode, bit 11 a remembered choice, bits 12 to 17 the
// remembered course.
std::uint32_t owner_word_get(driving::Bytes owner);
void owner_word_set(driving::Bytes owner, std::uint32_t value);

// The 56-byte head of bank-B row record i (for its highlight word +52); i
// from -15 on reaches into bank A's bytes. Fault 0x51F280 for i below -15
// or a list too short for 78,044 + 5,196 i bytes.
driving::Bytes flag_row(driving::Bytes list, std::int64_t row);

// ---------------------------------------------------------------------------
// Board helpers

// A board as its helpers see it.
struct Board {
    driving::Bytes object;  // the board's game object
    driving::Bytes list;    // its ranking list widget (159,396 bytes)
    std::uint32_t focus = 0;  // offset of the focus byte (0 carousel, 1 lower arrow, 2 to 6 rows, 7 upper arrow)
    std::uint32_t top = 0;    // offset of the top-row word (s32)
    std::uint32_t hints = 0;  // offset of the hint-state byte
    driving::Bytes selected;  // the board's selected-row word (4 bytes of the globals block)
};

// Keeps the button hints in step with the highlight of bank-B rows 0 to 9:
// {8, 662} alone (state 1) while one is highlighted, else {4, 661} and
// {8, 662} (state 0); sent only when the hint-state byte changes. Nothing
// while globals +47 is set. Faults as labels.
void board_labels(const Board& board, FrontendRankingServices& services);

// Puts focus, page arrows, highlight and selected row back after a refill
// (`restoring` set) or a plain fill, by the argument list kind.
void board_restore(const Board& board, FrontendRankingServices& services, bool restoring, std::int32_t top,
                   std::int32_t sel, std::int32_t kind);

// A u32 into the board object.
void board_put(driving::Bytes object, std::uint32_t offset, std::uint32_t value);

// Highlights bank-B row top + sel unless `moved` (a scroll already moved
// the list); then selected-row word = sel and top-row word = top.
void board_highlight(const Board& board, bool moved, std::int32_t sel, std::int32_t top);

// The boards' destroy step: resets the list frame, then bank-B rows 14 to 0
// and bank-A rows 14 to 0, each resource from +5,036 down to +3,596.
void release_list_records(driving::Bytes list, FrontendRankingServices& services);

// ---------------------------------------------------------------------------
// Byte access the views lack

std::uint8_t get8(driving::Bytes view, std::size_t offset);
void put8(driving::Bytes view, std::size_t offset, std::uint8_t value);
void put16(driving::Bytes view, std::size_t offset, std::uint16_t value);

// ---------------------------------------------------------------------------
// The ranking list widget

namespace list {
inline constexpr std::size_t kSize = 159396;
inline constexpr std::size_t kCount = 0;          // s32 rows added since the last reset
inline constexpr std::size_t kEntry = 4;          // 44-byte fetched entry
inline constexpr std::size_t kEntrySize = 44;
inline constexpr std::size_t kBankA = 48;         // rows as added
inline constexpr std::size_t kBankB = 77988;      // rows as shown
inline constexpr std::size_t kRows = 15;
inline constexpr std::size_t kFrameTable = 155928;  // u32 guest 0x5E70F8
inline constexpr std::size_t kArrows = 155932;    // u8 page-arrow state
inline constexpr std::size_t kPhase = 155933;     // u8 filter phase
inline constexpr std::size_t kFrame = 155936;     // 160-byte list frame resource
inline constexpr std::size_t kTitle = 156096;     // 1,164-byte title widget
inline constexpr std::size_t kKind = 157260;      // s32
inline constexpr std::size_t kKindCopy = 157264;  // s32, written byte by byte
inline constexpr std::size_t kPlain = 157268;     // u8 (u16 cleared by reset)
inline constexpr std::size_t kConstructed = 157270;  // u8
inline constexpr std::size_t kZero = 157272;      // u32
inline constexpr std::size_t kScene = 157276;     // s32: 5 or 6
inline constexpr std::size_t kClockPrevious = 157280;  // f32
inline constexpr std::size_t kClockLast = 157284;      // f32
inline constexpr std::size_t kStep = 157288;           // f32
inline constexpr std::size_t kSixRows = 157292;        // u8
inline constexpr std::size_t kTitleVisible = 157293;   // u8
inline constexpr std::size_t kTickers = 157296;        // 15 x 140
inline constexpr std::size_t kTickerSize = 140;
}  // namespace list

// Row record (5,196 bytes).
namespace row {
inline constexpr std::size_t kSize = 5196;
inline constexpr std::size_t kIndex = 0;      // s32
inline constexpr std::size_t kVisible = 4;    // u32
inline constexpr std::size_t kStep = 8;       // f32
inline constexpr std::size_t kPosition = 12;  // 3 x f32
inline constexpr std::size_t kTarget = 24;    // 3 x f32
inline constexpr std::size_t kVelocity = 36;  // 3 x f32
inline constexpr std::size_t kMoving = 48;    // u32
inline constexpr std::size_t kHighlight = 52; // s32
inline constexpr std::size_t kVariant = 56;   // u8: globals +16 at add time
inline constexpr std::size_t kKind = 60;      // s32
inline constexpr std::size_t kFrames = 64;    // 8 x s32 frame-table indices (+64 ... +92)
inline constexpr std::size_t kTextA = 104;    // score
inline constexpr std::size_t kTextB = 1268;   // name
inline constexpr std::size_t kTextC = 2432;   // time
inline constexpr std::size_t kPlate = 3596;   // first of the ten UI resources
}  // namespace row

// The nine drawn resources of a row (every one but +3,756), in the order
// reset and the matrices use them, and the order release uses.
inline constexpr std::array<std::uint32_t, 9> Drawn = {3596, 3916, 4076, 4236, 4396, 4556, 4716, 4876, 5036};
inline constexpr std::array<std::uint32_t, 9> ReleaseOrder = {3596, 4236, 3916, 4076, 4396,
                                                              4556, 4716, 4876, 5036};

// An entry of the game's frame table 0x5E70F8: scene, first and last frame.
struct FrameEntry {
    std::uint32_t scene = 0;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
};
// Native copy of the frame table at 0x5E70F8 (150 entries).
extern const std::array<FrameEntry, 150> Frames5e70f8;

// The 5,196-byte row record `index` of the bank at `bank` (list::kBankA or
// list::kBankB). Fault for an index above 14: 0x51E140 in bank A, 0x51F280
// in bank B.
driving::Bytes rec(driving::Bytes list, std::size_t bank, std::int32_t index);

// x86 0x51E080: constructs the thirty row records, the list frame and the
// title widget, then resets with kind 3 as a construct.
bool frontend_rankings_list_construct_51e080(driving::Bytes list, FrontendRankingServices& services);

// x86 0x51C050: a row record's three text widgets and ten UI resources.
bool record_construct_51c050(driving::Bytes record, FrontendRankingServices& services);

// x86 0x51C440: empties the list (row count 0), the highlights, tickers,
// clocks and flags, sets the title from text 835 and starts the list frame
// by the kind.
bool frontend_rankings_list_reset_51c440(driving::Bytes list, std::int32_t kind, bool construct,
                                         FrontendRankingServices& services);

// x86 0x51F280: shows the rows: copies bank A into bank B by the phase,
// places the rows for the top row and starts the page's row plates.
bool frontend_rankings_list_fill_51f280(driving::Bytes list, std::int8_t phase, std::int8_t top, bool limit,
                                        FrontendRankingServices& services);

// x86 0x51EC80 (row movement 0x51DB70): ticks and restarts the rows'
// sprites, moves them and pushes their matrices, and keeps the list frame's
// page arrows.
bool frontend_rankings_list_tick_51ec80(driving::Bytes list, FrontendRankingServices& services);

// Moves every row up (or down with `down`) by `pages` x 36 pixels and shows
// the rows from `first` on.
void list_scroll(driving::Bytes list, std::int32_t first, std::int32_t pages, bool down,
                 FrontendRankingServices& services);

// x86 0x51F460: one step of the filter phase, or the fill it asks for.
void list_filter_51f460(driving::Bytes list, std::int8_t top, bool six_rows, bool step,
                        FrontendRankingServices& services);

// x86 0x51C600: resets the list frame and the existing rows' sprites.
void list_release_51c600(driving::Bytes list, FrontendRankingServices& services);

// ---------------------------------------------------------------------------
// Rows and display

// The twelve words an add is given: e[0] row kind, e[1] rank index, e[6]
// the +88 cell, e[7] and e[8] the table indices a and b (as s16), e[9]
// (low byte 0) the title flag.
using EntryWords = std::array<std::int32_t, 12>;

// x86 0x51E140: adds one row; true (faults are thrown).
bool frontend_rankings_list_add_51e140(driving::Bytes list, const EntryWords& entry_words,
                                       FrontendRankingServices& services);
void list_add_51e140(driving::Bytes list, const EntryWords& entry_words, FrontendRankingServices& services);

// x86 0x51C710: the frame-table index of a cell of lookup kind `kind` for
// `value`; `ok` cleared on a failed lookup.
std::uint32_t frontend_rankings_frame_51c710(std::int32_t kind, std::int32_t value,
                                             const FrontendRankingServices& services, bool& ok);

// x86 0x51EDC0: advances the list clock and draws the title, the visible
// rows' texts and tickers and the rank numbers into the state's output.
bool frontend_rankings_list_display_51edc0(driving::Bytes list, FrontendRankings& state,
                                           FrontendRankingServices& services);

// ---------------------------------------------------------------------------
// Steps every board makes alike

// A menu sound through the UI record's hook (x86 0x4249F0); a missing or
// refused hook is a fault 0x4249F0.
void board_sound(FrontendRankingServices& services, std::uint32_t effect);

// The input action (x86 0x48F5F0) on the board object with the frame's
// input, reporting to the owner's input feedback; the action taken. Missing
// input or previous-action word, or a refusal: the UI record's error, else
// 0x48F5F0.
std::uint32_t board_input_action(driving::Bytes object, FrontendRankingServices& services,
                                 std::int32_t feedback_argument);

// The carousel services of a call: the UI record and the frame step.
FrontendCarouselServices board_carousel_services(const FrontendRankingServices& services);

// Takes over a carousel operation's answer: a failure is the carousel's
// fault word, else the carousel tick's address.
void board_carousel_done(bool done, const FrontendCarouselServices& carousel);

}  // namespace rankings
}  // namespace velora::platform
