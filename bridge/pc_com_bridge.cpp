#include "bridge/pc_com_bridge.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace velora::platform {

namespace {

using u32 = std::uint32_t;

// Twice the number of objects, so at least half the entries stay empty and a probe in proxy()
// always ends. The power of two lets it wrap with a mask.
constexpr u32 kIndexSize = 2 * kComObjectSlots;  // a power of two

// The product wraps at 32 bits on purpose; the shift keeps its top 13 bits, which the assertion
// below ties to the table size.
u32 index_hash(u32 handle) { return (handle * 2654435761u) >> 19; }  // 13 bits: kIndexSize
static_assert(kIndexSize == 1u << 13);

[[noreturn]] void refuse(vlrx86::Cpu& cpu, u32 caller, const std::string& text) {
    cpu.fault(cpu, caller, text.c_str());
    // Keeps the [[noreturn]] promise should the fault hook come back.
    throw std::logic_error("fault hook returned");
}

std::string offset_text(u32 offset) {
    char text[16];
    std::snprintf(text, sizeof text, "+0x%X", offset);
    return text;
}

}  // namespace

const char* pc_com_kind_name(PcComKind kind) {
    switch (kind) {
        case PcComKind::device: return "device";
        case PcComKind::surface: return "surface";
        case PcComKind::texture: return "texture";
        case PcComKind::query: return "query";
        case PcComKind::pixel_shader: return "pixel shader";
        case PcComKind::buffer: return "buffer";
    }
    // Reached for a value with no enumerator, which answer() can make by casting address bits.
    return "unknown";
}

// Counts the argument words after the object pointer; `offset` is the method's byte position in
// its table, 4 per method. -1 means unsupported, as opposed to 0 for a method without arguments.
// No count may exceed the 8 words answer() has room for.
int pc_com_argument_words(PcComKind kind, u32 offset) {
    if (kind != PcComKind::device) {
        if (offset == 8) return 0;  // IUnknown::Release
        if (kind == PcComKind::texture && offset == 0x48) return 2;  // GetSurfaceLevel(level, out)
        if (kind == PcComKind::query && offset == 24) return 1;      // Issue(flags)
        if (kind == PcComKind::query && offset == 28) return 3;      // GetData(out, size, flags)
        if (kind == PcComKind::buffer && offset == 0x2C) return 4;   // Lock(offset, size, out, flags)
        if (kind == PcComKind::buffer && offset == 0x30) return 0;   // Unlock()
        return -1;
    }
    switch (offset) {
        case 72: return 4;    // GetBackBuffer(swap chain, index, type, out)
        case 0x68: return 6;  // CreateVertexBuffer(length, usage, fvf, pool, out, shared)
        case 0x74: return 8;  // CreateDepthStencilSurface(w, h, format, ms, quality, discard, out, shared)
        case 136: return 5;   // StretchRect(source, source rect, destination, destination rect, filter)
        case 148: return 2;   // SetRenderTarget(index, surface)
        case 152: return 2;   // GetRenderTarget(index, out)
        case 156: return 1;   // SetDepthStencilSurface(surface)
        case 160: return 1;   // GetDepthStencilSurface(out)
        case 188: return 1;   // SetViewport(viewport)
        case 192: return 1;   // GetViewport(out)
        case 204: return 2;   // SetLight(index, light)
        case 176: return 2;   // SetTransform(kind, matrix)
        case 212: return 2;   // LightEnable(index, enable)
        case 228: return 2;   // SetRenderState(state, value)
        case 232: return 2;   // GetRenderState(state, out)
        case 260: return 2;   // SetTexture(stage, texture)
        case 264: return 3;   // GetTextureStageState(stage, type, out)
        case 268: return 3;   // SetTextureStageState(stage, type, value)
        case 272: return 3;   // GetSamplerState(sampler, type, out)
        case 276: return 3;   // SetSamplerState(sampler, type, value)
        case 324: return 3;   // DrawPrimitive(type, start, count)
        case 332: return 4;   // DrawPrimitiveUP(type, count, vertices, stride)
        case 356: return 1;   // SetFVF(fvf)
        case 368: return 1;   // SetVertexShader(shader)
        case 376: return 3;   // SetVertexShaderConstantF(start, floats, count)
        case 400: return 4;   // SetStreamSource(stream, buffer, offset, stride)
        case 416: return 1;   // SetIndices(buffer)
        case 424: return 2;   // CreatePixelShader(tokens, out)
        case 428: return 1;   // SetPixelShader(shader)
        case 436: return 3;   // SetPixelShaderConstantF(start, floats, count)
        // Not a table position: the import shares this path because its first argument, the
        // device, sits where a method call has its object.
        case kComImportOffset: return 7;  // D3DXCreateTexture(device; w, h, levels, usage, format, pool, out)
        default: return -1;
    }
}

