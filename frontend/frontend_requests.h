// The requests screen (screen 60): a route map of fifteen stages in five
// columns after a start entry, each stage with up to four request
// categories whose grades the active licence keeps. The player moves a
// cursor over the map, enters a stage to pick one of its reached
// categories, and confirms; the choice is packed into the game settings
// word and the screen hands over to the car select (screen 10). The screen
// object is kept byte for byte in the game's layout (9,224 bytes); the
// game's tables and globals are read through the guest memory, the request
// records of a course from its category file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bridge/bytes.h"
#include "bridge/pc_race_memory.h"
#include "frontend/font_pack.h"
#include "frontend/frontend_base.h"
#include "frontend/frontend_items.h"
#include "frontend/frontend_text.h"
#include "frontend/frontend_text_widget.h"
#include "frontend/frontend_ui_resources.h"
#include "install/category_files.h"

namespace velora::platform {

// Offsets in the screen object.
namespace request_screen {
inline constexpr std::size_t kSize = 9224;
inline constexpr std::size_t kMode = 52;     // u8: 0 the map, 1 the categories of a stage
inline constexpr std::size_t kCursor = 56;   // u32: the category cursor, 0 to 3
inline constexpr std::size_t kRecords = 60;  // fifty 160-byte UI resources
inline constexpr std::size_t kRecordCount = 50;
inline constexpr std::size_t kHeaderA = 60;
inline constexpr std::size_t kHeaderB = 220;
inline constexpr std::size_t kCursorRecord = 380;
inline constexpr std::size_t kList = 540;         // the category list
inline constexpr std::size_t kRowFrame = 700;     // four each: row frame, course picture, grade
inline constexpr std::size_t kRowPicture = 1340;
inline constexpr std::size_t kRowGrade = 1980;
inline constexpr std::size_t kMarker = 2620;      // fifteen each: stage marker and stage grade
inline constexpr std::size_t kStageGrade = 5020;
inline constexpr std::size_t kPanel = 7420;
inline constexpr std::size_t kTitle = 7580;
inline constexpr std::size_t kCount = 7740;       // the request-count sprite
inline constexpr std::size_t kFooter = 7900;
inline constexpr std::size_t kWidget = 8060;      // 1,164-byte text widget
inline constexpr std::uint32_t kVtable = 0x5CEC1C;
inline constexpr std::uint32_t kScreen = 60;
inline constexpr std::uint32_t kCarSelect = 10;
}  // namespace request_screen

// The game's globals and tables the screen reads, by guest address.
namespace request_guest {
inline constexpr std::uint32_t kMapPosition = 0x84B7F8;      // u32: 0 the start entry, 1 to 15 a stage
inline constexpr std::uint32_t kStageRecords = 0x84B7D0;     // 8 x u32: stage records of each menu category
inline constexpr std::uint32_t kRowCounts = 0x5CE950;        // 16 x u32 by map position
inline constexpr std::uint32_t kStageCounts = 0x5CE954;      // 15 x u32: categories of each stage
inline constexpr std::uint32_t kNavigation = 0x5CE850;       // 16 x 4 x i32: up, down, right, left
inline constexpr std::uint32_t kCursorPositions = 0x5CE738;  // 16 x (x, y), screen-centred
inline constexpr std::uint32_t kListSprites = 0x5CE990;      // 4 x {sprite, first, last}
inline constexpr std::uint32_t kRowPositions = 0x69EF24;     // 4 x (x, y), screen pixels
inline constexpr std::uint32_t kGradePositions = 0x69EF44;   // 4 x (x, y), screen pixels
inline constexpr std::uint32_t kCursorSprite = 0x69EF64;
inline constexpr std::uint32_t kCentreX = 0x6281C8;
inline constexpr std::uint32_t kCentreY = 0x6281CC;
inline constexpr std::uint32_t kStagePositions = 0x5CE7C0;   // 15 x (x, y), screen-centred
inline constexpr std::uint32_t kGradeOffset = 0x6280B0;      // f32
inline constexpr std::uint32_t kGradeSprites = 0x5CE9C0;     // 7 x {sprite, first, last}
inline constexpr std::uint32_t kPictureFrames = 0x5CEA18;    // 30 x u32
inline constexpr std::uint32_t kTitleFrames = 0x5CEA90;      // 30 x u32
inline constexpr std::uint32_t kFooters = 0x5CEB08;          // 3 x {sprite, first, last}
inline constexpr std::uint32_t kStartTitles = 0x5CEB38;      // 3 x {sprite, first, last}
inline constexpr std::uint32_t kCategoryTitles = 0x5CEB68;   // 4 x {sprite, first, last}
inline constexpr std::uint32_t kCaptionTexts = 0x5CEB98;     // 33 x u32 text ids
inline constexpr std::uint32_t kCaptionPositions = 0x5CE838; // 3 x (x, y)
inline constexpr std::uint32_t kCaptionFormat = 0x626468;
inline constexpr std::size_t kLicenceGrades = 878;           // licence byte of course 0's grades
inline constexpr std::size_t kSettings = 524;                // the owner's game settings word
}  // namespace request_guest

// The screen's routines by x86 address; each is also the word a refusal
// leaves in the services record.
namespace request_routine {
inline constexpr std::uint32_t kConstruct = 0x4E9E50;
inline constexpr std::uint32_t kReached = 0x4EA030;
inline constexpr std::uint32_t kCaption = 0x4EA070;
inline constexpr std::uint32_t kSelect = 0x4EA210;
inline constexpr std::uint32_t kInit = 0x4EA330;
inline constexpr std::uint32_t kControl = 0x4EA3C0;
inline constexpr std::uint32_t kDisplay = 0x4EA610;
inline constexpr std::uint32_t kSuspend = 0x4EAEB0;
inline constexpr std::uint32_t kCategoryCount = 0x4F1BA0;
inline constexpr std::uint32_t kTextLookup = 0x465EB0;
inline constexpr std::uint32_t kTextFont = 0x42CA60;
inline constexpr std::uint32_t kTextPrint = 0x42CDD0;
inline constexpr std::uint32_t kWidgetPrint = 0x48EE80;
inline constexpr std::uint32_t kWidgetDisplay = 0x48F3C0;
inline constexpr std::uint32_t kInputAction = 0x48F5F0;
}  // namespace request_routine

// The screen: its object in the game's layout and the line table its text
// widget draws through.
struct FrontendRequestState {
    std::array<std::uint8_t, request_screen::kSize> object{};
    FrontendTextLines lines{};
};

// The category file of a course code: the record at guest 0x84B400 + 16c
// of the game's table of loaded course data. False when there is none.
using FrontendCategoryBlobService = bool (*)(void* user, std::int32_t course, driving::PcRelocCategoryBlobR077& blob);

// What the screen reaches outside its object. A routine that was not
// served leaves its x86 address in `missing` and the slot answers false; a
// table index read from the game's data that lies outside its table raises
// std::out_of_range, as does an unmapped guest access.
struct FrontendRequestServices {
    FrontendUiResources* ui = nullptr;            // UI resources and the menu sound
    const PcRaceMemory* memory = nullptr;         // the game's tables and globals
    driving::Bytes owner;                         // the frontend owner object (settings word at +524)
    driving::Bytes licence;                       // the active licence record, 1,036 bytes
    const FrontendInputSnapshot* input = nullptr; // this frame's pad
    std::uint32_t* input_word = nullptr;          // the menus' previous-action word
    const FrontendFontPack* fonts = nullptr;
    const FrontendTextTable* texts = nullptr;
    std::vector<FrontendGlyph>* glyphs = nullptr; // the display's texts go here
    void* user = nullptr;
    FrontendCategoryBlobService category_blob = nullptr;
    std::uint32_t missing = 0;
};

// x86 0x4E9E50: the frontend base (the previous-action word becomes 12),
// the fifty UI resources, the text widget, the operation table and the
// screen number 60. The mode and cursor are left for the init.
bool frontend_requests_construct_4e9e50(FrontendRequestState& state, std::uint32_t& input_word);

// x86 0x4EA330: map mode, category cursor 0, the selection, and the text
// widget's font, mode, colour, flags, position and box. The map position
// is kept from the last visit.
bool frontend_requests_init_4ea330(FrontendRequestState& state, FrontendRequestServices& services);

// x86 0x4EA3C0: one tick; `result` is 0 (stay), 1 (on to screen 10 with the
// choice in the settings word) or 2 (back, the choice cleared).
bool frontend_requests_control_4ea3c0(FrontendRequestState& state, FrontendRequestServices& services,
                                      std::uint32_t& result);

// x86 0x4EA610: draws the whole screen again: headers, stage markers and
// grades, the category rows, panel, title and footer as UI resources; the
// request captions (category mode) or the description (map mode) as
// glyphs appended to the services' list.
bool frontend_requests_display_4ea610(FrontendRequestState& state, FrontendRequestServices& services);

// x86 0x4EAEB0: resets all fifty UI resources; the text widget stays.
bool frontend_requests_suspend_4eaeb0(FrontendRequestState& state, FrontendRequestServices& services);

// x86 0x4EA210: places the cursor, and in category mode shows the
// category list.
bool frontend_requests_select_4ea210(FrontendRequestState& state, FrontendRequestServices& services);

// x86 0x4E9DE0: the 4-bit grade of request category `category` of course
// `course` in the licence (category 1 to 3 its own nibble, any other the
// first). A licence too short for the course raises the view's range
// error.
std::uint32_t frontend_request_grade_4e9de0(driving::Bytes licence, std::uint32_t course, std::uint32_t category);

// x86 0x4EA030 over `count` categories: one more than the index of the last
// graded one (grade other than 7), 0 when none is graded.
std::uint32_t frontend_requests_reached_4ea030(driving::Bytes licence, std::uint32_t course, std::uint32_t count);

// The caption number (0 to 32) of a request of `type` with `parameter`
// (the table of x86 0x4EA070).
std::uint32_t frontend_requests_caption_4ea070(std::uint32_t type, std::uint32_t parameter);

// The type and parameter of record `index` of request category `category`
// (0 "REQUEST_NORMAL" to 3 "REQUEST_SPECIAL3") of a course's category
// file: the 116-byte record's word at byte 88 points, through the file's
// relocation table, at the two words. False when the category is absent,
// or the record, its relocation or the two words do not lie in the file.
bool frontend_request_record(const driving::PcRelocCategoryBlobR077& blob, std::uint32_t category,
                             std::uint32_t index, std::uint32_t& type, std::uint32_t& parameter);

// The number of records of request category `category` in the file; 0 for
// a category outside 0 to 3 or absent.
std::uint32_t frontend_request_count(const driving::PcRelocCategoryBlobR077& blob, std::uint32_t category);

}  // namespace velora::platform
