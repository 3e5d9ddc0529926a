/*
 * Runs a framed message window with a title, a message and up to two captioned buttons, all kept
 * in one block of raw bytes. The construct and the controller's init prepare the block, the
 * window's init opens it with its texts and size, and the tick then moves it and turns input into
 * an answer. The display reads the same bytes and appends images, glyphs and icons to the caller's
 * lists. The open byte ties these together: while it is 0, tick and display do nothing and answer
 * true.
 */
#include "frontend/frontend_window.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "frontend/frontend_bank_image.h"
#include "frontend/frontend_base.h"
#include "frontend/frontend_record_words.h"
#include "frontend/frontend_sprite_calls.h"
#include "frontend/frontend_wrap.h"
#include "install/exe_image.h"

namespace velora::platform {

namespace {

using driving::Bytes;
namespace VLR_UNITY_ID {
namespace fw = frontend_window;
namespace tw = text_widget;
using record_words::get8;
using record_words::put16;
using record_words::put8;
using record_words::trunc_i32;

// The game's layout constants (its floats at the addresses named).
constexpr float kTitleDx = 6.0f;        // 0x5B4438
constexpr float kTitleDy = 5.0f;        // 0x628138
constexpr float kMessageDx = 14.0f;     // 0x5C1854
// Serves twice: as the message's distance below the window's top and as the captions' distance
// above its bottom.
constexpr float kMessageDy = 38.0f;     // 0x5C1858
constexpr float kCaptionDx = 45.0f;     // 0x628264
constexpr float kMinWidth = 116.0f;     // 0x5C1864
constexpr float kMessageMargin = 28.0f; // 0x5C1860
// Taken from the requested height to get the message box; kFitRoom is the same 76 as an integer,
// added back when the height is fitted to the message.
constexpr float kMessageRoom = 76.0f;   // 0x5C185C
constexpr float kIconDy = 30.0f;        // 0x628100
constexpr float kIconDx = 27.0f;        // 0x5C1850
// The half sizes move an icon's place from a top-left origin to the middle of a 640 by 480 area.
constexpr float kHalfWidth = 320.0f;    // 0x6281C8
constexpr float kHalfHeight = 240.0f;   // 0x6281CC
// Opening the window adds 32 for the button row, while fitting it to the message adds 30, so the
// two heights are not interchangeable.
constexpr std::int32_t kButtonRow = 32;
constexpr std::int32_t kFitButtonRow = 30;
constexpr std::int32_t kFitRoom = 76;

constexpr std::uint32_t kBackIcon = 0x2C013A;
// The confirm icon by its row of the game's icon table (0x5C17A8).
constexpr std::uint32_t kConfirmIconRow5 = 0x2C013B;
constexpr std::uint32_t kConfirmIconRow9 = 0x2C0139;

constexpr std::uint32_t kBackCaptionText = 498;
constexpr std::uint32_t kConfirmCaptionText = 497;

// The message's left inset for its scrolling box: a game constant with no
// value known here, copied from the installed image.
float g_message_inset = 0.0f;
// Until the copy is made the inset is 0 and the message's x equals the window's x.
const ExeCopy copy_message_inset(&g_message_inset, 0x628074, 4);

// Used by the routines that answer false for a short view; the others call require.
bool whole(Bytes window) { return record_words::holds(window, fw::kSize); }


// The view points into the window's own bytes, so writes through it change the window.
Bytes text(Bytes window, std::uint32_t offset) { return window.sub(offset, tw::kSize); }

// Counts a button byte only when it is exactly 1; the display's captions and the message scroll
// accept other nonzero values as well.
bool has_button(Bytes window) { return get8(window, fw::kBack) == 1 || get8(window, fw::kConfirm) == 1; }

void place_text(Bytes widget, float x, float y) {
    widget.putf(tw::kX, x);
    widget.putf(tw::kY, y);
}

// Places the four texts from the window's position and size.
void place_texts(Bytes window) {
    // The back caption hangs from the right edge, the confirm caption from the left, and both from
    // the bottom. A window at (100, 50) of 200 by 150 puts them at (255, 162) and (145, 162), with
    // the message at (114, 88).
    const float x = window.f32(fw::kX), y = window.f32(fw::kY);
    const auto width = static_cast<float>(window.i16(fw::kWidth));
    const auto height = static_cast<float>(window.i16(fw::kHeight));
    place_text(text(window, fw::kTitle), x + kTitleDx, y + kTitleDy);
    place_text(text(window, fw::kMessage), x + kMessageDx, y + kMessageDy);
    place_text(text(window, fw::kBackCaption), x + width - kCaptionDx, y + height - kMessageDy);
    place_text(text(window, fw::kConfirmCaption), x + kCaptionDx, y + height - kMessageDy);
}

// The message as its text box (the game's routine 0x48F1B0 with the
// window's box record): a plain text known to fit, line limit 255, the box,
// the wrap flag when the box is valid, font 9, black, unit scales.
void set_message_box(Bytes widget, std::string_view message, std::int32_t left, std::int32_t top,
                     std::int32_t right, std::int32_t bottom, std::uint32_t mode) {
    // The plain text goes in first and the box is applied to it afterwards, with the same font and
    // colour repeated in the box's words.
    frontend_text_set_48f280(widget, message, 9, 0xFF000000);
    FrontendTextBox box;
    const std::uint32_t words[12] = {0,
                                     255,
                                     static_cast<std::uint32_t>(left),
                                     static_cast<std::uint32_t>(top),
                                     static_cast<std::uint32_t>(right),
                                     static_cast<std::uint32_t>(bottom),
                                     1,
                                     9,
                                     mode,
                                     0xFF000000,
                                     std::bit_cast<std::uint32_t>(1.0f),
                                     std::bit_cast<std::uint32_t>(1.0f)};
    // The order of the twelve words is the box record's layout, and box.words must have room for
    // all of them.
    std::copy(std::begin(words), std::end(words), box.words);
    frontend_text_apply_box(widget, box);
}

// The frame's images are drawn in white.
FrontendListImage frame_image(std::uint32_t kind, std::uint32_t image, std::int32_t x, std::int32_t y, float width,
                              float height, float layer) {
    return frontend_bank_image_42d300(kind, image, x, y, width, height, layer, 0xFFFFFFFFu);
}

// A button icon through the sprite draw (frame 0); one the draw declines (a
// layer past 20, a place that is not finite) is left out, since the
// frontend layer would refuse every icon of the frame with it.
void icon(std::vector<FrontendWindowIcon>& icons, std::uint32_t sprite, float x, float y, std::uint32_t layer) {
    FrontendWindowIcon i;
    if (frontend_sprite_draw_429530(sprite, std::bit_cast<std::uint32_t>(x), std::bit_cast<std::uint32_t>(y), layer,
                                    0, i))
        icons.push_back(i);
}

}  // namespace VLR_UNITY_ID
}  // namespace

bool title_controller_construct_48c490(Bytes window, std::uint32_t& previous_action) {
    using namespace VLR_UNITY_ID;
    if (!whole(window)) return false;
    // The base is built first and the window's own vtable written after it, so that the window's
    // is the one that stays.
    if (!title_base_construct_48f480(window.data, static_cast<std::size_t>(window.size), previous_action)) return false;
    window.put32(0, fw::kVtable);
    // A text that cannot be built ends the construct with the earlier parts already written, so a
    // window that answered false is not ready for use.
    for (std::uint32_t offset : {fw::kTitle, fw::kMessage, fw::kBackCaption, fw::kConfirmCaption})
        if (!title_widget_construct_48e590(text(window, offset), previous_action)) return false;
    put8(window, fw::kQuietInput, 0);
    window.put32(fw::kKindWord, 45);
    return true;
}

void title_controller_init_48c5b0(Bytes window) {
    using namespace VLR_UNITY_ID;
    window.require(fw::kSize);
    put8(window, fw::kOpen, 0);
    put8(window, fw::kCleared, 0);
    put16(window, fw::kWidth, 0);
    put16(window, fw::kHeight, 0);
    window.put32(fw::kMode, 0);
    // Clears the whole byte range from kBack to kAnswer, both ends included; moving an offset into
    // or out of that range changes what is reset.
    for (std::uint32_t b = fw::kBack; b <= fw::kAnswer; ++b) put8(window, b, 0);
    window.put32(fw::kOpened, 0);
    window.put32(fw::kIconRow, 0);
    put8(window, fw::kMoving, 0);
    put8(window, fw::kQuietInput, 0);
    // The first tick on an open window then passes over input once. Position, target and speed are
    // left alone here, as opening the window sets them.
    put8(window, fw::kSkipInput, 1);
}

bool frontend_window_init_48d0c0(Bytes window, const FrontendFontPack* fonts, const FrontendTextTable* texts,
                                 FrontendTextLines& lines, std::string_view title, std::string_view message,
                                 std::uint32_t flags, float x, float y, float width, float height,
                                 std::uint32_t text_mode, std::uint8_t frame_bands) {
    using namespace VLR_UNITY_ID;
    if (!whole(window)) return false;
    // Everything that can be refused before the texts are built is checked ahead of the first
    // write, so these early refusals leave the window untouched.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height)) return false;
    if (texts == nullptr || fonts == nullptr || !frontend_font_valid(*fonts, 9)) return false;
    const char* back_caption = texts->get(kBackCaptionText);
    const char* confirm_caption = texts->get(kConfirmCaptionText);
    if (back_caption == nullptr || confirm_caption == nullptr) return false;
    // A caption as long as the capacity is refused too. The title and the message get no such
    // check here.
    if (std::string_view(back_caption).size() >= tw::kTextCapacity ||
        std::string_view(confirm_caption).size() >= tw::kTextCapacity)
        return false;

    // Open and moving, standing on its target.
    put8(window, fw::kOpen, 1);
    put8(window, fw::kSkipInput, 1);
    // Zeroes the run of floats from kX to kSpeedZ before position and target are set to the same
    // place. With zero speed the first motion step counts as arrived and clears the moving byte.
    for (std::uint32_t o = fw::kX; o <= fw::kSpeedZ; o += 4) window.putf(o, 0.0f);
    window.putf(fw::kX, x);
    window.putf(fw::kY, y);
    window.putf(fw::kTargetX, x);
    window.putf(fw::kTargetY, y);
    put8(window, fw::kMoving, 1);

    const float w = width < kMinWidth ? kMinWidth : width;
    window.put32(fw::kMode, text_mode);
    put16(window, fw::kWidth, trunc_i32(w));
    std::int32_t stored_height = trunc_i32(height);
    // Any of the three button bits adds one row, however many are set: a height of 150 with flags
    // 3 is stored as 182.
    if ((flags & 7) != 0) stored_height = wrapping::add(stored_height, kButtonRow);
    put16(window, fw::kHeight, stored_height);
    // Read back from the 16-bit fields so that the captions use the same whole sizes as the frame.
    // A width of 200.7 becomes 200 here.
    const auto fw_width = static_cast<float>(window.i16(fw::kWidth));
    const auto fw_height = static_cast<float>(window.i16(fw::kHeight));

    const Bytes title_text = text(window, fw::kTitle);
    frontend_text_init_48e640(title_text);
    frontend_text_set_48f280(title_text, title, 9, 0xFFFFFFFF);
    place_text(title_text, x + kTitleDx, y + kTitleDy);
    title_text.put32(tw::kMode, text_mode);

    const Bytes message_text = text(window, fw::kMessage);
    frontend_text_init_48e640(message_text);
    // The box is built in whole numbers, from the requested height without the button row. At
    // (100, 50) with 200 by 150 it runs from (114, 88) to (286, 162), since 200 - 28 = 172 and 150
    // - 76 = 74.
    const std::int32_t left = trunc_i32(x + kMessageDx);
    const std::int32_t top = trunc_i32(y + kMessageDy);
    const std::int32_t right = wrapping::add(left, trunc_i32(w - kMessageMargin));
    const std::int32_t bottom = wrapping::add(top, trunc_i32(height - kMessageRoom));
    set_message_box(message_text, message, left, top, right, bottom, text_mode);
    // Placed at the truncated corner, so that the text starts exactly on its box.
    place_text(message_text, static_cast<float>(left), static_cast<float>(top));

    const Bytes back_text = text(window, fw::kBackCaption);
    frontend_text_init_48e640(back_text);
    frontend_text_set_48f280(back_text, back_caption, 9, 0xFFFFFFFF);
    place_text(back_text, x + fw_width - kCaptionDx, y + fw_height - kMessageDy);
    back_text.put32(tw::kMode, text_mode);
    back_text.put32(tw::kFlags, 2);

    const Bytes confirm_text = text(window, fw::kConfirmCaption);
    frontend_text_init_48e640(confirm_text);
    frontend_text_set_48f280(confirm_text, confirm_caption, 9, 0xFFFFFFFF);
    place_text(confirm_text, x + kCaptionDx, y + fw_height - kMessageDy);
    confirm_text.put32(tw::kMode, text_mode);

    put8(window, fw::kBack, 0);
    put8(window, fw::kConfirm, 0);
    window.put32(fw::kIconRow, 5);
    window.put32(fw::kOpened, 1);
    // Bits 1 and 4 both give the confirm button and differ in its icon; bit 2 gives the back
    // button. Flags 3 shows both with icon row 5, flags 6 shows both with row 9, and flags 5 takes
    // row 5 because bit 1 is tested first.
    if ((flags & 5) != 0) {
        put8(window, fw::kConfirm, 1);
        window.put32(fw::kIconRow, (flags & 1) != 0 ? 5 : 9);
    }
    if ((flags & 2) != 0) put8(window, fw::kBack, 1);
    put8(window, fw::kFrameBands, frame_bands);

    // With keep at 0 this measures the message and stores its bottom without changing the height
    // just set. If the measuring fails, init answers false with the window's bytes already written
    // and its open byte set.
    return frontend_window_height_48cef0(window, fonts, lines, 0, 0);
}

bool frontend_window_height_48cef0(Bytes window, const FrontendFontPack* fonts, FrontendTextLines& lines,
                                   std::uint8_t keep, std::int32_t extra) {
    using namespace VLR_UNITY_ID;
    if (!whole(window)) return false;
    put8(window, fw::kKeep, keep);
    window.puti(fw::kExtra, extra);
    std::int32_t message_height = 0;
    // The message is measured even when the height is kept, because the stored bottom depends on
    // it.
    if (!frontend_text_height_48ef90(text(window, fw::kMessage), fonts, lines, message_height)) return false;
    if (keep != 0) {
        const std::int32_t row = has_button(window) ? kFitButtonRow : 0;
        // With no extra, one button and a message 60 high, this gives 0 + 30 + 60 + 76 = 166.
        const std::int32_t fitted = wrapping::add(wrapping::add(wrapping::add(extra, row), message_height), kFitRoom);
        const std::int32_t old = window.i16(fw::kHeight);
        if (fitted != old) {
            // Half the difference moves the window so that its middle stays in place: from 182 to
            // 166 the top goes down by 8, and a taller fit gives a negative shift. The subtraction
            // is done in 64 bits because the fitted height may have wrapped; an odd difference is
            // cut towards zero.
            const std::int32_t shift = static_cast<std::int32_t>((std::int64_t{old} - fitted) / 2);
            const auto move = static_cast<float>(shift);
            // Position and target move together, so a window in motion keeps the distance it still
            // has to go.
            window.putf(fw::kY, window.f32(fw::kY) + move);
            window.putf(fw::kTargetY, window.f32(fw::kTargetY) + move);
            put16(window, fw::kHeight, fitted);
            place_texts(window);
        }
    }
    // Uses the position after any shift above: a y of 58 with a message 60 high stores 58 + 60 +
    // 38 = 156.
    const float bottom = window.f32(fw::kY) + static_cast<float>(message_height);
    window.puti(fw::kBottom, trunc_i32(bottom + kMessageDy));
    return true;
}

bool title_controller_move_48cb00(Bytes window, float x, float y, float time) {
    using namespace VLR_UNITY_ID;
    if (!whole(window)) return false;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(time)) return false;
    put8(window, fw::kMoving, 1);
    window.putf(fw::kSpeedZ, 0.0f);
    window.putf(fw::kTargetZ, 0.0f);
    window.putf(fw::kTargetX, x);
    window.putf(fw::kTargetY, y);
    // A time of 0 would divide by zero, so it means an immediate jump instead.
    if (time != 0.0f) {
        // Speed is distance over time, so the motion's step has to be in the same unit as the
        // time. From 100 to 400 in 20 units gives 15 per unit.
        const float rate = 1.0f / time;
        window.putf(fw::kSpeedX, rate * (x - window.f32(fw::kX)));
        window.putf(fw::kSpeedY, rate * (y - window.f32(fw::kY)));
    } else {
        // The moving byte stays 1 after a jump; the next motion step sees zero speeds, settles on
        // the target and clears it.
        window.putf(fw::kX, x);
        window.putf(fw::kY, y);
        window.putf(fw::kZ, 0.0f);
        window.putf(fw::kSpeedX, 0.0f);
        window.putf(fw::kSpeedY, 0.0f);
    }
    return true;
}

