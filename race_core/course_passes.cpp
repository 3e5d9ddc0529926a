#include "race_core/course_passes.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "bridge/d3dx_math.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "install/embedded_exe_ranges.h"
#include "race/race_hud_sprites.h"
#include "race/sprite_2d_runtime.h"
#include "render/pc_flush.h"
#include "render/pc_scene_pass_entries.h"
#include "render/pc_scene_renderer.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {

namespace {

using u32 = std::uint32_t;
using Matrix = std::array<float, 16>;

constexpr u32 kRoadSpriteBegin = 0x40BF10;
constexpr u32 kRoadSpriteEnd = 0x40C150;
constexpr u32 kShadowBegin = 0x40C1B0;
constexpr u32 kShadowEnd = 0x40C4A0;
constexpr u32 kEnvironmentBegin = 0x40C550;
constexpr u32 kEnvironmentEnd = 0x40C8D0;
constexpr u32 kSun = 0x40CBC0;
constexpr u32 kShadowRenderBegin = 0x422820;
constexpr u32 kShadowRenderEnd = 0x422F20;

constexpr u32 kViewMatrix = 0x95D860;
constexpr u32 kShaderSwitch = 0x740C9C;
constexpr u32 kShadowStageWord = 0x95AEFC;
constexpr u32 kShadowTable = 0x751B2C;
constexpr u32 kShadowTableBytes = 128;

// Direct3D 9 sampler states and values.
constexpr u32 kAddressU = 1, kAddressV = 2, kAddressW = 3, kMagFilter = 5, kMinFilter = 6, kMipFilter = 7;
constexpr u32 kWrap = 1, kBorder = 4, kLinear = 2, kPoint = 1;
constexpr u32 kCameraSpacePosition = 0x20000;

struct ModuleState {
    int nocourse = -1;  // read once
    int debug = -1;
    std::array<std::uint8_t, kShadowTableBytes> shadow_table{};
    bool shadow_table_found = false;
    const PcD3D9Device* device = nullptr;
    u32 occlusion_query = 0;
    u32 printed_failures = 0;
};

ModuleState& module() {
    static ModuleState state;
    return state;
}

bool switch_set(int& cached, const char* name) {
    if (cached < 0) cached = std::getenv(name) != nullptr ? 1 : 0;
    return cached == 1;
}

bool debug_on() { return switch_set(module().debug, "VLR_COURSE_DEBUG"); }

// The stack as the routine found it, whatever leaves it: a level lost each
// frame would overflow it.
class StackGuard {
public:
    explicit StackGuard(driving::PcMatrixStack& stack) : stack_(stack), offset_(stack.offset), depth_(stack.depth) {}
    ~StackGuard() {
        stack_.offset = offset_;
        stack_.depth = depth_;
    }
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;

private:
    driving::PcMatrixStack& stack_;
    std::int64_t offset_;
    std::int32_t depth_;
};

Matrix view_matrix(const PcRenderGlobals& globals) {
    try {
        return globals.matrix(kViewMatrix);
    } catch (const std::out_of_range&) {
        throw std::runtime_error("null byte view");
    }
}

Matrix inverse(const Matrix& m) {
    Matrix out{};
    driving::pc_d3dx_matrix_inverse(out, m);
    return out;
}

bool is_course_leaf(u32 routine) {
    switch (routine) {
    case kRoadSpriteBegin: case kRoadSpriteEnd: case kShadowBegin: case kShadowEnd: case kEnvironmentBegin:
    case kEnvironmentEnd: case kSun: case kShadowRenderBegin: case kShadowRenderEnd:
        return true;
    default:
        return false;
    }
}

// The leaves this module answers; the environment projection's begin, the
// sun and the shadow render are declined, so the scene counts them as
// missing leaves.
bool answered(u32 routine) {
    return routine == kRoadSpriteBegin || routine == kRoadSpriteEnd || routine == kShadowBegin ||
           routine == kShadowEnd || routine == kEnvironmentEnd;
}

void find_shadow_table() {
    ModuleState& m = module();
    if (m.shadow_table_found) return;
    const EmbeddedExeRange* r = image_range_covering(kShadowTable, kShadowTableBytes);
    if (r == nullptr || r->bytes == nullptr) return;
    std::memcpy(m.shadow_table.data(), r->bytes + (kShadowTable - r->address), kShadowTableBytes);
    m.shadow_table_found = true;
}

void fail(u32 routine, const std::string& text) {
    NativeCoursePassStats& stats = native_course_pass_stats();
    ++stats.failures;
    stats.last_failure = text;
    ModuleState& m = module();
    if (debug_on() && m.printed_failures < 19) {
        ++m.printed_failures;
        std::fprintf(stderr, "[course] %s\n", text.c_str());
    }
    (void)routine;
}

}  // namespace