PcComBridge::PcComBridge(PcComTarget& target)
    : target_(target), block_(kComBlockBytes, 0), index_(kIndexSize, 0), window_(kComLockWindowBytes, 0) {
    // Each slot gets an address of its own, spaced 0x1000 per kind and 4 per method; answer()
    // relies on exactly this layout to decode it.
    for (u32 k = 0; k < kComKinds; ++k)
        for (u32 m = 0; m < kComMethodSlots; ++m)
            put(table_of(static_cast<PcComKind>(k)) + 4 * m, kComTrapFirst + 0x1000 * k + 4 * m);
    put(kComDeviceProxy, table_of(PcComKind::device));
}

void PcComBridge::put(u32 guest, u32 value) { driving::Bytes::store32(block_.data() + (guest - kComBlock), value); }
u32 PcComBridge::word(u32 guest) const { return driving::Bytes::load32(block_.data() + (guest - kComBlock)); }

void PcComBridge::map(PcRaceMemory& memory) {
    // The guest only reads tables and proxies, so the block is const. The window is writable
    // because close_window() copies the guest's changes back out of it.
    memory.map_const(kComBlock, block_.data(), block_.size());
    memory.map(kComLockWindow, window_.data(), window_.size());
}

u32 PcComBridge::open_window(u32 handle, std::uint8_t* host, u32 bytes) {
    // window_used_ never exceeds the window size, so the subtraction cannot wrap. Every refusal
    // returns 0.
    if (handle == 0 || host == nullptr || bytes == 0 || bytes > kComLockWindowBytes - window_used_) return 0;
    Window* free = nullptr;
    // The scan goes on after finding a free entry, since the handle may be open in a later one.
    for (Window& w : open_) {
        if (w.handle == handle) return 0;  // one lock of a buffer at a time
        if (w.handle == 0 && free == nullptr) free = &w;
    }
    if (free == nullptr) return 0;
    *free = Window{handle, window_used_, bytes, host};
    // Windows start 16-aligned while the rounded size still fits.
    const u32 rounded = (bytes + 15) & ~15u;
    // 20 bytes advance the mark by 32, but by only 20 when 24 remain, so it never passes the end.
    window_used_ += rounded <= kComLockWindowBytes - window_used_ ? rounded : bytes;
    ++windows_;
    // The buffer's present bytes go in first, because closing copies the whole range back,
    // including what the guest left unwritten.
    std::copy(host, host + bytes, window_.begin() + free->at);
    return kComLockWindow + free->at;
}

bool PcComBridge::close_window(u32 handle) {
    if (handle == 0) return false;
    for (Window& w : open_) {
        if (w.handle != handle) continue;
        // `host` must stay valid from open_window() until this copy.
        std::copy(window_.begin() + w.at, window_.begin() + w.at + w.bytes, w.host);
        w = Window{};
        // Space is reclaimed only when the last window closes. With windows of 32 and 64 bytes
        // open, closing the first leaves the mark at 96.
        if (--windows_ == 0) window_used_ = 0;
        return true;
    }
    return false;
}