bool title_controller_motion_48cc00(Bytes window, float step) {
    using namespace VLR_UNITY_ID;
    if (!whole(window) || !std::isfinite(step)) return false;
    if (get8(window, fw::kMoving) != 0) {
        const float vx = window.f32(fw::kSpeedX), vy = window.f32(fw::kSpeedY), vz = window.f32(fw::kSpeedZ);
        const float px = window.f32(fw::kX) + vx * step;
        const float py = window.f32(fw::kY) + vy * step;
        window.putf(fw::kX, px);
        window.putf(fw::kY, py);
        window.putf(fw::kZ, window.f32(fw::kZ) + vz * step);
        // An axis has arrived when it reaches or passes its target in the direction of its speed;
        // one that does not move counts as arrived.
        const auto arrived = [](float v, float p, float target) {
            return (v < 0.0f && p <= target) || (v > 0.0f && p >= target) || v == 0.0f;
        };
        // Both axes must have arrived before the window settles. One that gets there first keeps
        // moving until the other does, and the snap below removes what it ran over: 390 with speed
        // 15 and step 1 reaches 405 and is set back to 400.
        if (arrived(vx, px, window.f32(fw::kTargetX)) && arrived(vy, py, window.f32(fw::kTargetY))) {
            window.putf(fw::kX, window.f32(fw::kTargetX));
            window.putf(fw::kY, window.f32(fw::kTargetY));
            window.putf(fw::kZ, window.f32(fw::kTargetZ));
            put8(window, fw::kMoving, 0);
        }
    }
    // Done for a window at rest too, so the texts follow a position or size that was changed
    // elsewhere.
    place_texts(window);
    return true;
}

