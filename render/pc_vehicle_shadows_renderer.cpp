// The scene renderer's side of the car shadows: the guest memory the
// shadow routines run over, the renderer's services to them, and the three
// operations the host and the car displays call.
#include "render/pc_scene_renderer.h"
#include "render/pc_vehicle_draw.h"
#include "render/pc_vehicle_shadows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>

namespace velora::platform {

namespace {

using driving::Bytes;

constexpr std::uint64_t kBankAlignment = 1ull << 20;
constexpr std::uint32_t kShadowShaderTokens = 0x623E38;
constexpr std::uint32_t kRoutineVolume = 0x422550;

// Rounds up to a multiple of 16, so 168 becomes 176 and 176 stays 176.
std::uint64_t round16(std::uint64_t n) { return (n + 15) & ~std::uint64_t{15}; }

// A bank's room in the guest space: whole MiB, at least one.
std::uint64_t round_up_bank(std::uint64_t n) {
    // The max makes an empty bank take room too: 0 and 1 byte both give 1 MiB, and 0x100001 bytes
    // give 2 MiB. Two banks therefore never share a base.
    return (std::max<std::uint64_t>(n, 1) + kBankAlignment - 1) / kBankAlignment * kBankAlignment;
}

// Where a block of `size` bytes goes: the lowest gap left by erased
// blocks below the heap's top that holds it, else the top. A block would
// never reach the model mapped at 0x7F000000.
std::uint32_t heap_place(PcSceneRenderer::ShadowHeap& heap, std::uint64_t size) {
    // An empty block still takes 16 bytes, because the address is its key in the heap and the next
    // block must get another one.
    const std::uint64_t need = size == 0 ? 16 : round16(size);
    std::uint64_t at = kShadowHeapBase;
    for (const auto& [address, bytes] : heap.blocks) {
        // The walk goes in address order, with `at` as the end of the blocks passed so far. With a
        // 168-byte block at 7A000000 and the next at 7A000200, the gap runs from 7A0000B0 and
        // holds 336 bytes: a request for 168 (176 rounded) stops here, while one for 400 walks on.
        if (address >= at + need) break;
        at = std::max<std::uint64_t>(at, address + round16(bytes.size() == 0 ? 16 : bytes.size()));
    }
    // After the last block `at` may still lie below the top, when the blocks at the end were
    // erased. That room is reused only if the request ends at or below the top; the top itself is
    // never lowered here.
    if (at + need <= heap.next_block) return static_cast<std::uint32_t>(at);
    const std::uint64_t top = heap.next_block;
    // Checked before the top moves, so a refused request leaves the heap's state unchanged. The
    // throw ends the whole operation in with_shadow.
    if (top + need > kShadowModelGuest) throw std::runtime_error(kShadowHeapFull);
    heap.next_block = static_cast<std::uint32_t>(top + need);
    return static_cast<std::uint32_t>(top);
}

// Only the variable's presence counts, so an empty value switches the output on as well. It is
// looked up again at each shadow draw.
bool shadow_debug() { return std::getenv("VLR_SHADOW_DEBUG") != nullptr; }

}  // namespace

// Builds a new guest address map for each call, fills in the services and runs the operation over
// them. What lasts between calls is the heap: its blocks, and the base given to each bank. The
// result is false when anything threw on the way.
bool PcSceneRenderer::with_shadow(Bytes model, const std::function<void(PcShadowServices&)>& operation) {
    PcRaceMemory memory;
    ShadowHeap& heap = shadow_heap;
    try {
        if (model.data == nullptr && model.size != 0) Bytes::null_view();
        // Whichever car is meant, its record appears at this one address, which is why the callers
        // pass kShadowModelGuest to the routines.
        memory.map(kShadowModelGuest, model.data, static_cast<std::size_t>(model.size));
        memory.map(kShadowLightTableGuest, environment.bytes.data(), kShadowLightTableBytes);
        for (auto& [address, bytes] : heap.blocks) memory.map(address, bytes.data(), bytes.size());
        // Banks seen by earlier calls return to the same bases, so guest addresses into them that
        // a block has kept still resolve. A bank with no resources at the moment is left out.
        for (const auto& [bank, base] : heap.bank_bases) {
            if (PcPmtResources* resources = banks.resources(bank))
                memory.map(base, resources->system.data(), resources->system.size());
        }

        // The callbacks start empty and are set below. They capture this call's locals by
        // reference, so an operation must not keep them after it returns.
        PcShadowServices services{memory, device, nullptr, nullptr, nullptr, nullptr, nullptr};
        services.alloc = [&](std::uint32_t size) -> std::uint32_t {
            const std::uint32_t address = heap_place(heap, size);
            // The heap owns the bytes, and they outlive this call's map. Mapping the block at once
            // lets the running routine write to it straight after the allocation.
            std::vector<std::uint8_t>& bytes = heap.blocks[address];
            bytes.assign(size, 0);
            memory.map(address, bytes.data(), bytes.size());
            return address;
        };
        // Nothing is erased while a routine runs, so its blocks stay mapped and readable.
        // shadow_free erases them from the heap afterwards.
        services.free = [](std::uint32_t) {};
        services.bank_objects = [&](std::uint32_t bank, std::uint32_t& count, std::uint32_t& table) -> bool {
            // A bank that is not loaded yet is read and loaded on demand. Failure here answers
            // false instead of throwing, so the routine goes on and decides what a missing mesh
            // means.
            if (banks.model(bank) == nullptr) {
                std::vector<std::uint8_t> file;
                std::string error;
                bool loaded = asset_reader && asset_reader(bank, file);
                if (loaded) loaded = load_bank(bank, std::move(file), error);
                if (!loaded) {
                    last_shadow_fault = "bank " + std::to_string(bank) + ": " + error;
                    return false;
                }
            }
            PcPmtResources* resources = banks.resources(bank);
            if (resources == nullptr) return false;
            // A bank gets its base on first use and keeps it. Bases are handed out upwards in
            // whole MiB, so a bank of 1.5 MiB moves the next base up by 2 MiB.
            auto found = heap.bank_bases.find(bank);
            if (found == heap.bank_bases.end()) {
                // Bank sections stay below the shadow heap.
                const std::uint64_t base = heap.next_bank_base;
                const std::uint64_t end = base + round_up_bank(resources->system.size());
                if (end > kShadowHeapBase) throw std::runtime_error("46BA20 shadow banks would reach the heap at 7A000000");
                heap.next_bank_base = static_cast<std::uint32_t>(end);
                found = heap.bank_bases.emplace(bank, static_cast<std::uint32_t>(base)).first;
            }
            // Needed even for a bank that already has a base: if it had no resources when the call
            // began, the loop at the start passed it over.
            memory.map(found->second, resources->system.data(), resources->system.size());
            count = resources->object_count;
            // The field holds the table's offset within the section; adding the base turns it into
            // a guest address.
            table = found->second + Bytes(resources->system.data(), resources->system.size()).u32(resources->object_table_field);
            return true;
        };
        services.block_base = [&](std::uint32_t address) -> std::uint32_t {
            for (const auto& [bank, base] : heap.bank_bases) {
                const PcPmtResources* resources = banks.resources(bank);
                // The first test keeps the unsigned subtraction from wrapping. The address one
                // past the section's end no longer belongs to the bank.
                if (resources != nullptr && address >= base && address - base < resources->system.size()) return base;
            }
            return 0;
        };
        services.lock_buffer = [&](std::uint32_t buffer, std::uint32_t flags, std::uint32_t& size) -> const std::uint8_t* {
            size = device.buffer_size(buffer);
            if (size == 0) return nullptr;
            // Offset 0 with size 0 asks for the whole buffer, as in Direct3D 9, which matches the
            // size reported above.
            return static_cast<const std::uint8_t*>(device.lock(buffer, 0, 0, flags));
        };
        operation(services);
        return true;
    } catch (const std::exception& error) {
        ++shadow_faults;
        last_shadow_fault = error.what();
        return false;
    }
}

bool PcSceneRenderer::shadow_alloc(Bytes model) {
    const bool done = with_shadow(model, [](PcShadowServices& sv) { shadow_alloc_46ba20(sv, kShadowModelGuest); });
    if (done) ++shadow_models;
    return done;
}

bool PcSceneRenderer::shadow_free(Bytes model) {
    // The list words name the blocks to hand back once the game's routine
    // has run; a short model has none. The game's free clears only the
    // block words, so a list word outlives its block: it counts only while
    // the model's block word still names the block the list word is in.
    // Otherwise a second free would erase whatever block reused the place.
    std::uint32_t lists[2] = {0, 0};
    const std::uint32_t fields[2][2] = {{kShadowModelListA, kShadowModelBlockA}, {kShadowModelListB, kShadowModelBlockB}};
    for (std::size_t i = 0; i < 2; ++i) {
        // Both words are read before the game's routine runs, since it clears the block words that
        // the test below depends on.
        if (!model.fits(fields[i][0], 4) || !model.fits(fields[i][1], 4)) continue;
        const std::uint32_t list = model.u32(fields[i][0]);
        const std::uint32_t owned = model.u32(fields[i][1]);
        // For a block at 7A000000 the list word must be at 7A0000A0, 160 bytes in. Any other value
        // leaves the entry 0, and the loop below skips it.
        if (owned != 0 && list == owned + shadow_block::kSelf) lists[i] = list;
    }
    if (!with_shadow(model, [](PcShadowServices& sv) { shadow_free_46bb20(sv, kShadowModelGuest); })) return false;
    for (const std::uint32_t list : lists) {
        if (list == 0) continue;
        // The block holding the list word, and the block address it holds.
        auto holder = shadow_heap.blocks.upper_bound(list);
        if (holder == shadow_heap.blocks.begin()) continue;
        // upper_bound gives the first block that starts past the list word, so the one before it
        // is the only block that can contain it. The fits test then rules out a word lying beyond
        // that block's end.
        --holder;
        const Bytes words(holder->second.data(), holder->second.size());
        if (!words.fits(std::uint64_t{list} - holder->first, 4)) continue;
        const std::uint32_t block = words.u32(list - holder->first);
        auto found = shadow_heap.blocks.find(block);
        if (found == shadow_heap.blocks.end()) continue;
        // Its edge area goes with it, so the heap does not grow by a car's
        // edges at every race.
        const Bytes fields(found->second.data(), found->second.size());
        if (fields.fits(shadow_block::kEdges, 4)) {
            const std::uint32_t area = fields.u32(shadow_block::kEdges);
            // An area of 0 matches no block, as the heap starts at 7A000000, and erasing it does
            // nothing. The block goes last because `fields` is a view of its bytes.
            if (area != block) shadow_heap.blocks.erase(area);
        }
        shadow_heap.blocks.erase(block);
    }
    return true;
}

bool PcSceneRenderer::shadow_leaf(const PcVehicleDrawCall& call, Bytes model) {
    // With shadows off the answer is also false, but no fault is counted or noted.
    if (car_shadows != 1) return false;
    return with_shadow(model, [&](PcShadowServices& sv) {
        // The shader is made at the first shadow draw and its handle is kept for later ones; the
        // flag, not the handle, tells whether that has happened.
        if (!shadow_shader_created) {
            const std::vector<std::uint32_t> tokens = pc_shader_tokens(kShadowShaderTokens);
            shadow_vertex_shader = device.create_vertex_shader(tokens.data());
            shadow_shader_created = 1;
        }
        PcShadowFrame frame{*flush_context, *render_context->matrix_stack, frame_state.current_pass,
                            shadow_vertex_shader};
        const bool debug = shadow_debug();
        const std::uint32_t block = call.args[0];
        // Here args[0] is the block, and args[1] is the guest address of the light direction. Any
        // other routine value falls through to the darkening, which uses the block alone.
        if (call.routine == kRoutineVolume) {
            shadow_draw_422550(sv, frame, block, call.args[1]);
            ++shadow_volumes;
            if (debug) {
                const PcRaceMemory& m = sv.memory;
                // A null block or object prints as 0 instead of being read through.
                const std::uint32_t object = block ? m.u32(block + shadow_block::kObject) : 0;
                const std::uint32_t verts = object ? m.u32(block + shadow_block::kVolumeCount) : 0;
                std::fprintf(stderr, "[shadow] obj=%08x verts=%u light=(%f,%f,%f) vs=%u\n", object, verts,
                             static_cast<double>(m.f32(call.args[1])), static_cast<double>(m.f32(call.args[1] + 4)),
                             static_cast<double>(m.f32(call.args[1] + 8)), shadow_vertex_shader);
                const auto box = device.debug_stencil_box();
                std::fprintf(stderr, "[shadow] stencil nonzero=%zu box=%d,%d..%d,%d\n",
                             static_cast<std::size_t>(device.debug_stencil_nonzero()), box[0], box[1], box[2], box[3]);
            }
            return;
        }
        std::uint64_t colour_before = 0;
        if (debug) {
            const std::uint32_t texture = device.get_texture(0);
            // Reading the stage's texture took a reference, so it is dropped at once; from here
            // the handle is only printed.
            if (texture != 0) device.release(texture);
            std::fprintf(stderr, "[shadow] darken tex0=%u stencil=%zu shaded=%zu quad:", texture,
                         static_cast<std::size_t>(device.debug_stencil_nonzero()),
                         static_cast<std::size_t>(device.debug_shaded()));
            if (block != 0) {
                for (std::uint32_t v = 0; v < 6; ++v) {
                    // Six vertices of 20 bytes start at offset 32, so the last begins at 132 and
                    // ends at 152, where the tail starts. Each is printed as four floats and one
                    // word in hex.
                    const std::uint32_t at = block + shadow_block::kStrip + 20 * v;
                    std::fprintf(stderr, " (%.0f,%.0f,%.3f,%.3f %08x)", static_cast<double>(sv.memory.f32(at)),
                                 static_cast<double>(sv.memory.f32(at + 4)), static_cast<double>(sv.memory.f32(at + 8)),
                                 static_cast<double>(sv.memory.f32(at + 12)), sv.memory.u32(at + 16));
                }
            }
            std::fprintf(stderr, "\n");
            // Taken just before the darkening, so that the pair of sums printed afterwards shows
            // whether it changed the picture.
            colour_before = device.debug_colour_sum();
        }
        shadow_darken_422740(sv, frame, block);
        if (debug) {
            std::fprintf(stderr, "[shadow] colour sum %llu -> %llu\n", static_cast<unsigned long long>(colour_before),
                         static_cast<unsigned long long>(device.debug_colour_sum()));
            std::fprintf(stderr, "[shadow] after darken shaded=%zu stencil=%zu rs:",
                         static_cast<std::size_t>(device.debug_shaded()),
                         static_cast<std::size_t>(device.debug_stencil_nonzero()));
            // These are Direct3D 9 render state numbers, printed in decimal with their values in
            // hex, as they stand once the darkening has returned.
            for (std::uint32_t state : {7u, 14u, 15u, 19u, 20u, 22u, 24u, 25u, 27u, 52u, 53u, 54u, 55u, 56u, 57u, 58u,
                                        59u, 168u})
                std::fprintf(stderr, " %u=%x", state, device.get_render_state(state));
            std::fprintf(stderr, "\n");
        }
    });
}

}  // namespace velora::platform
