// The categories screen (screen code 58, 1,652 bytes) and the missions
// screen (screen code 59, 17,544 bytes): the game's objects, kept as bytes
// in the frontend state.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "frontend/frontend_ui_resources.h"

namespace velora::platform {

namespace categories_screen {
inline constexpr std::size_t kSize = 1652;
// Seven records from +52, then three more.
inline constexpr std::size_t kGroupResources = 52;
inline constexpr std::size_t kGroupCount = 7;
inline constexpr std::size_t kSingles[3] = {1172, 1332, 1492};
}  // namespace categories_screen

namespace missions_screen {
inline constexpr std::size_t kSize = 17544;
inline constexpr std::size_t kStageMode = 52;    // u8
inline constexpr std::size_t kStageCursor = 56;  // u32
inline constexpr std::size_t kCursor = 380;      // UI resource of the cursor
inline constexpr std::size_t kPicture = 540;     // UI resource of the stage picture
inline constexpr std::size_t kTextWidget = 16380;
// The screen's UI resource records: {first, count} runs in layout order.
struct ResourceRun {
    std::size_t first;
    std::size_t count;
};
inline constexpr ResourceRun kResources[] = {{60, 1},    {220, 1},   {380, 1},   {540, 1},
                                             {700, 5},   {1500, 5},  {2300, 5},  {3100, 40},
                                             {9500, 40}, {15900, 1}, {16060, 1}, {16220, 1}};
}  // namespace missions_screen

// Game routines by x86 address.
namespace category_routine {
inline constexpr std::uint32_t kCategoriesConstruct = 0x4E8130;
inline constexpr std::uint32_t kCategoriesInit = 0x4E8760;
inline constexpr std::uint32_t kCategoriesControl = 0x4E8780;
inline constexpr std::uint32_t kCategoriesDisplay = 0x4E8C60;
inline constexpr std::uint32_t kCategoriesSuspend = 0x4E8A30;
inline constexpr std::uint32_t kMissionsConstruct = 0x4E9160;
inline constexpr std::uint32_t kMissionsInit = 0x4E92D0;
inline constexpr std::uint32_t kMissionsControl = 0x4E9360;
inline constexpr std::uint32_t kMissionsDisplay = 0x4E95A0;
inline constexpr std::uint32_t kMissionsSuspend = 0x4E9BB0;
}  // namespace category_routine

struct FrontendCategoryState {
    std::array<std::uint8_t, categories_screen::kSize> object{};
};

struct FrontendMissionState {
    std::array<std::uint8_t, missions_screen::kSize> object{};
};

// The UI resources the screens' records go through; `missing` keeps the
// first routine that could not be served.
struct FrontendCategoryServices {
    FrontendUiResources* ui = nullptr;
    std::uint32_t missing = 0;
};

struct FrontendMissionServices {
    FrontendUiResources* ui = nullptr;
    std::uint32_t missing = 0;
};

// x86 0x4E8A30: resets the screen's ten UI resource records (x86 0x465250)
// in layout order, every one whatever the others answered. False, with
// the first refused routine in `missing`, when any was refused (0x465250
// for a missing UI service).
bool frontend_categories_suspend_4e8a30(FrontendCategoryState& state, FrontendCategoryServices& services);

// x86 0x4E9BB0: the same over the missions screen's 102 records.
bool frontend_missions_suspend_4e9bb0(FrontendMissionState& state, FrontendMissionServices& services);

// Not ported: each answers false with its own address in `missing` (a
// control's result word 0).
bool frontend_categories_construct_4e8130(FrontendCategoryState& state, std::uint32_t& input_word,
                                          FrontendCategoryServices& services);
bool frontend_categories_init_4e8760(FrontendCategoryState& state, FrontendCategoryServices& services);
bool frontend_categories_control_4e8780(FrontendCategoryState& state, FrontendCategoryServices& services,
                                        std::uint32_t& result);
bool frontend_categories_display_4e8c60(FrontendCategoryState& state, FrontendCategoryServices& services);
bool frontend_missions_construct_4e9160(FrontendMissionState& state, std::uint32_t& input_word,
                                        FrontendMissionServices& services);
bool frontend_missions_init_4e92d0(FrontendMissionState& state, FrontendMissionServices& services);
bool frontend_missions_control_4e9360(FrontendMissionState& state, FrontendMissionServices& services,
                                      std::uint32_t& result);
bool frontend_missions_display_4e95a0(FrontendMissionState& state, FrontendMissionServices& services);

}  // namespace velora::platform