bool title_controller_tick_48d420(Bytes window, const FrontendWindowServices& services, std::uint32_t& result) {
    using namespace VLR_UNITY_ID;
    // The result is 0 for no answer, 1 for confirm and 2 for back. It differs from the answer
    // byte, which holds 1 for confirm and 0 for back.
    result = 0;
    if (!whole(window) || services.answer == nullptr) return false;
    if (get8(window, fw::kOpen) == 0) return true;
    std::uint32_t answer = 0;
    // The motion step goes through the service by its address and comes before input, so the
    // window has moved even on a tick that passes over input.
    if (!services.answer(services.user, 0x48CC00, window, 0, 0, answer)) return false;
    if (get8(window, fw::kSkipInput) != 0) {
        put8(window, fw::kSkipInput, 0);
    } else {
        // Hints are asked for only when the window has no button set to 1 and input is not quiet;
        // otherwise the input routine is given -1.
        const bool hints = services.window_word == 2 && get8(window, fw::kConfirm) != 1 &&
                           get8(window, fw::kBack) != 1 && get8(window, fw::kQuietInput) == 0;
        // Preset so that a service that leaves the word untouched counts as no action.
        std::uint32_t action = kNoAction;
        if (!services.answer(services.user, 0x48F5F0, window, 0, hints ? 1 : -1, action)) return false;
        // Drops a skip request that was set while the input routine ran.
        put8(window, fw::kSkipInput, 0);
        // An action counts only if its button is there, so a window without a back button ignores
        // back.
        if (action == kActionBack && get8(window, fw::kBack) != 0) {
            // The answer byte is written before the call below, so it stays written if that call
            // is refused, although the result is still 0. An accepted answer also returns before
            // the texts get their tick.
            put8(window, fw::kAnswer, 0);
            if (!services.answer(services.user, 0x4249F0, window, 0, 0, answer)) return false;
            result = 2;
            return true;
        }
        if (action == kActionConfirm && get8(window, fw::kConfirm) != 0) {
            put8(window, fw::kAnswer, 1);
            if (!services.answer(services.user, 0x4249F0, window, 0, 64, answer)) return false;
            result = 1;
            return true;
        }
    }
    // The two captions are not ticked.
    for (std::uint32_t offset : {fw::kTitle, fw::kMessage})
        if (!services.answer(services.user, 0x47F110, text(window, offset), 0, 0, answer)) return false;
    return true;
}