NativeCoursePassStats& native_course_pass_stats() {
    static NativeCoursePassStats stats;
    return stats;
}

void course_pass_switches_reread_for_tests() {
    module().nocourse = -1;
    module().debug = -1;
}

void native_course_pass_reset() {
    module().device = nullptr;
    module().occlusion_query = 0;
}

u32 native_course_pass_work(NativeRuntimeContext& context) { return guest_word(context.effects_globals.g_79f5ec); }

u32 native_course_pass_flags(NativeRuntimeContext& context) {
    if (native_course_pass_work(context) == 0) return 0;
    return driving::Bytes::load32(context.effects_globals.g_780280.data());
}

CoursePass::CoursePass(NativeRuntimeContext& context, PcSceneRenderer& renderer)
    : context_(context), renderer_(renderer), flush_(*renderer.flush_context) {}

driving::Bytes CoursePass::record(u32 address, u32 length) const {
    const std::uint64_t end = std::uint64_t{address} + length;
    if (address < kCoursePassRecord || end > std::uint64_t{kCoursePassRecord} + kCoursePassRecordBytes)
        throw PcRaceUnmapped(address, length);
    return driving::Bytes(context_.effects_globals.g_780280.data() + (address - kCoursePassRecord), length);
}

u32 CoursePass::sprite_texture(u32 id) const {
    const u32 bank = id >> 16, index = id & 0xFFFF;
    if (bank >= kSpriteBankCount) return 0;
    const PcSpriteBank& b = native_sprite2d(context_).sprite_state.banks[bank];
    if (b.state != 2) return 0;
    if (index >= b.textures.size()) throw PcRaceUnmapped(0xFC00000u + 4u * index, 4);
    return b.textures[index];
}

void CoursePass::projection(const Matrix& m, const Matrix& bias) const {
    const Matrix inv = inverse(view_matrix(renderer_.globals));
    const Matrix r = driving::pc_d3dx_matrix_multiply(driving::pc_d3dx_matrix_multiply(inv, m), bias);
    render_set_matrix_410f90(flush_, r, 5);
}

void CoursePass::road_sprite_begin_40bf10(u32 b) {
    const u32 texture = sprite_texture(record(b + 112, 4).u32(0));
    if (texture == 0) return;
    Matrix view = view_matrix(renderer_.globals);
    Matrix sprite{};
    std::memcpy(sprite.data(), record(b + 48, 64).data, 64);
    driving::PcMatrixStack& stack = renderer_.matrix_stack;
    {
        StackGuard guard(stack);
        driving::pc_matrix_push_load(stack, driving::Bytes(view.data(), 64));
        driving::pc_matrix_multiply_current(stack, driving::Bytes(sprite.data(), 64));
        Matrix current{};
        std::memcpy(current.data(), stack.current().data, 64);
        render_set_matrix_410f90(flush_, inverse(current), 4);
        driving::pc_matrix_pop(stack);
    }
    PcRenderStageOps ops{&flush_};
    ops.sampler(2, kAddressU, kWrap);
    ops.sampler(2, kAddressV, kWrap);
    ops.sampler(2, kMagFilter, kLinear);
    ops.sampler(2, kMinFilter, kLinear);
    ops.sampler(2, kMipFilter, kPoint);
    ops.texture_matrix_411230(2, 2, kCameraSpacePosition);
    renderer_.device.set_texture(2, texture);
    ops.mode_40b800(2, 13);
    ops.alpha_default3(2);
    ops.bound(2, 1);
    renderer_.course_pass_words[0] = 1;
}

