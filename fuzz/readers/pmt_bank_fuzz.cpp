// A PMT model bank from any bytes, loaded and drawn: load_bank on a device
// that keeps its buffers and decodes every texture it is handed, with
// stand-in executable words so program creation and draws run. Every
// object (up to 64) is walked into the queues, once whole and once from a
// node list taken from the bank's own bytes; after each walk the opaque
// queue is flushed, the alpha queue sorted and flushed, and the object
// drawn at once through its node tree. A last pass walks and morphs all
// objects together before one flush, then the material census runs. The
// flush reads the bank's records in place, so every offset it follows is
// the file's. Refusals and errors are fine; a crash, a sanitizer report or
// a hang is a finding. Last, the shadow model of every object is built
// over a guest map of the bank, and its silhouette cast, as the car
// shadows do with the bank of a car's shadow mesh.
#include "render/pc_vehicle_shadows.h"
#include "support/render_fixture.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace velora::platform;
using velora::test_support::KeepingRenderDevice;
using velora::test_support::RenderFixture;

template <class F>
void guarded(F&& f) {
    try {
        f();
    } catch (const std::exception&) {
    }
}

void flush_queues(RenderFixture& r) {
    guarded([&] { render_queue_flush_4052c0(r.flush, r.context); });
    std::vector<std::uint32_t> order(r.alpha.count);
    for (std::uint32_t i = 0; i < r.alpha.count; ++i) order[i] = i;
    if (!order.empty()) {
        guarded([&] { render_queue_sort_4499e0(r.alpha, order, 0, static_cast<std::int32_t>(order.size()) - 1); });
        guarded([&] { render_queue_flush_405890(r.flush, r.alpha, order); });
    }
}

// The shadow model of each object (up to 64) over a guest map of the bank
// at the shadow banks' base and a heap of at most 16 MiB of blocks.
void shadow_models(KeepingRenderDevice& device, PcPmtResources& resources, std::uint32_t objects) {
    constexpr std::uint32_t kBase = kShadowBankBase;
    constexpr std::uint64_t kHeapLimit = 16u << 20;
    PcRaceMemory memory;
    memory.map(kBase, resources.system.data(), resources.system.size());
    std::map<std::uint32_t, std::vector<std::uint8_t>> heap;
    std::uint64_t next = kShadowHeapBase;
    PcShadowServices sv{memory, device, nullptr, nullptr, nullptr, nullptr, nullptr};
    sv.alloc = [&](std::uint32_t size) -> std::uint32_t {
        const std::uint64_t end = next + ((std::uint64_t{size} + 15) & ~std::uint64_t{15});
        if (end - kShadowHeapBase > kHeapLimit) throw std::runtime_error("fuzz shadow heap full");
        const auto at = static_cast<std::uint32_t>(next);
        heap[at].assign(size, 0);
        memory.map(at, heap[at].data(), size);
        next = end;
        return at;
    };
    sv.free = [](std::uint32_t) {};
    sv.bank_objects = [&](std::uint32_t bank, std::uint32_t& count, std::uint32_t& table) {
        if (bank != 5 || resources.system.size() < 24) return false;
        count = resources.object_count;
        table = kBase + velora::driving::Bytes(resources.system.data(), resources.system.size()).u32(20);
        return true;
    };
    sv.block_base = [&](std::uint32_t address) -> std::uint32_t {
        return address >= kBase && address - kBase < resources.system.size() ? kBase : 0;
    };
    sv.lock_buffer = [&](std::uint32_t buffer, std::uint32_t, std::uint32_t& size) -> const std::uint8_t* {
        auto found = device.buffers.find(buffer);
        if (found == device.buffers.end() || found->second.empty()) return nullptr;
        size = static_cast<std::uint32_t>(found->second.size());
        return found->second.data();
    };
    const float light[3] = {0.0f, 25.0f, 0.0f};
    for (std::uint32_t i = 0; i < objects; ++i) {
        guarded([&] {
            const std::uint32_t block = sv.alloc(shadow_block::kSize);
            if (shadow_build_420e50(sv, (5u << 16) | i, block, 3) == 0) shadow_silhouette_421740(sv, block, light);
        });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velora::test_support::install_stand_in_render_words();
    KeepingRenderDevice device;
    device.buffer_limit = size == 0 ? 1 : size;
    device.decode_textures = true;
    PcShaderCache cache;
    PcShaderGlobals shader_globals;
    PcModelBanks banks(device, cache, shader_globals);

    std::string error;
    bool loaded = false;
    try {
        loaded = banks.load_bank(5, std::vector<std::uint8_t>(data, data + size), error);
    } catch (const std::exception&) {
        return 0;  // an empty system section: passed on to the caller
    }
    if (!loaded) {
        if (error.empty()) std::abort();
        return 0;
    }
    const PcModelBank* bank = banks.model(5);
    PcPmtResources* resources = banks.resources(5);
    if (bank == nullptr || resources == nullptr) std::abort();

    RenderFixture r(device, banks);
    r.view.position = {3.0f, 0.0f, 4.0f};
    r.flush.colour_list = &pc_colour_list_lookup;
    auto& stack = r.stack;

    const std::uint32_t objects = bank->object_count < 64 ? bank->object_count : 64;
    for (std::uint32_t i = 0; i < objects; ++i) {
        const std::uint32_t resource = (5u << 16) | i;
        for (int listed = 0; listed < 2; ++listed) {
            // The list: the last 8 bytes of the system section, which the
            // walk must treat as bytes it does not trust.
            velora::driving::Bytes list;
            if (listed && bank->bytes.size >= 8) list = bank->bytes.sub(bank->bytes.size - 8, 8);
            guarded([&] { render_object_405360(r.context, resource, static_cast<std::int32_t>(i & 1), list, 0, 1, 0); });
            // A failed walk leaves nothing raised behind it.
            if (r.context.node_depth != 0 || stack.depth != 0 || stack.offset != 0) std::abort();
            if (r.opaque.count > r.opaque.capacity || r.alpha.count > r.alpha.capacity) std::abort();
            // The whole walk's flush reads a 20-byte vertex declaration,
            // the listed one's an empty declaration.
            device.declare_position = listed == 0;
            flush_queues(r);
            guarded([&] { pmt_object_draw_4116f0(r.flush, *resources, i, stack); });
            if (stack.depth != 0 || stack.offset != 0) std::abort();
            r.empty_queues();
        }
    }
    // Every object at once, each also morphed against object 0, so one
    // flush and one sort meet records of several objects.
    device.declare_position = true;
    for (std::uint32_t i = 0; i < objects; ++i) {
        guarded([&] { render_object_405360(r.context, (5u << 16) | i, static_cast<std::int32_t>(i & 1), {}, 0, 1, 0); });
        guarded([&] { render_object_morph_405450(r.context, (5u << 16) | i, 5u << 16, 1, 0, 0); });
        if (r.context.node_depth != 0 || stack.depth != 0 || stack.offset != 0) std::abort();
    }
    if (r.opaque.count > r.opaque.capacity || r.alpha.count > r.alpha.capacity) std::abort();
    flush_queues(r);
    // One past the last object: the immediate draw must refuse it.
    guarded([&] { pmt_object_draw_4116f0(r.flush, *resources, objects, stack); });
    if (stack.depth != 0 || stack.offset != 0) std::abort();
    guarded([&] { render_material_census(r.flush, 5); });
    shadow_models(device, *resources, objects);
    return 0;
}