bool frontend_window_display_48c5f0(Bytes window, const FrontendFontPack* fonts, FrontendTextLines& lines,
                                    std::vector<FrontendGlyph>& glyphs, std::vector<FrontendListImage>& images,
                                    std::vector<FrontendWindowIcon>& icons) {
    using namespace VLR_UNITY_ID;
    if (!whole(window)) return false;
    if (get8(window, fw::kOpen) == 0) return true;
    const float x = window.f32(fw::kX), y = window.f32(fw::kY);
    // The frame is laid out on whole coordinates, while the icons further down use the unrounded
    // position.
    const std::int32_t X = trunc_i32(x), Y = trunc_i32(y);
    const std::int32_t W = window.i16(fw::kWidth), H = window.i16(fw::kHeight);
    const std::uint32_t mode = window.u32(fw::kMode);
    const auto layer = static_cast<float>(mode);
    const bool button_row = has_button(window);
    const bool bands = get8(window, fw::kFrameBands) == 1;
    const auto f = [](std::int32_t v) { return static_cast<float>(v); };
    const auto at = [](std::int32_t a, std::int32_t b) { return wrapping::add(a, b); };

    // The order of the list matters, as later images follow earlier ones on the same layer. The
    // insets add up from the edge pieces: the sides are 3 and 6 wide, hence W - 9, and the top and
    // bottom are 26 and 16 high, hence H - 42.
    images.push_back(frame_image(3, 0x3004D, at(X, 3), at(Y, 26), f(at(W, -9)), f(at(H, -42)), layer));
    images.push_back(frame_image(1, 0x3004C, at(X, 3), at(Y, 32), f(at(W, -9)), 6.0f, layer));
    // Starts 46 above the lower edge and is 30 high, so it ends where the 16-high bottom edge
    // begins.
    if (button_row) images.push_back(frame_image(1, 0x30040, at(X, 3), at(at(Y, H), -46), f(at(W, -9)), 30.0f, layer));
    if (bands) {
        images.push_back(frame_image(1, 0x30040, at(X, 3), at(Y, 26), f(at(W, -9)), 30.0f, layer));
        images.push_back(frame_image(1, 0x30040, at(X, 3), at(at(Y, H), -46), f(at(W, -9)), 30.0f, layer));
    }
    // The top strip fills the space between corners 9 and 106 wide, hence W - 115; at the minimum
    // width of 116 it is still 1 wide. The bottom strip lies between corners of 9 and 11, hence W
    // - 20.
    images.push_back(frame_image(1, 0x30043, at(X, 9), Y, f(at(W, -115)), 26.0f, layer));
    images.push_back(frame_image(1, 0x30046, at(X, 9), at(at(Y, H), -16), f(at(W, -20)), 16.0f, layer));
    images.push_back(frame_image(0, 0x30042, X, Y, 9.0f, 26.0f, layer));
    images.push_back(frame_image(0, 0x30041, at(at(X, W), -106), Y, 106.0f, 26.0f, layer));
    images.push_back(frame_image(0, 0x30045, X, at(at(Y, H), -16), 9.0f, 16.0f, layer));
    images.push_back(frame_image(0, 0x30044, at(at(X, W), -11), at(at(Y, H), -16), 11.0f, 16.0f, layer));
    images.push_back(frame_image(2, 0x3004F, X, at(Y, 26), 3.0f, f(at(H, -42)), layer));
    images.push_back(frame_image(2, 0x3004E, at(at(X, W), -6), at(Y, 26), 6.0f, f(at(H, -42)), layer));

    // A text that fails ends the display with the frame already in the caller's list, so the lists
    // may hold part of a window after false.
    if (!frontend_text_display_48f3c0(text(window, fw::kTitle), fonts, lines, glyphs)) return false;
    if (!frontend_text_display_48f3c0(text(window, fw::kMessage), fonts, lines, glyphs)) return false;
    // For a window at y 50 and 182 high this gives 50 + 182 - 30 - 240 = -38, measured from the
    // middle of the screen.
    const float icon_y = y + f(H) - kIconDy - kHalfHeight;
    // One layer above the frame, so an icon is not on the same layer as the row image beneath it.
    const std::uint32_t icon_layer = mode + 1;
    if (get8(window, fw::kBack) != 0) {
        if (!frontend_text_display_48f3c0(text(window, fw::kBackCaption), fonts, lines, glyphs)) return false;
        icon(icons, kBackIcon, x + f(W) - kIconDx - kHalfWidth, icon_y, icon_layer);
    }
    if (get8(window, fw::kConfirm) != 0) {
        if (!frontend_text_display_48f3c0(text(window, fw::kConfirmCaption), fonts, lines, glyphs)) return false;
        const std::uint32_t row = window.u32(fw::kIconRow);
        // Only rows 5 and 9 are ever chosen; another row shows no icon.
        if (row == 5 || row == 9)
            icon(icons, row == 5 ? kConfirmIconRow5 : kConfirmIconRow9, x + kIconDx - kHalfWidth, icon_y, icon_layer);
    }
    return true;
}

