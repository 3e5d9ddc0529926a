// The car showroom: the frontend screen on which the player spends the
// active licence's miles on the 207 unlockable items (cars, car colours, a
// list of 34 items, music tracks and courses). Its game object (guest
// vtable 0x5CBEE8, kind 43) is kept byte for byte in the game's layout in
// the state's buffer; the runtime drives it through the game's five slots
// with a services record built for each call. A failure is reported as the
// x86 address of the game routine whose native counterpart failed; the
// first one stays in the state's `fault` until the next construct.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bridge/bytes.h"
#include "frontend/frontend_choice_list.h"
#include "frontend/frontend_items.h"
#include "frontend/frontend_screen_frame.h"
#include "frontend/frontend_text.h"
#include "frontend/frontend_ui_resources.h"
#include "frontend/frontend_vehicle_preview.h"
#include "runtime/frontend_input.h"
#include "runtime/frontend_records.h"
#include "runtime/object_ui.h"

namespace velora::platform {

struct FrontendFontPack;

// Offsets in the showroom's game object.
namespace showroom {
inline constexpr std::size_t kSize = 10492;       // the object buffer construct makes
inline constexpr std::size_t kUsed = 10489;       // the bytes the screen touches
inline constexpr std::uint32_t kVtable = 0x5CBEE8;
inline constexpr std::uint32_t kKind = 43;
inline constexpr std::size_t kRecords = 52;       // 30 item records of 28 bytes
inline constexpr std::size_t kRecordSize = 28;
inline constexpr std::uint32_t kRecordCount = 30;
inline constexpr std::size_t kRunState = 892;     // u32, 0 to 23
inline constexpr std::size_t kList = 896;         // the choice list's record (1,144 bytes)
inline constexpr std::size_t kSpare = 2040;       // UI resource, only reset
inline constexpr std::size_t kTitle = 2200;       // UI resource: title frame
inline constexpr std::size_t kBanner = 2360;      // UI resource: section banner
inline constexpr std::size_t kStrip = 2520;       // the row strip (200 bytes)
inline constexpr std::size_t kMusicFlag = 2720;   // u8
inline constexpr std::size_t kMusicRow = 2721;    // u8, 0 to 20
inline constexpr std::size_t kPreview = 2724;     // vehicle preview object (148 bytes)
inline constexpr std::size_t kOwned = 2872;       // u8: 0, 1, or 2 for the third badge set
inline constexpr std::size_t kBadge = 2876;       // UI resource: owned badge
inline constexpr std::size_t kRefresh = 3036;     // u8: badge refresh request
inline constexpr std::size_t kItemBase = 3040;    // s32: 207 main menu, -1 cars, else the list's first item
inline constexpr std::size_t kDialogItem = 3044;  // u32
inline constexpr std::size_t kReturnState = 3048; // u32: run state after the dialog
inline constexpr std::size_t kWindow = 3052;      // the purchase dialog's window (4,784 bytes)
inline constexpr std::size_t kAnswerIcon = 7836;  // UI resource: dialog answer icon
inline constexpr std::size_t kAnswer = 7996;      // u32: 3 yes, 5 no
inline constexpr std::size_t kBackground = 8000;  // UI resource: background
inline constexpr std::size_t kPriceText = 8160;   // text widget
inline constexpr std::size_t kMilesText = 9324;   // text widget
inline constexpr std::size_t kAccepts = 10488;    // u8: the dialog takes an answer

// Offsets in an item record.
inline constexpr std::size_t kRecOwned = 0;       // u8
inline constexpr std::size_t kRecModel = 4;       // u32
inline constexpr std::size_t kRecItem = 8;        // u32 (car list)
inline constexpr std::size_t kRecMenu = 12;       // u32 vehicle menu index
inline constexpr std::size_t kRecAffordable = 16; // u8
inline constexpr std::size_t kRecColour = 17;     // u8, 1 to 8
inline constexpr std::size_t kRecSlots = 18;      // 8 x u8: n + 1 or 255
inline constexpr std::size_t kRecEnd = 26;        // u8

// Offsets of the strip (from the object's start).
inline constexpr std::size_t kStripFirst = 2520;
inline constexpr std::size_t kStripWrap = 2524;
inline constexpr std::size_t kStripCurrent = 2528;
inline constexpr std::size_t kStripSpan = 2532;
inline constexpr std::size_t kStripWraps = 2536;
inline constexpr std::size_t kStripFifteen = 2540;
inline constexpr std::size_t kStripMarker = 2544;  // UI resource
inline constexpr std::size_t kStripScene = 2704;
inline constexpr std::size_t kStripFrames = 2708;
inline constexpr std::size_t kStripHold = 2712;
inline constexpr std::size_t kStripActive = 2717;

// The licence record: the miles (f32) and the byte whose bit 1 marks a
// purchase not yet saved.
inline constexpr std::size_t kLicenceMiles = 36;
inline constexpr std::size_t kLicenceUnlocks = 40;
inline constexpr std::size_t kLicenceDirty = 1012;
inline constexpr std::uint32_t kItems = 207;

// Default fault of the init, control, display and suspend slots.
inline constexpr std::uint32_t kDefaultFault = 0x4D5880;
}  // namespace showroom

// x86 0x5CAE00: the showroom's 252 sprite entries {scene, first frame, last
// frame}: the list markers (0 to 3), background (4 to 6), owned badge (7 to
// 15), title frame (16 to 18), the five section banners in, hold and out (19
// to 33), then the rows of the main menu (40 to 44), cars (45 to 72),
// colours (73 to 182), the 34-item list (183 to 216), music (217 to 237) and
// courses (238 to 251).
inline constexpr std::uint32_t kShowroomSpritesGuest = 0x5CAE00;
inline constexpr std::array<FrontendSpriteEntry, 252> ShowroomSprites5cae00 = [] {
    std::array<FrontendSpriteEntry, 252> t{};
    std::size_t n = 0;
    const auto put = [&](std::uint32_t scene, std::uint32_t first, std::uint32_t last) {
        t[n++] = FrontendSpriteEntry{scene, first, last};
    };
    const auto triple = [&](std::uint32_t scene, std::uint32_t a, std::uint32_t b) {
        put(scene, a, b);
        put(scene, b, b);
        put(scene, b, a);
    };
    put(0x440034, 0, 19);
    put(0x440034, 19, 19);
    put(0x440034, 20, 20);
    put(0x440034, 19, 0);
    triple(0x440035, 0, 20);
    triple(0x440033, 0, 15);
    triple(0x440033, 20, 35);
    triple(0x440033, 40, 55);
    triple(0x44009A, 0, 30);
    for (std::uint32_t b = 0; b < 5; ++b) triple(0x440099, 21 * b, 21 * b + 20);
    const auto frames = [&](std::uint32_t scene, std::uint32_t count) {
        for (std::uint32_t f = 0; f < count; ++f) put(scene, f, f);
    };
    frames(0x440036, 6);
    frames(0x440038, 5);
    frames(0x440039, 28);
    frames(0x44003D, 110);
    frames(0x44003C, 34);
    frames(0x44003A, 21);
    frames(0x440098, 14);
    return t;
}();

// x86 0x5CBD80: the car list's 30 rows {model, purchase item}.
struct ShowroomCar {
    std::uint32_t model;
    std::uint32_t item;
};
inline constexpr std::array<ShowroomCar, 30> ShowroomCars5cbd80 = {{
    {0, 0},   {7, 1},   {10, 4},  {14, 12}, {6, 3},   {2, 2},   {11, 5},  {9, 6},   {3, 7},   {8, 8},
    {13, 11}, {12, 10}, {5, 9},   {16, 13}, {19, 14}, {15, 15}, {22, 16}, {25, 19}, {29, 27}, {21, 18},
    {17, 17}, {26, 20}, {24, 21}, {18, 22}, {23, 23}, {28, 26}, {27, 25}, {20, 24}, {0, 0},   {0, 0},
}};

// x86 0x5CBE70: the models of the colour list's 30 records.
inline constexpr std::array<std::uint32_t, 30> ShowroomColourModels5cbe70 = [] {
    std::array<std::uint32_t, 30> t{};
    for (std::uint32_t i = 0; i < t.size(); ++i) t[i] = i;
    return t;
}();

// x86 0x5B39F4: each model's default colour.
inline constexpr std::array<std::uint8_t, 30> ShowroomModelColours5b39f4 = {
    1, 2, 1, 1, 3, 1, 1, 5, 1, 1, 5, 1, 1, 1, 1, 1, 2, 1, 1, 3, 1, 1, 5, 1, 1, 5, 1, 1, 1, 1};

// x86 0x68F38C: the track each music row plays.
inline constexpr std::array<std::uint32_t, 21> ShowroomTracks68f38c = [] {
    std::array<std::uint32_t, 21> t{};
    for (std::uint32_t i = 0; i < t.size(); ++i) t[i] = 7 + i;
    return t;
}();

// x86 0x5CBA10: the colour list's 110 rows {record, colour}; colour row p
// is showroom item 28 + p.
struct ShowroomColourRow {
    std::uint8_t record;
    std::uint8_t colour;
};
inline constexpr std::array<ShowroomColourRow, 110> ShowroomColourRows5cba10 = [] {
    struct Group {
        std::uint8_t record;
        std::uint8_t count;
        std::uint8_t colours[6];
    };
    constexpr Group groups[] = {
        {1, 4, {4, 5, 7, 1}},        {4, 4, {5, 7, 1, 2}},        {0, 6, {3, 4, 5, 6, 8, 7}},
        {7, 6, {7, 8, 1, 2, 3, 4}},  {10, 6, {7, 8, 1, 2, 3, 4}}, {14, 3, {3, 4, 5}},
        {6, 2, {3, 5}},              {2, 3, {3, 4, 7}},           {11, 2, {4, 8}},
        {9, 2, {3, 5}},              {3, 2, {3, 5}},              {8, 6, {3, 4, 5, 6, 8, 7}},
        {13, 2, {3, 5}},             {12, 5, {3, 4, 6, 8, 7}},    {5, 2, {3, 5}},
        {16, 4, {4, 5, 7, 1}},       {19, 4, {5, 7, 1, 2}},       {15, 6, {3, 4, 5, 6, 8, 7}},
        {22, 6, {7, 8, 1, 2, 3, 4}}, {25, 6, {7, 8, 1, 2, 3, 4}}, {29, 3, {3, 4, 5}},
        {21, 2, {3, 5}},             {17, 3, {3, 4, 7}},          {26, 2, {3, 5}},
        {24, 2, {3, 5}},             {18, 2, {3, 5}},             {23, 6, {3, 4, 5, 6, 8, 7}},
        {28, 2, {3, 5}},             {27, 5, {3, 4, 6, 8, 7}},    {20, 2, {3, 5}},
    };
    std::array<ShowroomColourRow, 110> t{};
    std::size_t n = 0;
    for (const Group& g : groups)
        for (std::uint8_t k = 0; k < g.count; ++k) t[n++] = ShowroomColourRow{g.record, g.colours[k]};
    return t;
}();

// The licence bit of each vehicle menu index: for indices 2 to 29 the
// purchase item of the model there (indices 0 and 1 are always owned).
inline constexpr std::array<std::int16_t, 30> VehicleMenuUnlocks = {
    0, 0, 0, 1, 4, 12, 3, 2, 5, 6, 7, 8, 11, 10, 9, 13, 14, 15, 16, 19, 27, 18, 17, 20, 21, 22, 23, 26, 25, 24};

// Model to vehicle menu index, the inverse of VehicleMenuModels.
inline constexpr std::array<std::uint32_t, 30> ShowroomModelMenuIndex = {
    2, 0, 7, 10, 1, 14, 6, 3, 11, 9, 4, 8, 13, 12, 5, 17, 15, 22, 25, 16, 29, 21, 18, 26, 24, 19, 23, 28, 27, 20};

// Run state of each main menu row: cars, the 34-item list, courses, music,
// colours.
inline constexpr std::array<std::uint32_t, 5> ShowroomMainTargets = {3, 6, 15, 9, 12};

// What the showroom calls by the x86 address of the game routine: 0x4C50D0,
// 0x4C50F0, 0x4C5100 and 0x4C5110 (the screen transition), 0x401000 and
// 0x401030 (play and stop music), 0x416420 (save the licence) and 0x42E020.
// True when done.
struct FrontendShowroomExternal {
    void* user = nullptr;
    bool (*call)(void* user, std::uint32_t routine, const std::uint32_t* words, std::size_t count) = nullptr;
};

// The services record the runtime builds for each call. The showroom has
// no `ui` member: it draws through the state's own UI record, its requests
// sent through `route` when one is given.
struct FrontendShowroomServices {
    const FrontendUiRoute* route = nullptr;      // null in the runtime's records
    std::uint8_t* owner = nullptr;               // the frontend owner object
    std::size_t owner_size = 0;                  // 4,096
    driving::PcUiNotifyGlobals* notify = nullptr;
    driving::Bytes licence;                      // the active licence record, 1,036 bytes
    FrontendInputSnapshot input{};
    std::uint32_t* last_action = nullptr;
    const FrontendFontPack* fonts = nullptr;
    const FrontendTextTable* texts = nullptr;
    const std::array<std::uint32_t, showroom::kItems>* prices = nullptr;  // miles per item
    FrontendVehiclePreviewServices* preview = nullptr;
    std::int32_t* preview_shown = nullptr;  // 1 while a car list shows the 3D preview
    float step = 0.0f;
    float window_step = 0.0f;
    std::uint32_t window_word = 0;
    FrontendShowroomExternal external;
    std::uint32_t fault_out = 0;
};

// What the control and the display hand the presenter: emptied at the start
// of every control and by construct and destroy.
struct FrontendShowroomOutput {
    std::vector<FrontendGlyph> glyphs;
    std::vector<FrontendListImage> images;
    std::vector<FrontendWindowIcon> icons;
};

// The state's output, made when missing.
FrontendShowroomOutput& frontend_showroom_output(FrontendShowroom& state);

// x86 0x4D4230: clears the fault and the flag, sizes and zeroes the object
// and builds it (base, list record, UI resources, preview, window, text
// widgets), vtable 0x5CBEE8 and kind 43; replaces the UI record by one
// over `sprites` (none without a table). False, latching nothing, when a
// part refused.
bool frontend_showroom_construct_4d4230(FrontendShowroom& state, FrontendSprites* sprites,
                                        std::uint32_t& last_action);

// x86 0x4D4A30: the background, title frame, miles text, owned badge and
// button hints of the main menu about to open; run state 0.
bool frontend_showroom_init_4d4a30(FrontendShowroom& state, FrontendShowroomServices& services);

// x86 0x4D5880: one frame of the run states; `out` 0 while the showroom
// stays, 2 when the player leaves its main menu.
bool frontend_showroom_control_4d5880(FrontendShowroom& state, FrontendShowroomServices& services,
                                      std::uint32_t& out);

// x86 0x4D4350: draws the miles and, unless the item is owned or the main
// menu shows, the highlighted item's price.
bool frontend_showroom_display_4d4350(FrontendShowroom& state, FrontendShowroomServices& services);

// x86 0x4D4B70: releases the list, preview, strip and sprites, stops the
// music and the transition; run state 2, so a control after it leaves.
bool frontend_showroom_suspend_4d4b70(FrontendShowroom& state, FrontendShowroomServices& services);

// x86 0x4D5760: suspend, then closes the window and drops the list; the
// state is no longer constructed. Answers suspend's result.
bool frontend_showroom_destroy_4d5760(FrontendShowroom& state, FrontendShowroomServices& services);

}  // namespace velora::platform
