// Who answers a call that leaves a translated routine's set: the running set,
// the chain, the few runtime routines the bridge emulates, the D3DX maths
// imports, the set's import hook, and finally the caller's call service.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>

#include "bridge/d3dx_math.h"
#include "bridge/pc_com_bridge.h"
#include "bridge/translated_bridge.h"
#include "bridge/x87.h"

namespace velora::platform {

namespace {

using vlrx86::Cpu;
using u32 = std::uint32_t;
namespace drv = velora::driving;

constexpr u32 kStackProbe = 0x582920;
constexpr u32 kRand = 0x580F40;
constexpr u32 kSrand = 0x580F33;
constexpr u32 kStackGuard = 0x582BB3;
constexpr u32 kFmod = 0x58F7BA;
constexpr u32 kD3dxFirst = 0x43937C;
constexpr u32 kD3dxLast = 0x4393E8;

float word_float(u32 w) {
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

drv::PcVec3 read_vec3(PcRaceMemory& m, u32 a) { return {m.f32(a), m.f32(a + 4), m.f32(a + 8)}; }
drv::PcVec4 read_vec4(PcRaceMemory& m, u32 a) { return {m.f32(a), m.f32(a + 4), m.f32(a + 8), m.f32(a + 12)}; }
drv::PcMatrix16 read_matrix(PcRaceMemory& m, u32 a) {
    drv::PcMatrix16 r;
    for (u32 i = 0; i < 16; ++i) r[i] = m.f32(a + 4 * i);
    return r;
}
template <std::size_t N>
void put_floats(PcRaceMemory& m, u32 a, const std::array<float, N>& v) {
    for (u32 i = 0; i < N; ++i) m.putf(a + 4 * i, v[i]);
}

// Rotation about one axis, built from the single-precision x87 sine and cosine.
drv::PcMatrix16 rotation(u32 angle_word, int axis) {
    const float a = word_float(angle_word);
    const float s = static_cast<float>(drv::x87_sin(drv::X87(a)));
    const float c = static_cast<float>(drv::x87_cos(drv::X87(a)));
    const float ns = -s;
    switch (axis) {
        case 0: return {1, 0, 0, 0, 0, c, s, 0, 0, ns, c, 0, 0, 0, 0, 1};
        case 1: return {c, 0, ns, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
        default: return {c, s, 0, 0, ns, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    }
}

// The D3DX maths imports; false for an address between the thunks that is
// none of them.
bool d3dx_import(Cpu& cpu, Session& s, u32 target) {
    PcRaceMemory& m = *s.memory;
    auto arg = [&](u32 i) { return translated_arg(cpu, i); };
    auto argf = [&](u32 i) { return word_float(arg(i)); };
    const u32 out = arg(0);
    u32 raise = 0;
    u32 result = out;
    switch (target) {
        case 0x43937C: {
            const float l = argf(1), r = argf(2), b = argf(3), t = argf(4), zn = argf(5), zf = argf(6);
            drv::pc_d3dx_perspective_off_center_rh(m.bytes(out, 64), l, r, b, t, zn, zf);
            raise = 0x20;
            break;
        }
        case 0x439388: {
            // Plane through three points, in the one order the camera uses too.
            const drv::PcVec3 p1 = read_vec3(m, arg(1)), p2 = read_vec3(m, arg(2)), p3 = read_vec3(m, arg(3));
            const drv::PcVec4 plane = drv::pc_d3dx_plane_from_points({p1[0], p1[1], p1[2]}, {p2[0], p2[1], p2[2]},
                                                                      {p3[0], p3[1], p3[2]});
            put_floats<4>(m, out, plane);
            raise = 0x14;
            break;
        }
        case 0x43938E: {
            const u32 pdet = arg(1);
            std::array<std::uint8_t, 64> input;
            std::memcpy(input.data(), m.at(arg(2), 64, false), 64);
            drv::Bytes dst = m.bytes(out, 64);
            float det = 0;
            const bool ok = drv::pc_d3dx_matrix_inverse(dst, &det, drv::Bytes(input.data(), 64));
            if (pdet != 0) m.putf(pdet, det);
            result = ok ? out : 0;
            raise = 0x10;
            break;
        }
        case 0x439394:
            put_floats(m, out, drv::pc_d3dx_matrix_multiply(read_matrix(m, arg(1)), read_matrix(m, arg(2))));
            raise = 0x10;
            break;
        case 0x43939A:
            put_floats(m, out, drv::pc_d3dx_vec3_transform_coord(read_vec3(m, arg(1)), read_matrix(m, arg(2))));
            raise = 0x10;
            break;
        case 0x4393A0: {
            const float fovy = argf(1), aspect = argf(2), zn = argf(3), zf = argf(4);
            drv::pc_d3dx_perspective_fov_rh(m.bytes(out, 64), fovy, aspect, zn, zf);
            raise = 0x18;
            break;
        }
        case 0x4393A6: {
            const u32 x = arg(1), y = arg(2), z = arg(3);
            const u32 one = 0x3F800000;
            const u32 words[16] = {one, 0, 0, 0, 0, one, 0, 0, 0, 0, one, 0, x, y, z, one};
            for (u32 i = 0; i < 16; ++i) m.put32(out + 4 * i, words[i]);
            raise = 0x14;
            break;
        }
        case 0x4393AC: {
            const float l = argf(1), r = argf(2), b = argf(3), t = argf(4), zn = argf(5), zf = argf(6);
            drv::pc_d3dx_ortho_off_center_rh(m.bytes(out, 64), l, r, b, t, zn, zf);
            raise = 0x20;
            break;
        }
        case 0x4393B2:
            put_floats(m, out, pc_d3dx_vec4_transform(read_vec4(m, arg(1)), read_matrix(m, arg(2))));
            raise = 0x10;
            break;
        case 0x4393B8: put_floats(m, out, rotation(arg(1), 2)); raise = 0xC; break;
        case 0x4393BE: put_floats(m, out, rotation(arg(1), 0)); raise = 0xC; break;
        case 0x4393C4: {
            const drv::PcVec3 eye = read_vec3(m, arg(1)), at = read_vec3(m, arg(2)), up = read_vec3(m, arg(3));
            drv::pc_d3dx_look_at_rh(m.bytes(out, 64), eye, at, up);
            raise = 0x14;
            break;
        }
        case 0x4393CA: {
            const float sx = argf(1), sy = argf(2), sz = argf(3);
            drv::pc_d3dx_matrix_scaling(m.bytes(out, 64), sx, sy, sz);
            raise = 0x14;
            break;
        }
        case 0x4393D0:
            put_floats(m, out, drv::pc_d3dx_matrix_transpose(read_matrix(m, arg(1))));
            raise = 0xC;
            break;
        case 0x4393DC: put_floats(m, out, rotation(arg(1), 1)); raise = 0xC; break;
        case 0x4393E2:
            put_floats(m, out, drv::pc_d3dx_vec3_transform_normal(read_vec3(m, arg(1)), read_matrix(m, arg(2))));
            raise = 0x10;
            break;
        case 0x4393E8:
            put_floats(m, out, drv::pc_d3dx_vec3_normalize(read_vec3(m, arg(1))));
            raise = 0xC;
            break;
        default: return false;
    }
    cpu.eax = result;
    cpu.esp += raise;
    return true;
}

// FPREM-like remainder on the x87 stack: ST(1) = fmod(ST(1), ST(0)), pop, and
// the low three quotient bits in C0, C3, C1.
void fmod_stack(Cpu& cpu) {
    const double y = vlrx86::st(cpu, 0);
    const double x = vlrx86::st(cpu, 1);
    double r;
    if (std::isnan(x) || std::isnan(y) || std::isinf(x) || y == 0) {
        r = std::bit_cast<double>(std::uint64_t{0x7FF8000000000000});
        cpu.fpu_c2 = 0;
    } else {
        r = std::fmod(x, y);
        // The quotient's low bits, exactly: reduce |x| modulo 8|y| (exact), then
        // peel 4|y|, 2|y|, |y| (each subtraction exact by Sterbenz).
        const double ay = std::fabs(y);
        double m = std::fmod(std::fabs(x), 8 * ay);
        u32 q = 0;
        if (m >= 4 * ay) { q |= 4; m -= 4 * ay; }
        if (m >= 2 * ay) { q |= 2; m -= 2 * ay; }
        if (m >= ay) q |= 1;
        cpu.fpu_c2 = 0;
        cpu.fpu_c0 = (q >> 2) & 1;
        cpu.fpu_c3 = (q >> 1) & 1;
        cpu.fpu_c1 = q & 1;
    }
    vlrx86::st(cpu, 1) = r;
    vlrx86::fpu_pop(cpu);
}

namespace pl = pops_line;

std::string site_name(const CallSite& site, u32 target) {
    if (!site.noted) return "the call to " + vlrx86::hex(target);
    return "call " + std::to_string(site.ordinal) + " of " + vlrx86::hex(site.routine) + " to " + vlrx86::hex(target);
}
// A fault of the call site: of the calling routine when the kit noted it,
// else at the return address.
[[noreturn]] void site_fault(Cpu& cpu, const CallSite& site, u32 target, const std::string& text) {
    const u32 at = site.noted ? site.routine : vlrx86::rd32(cpu, cpu.esp);
    cpu.fault(cpu, at, (site_name(site, target) + " " + text).c_str());
    throw std::logic_error("fault hook returned");
}

std::string reads_text(std::uint8_t reads) {
    std::string out;
    for (auto [bit, name] : {std::pair{pl::kReadsEdx, "edx"}, {pl::kReadsEbx, "ebx"}, {pl::kReadsEsi, "esi"},
                             {pl::kReadsEdi, "edi"}})
        if (reads & bit) out += out.empty() ? name : std::string(", ") + name;
    return out;
}

// The call against the callee's line: every register it passes must be one
// the line reads, and a result read from ST(0) must be one the line marks.
void check_site(Cpu& cpu, const CallSite& site, u32 target, std::uint8_t reads, std::uint8_t shape) {
    if (const std::uint8_t extra = site.reads & ~reads)
        site_fault(cpu, site, target,
                   "passes " + reads_text(extra) + ", which the callee's second-list line does not read");
    if (site.st0 && !(shape & pl::kGivesSt0))
        site_fault(cpu, site, target, "reads an ST(0) result, which the callee's second-list line does not mark");
}

// The service's answer in the shape the line gives: a value the line does
// not mark would be lost, and one it marks but the answer lacks would leave
// a stale register, so both fault.
void apply_answer(Cpu& cpu, const CallSite& site, u32 target, std::uint8_t shape, u32 result,
                  const PcCallAnswer& answer) {
    const std::uint8_t gave = answer.gave;
    const std::uint8_t marks = shape & (pl::kGivesEcx | pl::kGivesEdx | pl::kGivesSt0);
    static_assert(PcCallAnswer::kEcx == pl::kGivesEcx && PcCallAnswer::kEdx == pl::kGivesEdx &&
                  PcCallAnswer::kSt0 == pl::kGivesSt0);
    if (gave != marks) [[unlikely]] {
        auto names = [](std::uint8_t bits) {
            std::string out;
            for (auto [bit, name] : {std::pair{pl::kGivesEcx, "ecx"}, {pl::kGivesEdx, "edx"}, {pl::kGivesSt0, "ST(0)"}})
                if (bits & bit) out += out.empty() ? name : std::string(", ") + name;
            return out;
        };
        if (gave & ~marks)
            site_fault(cpu, site, target,
                       "was answered with " + names(gave & ~marks) + ", which the callee's second-list line does not mark");
        site_fault(cpu, site, target,
                   "was answered without " + names(marks & ~gave) + ", which the callee's second-list line marks");
    }
    if (!(shape & pl::kKeepsEax)) cpu.eax = result;
    if (shape & pl::kGivesEcx) cpu.ecx = answer.ecx;
    if (shape & pl::kGivesEdx) cpu.edx = answer.edx;
    if (shape & pl::kGivesSt0) vlrx86::fpu_push(cpu, answer.st0);
}

}  // namespace

void external_call(Cpu& cpu, u32 target) {
    Session* s = translated_session(cpu);
    if (s == nullptr || s->module == nullptr)
        throw std::logic_error("translated call to " + vlrx86::hex(target) + " outside the bridge");
    const TranslatedModule& module = *s->module;
    // The call's site, taken before anything else runs and may note its own.
    const CallSite site = s->site;
    s->site.noted = false;

    // The device object's methods come first: their targets lie beyond the
    // image, in no set's table.
    if (target - kComTrapFirst < kComTrapEnd - kComTrapFirst || (target == kComCreateTextureImport && module.com)) {
        const u32 caller = site.noted ? site.routine : vlrx86::rd32(cpu, cpu.esp);
        if (module.com == nullptr)
            site_fault(cpu, site, target, "reaches a device method without the device bridge");
        return module.com->answer(cpu, *s->memory, target, caller);
    }

    // A D3DX import thunk is the bridge's own answer wherever the call comes
    // from: a set that holds the thunks hands their calls here under the
    // thunk's address, which must not find the thunk again.
    if (target >= kD3dxFirst && target <= kD3dxLast && d3dx_import(cpu, *s, target)) return;

    if (vlrx86::Routine r = translated_find(module.functions, target)) return r(cpu);
    for (const TranslatedModule* n = module.next; n != nullptr; n = n->next)
        if (vlrx86::Routine r = translated_find(n->functions, target)) return r(cpu);

    if (target == kStackProbe) {
        const u32 ret = vlrx86::rd32(cpu, cpu.esp);
        cpu.esp = cpu.esp + 4 - cpu.eax;
        cpu.eax = ret;
        return;
    }
    // The generator's seed is the module's, so a seeding translation and the
    // native code that draws after it share one sequence.
    if (target == kSrand && module.rand_seed != nullptr) {
        *module.rand_seed = translated_arg(cpu, 0);
        cpu.esp += 4;
        return;
    }
    if (target == kRand && module.rand_seed != nullptr) {
        u32& seed = *module.rand_seed;
        seed = seed * 214013u + 2531011u;
        cpu.eax = (seed >> 16) & 0x7FFF;
        cpu.esp += 4;
        return;
    }
    if (target == kStackGuard) {
        cpu.esp += 4;
        return;
    }
    if (target == kFmod) {
        fmod_stack(cpu);
        cpu.esp += 4;
        return;
    }
    drv::PcMatrixStack* stack = s->matrix_record ? module.matrix_stack : nullptr;
    const drv::Bytes record = stack ? drv::Bytes(s->matrix_record, drv::kMatrixStackRecordBytes) : drv::Bytes();
    if (stack) drv::read_matrix_stack_record(*stack, record);
    struct Reload {
        drv::PcMatrixStack* stack;
        drv::Bytes record;
        ~Reload() {
            if (stack) drv::write_matrix_stack_record(*stack, record);
        }
    } reload{stack, record};

    if (module.import_hook && module.import_hook(cpu, target)) return;

    PcRaceCall call;
    call.address = target;
    call.eax = cpu.eax;
    call.ecx = cpu.ecx;
    call.edx = cpu.edx;
    call.ebx = cpu.ebx;
    call.esi = cpu.esi;
    call.edi = cpu.edi;
    call.count = 12;
    for (u32 i = 0; i < 12; ++i) call.args[i] = translated_arg(cpu, i);
    call.caller = site.noted ? site.routine : 0;
    const TranslatedPops* line = translated_pops_line(module.pops, target);
    const std::uint8_t reads = line ? line->reads : 0;
    const std::uint8_t shape = line ? line->shape : 0;
    if (site.noted) check_site(cpu, site, target, reads, shape);
    PcCallAnswer answer;
    call.answer = &answer;
    if (s->service == nullptr || !*s->service) throw std::bad_function_call();
    const u32 result = (*s->service)(call);
    apply_answer(cpu, site, target, shape, result, answer);
    cpu.esp += 4 + (line ? line->bytes : 0);
}

}  // namespace velora::platform