void frontend_window_destroy_48c520(Bytes window) {
    using namespace VLR_UNITY_ID;
    window.require(fw::kSize);
    window.put32(0, fw::kVtable);
    // Takes the texts in the reverse of their construction order and steps each through its
    // vtables down to the base, which is the value that remains. No memory is released here.
    for (std::uint32_t offset : {fw::kConfirmCaption, fw::kBackCaption, fw::kMessage, fw::kTitle})
        for (std::uint32_t vtable : {tw::kVtable, tw::kPlacedVtable, frontend_base::kBaseVtable})
            window.put32(offset, vtable);
    window.put32(0, frontend_base::kBaseVtable);
}

void frontend_window_delete_48ced0(Bytes window, std::uint32_t address, std::uint32_t flags,
                                   const FrontendItemAllocator& allocator) {
    // The destroy still writes into the window, so it has to come before the release.
    frontend_window_destroy_48c520(window);
    // Bit 0 of the flags asks for the release; without it, or without a release function, the
    // memory stays with the caller.
    if ((flags & 1) != 0 && allocator.release != nullptr) allocator.release(allocator.user, address);
}

bool frontend_window_message_scroll_48ce20(Bytes window, const FrontendFontPack* fonts, std::string_view shown,
                                           std::string_view space, std::int32_t first, bool narrow,
                                           std::vector<FrontendGlyph>& glyphs, std::uint32_t& below) {
    using namespace VLR_UNITY_ID;
    below = 0;
    if (!whole(window)) return false;
    const Bytes message = text(window, fw::kMessage);
    // Set before the font is checked, so it remains on the message even when the scroll is
    // refused.
    message.put32(tw::kFlags, 1);
    const std::uint32_t index = message.u32(tw::kFont);
    if (fonts == nullptr || !frontend_font_valid(*fonts, index)) return false;
    const float px = window.f32(fw::kX) + g_message_inset, py = window.f32(fw::kY) + kMessageDy;
    if (!std::isfinite(px) || !std::isfinite(py)) return false;
    const std::int32_t x = trunc_i32(px), top = trunc_i32(py);
    // The wide form ends at the width that the message width routine reports, W - 37; the narrow
    // one gives up 12 more. A width of 200 leaves 163 or 151.
    const std::int32_t right = wrapping::add(wrapping::add(x, narrow ? -49 : -37), window.i16(fw::kWidth));
    std::int32_t height = window.i16(fw::kHeight);
    // Any set button byte keeps the row free here; the frame draws its row
    // image only for a byte of 1.
    if (get8(window, fw::kBack) != 0 || get8(window, fw::kConfirm) != 0) height -= kButtonRow;
    // With top 88, a height of 182, one button and no extra, the text may run down to 88 + 150 -
    // 80 = 158.
    const std::int32_t bottom =
        wrapping::add(wrapping::add(wrapping::add(top, height), -window.i32(fw::kExtra)), -80);
    return frontend_text_scroll_48e6d0(message, fonts->fonts[index], index, shown, space, x, top, right, bottom, first,
                                       glyphs, below);
}

