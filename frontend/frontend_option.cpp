/*
 * Steps, sets and reads an integer held in a caller's record, and adds arrow images to a draw list
 * for the ends it can still move toward. The state lives entirely in the record, reached at fixed
 * offsets through a byte view whose size is checked before anything else, so an init function has
 * to fill the record before the other calls make sense. A step stores the new value and then asks
 * for the sound. The slider shares the arrow drawing, but its position counts from 0 instead of
 * from the minimum.
 */
#include "frontend/frontend_option.h"

#include <bit>

#include "frontend/frontend_wrap.h"

namespace velora::platform {

namespace {

using driving::Bytes;
namespace VLR_UNITY_ID {
namespace ow = option_widget;
namespace sw = slider_widget;

constexpr std::int32_t kArrowInset = 12;
constexpr std::int32_t kArrowDrop = 3;

// Coordinates travel as raw 32-bit words, so a negative one keeps its two's complement form: x = 5
// gives -7, stored as 0xFFFFFFF9.
FrontendListImage arrow(std::uint32_t mirrored, std::int32_t x, std::int32_t y, std::uint32_t layer) {
    FrontendListImage image;
    image.routine = kOptionArrowRoutine;
    // The list image's own order (the 2D pass reads the image, colour, x, y
    // and flags from words 1 to 5 and the layer from word 8; words 0, 6 and
    // 7 are unused), not the stack order. The mirrored flag is a flag word.
    image.args = {0u,
                  kOptionArrowImage,
                  0xFFFFFFFFu,
                  static_cast<std::uint32_t>(wrapping::sub(x, kArrowInset)),
                  static_cast<std::uint32_t>(wrapping::add(y, kArrowDrop)),
                  mirrored,
                  0u,
                  0u,
                  layer};
    return image;
}

// The arrows of a value between two ends; the right-hand one is mirrored.
void arrows(bool left, bool right, std::int32_t x, std::int32_t y, std::int32_t width, std::uint32_t layer,
            std::vector<FrontendListImage>& images) {
    // The tests are independent, so none, one or both arrows are appended, and what the list
    // already holds stays. With x = 100 and width = 200 they land at 88 and 288.
    if (left) images.push_back(arrow(0, x, y, layer));
    if (right) images.push_back(arrow(1, wrapping::add(x, width), y, layer));
}

// The value is stored before the sound is requested, and the answer is true whatever becomes of
// the sound.
bool moved(Bytes option, std::int32_t value, FrontendUiResources& ui) {
    option.puti(ow::kValue, value);
    ui.play_sound(kOptionStepSound);
    return true;
}

}  // namespace VLR_UNITY_ID
}  // namespace

void frontend_option_init_445fe0(Bytes option, std::int32_t minimum, std::int32_t maximum, std::uint8_t wrap,
                                 std::uint32_t layer) {
    using namespace VLR_UNITY_ID;
    option.require(ow::kSize);
    option.puti(ow::kMaximum, maximum);
    option.puti(ow::kMinimum, minimum);
    option.puti(ow::kValue, minimum);
    // Next reads its top from minimum + range while previous wraps to the maximum, so these fields
    // must change together. Ends 3 and 7 give range 4 and indices 0 to 4.
    option.puti(ow::kRange, wrapping::sub(maximum, minimum));
    option.data[ow::kWrap] = wrap;
    option.put32(ow::kLayer, layer);
}

bool frontend_option_next_446010(Bytes option, FrontendUiResources& ui) {
    using namespace VLR_UNITY_ID;
    option.require(ow::kSize);
    const std::int32_t minimum = option.i32(ow::kMinimum);
    const std::int32_t value = option.i32(ow::kValue);
    if (value < wrapping::add(minimum, option.i32(ow::kRange))) return moved(option, wrapping::add(value, 1), ui);
    // With 3 to 7, a value of 7 goes back to 3. When both ends are equal, the wrap byte still
    // makes this count as a move, sound included.
    if (option.data[ow::kWrap] != 0) return moved(option, minimum, ui);
    return false;
}

bool frontend_option_prev_446050(Bytes option, FrontendUiResources& ui) {
    using namespace VLR_UNITY_ID;
    option.require(ow::kSize);
    const std::int32_t value = option.i32(ow::kValue);
    if (value > option.i32(ow::kMinimum)) return moved(option, wrapping::sub(value, 1), ui);
    if (option.data[ow::kWrap] != 0) return moved(option, option.i32(ow::kMaximum), ui);
    return false;
}

std::int32_t frontend_option_index_446080(Bytes option) {
    using namespace VLR_UNITY_ID;
    option.require(ow::kSize);
    return wrapping::sub(option.i32(ow::kValue), option.i32(ow::kMinimum));
}

std::int32_t frontend_option_set_446100(Bytes option, std::int32_t index) {
    using namespace VLR_UNITY_ID;
    option.require(ow::kSize);
    // An index outside the range stores nothing but is still returned, so the answer doesn't tell
    // the caller whether the value changed.
    if (index >= 0 && index <= option.i32(ow::kRange)) option.puti(ow::kValue, wrapping::add(option.i32(ow::kMinimum), index));
    return index;
}

void frontend_option_arrows_446090(Bytes option, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::vector<FrontendListImage>& images) {
    using namespace VLR_UNITY_ID;
    option.require(ow::kSize);
    const std::int32_t value = option.i32(ow::kValue);
    arrows(value > option.i32(ow::kMinimum), value < option.i32(ow::kMaximum), x, y, width, option.u32(ow::kLayer),
           images);
}

void frontend_slider_init_446340(Bytes slider, std::uint32_t table, std::int32_t minimum, std::int32_t maximum,
                                 float x, float y, std::uint32_t group) {
    using namespace VLR_UNITY_ID;
    slider.require(sw::kSize);
    slider.put32(sw::kTable, table);
    slider.puti(sw::kMinimum, minimum);
    slider.puti(sw::kMaximum, maximum);
    // Position is an offset from the minimum's end, not a value between the two ends. The 160
    // bytes from offset 4 are not touched here.
    slider.puti(sw::kPosition, 0);
    slider.puti(sw::kRange, wrapping::sub(maximum, minimum));
    slider.putf(sw::kX, x);
    slider.putf(sw::kY, y);
    slider.put32(sw::kGroup, group);
}

void frontend_slider_arrows_4463a0(Bytes slider, std::int32_t x, std::int32_t y, std::int32_t width,
                                   std::vector<FrontendListImage>& images) {
    using namespace VLR_UNITY_ID;
    slider.require(sw::kSize);
    const std::int32_t position = slider.i32(sw::kPosition);
    // With ends 10 and 20 the range is 10: position 0 shows only the right arrow, position 10 only
    // the left.
    arrows(position > 0, position < slider.i32(sw::kRange), x, y, width, slider.u32(sw::kGroup), images);
}

}  // namespace velora::platform
