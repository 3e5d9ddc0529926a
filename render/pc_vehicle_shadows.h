// Stencil shadows of the cars. For each car model the game builds, once, a
// shadow model: the edges of the car's shadow mesh with the normals of the
// faces on both sides. Each frame it extrudes the edges on the silhouette
// away from the light into a volume, counts the volume's front and back
// faces in the stencil buffer, and then darkens the screen where the
// stencil is not zero.
//
// The routines work on guest memory as the game laid it out: the car
// model record mapped at 0x7F000000, the shadow blocks and their edge areas
// in a small guest heap below it, and the banks of the shadow meshes mapped
// at guest bases of their own.
#pragma once

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "d3d9/pc_d3d9_device.h"
#include "render/pc_flush.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velora::platform {

// Where the shadow routines find the car model and the light table.
inline constexpr std::uint32_t kShadowModelGuest = 0x7F000000;
inline constexpr std::uint32_t kShadowLightTableGuest = 0x899B98;
inline constexpr std::uint32_t kShadowLightTableBytes = 2400;
// The shadow heap's first block, and the first guest base of a bank mapped
// for shadows.
inline constexpr std::uint32_t kShadowHeapBase = 0x7A000000;
// What an allocation that would run into the mapped model fails with.
inline constexpr char kShadowHeapFull[] = "46BA20 shadow heap would reach the model at 7F000000";
inline constexpr std::uint32_t kShadowBankBase = 0x60000000;

// Car model record fields.
inline constexpr std::uint32_t kShadowModelLayout = 0x11;       // u8 layout index, 0 to 29
inline constexpr std::uint32_t kShadowModelListA = 0x2B8;       // address of block A's list word
inline constexpr std::uint32_t kShadowModelBlockA = 0x2BC;      // block A
inline constexpr std::uint32_t kShadowModelListB = 0x2C0;
inline constexpr std::uint32_t kShadowModelBlockB = 0x2C4;

// Shadow block (168 bytes).
namespace shadow_block {
inline constexpr std::uint32_t kSize = 168;
inline constexpr std::uint32_t kPhase = 4;
inline constexpr std::uint32_t kPeriod = 8;
inline constexpr std::uint32_t kEdges = 12;
inline constexpr std::uint32_t kVolume = 16;
inline constexpr std::uint32_t kRanges = 20;
inline constexpr std::uint32_t kVolumeCount = 24;
inline constexpr std::uint32_t kObject = 28;
inline constexpr std::uint32_t kStrip = 32;  // six 20-byte screen vertices
inline constexpr std::uint32_t kTail = 152;
inline constexpr std::uint32_t kSelf = 160;
inline constexpr std::uint32_t kSelfNext = 164;
}  // namespace shadow_block

// Edge record (36 bytes): two vertex offsets (in floats of the locked
// vertex buffer), the normals of the two faces, the second-face flag.
namespace shadow_edge {
inline constexpr std::uint32_t kSize = 36;
inline constexpr std::uint32_t kFirst = 0;
inline constexpr std::uint32_t kSecond = 4;
inline constexpr std::uint32_t kNormalA = 8;
inline constexpr std::uint32_t kNormalB = 20;
inline constexpr std::uint32_t kTwoFaces = 32;
}  // namespace shadow_edge

// What the shadow routines reach outside guest memory. `alloc` answers
// the guest address of a zeroed block of the given size; `bank_objects`
// maps a bank for shadows and answers its object count and the guest
// address of its object table; `block_base` answers the guest base of the
// mapped bank holding an address (0 when none); `lock_buffer` answers the
// bytes of a device buffer and their number (null when it cannot).
struct PcShadowServices {
    PcRaceMemory& memory;
    PcD3D9Device& device;
    std::function<std::uint32_t(std::uint32_t size)> alloc;
    std::function<void(std::uint32_t address)> free;
    std::function<bool(std::uint32_t bank, std::uint32_t& object_count, std::uint32_t& object_table)> bank_objects;
    std::function<std::uint32_t(std::uint32_t address)> block_base;
    std::function<const std::uint8_t*(std::uint32_t buffer, std::uint32_t flags, std::uint32_t& size)> lock_buffer;
    float horizontal_scale = 1.0f;
    float vertical_scale = 1.0f;
};

