/*
 * Carries out the game's sprite routines, chosen by x86 address, on a FrontendSprites pool. A call
 * is first checked against a table of argument counts, then dispatched; the routine's return value
 * goes out through `eax`, while the answer tells whether the routine was known, had its arguments
 * and took effect. Matrices and scene measurements pass through guest memory. The draw function at
 * the end leaves the pool alone and only turns raw argument words into an icon record.
 */
#include "frontend/frontend_sprite_calls.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

namespace velora::platform {

namespace {
namespace VLR_UNITY_ID {

// Toward zero into 32 bits, with the integer indefinite for NaN and values
// outside the range.
std::uint32_t truncate32(float v) {
    // The test is negated so that NaN, which fails every comparison, lands here too. Exactly
    // -2147483648.0 also takes this path and still gets its correct bits.
    if (!(std::fabs(v) < 2147483648.0f)) return 0x80000000u;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::trunc(v)));
}

// Counts the words the dispatch reads for each routine. Unknown routines give all ones because 0
// is a real count, that of 0x428600. A case added to the dispatch needs an entry here as well, or
// it is refused before reaching it.
std::size_t arguments_of(std::uint32_t routine) {
    switch (routine) {
    case 0x428600:
        return 0;
    case 0x4285A0:
    case 0x428840:
    case 0x428880:
        return 1;
    case 0x428730:
    case 0x428770:
    case 0x4287B0:
    case 0x428800:
    case 0x4288C0:
    case 0x428940:
        return 2;
    case 0x428320:
    case 0x4294C0:
    case 0x429780:
        return 3;
    case 0x428460:
        return 5;
    default:
        return ~std::size_t{0};
    }
}

}  // namespace VLR_UNITY_ID
}  // namespace

FrontendSpriteAnswer frontend_sprite_call(FrontendSprites& sprites, std::uint32_t routine,
                                          const std::uint32_t* args, std::size_t count, std::uint32_t option,
                                          const PcRaceMemory& memory, std::uint32_t& eax) {
    using namespace VLR_UNITY_ID;
    const std::size_t needed = arguments_of(routine);
    if (needed == ~std::size_t{0}) return FrontendSpriteAnswer::unknown_routine;
    // Surplus words are accepted, and a null `args` passes only for the routine that takes none.
    // Both refusals leave `eax` as the caller had it.
    if (count < needed || (needed != 0 && args == nullptr)) return FrontendSpriteAnswer::missing_arguments;
    eax = 0;
    using A = FrontendSpriteAnswer;
    auto done = [](bool did) { return did ? A::answered : A::declined; };
    FrontendSprite* slot = needed != 0 ? sprites.get(args[0]) : nullptr;
    switch (routine) {
    case 0x428320:
        eax = sprites.create(args[0], args[1], args[2], -1, -1, false, option);
        return A::answered;
    case 0x428460:
        eax = sprites.create(args[0], args[1], args[2], static_cast<std::int32_t>(args[3]),
                             static_cast<std::int32_t>(args[4]), true, option);
        return A::answered;
    case 0x4285A0:
        return done(sprites.release(args[0]) != 0);
    case 0x428600:
        sprites.clear_allocations();
        return A::answered;
    case 0x428730:
        if (slot != nullptr) slot->shown = args[1] != 0 ? 1 : 0;
        return done(slot != nullptr);
    case 0x428770:
        if (slot != nullptr) slot->control = args[1];
        return done(slot != nullptr);
    case 0x4287B0: {
        if (slot == nullptr) return A::declined;
        // One 64-byte read, so a matrix that would wrap the address space
        // is refused as a whole.
        const std::uint8_t* bytes = memory.at(args[1], 64, false);
        std::array<float, 16> matrix;
        std::memcpy(matrix.data(), bytes, 64);
        return done(sprites.set_matrix(args[0], matrix));
    }
    case 0x428800:
        return done(sprites.set_speed(args[0], std::bit_cast<float>(args[1])));
    case 0x428840:
        // A missing sprite reads as frame 0 and still counts as answered, so the caller cannot
        // tell it from a sprite standing at frame 0.
        eax = slot != nullptr ? static_cast<std::uint32_t>(slot->frame) : 0;
        return A::answered;
    case 0x428880:
        eax = static_cast<std::int32_t>(args[0]) < 0 ? 0 : sprites.status(args[0]);
        return A::answered;
    case 0x4288C0:
        return done(sprites.set_frame(args[0], static_cast<std::int32_t>(args[1])));
    case 0x428940:
        if (slot != nullptr) slot->colour = args[1];
        return done(slot != nullptr);
    case 0x4294C0: {
        FrontendSpriteTiming timing{0, 0, 640.0f, 480.0f, 0};
        if (!sprites.bank_scene(args[0], timing)) {
            eax = 0xFFFFFFFF;
            return A::answered;
        }
        // The size loses its fraction before it is halved: a width of 641.9 becomes 641, then
        // 320.5.
        const float half_width = static_cast<float>(static_cast<std::int32_t>(truncate32(timing.width))) * 0.5f;
        const float half_height = static_cast<float>(static_cast<std::int32_t>(truncate32(timing.height))) * 0.5f;
        memory.putf(args[1], half_width);
        memory.putf(args[2], half_height);
        return A::answered;
    }
    case 0x429780: {
        FrontendSpriteTiming timing{0, 0, 640.0f, 480.0f, 0};
        // An unknown scene leaves both outputs unwritten and `eax` at 0, unlike 0x4294C0, which
        // reports it as 0xFFFFFFFF.
        if (!sprites.bank_scene(args[0], timing)) return A::answered;
        if (args[1] != 0) memory.put32(args[1], truncate32(timing.first));
        // One less than the frame count: 20 gives 19, and 0 wraps to 0xFFFFFFFF.
        if (args[2] != 0) memory.put32(args[2], truncate32(timing.frames) - 1u);
        return A::answered;
    }
    default:
        return A::unknown_routine;
    }
}

bool frontend_sprite_draw_429530(std::uint32_t sprite, std::uint32_t x_bits, std::uint32_t y_bits,
                                 std::uint32_t depth, std::uint32_t frame, FrontendWindowIcon& icon) {
    const float x = std::bit_cast<float>(x_bits), y = std::bit_cast<float>(y_bits);
    // Checked before the first write, so a refused draw leaves `icon` unchanged.
    if (depth > 20 || static_cast<std::int32_t>(frame) < 0 || !std::isfinite(x) || !std::isfinite(y)) return false;
    // The word splits in half: 0x00440034 gives scene 0x0034 and tag 0x0044.
    icon.scene = static_cast<std::uint16_t>(sprite & 0xFFFF);
    icon.tag = static_cast<std::uint16_t>(sprite >> 16);
    icon.x = x;
    icon.y = y;
    icon.layer = depth;
    icon.frame = static_cast<std::int32_t>(frame);
    return true;
}

}  // namespace velora::platform