// Finds or makes the proxy of a handle by linear probing, so the same handle keeps the same guest
// address. index_ holds object numbers from 1, leaving 0 to mark an empty entry: 3 means the proxy
// at kComFirstObject + 16.
u32 PcComBridge::proxy(PcComKind kind, u32 handle) {
    if (handle == 0) return 0;
    u32 i = index_hash(handle);
    while (index_[i] != 0) {
        const u32 at = kComFirstObject + 8 * (index_[i] - 1);
        if (word(at + 4) == handle) {
            put(at, table_of(kind));  // a handle the device gave again, perhaps as another kind
            return at;
        }
        i = (i + 1) & (kIndexSize - 1);
    }
    // Nothing here removes an entry, so the limit counts distinct handles ever seen, not those
    // still alive.
    if (used_ == kComObjectSlots) throw std::length_error("device proxy block full (" + std::to_string(used_) + " objects)");
    const u32 at = kComFirstObject + 8 * used_;
    index_[i] = ++used_;
    put(at, table_of(kind));
    put(at + 4, handle);
    return at;
}

bool PcComBridge::handle_of(u32 proxy, PcComKind kind, u32& handle) const {
    handle = 0;
    // Null passes with handle 0, so a caller that needs an object must test for it, as answer()
    // does.
    if (proxy == 0) return true;
    if (kind == PcComKind::device) return proxy == kComDeviceProxy;
    // The lower bound is tested first so the subtractions cannot wrap, and all three tests precede
    // word(), which checks no range itself.
    if (proxy < kComFirstObject || (proxy - kComFirstObject) % 8 != 0 || (proxy - kComFirstObject) / 8 >= used_)
        return false;
    // The table address doubles as the kind tag: a texture proxy offered as a surface is turned
    // away.
    if (word(proxy) != table_of(kind)) return false;
    handle = word(proxy + 4);
    return true;
}

void PcComBridge::answer(vlrx86::Cpu& cpu, PcRaceMemory& memory, u32 target, u32 caller) {
    PcComKind kind = PcComKind::device;
    u32 offset = kComImportOffset;
    if (target != kComCreateTextureImport) {
        // kComTrapFirst + 0x2048 decodes to kind 2, offset 0x48.
        kind = static_cast<PcComKind>((target - kComTrapFirst) >> 12);
        offset = (target - kComTrapFirst) & 0xFFF;
    }
    // Must come before the frame is read, as the count sets how many bytes to read.
    const int words = pc_com_argument_words(kind, offset);
    if (words < 0)
        refuse(cpu, caller,
               std::string("the ") + pc_com_kind_name(kind) + " object's method " + offset_text(offset) +
                   " has no device operation");
    // Return address, object, arguments: one read of the frame.
    const std::uint8_t* frame = memory.at(cpu.esp, 8 + 4 * static_cast<u32>(words), false);
    u32 args[8];
    for (int i = 0; i < words; ++i) args[i] = driving::Bytes::load32(frame + 8 + 4 * i);
    const u32 object = driving::Bytes::load32(frame + 4);
    u32 handle = 0;
    if (object == 0 || !handle_of(object, kind, handle)) {
        char text[32];
        std::snprintf(text, sizeof text, "%08X", object);
        refuse(cpu, caller,
               std::string("the ") + pc_com_kind_name(kind) + " method " + offset_text(offset) + " is called on " +
                   text + ", which is no " + pc_com_kind_name(kind) + " proxy");
    }
    // `args` lives in this call's own frame, so the target must be done with it when invoke()
    // returns.
    const PcComCall call{*this, memory, kind, offset, handle, args, static_cast<u32>(words)};
    cpu.eax = target_.invoke(call);
    // The callee clears the stack, as stdcall requires: GetBackBuffer with 4 arguments removes 24
    // bytes, return address and object included. This happens after invoke(), so esp still points
    // at the frame during the call.
    cpu.esp += 8 + 4 * static_cast<u32>(words);
}

}  // namespace velora::platform
