// The result sheet of the level just finished, shown while the player's car
// drives along the fork: header, one row per request spinning into its
// grade, the mean grade with the passenger's reaction, then the class of
// the next stage's quest. A fixed timeline over the frames on the fork.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "bridge/checked_convert.h"
#include "thrill_chase/thrill_words.h"
#include "traffic/frame_blocks.h"
#include "traffic/traffic_frame.h"
#include "traffic/traffic_records.h"

namespace velora::platform::traffic_module {

namespace {

using s32 = std::int32_t;
using s64 = std::int64_t;
namespace VLR_UNITY_ID {
using namespace thrill;

constexpr u32 kHeaders = 0x5B0288, kGradePictures = 0x5C21E8, kGradeSounds = 0x5AFC54;
constexpr u32 kRowHeights = 0x5B0274, kRowWords = 0x5B0258, kWidthDigit = 0x5B026D;
constexpr u32 kRoulette = 0x5B0214, kMeanPictures = 0x5B0238;
constexpr u32 kReactionsA = 0x5A9490, kReactionsB = 0x5A94B0;
constexpr u32 kHeaderX = 0x6281C8, kHeaderY = 0x6281CC, kRowX = 0x5B0270, kSummaryY = 0x5B0234;
// A picture id handed to sprite_429530 as it stands, unlike the addresses above, which are read
// through the image helpers.
constexpr u32 kSummary = 0x002C0087;
// The text block from +40 to the end of the 64-byte scratch: 23 characters
// and the terminating zero.
constexpr u32 kTextAt = 40, kTextMost = 23;

// The image is read by aligned words, so the byte is shifted out of the word that holds it:
// 0x5B026D reads the word at 0x5B026C and drops its low 8 bits.
u8 image_u8(const T& t, u32 address) { return static_cast<u8>(t.image_u32(address & ~3u) >> (8 * (address & 3))); }

bool second_reactions(u32 character) {
    switch (character) {
    case 2: case 3: case 5: case 8: case 9: case 12: case 15: case 17: case 18: case 24: return true;
    default: return false;
    }
}

// Returns the characters written without the closing zero, so a caller copies one more than that.
// Width 5 and value -42 give two spaces and "-42", returning 5; width -5 puts the two spaces after
// it.
std::size_t row_text(char* out, std::size_t room, s32 width, s32 value) {
    // "%*d" built by hand from the width and the value: a negative width
    // pads on the right. The text is cut to the room given (less its zero).
    char digits[12];
    std::size_t n = 0;
    // Negated as unsigned, because -2^31 has no positive counterpart in 32 bits. Its ten digits
    // and the sign take 11 of the 12 places.
    u32 magnitude = value < 0 ? 0u - static_cast<u32>(value) : static_cast<u32>(value);
    // The body runs before the test so that a value of 0 still yields one digit. Digits come out
    // lowest first, which is why they are put back to front below.
    do {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[n++] = '-';
    // Widened before the sign is turned, so a width of -2^31 stays defined.
    const std::size_t field = static_cast<std::size_t>(width < 0 ? -static_cast<s64>(width) : width);
    const std::size_t pad = field > n ? field - n : 0;
    std::size_t k = 0;
    auto put = [&](char c) {
        // Keeps one place for the closing zero: a room of 24 takes 23 characters and drops the
        // rest.
        if (k + 1 < room) out[k++] = c;
    };
    if (width >= 0)
        for (std::size_t i = 0; i < pad; ++i) put(' ');
    for (std::size_t i = n; i-- > 0;) put(digits[i]);
    if (width < 0)
        for (std::size_t i = 0; i < pad; ++i) put(' ');
    if (room != 0) out[k] = 0;
    return k;
}

}  // namespace VLR_UNITY_ID
}  // namespace

void T::result_sheet_4603f0() {
    using namespace VLR_UNITY_ID;
    const PcRaceMemory& m = *memory;
    const u32 player = m.u32(rec::kPlayerWork);
    // A zero branch word means the player is not on the fork, so there is no timeline to follow.
    if (m.u32(player + kBranch) == 0) return;
    const u32 stage = m.u32(player + kStage);
    const u32 level = call(kLevelOf, {stage});
    if (level == 4) return;
    const u32 t = m.u32(kBranchFrames);
    const u32 step = call(0x43FA00, {});
    // True on the call that reaches or passes the given frame. The subtraction is unsigned, so an
    // earlier t wraps to a huge number and fails. With a step of 2, frame 120 matches t of 120 and
    // 121, which is one call as long as t grows by the step; sounds and reactions would repeat
    // without this test.
    const auto at = [&](u32 frame) { return t - frame < step; };
    ScratchBlock block(*this, 64);
    const u32 s = block.at;
    // The two words are cleared first and then read back as floats, so a call that leaves them
    // alone gives 0. Each use has its own offsets in the block, clear of the text at +40.
    const auto extents = [&](u32 scene, u32 a_at, u32 b_at) {
        m.put32(s + a_at, 0);
        m.put32(s + b_at, 0);
        call(0x4294C0, {scene, s + a_at, s + b_at});
        return std::pair<float, float>{m.f32(s + a_at), m.f32(s + b_at)};
    };
    const u32 record = level_record(level);

    if (t <= 119) return;
    // Frames 120 to 539 belong to the sheet and end in the return below, so the quest class part
    // is reached from frame 540 on.
    if (t <= 539) {
        if (at(120)) call(kSound, {169});
        if (t <= 359) {
            const u32 header = image_u32(kHeaders + 4 * level);
            const auto [a, b] = extents(header, 0, 4);
            sprite_429530(header, a - image_f32(kHeaderX), b - image_f32(kHeaderY), 9, 0);
            // One to three requests taken select picture 0x002C0096 to 0x002C0098; other counts
            // draw none.
            const u32 taken = m.u32(kTaken);
            if (taken >= 1 && taken <= 3) sprite_429530(0x002C0095 + taken, 0.0f, 0.0f, 9, 0);
            for (u32 i = 0; i < m.u32(kTaken); ++i) {
                const float y = static_cast<float>(driving::truncate_or(image_f32(kRowHeights + 4 * i)));
                m.put32(s + 24, static_cast<u32>(driving::truncate_or(image_f32(kRowHeights + 4 * i))));
                // Row i spins for 60 frames from 120 + 60 * i and then holds its grade: the third
                // row (i = 2) spins from 240 and stands from 300. The row's number below does not
                // wait for this and is drawn from frame 120.
                const bool shown = t >= 180 + 60 * i, spinning = !shown && t >= 120 + 60 * i;
                if (shown || spinning) {
                    // The mask keeps bits 2 to 4, already a byte offset to one of eight words, so
                    // the picture changes every 4 frames and repeats after 32. Frame 133 gives
                    // offset 4, the second picture.
                    u32 picture = image_u32(kGradePictures + (t & 0x1C));
                    if (shown) {
                        const u32 grade = m.u32(record + 8 + 4 * i);
                        if (at(180 + 60 * i)) call(kSound, {image_u32(kGradeSounds + 4 * grade)});
                        picture = image_u32(kGradePictures + 4 * grade);
                    }
                    const float a = extents(picture, 12, 16).first;
                    sprite_429530(picture, a - image_f32(kRowX), y, 9, 0);
                }
                char text[kTextMost + 1];
                // The field width is stored as a digit character, so 48, the code of '0', is taken
                // off: '5' gives 5.
                const s32 width = static_cast<s32>(image_u8(*this, kWidthDigit)) - 48;
                const std::size_t n = row_text(text, sizeof text, width, m.i32(record + 32 + 4 * i));
                // Up to and including n, so that the closing zero is copied too; n is at most 23,
                // which ends on the last byte of the block.
                for (std::size_t k = 0; k <= n; ++k) m.put8(s + kTextAt + static_cast<u32>(k), static_cast<u8>(text[k]));
                call(0x4BC990, {10, 413, image_u32(kRowWords + 4 * i), s + kTextAt});
            }
        }
        if (t >= 420) {
            // The count is a signed byte, and a level without results gets a mean of 0 instead of
            // a division by zero. The division drops the fraction: a sum of 17 over 3 results
            // gives 5.
            const s32 count = static_cast<std::int8_t>(m.u8(record + 64));
            // In 64 bits: a sum of -2^31 over a count of -1 stays defined.
            const s64 mean = count == 0 ? 0 : static_cast<s64>(m.i32(record + 28)) / count;
            // Held to 0 to 7 because it indexes the grade tables, whose eight entries the spinning
            // also runs through.
            const u32 grade = static_cast<u32>(std::clamp<s64>(mean, 0, 7));
            if (at(420)) {
                call(kSound, {image_u32(kGradeSounds + 4 * grade)});
                call(0x428320, {image_u32(kMeanPictures + 4 * grade), 9, 3});
                const u32 base = second_reactions(m.u8(player + 17)) ? kReactionsB : kReactionsA;
                // Grade 0 shares the reaction of grade 1, so entry 0 of either reaction table is
                // not read here.
                rob_anim_487d60(image_u32(base + 4 * std::max<u32>(grade, 1)));
            }
            const auto [a, b] = extents(kSummary, 20, 28);
            sprite_429530(kSummary, a - image_f32(kHeaderX), b - image_f32(kSummaryY), 9, 0);
        } else if (t >= 360) {
            const auto [a, b] = extents(kSummary, 20, 28);
            sprite_429530(kSummary, a - image_f32(kHeaderX), b - image_f32(kSummaryY), 9, 0);
            // From 360 to 419 the mean spins over the summary picture by the same 4-frame steps as
            // the rows; from 420 the branch above replaces it.
            const u32 roulette = image_u32(kRoulette + (t & 0x1C));
            const auto [c, d] = extents(roulette, 12, 16);
            sprite_429530(roulette, c - image_f32(kHeaderX), d - image_f32(kSummaryY), 9, 0);
        }
        return;
    }
    const u32 route = call(0x451350, {level});
    // Route 2 leads to no announcement; the others name the next stage together with the current
    // one.
    if (route == 2) return;
    const u32 next = call(0x450250, {stage, route});
    if (at(630)) {
        // Classes 1 to 3 select picture 0x002B0040 to 0x002B0042; a next stage of another class
        // passes in silence here and at frame 660.
        const s32 c = quest_class_45c7e0(next);
        if (c >= 1 && c <= 3) {
            call(kSound, {219});
            call(0x428320, {0x002B003F + static_cast<u32>(c), 7, 3});
        }
    }
    if (at(660)) {
        // Comes 30 frames after the picture. Classes 2 and 3 play a pair of sounds, class 1 a
        // single one.
        switch (quest_class_45c7e0(next)) {
        case 3:
            call(kSound, {462});
            call(kSound, {218});
            break;
        case 2:
            call(kSound, {461});
            call(kSound, {217});
            break;
        case 1: call(kSound, {460}); break;
        default: break;
        }
    }
}

}  // namespace velora::platform::traffic_module