void CoursePass::road_sprite_end_40c150() {
    PcRenderStageOps ops{&flush_};
    ops.bound(2, 0);
    ops.mode_40b800(2, 3);
    renderer_.device.set_texture(2, 0);
    ops.texture_matrix_411230(0, 2, 0);
    renderer_.course_pass_words[0] = -1;
}

void CoursePass::shadow_begin_40c1b0(u32 b) {
    Matrix light{};
    std::memcpy(light.data(), record(b, 64).data, 64);
    projection(light, kShadowBias);
    PcRenderStageOps ops{&flush_};
    const u32 address = renderer_.globals.byte(kShaderSwitch) != 0 ? kWrap : kBorder;
    ops.sampler(3, kAddressU, address);
    ops.sampler(3, kAddressV, address);
    ops.sampler(3, kAddressW, address);
    ops.sampler(3, kMagFilter, kLinear);
    ops.sampler(3, kMinFilter, kLinear);
    ops.constants_40b4b0(0x80A0A0A0u, 3, 0x80A0A0A0u);
    renderer_.device.set_texture(3, 0);
    renderer_.course_pass_words[1] = 1;
    renderer_.globals.w(kShadowStageWord) = 3;
}

void CoursePass::shadow_end_40c4a0() {
    environment_end_40c8d0();
    renderer_.course_pass_words[1] = -1;
}

void CoursePass::environment_end_40c8d0() {
    PcRenderStageOps ops{&flush_};
    ops.mode_40b800(3, 3);
    ops.alpha_default3(3);
    ops.bound(3, 0);
    renderer_.device.set_texture(3, 0);
    ops.texture_matrix_411230(0, 3, 0);
}

bool native_course_pass_leaf(NativeRuntimeContext& context, PcSceneRenderer& renderer, u32 routine, u32 work) {
    if (!is_course_leaf(routine)) return false;
    ModuleState& m = module();
    if (switch_set(m.nocourse, "VLR_NOCOURSE")) return false;
    if (!answered(routine)) return false;
    find_shadow_table();
    if (m.device != &renderer.device) {
        m.device = &renderer.device;
        m.occlusion_query = renderer.device.create_occlusion_query();
    }

    try {
        CoursePass pass(context, renderer);
        switch (routine) {
        case kRoadSpriteBegin: pass.road_sprite_begin_40bf10(work); break;
        case kRoadSpriteEnd: pass.road_sprite_end_40c150(); break;
        case kShadowBegin: pass.shadow_begin_40c1b0(work); break;
        case kShadowEnd: pass.shadow_end_40c4a0(); break;
        case kEnvironmentEnd: pass.environment_end_40c8d0(); break;
        default: break;
        }
    } catch (const PcRaceUnmapped& e) {
        char text[96];
        std::snprintf(text, sizeof text, "course pass %08X: unmapped PC address %08X", routine, e.address);
        fail(routine, text);
    } catch (const std::exception& e) {
        char text[32];
        std::snprintf(text, sizeof text, "course pass %08X: ", routine);
        fail(routine, std::string(text) + e.what());
    }

    NativeCoursePassStats& stats = native_course_pass_stats();
    ++stats.runs;
    if (debug_on() && (stats.runs <= 11 || stats.runs % 220 == 1))
        std::fprintf(stderr, "[course] runs %u native pc %08x flags %08x\n", stats.runs, routine,
                     native_course_pass_flags(context));
    return true;
}

}  // namespace velora::platform
