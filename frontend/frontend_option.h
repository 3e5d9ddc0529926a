// Two row widgets of the menus, kept byte for byte in the game's layout and
// worked on through bounded byte views: the option (24 bytes), an integer
// between a minimum and a maximum stepped with left and right, and the
// slider (192 bytes), a position shown as a looping animation chosen from a
// frame table. Both draw an arrow image at each end that can still move.
#pragma once

#include <cstdint>
#include <vector>

#include "bridge/bytes.h"
#include "frontend/frontend_items.h"
#include "frontend/frontend_ui_resources.h"

namespace velora::platform {

namespace option_widget {
inline constexpr std::uint32_t kSize = 24;
inline constexpr std::uint32_t kMinimum = 0, kMaximum = 4, kValue = 8, kRange = 12;  // i32
inline constexpr std::uint32_t kWrap = 16;   // u8
inline constexpr std::uint32_t kLayer = 20;  // the arrows' layer word
}  // namespace option_widget

namespace slider_widget {
inline constexpr std::uint32_t kSize = 192;
inline constexpr std::uint32_t kTable = 0;     // guest address of the frame table
inline constexpr std::uint32_t kResource = 4;  // 160-byte UI resource
inline constexpr std::uint32_t kMinimum = 164, kMaximum = 168, kPosition = 172, kRange = 176;  // i32
inline constexpr std::uint32_t kX = 180, kY = 184;  // f32
inline constexpr std::uint32_t kGroup = 188;       // sprite group; the arrows' layer word
inline constexpr std::uint32_t kEntryBytes = 12;   // animation, first frame, last frame
}  // namespace slider_widget

// The arrow image both widgets draw, mirrored for the right-hand arrow, and
// the image routine their list images stand for.
inline constexpr std::uint32_t kOptionArrowImage = 0x3004A;
inline constexpr std::uint32_t kOptionArrowRoutine = 0x42D280;
// The menu sound a step plays.
inline constexpr std::uint32_t kOptionStepSound = 1;

// x86 0x445FE0: minimum, maximum, value = minimum, range = maximum -
// minimum, the wrap byte and the arrows' layer word. A view under 24 bytes
// raises its range error.
void frontend_option_init_445fe0(driving::Bytes option, std::int32_t minimum, std::int32_t maximum,
                                 std::uint8_t wrap, std::uint32_t layer);

// x86 0x446010: value + 1 while below minimum + range; at the top the
// minimum only with the wrap byte set. True when the value moved, and then
// (after storing it) menu sound 1 is requested through `ui` (a refusal is
// latched there). A short view raises its range error.
bool frontend_option_next_446010(driving::Bytes option, FrontendUiResources& ui);

// x86 0x446050: value - 1 while above the minimum; at the bottom the
// maximum only with the wrap byte set; otherwise as the next step.
bool frontend_option_prev_446050(driving::Bytes option, FrontendUiResources& ui);

// x86 0x446080: value - minimum.
std::int32_t frontend_option_index_446080(driving::Bytes option);

// x86 0x446100: value = minimum + index when 0 <= index <= range, else
// nothing changes; no sound. Answers the index, as the game's eax.
std::int32_t frontend_option_set_446100(driving::Bytes option, std::int32_t index);

// x86 0x446090: appends the left arrow at (x - 12, y + 3) when the value is
// above the minimum, then the mirrored right arrow at (x + width - 12,
// y + 3) when it is below the maximum, whatever the wrap byte; both on the
// layer word, in colour 0xFFFFFFFF.
void frontend_option_arrows_446090(driving::Bytes option, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::vector<FrontendListImage>& images);

// x86 0x446340: the frame table's guest address, minimum, maximum, range,
// position 0, the animation's place and sprite group. The UI resource at +4
// is its owner's, constructed with the record; the first tick shows the
// animation. A view under 192 bytes raises its range error.
void frontend_slider_init_446340(driving::Bytes slider, std::uint32_t table, std::int32_t minimum,
                                 std::int32_t maximum, float x, float y, std::uint32_t group);

// x86 0x4463A0: the arrows of an option whose value is the position and
// whose ends are 0 and the range, their layer word the sprite group.
void frontend_slider_arrows_4463a0(driving::Bytes slider, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::vector<FrontendListImage>& images);

// The game's two slider frame tables, copied from the installed image.
inline constexpr std::uint32_t kSliderTableA = 0x5CC048;  // 11 entries
inline constexpr std::uint32_t kSliderTableB = 0x5CC118;  // 10 entries
inline constexpr std::uint32_t kSliderTableAEntries = 11;
inline constexpr std::uint32_t kSliderTableBEntries = 10;

}  // namespace velora::platform
