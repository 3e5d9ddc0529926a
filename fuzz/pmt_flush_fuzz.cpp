// A PMT model bank from any bytes, drawn: load_bank on a device that keeps
// its buffers, every object (up to 64) walked into the queues, the opaque
// queue flushed and emptied, the alpha queue sorted and flushed, and every
// object drawn at once through its node tree. The flush reads the bank's
// records in place, so every offset it follows is the file's. Refusals and
// errors are fine; a crash, a sanitizer report or a hang is a finding.
#include "bridge/pc_matrix_stack.h"
#include "d3d9/pc_d3d9_state.h"
#include "render/embedded_shader_data.h"
#include "render/pc_flush.h"
#include "render/pc_model_bank.h"
#include "render/pc_render_globals.h"
#include "render/pc_render_queue.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace velora::platform;

// Stands in for the graphics device while a bank loads and draws. Buffers are plain heap vectors,
// so a sanitizer catches an access past the end of one. Textures, declarations and shaders are
// bare handles with nothing behind them.
class KeepingDevice : public PcD3D9StateDevice {
public:
    std::map<std::uint32_t, std::vector<std::uint8_t>> buffers;
    // One counter serves every kind of handle, so a texture or shader never shares a number with a
    // buffer. The first handle given out is 0x101.
    std::uint32_t next = 0x100;
    // Largest buffer the device will create. The entry point sets it to the input's length before
    // loading; left at 0, any non-empty buffer aborts.
    std::uint64_t limit = 0;

    std::uint32_t create_vertex_buffer(std::uint32_t length, std::uint32_t, std::uint32_t, std::uint32_t) override {
        // A buffer longer than the whole input means a length was believed without being checked
        // against the file, which counts as a finding.
        if (length > limit) std::abort();
        buffers[++next].assign(length, 0);
        return next;
    }
    std::uint32_t create_index_buffer(std::uint32_t length, std::uint32_t usage, std::uint32_t,
                                      std::uint32_t pool) override {
        return create_vertex_buffer(length, usage, 0, pool);
    }
    void* lock(std::uint32_t buffer, std::uint32_t offset, std::uint32_t size, std::uint32_t) override {
        auto found = buffers.find(buffer);
        // Subtracting only after the offset test keeps the check free of wraparound: for a
        // 100-byte buffer, offset 90 with size 20 fails because 20 > 10.
        if (found == buffers.end() || offset > found->second.size() || size > found->second.size() - offset)
            return nullptr;
        // The pointer stays good until release, since map entries do not move when others are
        // added and a buffer is never resized.
        return found->second.data() + offset;
    }
    void unlock(std::uint32_t) override {}
    void release(std::uint32_t handle) override { buffers.erase(handle); }
    std::uint32_t create_texture_from_file(const PcTextureFileRequest&) override { return ++next; }
    std::uint32_t draw_indexed_primitive(std::uint32_t, std::int32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                         std::uint32_t) override {
        return 0;
    }
    // Every declaration: one 12-byte element at offset 8 (a 20-byte vertex).
    std::uint32_t get_declaration(std::uint32_t, PcVertexElement* out) override {
        if (out) {
            out[0] = PcVertexElement{0, 8, 2, 0, 0, 0};
            out[1] = kPcDeclEnd;
        }
        return 2;
    }
    std::uint32_t create_vertex_declaration(const PcVertexElement*) override { return ++next; }
    std::uint32_t create_vertex_shader(const std::uint32_t*) override { return ++next; }
    std::uint32_t create_pixel_shader(const std::uint32_t*) override { return ++next; }
};

// The executable words loading and the flush read, from local zeroed
// copies of the renderer's ranges: empty shader fragments and streams,
// the pixel program's prologue and epilogue.
void stand_in_image() {
    // Static because the range table keeps pointers into these copies for the life of the process.
    // Growth of the outer vector moves the inner ones, which leaves their bytes where they are.
    static std::vector<std::vector<std::uint8_t>> copies;
    // Later inputs reuse the image built for the first one.
    if (!copies.empty()) return;
    for (auto& r : EmbeddedRenderRanges::table) {
        copies.emplace_back(r.size, 0);
        r.bytes = copies.back().data();
    }
    // Stores a little-endian word in every range that holds all four bytes, and does nothing for
    // an address outside them. 0x0000FFFF is laid down as FF FF 00 00.
    auto put = [](std::uint32_t address, std::uint32_t value) {
        for (std::size_t i = 0; i < EmbeddedRenderRanges::table.size(); ++i) {
            auto& r = EmbeddedRenderRanges::table[i];
            if (address >= r.address && address - r.address + 4 <= r.size)
                for (int b = 0; b < 4; ++b) copies[i][address - r.address + b] = static_cast<std::uint8_t>(value >> (8 * b));
        }
    };
    put(0x625404, 0x0000FFFF);
    // Fills 68 pointer slots with one shared target: the zero word at 0x625400, followed by the
    // 0x0000FFFF just stored at 0x625404.
    for (std::uint32_t at = 0x73F000; at < 0x73F110; at += 4) put(at, 0x625400);
    put(0x62164C, 0x0000FFFF);
    put(0x625410, 0xFFFE0101);
    put(0x625414, 0x0000FFFF);
    for (std::uint32_t at = 0x74209C; at < 0x7420DC; at += 4) put(at, 0x625410);
    for (std::uint32_t at : {0x625BE0u, 0x625C10u}) {
        put(at, 0x000000FF);
        put(at + 4, 17);
    }
    put(0x61E9CC, 0x0000FFFF);
    put(0x61EDC8, 0x0000FFFF);
    // These three tables have 12-byte rows with the pointer in the third word, so row 2 here is
    // written at 0x61F560 + 24 + 8 = 0x61F580.
    for (std::uint32_t k = 0; k < 9; ++k) put(0x61F560 + 12 * k + 8, 0x625400);
    for (std::uint32_t k = 0; k < 24; ++k) put(0x61F320 + 12 * k + 8, 0x625400);
    for (std::uint32_t k = 0; k < 9; ++k) put(0x61F240 + 12 * k + 8, 0x625400);
}

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Adapts the bank lookup to the flush's callback; the untyped pointer is the PcModelBanks object
// set as bank_resources_user.
PcPmtResources* resources_of(void* banks, std::uint32_t bank) { return PcModelBanks::resources_lookup(banks, bank); }