// The renderer's side of a shadow draw: the state layer, the matrix stack
// whose current matrix places the car, the frame's pass, the shadow vertex
// shader, and the textures of stages 0 to 3 kept while the shadow draws.
struct PcShadowFrame {
    PcFlushContext& flush;
    driving::PcMatrixStack& stack;
    std::uint32_t pass = 0;
    std::uint32_t vertex_shader = 0;
    std::array<std::uint32_t, 4> saved_textures{};
};

// The lookup that finds the earlier edge an edge closes: keyed by the
// positions (bit for bit) of an edge's first and second vertex, it keeps
// the first edge of the batch with those positions, so a batch's edges are
// matched in time linear in their number instead of by a scan of all the
// earlier ones. Cleared at the start of each batch.
class PcShadowEdgeIndex {
public:
    struct Key {
        std::array<std::uint32_t, 6> bits{};
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    void clear();
    // Room for `edges` keys without growing.
    void reserve(std::size_t edges);
    // The first edge noted under the key, or -1.
    std::int64_t find(const Key& key) const;
    // Notes `edge` under the key unless an earlier edge holds it.
    void note(const Key& key, std::uint32_t edge);

private:
    // Open addressing over a power-of-two table, at most half full. A slot
    // is taken when its generation is the table's: clearing starts a new
    // generation instead of touching every slot.
    struct Slot {
        Key key;
        std::uint32_t edge = 0;
        std::uint32_t generation = 0;
    };
    bool taken(const Slot& slot) const { return slot.generation == generation_; }
    std::size_t slot_of(const Key& key) const;
    void grow(std::size_t capacity);

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    std::uint32_t generation_ = 1;
};

// 0x46BA20: allocates and builds the shadow blocks of car model `model`
// (a guest address) for the shadow meshes its layout names.
void shadow_alloc_46ba20(PcShadowServices& services, std::uint32_t model);
// 0x46BB20: hands the shadow blocks of the car model back.
void shadow_free_46bb20(PcShadowServices& services, std::uint32_t model);
// 0x420E50: builds shadow block `block` from the mesh of resource id
// `resource`; 0 when built, 1 when there is no mesh, 0x8876017C when the
// edge area could not be had.
std::uint32_t shadow_build_420e50(PcShadowServices& services, std::uint32_t resource, std::uint32_t block,
                                  std::uint32_t argument);
// 0x4211F0: fills the block's edge list and batch ranges.
void shadow_edges_4211f0(PcShadowServices& services, std::uint32_t block);
// 0x421680: adds the edge (first, second) of a face with normal `normal`
// to the edge list at `edge_list`, whose batch began at edge `first` and
// holds `count` edges; answers the new count. `vertices` are the locked
// vertex bytes the two vertex offsets (in floats) point into; `index`
// holds the batch's edges noted so far.
std::uint32_t add_edge_421680(PcRaceMemory& memory, std::uint32_t count, std::uint32_t first,
                              std::uint32_t edge_list, driving::Bytes vertices, std::uint32_t first_vertex,
                              std::uint32_t second_vertex, const float normal[3], PcShadowEdgeIndex& index);
// 0x421740: writes the volume of the edges on the silhouette for a light
// along `light` (in the model's space).
void shadow_silhouette_421740(PcShadowServices& services, std::uint32_t block, const float light[3]);
// 0x422550: casts the block's volume into the stencil buffer for the light
// direction at guest address `light`.
void shadow_draw_422550(PcShadowServices& services, PcShadowFrame& frame, std::uint32_t block, std::uint32_t light);
// 0x422740: darkens the screen where the stencil is set.
void shadow_darken_422740(PcShadowServices& services, PcShadowFrame& frame, std::uint32_t block);
// Sets the textures kept in the frame back on stages 0 to 3 and drops the
// references their saving took.
void restore_textures(PcShadowFrame& frame, PcD3D9Device& device);

}  // namespace velora::platform