void frontend_window_suspend_48ca30(Bytes window) {
    using namespace VLR_UNITY_ID;
    window.require(fw::kSize);
    // Closes the window but keeps its position, texts and answer byte, so the answer can still be
    // read afterwards.
    put8(window, fw::kOpen, 0);
    put8(window, fw::kBack, 0);
    put8(window, fw::kConfirm, 0);
}

std::int32_t frontend_window_message_width_48ca90(Bytes window) {
    using namespace VLR_UNITY_ID;
    window.require(fw::kSize);
    // Widened to 32 bits before the subtraction. A width below 37 gives a negative result, which
    // the caller has to expect.
    return std::int32_t{window.i16(fw::kWidth)} - 37;
}

float frontend_window_message_x_48cad0(Bytes window) {
    using namespace VLR_UNITY_ID;
    window.require(fw::kSize);
    return window.f32(fw::kX) + g_message_inset;
}

float frontend_window_message_y_48cae0(Bytes window) {
    using namespace VLR_UNITY_ID;
    window.require(fw::kSize);
    // The same height at which the message scroll starts, but not truncated to a whole number.
    return window.f32(fw::kY) + kMessageDy;
}

bool frontend_window_message_48cbc0(const PcRaceMemory& memory, Bytes window, std::uint32_t format) {
    using namespace VLR_UNITY_ID;
    window.require(fw::kSize);
    // Prints into the confirm caption's text, so the caption set when the window was opened is
    // what changes; the print's own answer is passed on.
    return frontend_text_print_48ee80(memory, text(window, fw::kConfirmCaption), format, {});
}

}  // namespace velora::platform
