/*
 * Carries out the guest's COM calls on the emulated device. A call arrives as an object kind, a
 * handle, a method offset and raw argument words; the offset picks a case, which reads guest
 * memory through the call's map and turns proxies into device handles through the bridge before it
 * calls the device. New objects travel back as proxies in guest out words. Refusals return a COM
 * error code, while requests the bridge has no support for throw. A buffer lock opens a guest
 * window over host memory, and the unlock on the same handle closes it.
 */
#include "d3d9/pc_d3d9_com.h"

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

namespace velora::platform {

namespace {

using u32 = std::uint32_t;

// Constant registers one call may set: the device's vertex shader file.
constexpr u32 kMostConstants = 256;
// The longest token stream a shader creation reads before it gives up.
constexpr u32 kMostTokens = 0x4000;
constexpr u32 kEndToken = 0x0000FFFF;

// The device handle behind a guest proxy. The kind must match too, so a buffer proxy passed where
// a surface is expected throws here and does not reach the device as a wrong handle.
u32 object_handle(const PcComCall& call, u32 proxy, PcComKind kind) {
    u32 handle = 0;
    if (!call.bridge.handle_of(proxy, kind, handle))
        throw std::runtime_error(std::string("device bridge: ") + std::to_string(proxy) + " is no " +
                                 pc_com_kind_name(kind) + " proxy");
    return handle;
}

// Callers run this before they look at the handle, so the out word is written for a refused
// creation too, from handle 0.
void put_object(const PcComCall& call, u32 out, PcComKind kind, u32 handle) {
    call.memory.put32(out, call.bridge.proxy(kind, handle));
}

// Vertices a DrawPrimitiveUP of that type and count reads; 0 for a type the
// device does not draw.
std::uint64_t up_vertices(u32 type, u32 count) {
    // The sums are 64 bits wide so that a huge guest count does not wrap: type 4 with 0xFFFFFFFF
    // primitives gives 12884901885. For ordinary counts, 10 triangles need 30 vertices as a list
    // and 12 as a strip or fan.
    switch (type) {
        case 1: return count;
        case 2: return 2ull * count;
        case 3: return count + 1ull;
        case 4: return 3ull * count;
        case 5:
        case 6: return count + 2ull;
        default: return 0;
    }
}

using Constants = std::array<float, 4 * kMostConstants>;
void constants(const PcComCall& call, u32 at, u32 count, Constants& floats) {
    // Must stay ahead of the loop: the array holds exactly 4 x 256 floats, and the bound also
    // keeps 4 * count from wrapping. Elements past 4 * count stay unset, so the caller passes the
    // device the same count.
    if (count > kMostConstants)
        throw std::runtime_error("device bridge: " + std::to_string(count) + " constant registers in one call");
    for (u32 i = 0; i < 4 * count; ++i) floats[i] = call.memory.f32(at + 4 * i);
}

}  // namespace

u32 PcD3D9ComTarget::invoke(const PcComCall& call) {
    const u32* a = call.args;
    PcRaceMemory& m = call.memory;
    // Offsets are only unique within one kind of object: 0x48 is the surface level of a texture
    // here, while the same number, 72, is the back buffer of the device below. That is why the
    // kind is tested first.
    if (call.kind != PcComKind::device) {
        switch (call.offset) {
            case 8: device_.release(call.handle); return 0;
            case 0x48: {
                const u32 surface = device_.get_surface_level(call.handle, a[0]);
                put_object(call, a[1], PcComKind::surface, surface);
                return surface != 0 ? kComOk : kComInvalidCall;
            }
            case 24: device_.query_issue(call.handle, a[0]); return kComOk;
            case 0x2C: return lock(call);
            case 0x30:
                // The window lies over the pointer the device's lock gave out, so it is closed
                // while that lock still holds. If it cannot be closed, the device's unlock is not
                // called.
                if (!call.bridge.close_window(call.handle)) return kComInvalidCall;
                device_.unlock(call.handle);
                return kComOk;
            case 28: {
                u32 value = 0;
                const u32 r = device_.query_get_data(call.handle, value);
                // The value reaches the guest only when it is ready, the pointer is not null and
                // the guest's size has room for a word. The device's 0 (ready) or 1 (not yet) goes
                // back unchanged.
                if (r == 0 && a[0] != 0 && a[1] >= 4) m.put32(a[0], value);
                return r;
            }
        }
    }
    // The labels are byte offsets into the COM method table, four bytes a slot: 260 is slot 65,
    // SetTexture. The object pointer is not among the arguments, so a[0] is the first one after
    // it.
    switch (call.offset) {
        case 72: {
            // One swap chain with one back buffer.
            const u32 s = a[0] == 0 && a[1] == 0 ? device_.get_back_buffer() : 0;
            put_object(call, a[3], PcComKind::surface, s);
            return s != 0 ? kComOk : kComInvalidCall;
        }
        case 0x68: {
            // No shared handles on this device.
            const u32 b = a[5] == 0 ? device_.create_vertex_buffer(a[0], a[1], a[2], a[3]) : 0;
            put_object(call, a[4], PcComKind::buffer, b);
            return b != 0 ? kComOk : kComInvalidCall;
        }
        case 136: {
            // The device copies whole surfaces only, so a rectangle on either side stops the run
            // instead of being stretched wrongly.
            if (a[1] != 0 || a[3] != 0) throw std::runtime_error("device bridge: StretchRect of part of a surface");
            const u32 from = object_handle(call, a[0], PcComKind::surface);
            const u32 to = object_handle(call, a[2], PcComKind::surface);
            return device_.stretch_rect(from, to, a[4]) == 0 ? kComOk : kComInvalidCall;
        }
        case 176: {
            float matrix[16];
            for (u32 i = 0; i < 16; ++i) matrix[i] = m.f32(a[1] + 4 * i);
            device_.set_transform(a[0], matrix);
            return kComOk;
        }
        case 324: return device_.draw_primitive(a[0], a[1], a[2]) == 0 ? kComOk : kComInvalidCall;
        case 0x74: {
            const u32 s = device_.create_depth_stencil_surface(a[0], a[1], a[2], a[3], a[4], a[5]);
            put_object(call, a[6], PcComKind::surface, s);
            return s != 0 ? kComOk : kComInvalidCall;
        }
        case 148: device_.set_render_target(a[0], object_handle(call, a[1], PcComKind::surface)); return kComOk;
        case 152: {
            const u32 s = device_.get_render_target(a[0]);
            put_object(call, a[1], PcComKind::surface, s);
            return s != 0 ? kComOk : kComNotFound;
        }
        case 156: device_.set_depth_stencil_surface(object_handle(call, a[0], PcComKind::surface)); return kComOk;
        case 160: {
            const u32 s = device_.get_depth_stencil_surface();
            put_object(call, a[0], PcComKind::surface, s);
            return s != 0 ? kComOk : kComNotFound;
        }
        case 188: {
            u32 words[6];
            // Read as words, not floats, because the device takes the two depths as bit patterns
            // after the four integers.
            for (u32 i = 0; i < 6; ++i) words[i] = m.u32(a[0] + 4 * i);
            device_.set_viewport(words);
            return kComOk;
        }
        case 192: {
            u32 words[6];
            device_.get_viewport(words);
            for (u32 i = 0; i < 6; ++i) m.put32(a[0] + 4 * i, words[i]);
            return kComOk;
        }
        case 204: {
            u32 words[26];
            for (u32 i = 0; i < 26; ++i) words[i] = m.u32(a[1] + 4 * i);
            device_.set_light(a[0], words);
            return kComOk;
        }
        case 212: device_.light_enable(a[0], a[1]); return kComOk;
        case 228: device_.set_render_state(a[0], a[1]); return kComOk;
        case 232: m.put32(a[1], device_.get_render_state(a[0])); return kComOk;
        case 260: device_.set_texture(a[0], object_handle(call, a[1], PcComKind::texture)); return kComOk;
        case 264: m.put32(a[2], device_.get_texture_stage_state(a[0], a[1])); return kComOk;
        case 268: device_.set_texture_stage_state(a[0], a[1], a[2]); return kComOk;
        case 272: m.put32(a[2], device_.get_sampler_state(a[0], a[1])); return kComOk;
        case 276: device_.set_sampler_state(a[0], a[1], a[2]); return kComOk;
        case 332: {
            // A type that is not drawn or a stride of 0 makes this 0. The 16 MiB limit is tested
            // on the 64-bit product, before it is narrowed for the memory lookup: 100 triangles of
            // type 4 at stride 24 make 300 x 24 = 7200 bytes.
            const std::uint64_t bytes = up_vertices(a[0], a[1]) * a[3];
            if (bytes == 0 || bytes > 0x1000000) return kComInvalidCall;
            device_.draw_primitive_up(a[0], a[1], m.at(a[2], static_cast<u32>(bytes), false), a[3]);
            return kComOk;
        }
        case 356: device_.set_fvf(a[0]); return kComOk;
        case 368:
            // No vertex shader is handed out through the bridge: only unbinding.
            if (a[0] != 0) throw std::runtime_error("device bridge: SetVertexShader of a shader it never handed out");
            device_.set_vertex_shader(0);
            return kComOk;
        case 376: {
            Constants f;
            constants(call, a[1], a[2], f);
            device_.set_vertex_shader_constant_f(a[0], f.data(), a[2]);
            return kComOk;
        }
        case 400: device_.set_stream_source(a[0], object_handle(call, a[1], PcComKind::buffer), a[2], a[3]); return kComOk;
        case 416: device_.set_indices(object_handle(call, a[0], PcComKind::buffer)); return kComOk;
        case 424: {
            std::vector<u32> tokens;
            // The guest gives no length, so the words are copied until the end token, which is
            // kept because the device gets just a pointer and needs it to find the end. The limit
            // is tested before the read, so a stream without an end stops after 0x4000 words.
            for (u32 i = 0;; ++i) {
                if (i == kMostTokens) throw std::runtime_error("device bridge: pixel shader tokens without an end");
                tokens.push_back(m.u32(a[0] + 4 * i));
                if (tokens.back() == kEndToken) break;
            }
            const u32 shader = device_.create_pixel_shader(tokens.data());
            put_object(call, a[1], PcComKind::pixel_shader, shader);
            return shader != 0 ? kComOk : kComInvalidCall;
        }
        case 428: device_.set_pixel_shader(object_handle(call, a[0], PcComKind::pixel_shader)); return kComOk;
        case 436: {
            Constants f;
            constants(call, a[1], a[2], f);
            device_.set_pixel_shader_constant_f(a[0], f.data(), a[2]);
            return kComOk;
        }
        // Not a slot of the method table: the D3DX texture creation arrives under this number,
        // with its out word in the seventh argument.
        case kComImportOffset: {
            const u32 texture = device_.create_texture(a[0], a[1], a[2], a[3], a[4], a[5]);
            put_object(call, a[6], PcComKind::texture, texture);
            return texture != 0 ? kComOk : kComInvalidCall;
        }
    }
    throw std::logic_error("device bridge: method +" + std::to_string(call.offset) + " has no operation");
}

// The buffer's bytes from the offset (all of them for a size of 0) into a
// window of the bridge; the window's address goes to the out word, 0 when
// the device or the window refuses.
u32 PcD3D9ComTarget::lock(const PcComCall& call) {
    const u32* a = call.args;
    const u32 length = device_.buffer_size(call.handle);
    u32 bytes = a[1];
    // With offset 64 in a 256-byte buffer, a size of 0 becomes 192. An offset at or past the end
    // leaves 0, and then the device is not asked for a lock at all.
    if (bytes == 0 && a[0] < length) bytes = length - a[0];
    void* host = bytes != 0 ? device_.lock(call.handle, a[0], bytes, a[3]) : nullptr;
    u32 guest = 0;
    if (host != nullptr) {
        guest = call.bridge.open_window(call.handle, static_cast<std::uint8_t*>(host), bytes);
        // Without a window the guest has no address and no reason to call Unlock, so the device's
        // lock is taken back here.
        if (guest == 0) device_.unlock(call.handle);
    }
    call.memory.put32(a[2], guest);
    return guest != 0 ? kComOk : kComInvalidCall;
}

void PcD3D9Bridge::install(PcRaceMemory& memory) {
    // The proxy block is mapped before the game's word points into it. A memory map that lacks the
    // word is accepted and simply gets no pointer.
    bridge.map(memory);
    if (memory.find(kGameDeviceWord, 4) != nullptr) memory.put32(kGameDeviceWord, kComDeviceProxy);
}

}  // namespace velora::platform
