// The software device's two draws over caller-shaped input: a user-pointer
// draw (vertex format word, type, count, stride and the vertex bytes), or
// an indexed draw (declaration elements, stream bindings, base vertex,
// start, count and the bytes of the index and vertex buffers) shaded by a
// pass-through vertex program. Positions, colours and coordinates are
// whatever the bytes hold (NaN, infinite, huge), and the render states come
// from the input too, so the rasteriser sees every kind of vertex. Nothing
// may read outside a buffer or hit undefined behaviour; a declaration
// element on a stream above 3 is the one refusal that throws.
#include "d3d9/pc_soft_device.h"
#include "tests/d3d9/shader_words.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

using namespace velora::platform;
using namespace velora::test_support::shader_words;

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    std::uint32_t u8() { return at < size ? data[at++] : 0; }
    std::uint32_t u16() { return u8() | u8() << 8; }
    std::uint32_t u32() { return u16() | u16() << 16; }
    std::vector<std::uint8_t> rest(std::size_t most) {
        const std::size_t n = std::min(most, size - std::min(at, size));
        std::vector<std::uint8_t> out(data + at, data + at + n);
        at += n;
        return out;
    }
};

std::vector<std::uint32_t> pass_through_body() {
    std::vector<std::uint32_t> w = {op(DCL), 0x80000000u | 0,  d(kInput, 0),  op(DCL),      0x80000000u | 10,
                                    d(kInput, 3), op(DCL),      0x80000000u | 5, d(kInput, 5), op(MOV),
                                    d(kRast, 0),  s(kInput, 0), op(MOV),         d(kAttr, 0),  s(kInput, 3),
                                    op(MOV),      d(kTexOut, 0), s(kInput, 5)};
    w.resize(22, 0);
    return w;
}

void states(PcSoftD3D9Device& d, Reader& r) {
    static constexpr std::uint32_t picked[] = {7, 14, 15, 19, 20, 22, 23, 24, 25, 27, 28, 35, 52, 56, 168, 171};
    const std::uint32_t mask = r.u16();
    for (std::uint32_t i = 0; i < 16; ++i)
        if (mask >> i & 1u) d.set_render_state(picked[i], r.u8());
}

void user_pointer(PcSoftD3D9Device& d, Reader& r) {
    d.set_fvf(r.u32());
    const std::uint32_t type = r.u8() % 8;
    std::uint32_t count = r.u8();
    const std::uint32_t stride = r.u8();
    states(d, r);
    const std::vector<std::uint8_t> bytes = r.rest(1 << 16);
    // The caller's promise: n vertices of `stride` bytes are there (n as
    // the draw counts them, at most three a primitive).
    while (count != 0 && std::uint64_t{count} * 3 * stride + 16 * 4 > bytes.size()) --count;
    std::vector<std::uint8_t> padded(bytes);
    padded.resize(padded.size() + 64, 0);
    d.draw_primitive_up(type, count, padded.data(), stride);
}

void indexed(PcSoftD3D9Device& d, Reader& r) {
    std::vector<PcVertexElement> elements;
    const std::uint32_t n = r.u8() % 5;
    for (std::uint32_t i = 0; i < n; ++i) {
        PcVertexElement e;
        e.stream = static_cast<std::uint16_t>(r.u8() % 5);
        e.offset = static_cast<std::uint16_t>(r.u8());
        e.type = static_cast<std::uint8_t>(r.u8() % 8);
        const std::uint32_t usage = r.u8() % 3;
        e.usage = static_cast<std::uint8_t>(usage == 0 ? 0 : usage == 1 ? 10 : 5);
        elements.push_back(e);
    }
    elements.push_back(kPcDeclEnd);
    d.set_vertex_declaration(d.create_vertex_declaration(elements.data()));
    const auto tokens = stream(kPcVs11, {pass_through_body()});
    d.set_vertex_shader(d.create_vertex_shader(tokens.data()));
    const std::int32_t base = static_cast<std::int8_t>(r.u8());
    const std::uint32_t start = r.u8(), count = r.u8(), type = r.u8() % 7;
    const std::uint32_t stride = r.u8(), offset = r.u8();
    const std::uint32_t index_bytes = r.u8() * 2;
    states(d, r);
    const std::vector<std::uint8_t> indices = r.rest(index_bytes);
    const std::vector<std::uint8_t> vertices = r.rest(1 << 16);
    const std::uint32_t ib = d.create_index_buffer(static_cast<std::uint32_t>(indices.size()), 0, 101, 0);
    if (!indices.empty()) std::memcpy(d.lock(ib, 0, static_cast<std::uint32_t>(indices.size()), 0), indices.data(), indices.size());
    d.set_indices(ib);
    const std::uint32_t vb = d.create_vertex_buffer(static_cast<std::uint32_t>(vertices.size()), 0, 0, 0);
    if (!vertices.empty())
        std::memcpy(d.lock(vb, 0, static_cast<std::uint32_t>(vertices.size()), 0), vertices.data(), vertices.size());
    for (std::uint32_t s = 0; s < 4; ++s) d.set_stream_source(s, vb, offset * s, stride);
    try {
        d.draw_indexed_primitive(type, base, 0, 0, start, count);
    } catch (const std::out_of_range&) {
        // a declaration naming a stream above 3
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool blobs_ready = [] {
        PcShaderBlobTokens.fill(0);
        inject(kPcVs11, 2, pass_through_body());
        return pc_shader_decode_blobs(false) == 0;
    }();
    if (!blobs_ready) __builtin_trap();
    Reader r{data, size};
    PcSoftD3D9Device d(16, 12);
    if (r.u8() & 1)
        indexed(d, r);
    else
        user_pointer(d, r);
    return 0;
}
