// What this folder's sources share of their own: the guest words several
// of them read and the small helpers they would otherwise each repeat.
// Only the sources of this folder include it.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "bridge/bytes.h"
#include "render/pc_flush.h"

namespace velora::platform::render_local {

// The bits of a float, and the float of a word.
constexpr std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }
constexpr float as_float(std::uint32_t b) { return std::bit_cast<float>(b); }

inline constexpr std::array<float, 16> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Words of a stage's record and of its instructions.
constexpr std::uint32_t colour_count(std::uint32_t s) { return 74 * s + 33; }
constexpr std::uint32_t alpha_count(std::uint32_t s) { return 74 * s + 34; }
constexpr std::uint32_t instr(std::uint32_t s, std::uint32_t n) { return 74 * s + 35 + 8 * n; }

// The system-memory copy of a bank's resources.
inline driving::Bytes system_of(PcPmtResources& r) { return driving::Bytes(r.system.data(), r.system.size()); }

// The x87's truncation to 32 bits; NaN and out-of-range values give the
// integer indefinite.
inline std::uint32_t truncate32(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return 0x80000000u;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
}

// The device's numbers of the render states the folder's sources set.
namespace rs {
enum : std::uint32_t {
    kRsZEnable = 7,
    kRsShadeMode = 9,
    kRsZWrite = 14,
    kRsAlphaTest = 15,
    kRsSourceBlend = 19,
    kRsSrcBlend = 19,
    kRsDestBlend = 20,
    kRsCull = 22,
    kRsAlphaRef = 24,
    kRsAlphaFunc = 25,
    kRsAlphaBlend = 27,
    kRsFog = 28,
    kRsSpecular = 29,
    kRsStencilEnable = 52,
    kRsStencilFail = 53,
    kRsStencilZFail = 54,
    kRsStencilPass = 55,
    kRsStencilFunc = 56,
    kRsStencilRef = 57,
    kRsStencilMask = 58,
    kRsStencilWriteMask = 59,
    kRsColourVertex = 141,
    kRsLocalViewer = 142,
    kRsDiffuseSource = 145,
    kRsSpecularSource = 146,
    kRsAmbientSource = 147,
    kRsEmissiveSource = 148,
    kRsColourWrite = 168,
    kRsBlendOp = 171,
    kRsDepthBias = 195,
};
}  // namespace rs

// Guest words read by more than one of the folder's sources.
inline constexpr std::uint32_t kAmbientSum = 0x95DC40;
inline constexpr std::uint32_t kLeafReflection_414340 = 0x414340;
inline constexpr std::uint32_t kNone = 0xFFFFFFFFu;
inline constexpr std::uint32_t kShaderSwitch = 0x740C9C;
inline constexpr std::uint32_t kSlotEnable = 0x95DC68;
inline constexpr std::uint32_t kSlotLight = 0x95DC7C;
inline constexpr std::uint32_t kUsageRenderTarget = 1;

}  // namespace velora::platform::render_local