// Swallows standard exceptions so that one refused step does not stop the ones after it. Anything
// else thrown still escapes to the fuzzer.
template <class F>
void guarded(F&& f) {
    try {
        f();
    } catch (const std::exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    stand_in_image();
    KeepingDevice device;
    device.limit = size;
    PcShaderCache cache;
    PcShaderGlobals shader_globals;
    PcModelBanks banks(device, cache, shader_globals);
    std::string error;
    bool loaded = false;
    try {
        loaded = banks.load_bank(5, std::vector<std::uint8_t>(data, data + size), error);
    } catch (const std::exception&) {
        return 0;
    }
    const PcModelBank* bank = loaded ? banks.model(5) : nullptr;
    if (bank == nullptr) return 0;

    PcRenderGlobals globals;
    render_pass_defaults_404540(globals, 0);
    PcFlushContext flush;
    flush.device = &device;
    flush.globals = &globals;
    flush.bank_resources = &resources_of;
    flush.bank_resources_user = &banks;
    flush.colour_list = &pc_colour_list_alt_408c80;

    PcRenderQueue opaque, alpha;
    render_queues_reset_405160(opaque, alpha);
    PcRenderView view;
    std::memcpy(view.view.data(), kIdentity, sizeof kIdentity);
    view.projection[3] = 1.0f;
    view.near_distance = 0.5f;
    view.far_distance = 1000.0f;
    // Room for 64 matrices of 16 floats, 64 bytes each.
    std::vector<std::uint8_t> arena(4096);
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};
    velora::driving::pc_matrix_identity(stack);
    PcRenderContext context;
    context.opaque = &opaque;
    context.alpha = &alpha;
    context.view = &view;
    context.matrix_stack = &stack;
    context.bank_lookup = &PcModelBanks::model_lookup;
    context.bank_lookup_user = &banks;
    context.immediate = 0;

    PcPmtResources* resources = banks.resources(5);
    // The cap bounds the time an input can take when its object count is huge.
    const std::uint32_t objects = bank->object_count < 64 ? bank->object_count : 64;
    for (std::uint32_t i = 0; i < objects; ++i) {
        // A handle carries the bank in its upper half and the object in its lower half: object 3
        // of bank 5 is 0x50003.
        guarded([&] { render_object_405360(context, (5u << 16) | i, static_cast<std::int32_t>(i & 1), {}, 0, 1, 0); });
        // The second handle, 0x50000, is object 0 of the same bank, so every object is paired with
        // the first.
        guarded([&] { render_object_morph_405450(context, (5u << 16) | i, 5u << 16, 1, 0, 0); });
    }
    guarded([&] { render_queue_flush_4052c0(flush, context); });
    std::vector<std::uint32_t> order(alpha.count);
    for (std::uint32_t i = 0; i < alpha.count; ++i) order[i] = i;
    // The sort takes an inclusive last index, which an empty queue does not have.
    if (alpha.count > 0) {
        guarded([&] { render_queue_sort_4499e0(alpha, order, 0, static_cast<std::int32_t>(alpha.count - 1)); });
        guarded([&] { render_queue_flush_405890(flush, alpha, order); });
    }
    // Runs one index past the walked objects: a bank of 3 is asked for 0 to 3, and 3 is not in it.
    for (std::uint32_t i = 0; i <= objects; ++i) {
        velora::driving::pc_matrix_identity(stack);
        guarded([&] { pmt_object_draw_4116f0(flush, *resources, i, stack); });
        // A walk cut short by an exception can leave matrices pushed, so the stack is wound back
        // to its base before the next object.
        stack.offset = 0;
        stack.depth = 0;
    }
    guarded([&] { render_material_census(flush, 5); });
    return 0;
}
