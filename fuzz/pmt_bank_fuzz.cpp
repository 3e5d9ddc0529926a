// A PMT model bank from any bytes: open_bank, load_bank on a device that
// keeps its buffers and decodes every texture it is handed, then every
// object (up to 64) walked into the render queues, once whole and once
// from a node list taken from the bank's own bytes, and both queues
// flushed after each walk, with the immediate draw of the object too. The
// renderer's executable words are zeroed stand-ins. Refusals and errors
// are fine; a crash, a sanitizer report or a hang is a finding.
#include "d3d9/pc_d3d9_state.h"
#include "d3d9/pc_dds.h"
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

class KeepingDevice : public PcD3D9StateDevice {
public:
    std::map<std::uint32_t, std::vector<std::uint8_t>> buffers;
    std::uint32_t next = 0x100;

    std::uint32_t create_vertex_buffer(std::uint32_t length, std::uint32_t, std::uint32_t, std::uint32_t) override {
        // Loading checks every range before it asks: a buffer is never
        // longer than the file that names it.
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
        if (found == buffers.end() || offset > found->second.size() || size > found->second.size() - offset)
            return nullptr;
        return found->second.data() + offset;
    }
    void unlock(std::uint32_t) override {}
    void release(std::uint32_t handle) override { buffers.erase(handle); }
    std::uint32_t create_texture_from_file(const PcTextureFileRequest& request) override {
        PcDdsTexture texture;
        std::string error;
        if (!pc_d3dx_texture_from_file(request, texture, error)) return 0;
        return ++next;
    }
    std::uint32_t draw_indexed_primitive(std::uint32_t, std::int32_t, std::uint32_t, std::uint32_t, std::uint32_t,
                                         std::uint32_t) override {
        return 0;
    }
    std::uint32_t get_declaration(std::uint32_t, PcVertexElement*) override { return 0; }
    std::uint32_t create_vertex_declaration(const PcVertexElement*) override { return ++next; }
    std::uint32_t create_vertex_shader(const std::uint32_t*) override { return ++next; }
    std::uint32_t create_pixel_shader(const std::uint32_t*) override { return ++next; }

    std::uint64_t limit = 0;
};

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Zeroed copies of the renderer's executable ranges, bound once.
void zeroed_image() {
    static std::vector<std::vector<std::uint8_t>> copies;
    if (!copies.empty()) return;
    for (auto& r : EmbeddedRenderRanges::table) {
        copies.emplace_back(r.size, 0);
        r.bytes = copies.back().data();
    }
}

PcPmtResources* resources_of(void* banks, std::uint32_t bank) { return PcModelBanks::resources_lookup(banks, bank); }

void flush_queues(PcFlushContext& flush, PcRenderContext& context) {
    try {
        render_queue_flush_4052c0(flush, context);
    } catch (const std::exception&) {
    }
    PcRenderQueue& alpha = *context.alpha;
    std::vector<std::uint32_t> order(alpha.count);
    for (std::uint32_t i = 0; i < alpha.count; ++i) order[i] = i;
    try {
        if (!order.empty()) render_queue_sort_4499e0(alpha, order, 0, static_cast<std::int32_t>(order.size()) - 1);
        render_queue_flush_405890(flush, alpha, order);
    } catch (const std::exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zeroed_image();
    KeepingDevice device;
    device.limit = size;
    PcShaderCache cache;
    PcShaderGlobals shader_globals;
    PcModelBanks banks(device, cache, shader_globals);

    std::string error;
    std::vector<std::uint8_t> file(data, data + size);
    bool loaded = false;
    try {
        loaded = banks.load_bank(5, std::move(file), error);
    } catch (const std::exception&) {
        return 0;  // an empty system section: passed on to the caller
    }
    if (!loaded) {
        if (error.empty()) std::abort();
        return 0;
    }
    const PcModelBank* bank = banks.model(5);
    if (bank == nullptr) std::abort();

    PcRenderQueue opaque, alpha;
    render_queues_reset_405160(opaque, alpha);
    PcRenderView view;
    std::memcpy(view.view.data(), kIdentity, sizeof kIdentity);
    view.projection[3] = 1.0f;
    view.near_distance = 0.5f;
    view.far_distance = 1000.0f;
    view.position = {3.0f, 0.0f, 4.0f};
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
    PcRenderGlobals globals;
    render_pass_defaults_404540(globals, 0);
    PcFlushContext flush;
    flush.device = &device;
    flush.globals = &globals;
    flush.bank_resources = &resources_of;
    flush.bank_resources_user = &banks;

    const std::uint32_t objects = bank->object_count < 64 ? bank->object_count : 64;
    for (std::uint32_t i = 0; i < objects; ++i) {
        const std::uint32_t resource = (5u << 16) | i;
        for (int listed = 0; listed < 2; ++listed) {
            // The list: the last 8 bytes of the system section, which the
            // walk must treat as bytes it does not trust.
            velora::driving::Bytes list;
            if (listed && bank->bytes.size >= 8) list = bank->bytes.sub(bank->bytes.size - 8, 8);
            try {
                render_object_405360(context, resource, static_cast<std::int32_t>(i & 1), list, 0, 1, 0);
            } catch (const std::exception&) {
            }
            // A failed walk leaves nothing raised behind it.
            if (context.node_depth != 0 || stack.depth != 0 || stack.offset != 0) std::abort();
            if (opaque.count > opaque.capacity || alpha.count > alpha.capacity) std::abort();
            flush_queues(flush, context);
            PcPmtResources* resources = banks.resources(5);
            try {
                pmt_object_draw_4116f0(flush, *resources, i, stack);
            } catch (const std::exception&) {
            }
            if (stack.depth != 0 || stack.offset != 0) std::abort();
            opaque.count = 0;
            opaque.matrix_count = 0;
            opaque.restore.clear();
            alpha.count = 0;
            alpha.matrix_count = 0;
        }
    }
    return 0;
}
