// PMT model banks: the game's model files as the renderer keeps them, and
// their loading into the device, at once or a step at a time within a
// per-frame budget.
//
// A bank keeps the game's own layout: its system section stays a byte
// image in which loading overwrites some words with device handles, exactly
// where the game overwrote pointers with its device objects. Every position
// inside it is a byte offset from its start and every access goes through a
// bounds-checked byte view.
#pragma once

#include "bridge/bytes.h"
#include "d3d9/pc_d3d9_device.h"
#include "render/embedded_shader_data.h"
#include "render/pc_flush.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velora::platform {

// Record sizes and field offsets of the PMT format. Offsets of the
// object's tables are byte offsets from the start of the system section.
namespace pmt_records {

inline constexpr std::uint32_t kFileHeader = 16;   // then the system section
inline constexpr std::uint32_t kSystemHeader = 24; // then the object table
inline constexpr std::uint32_t kSystemObjectCount = 4;
inline constexpr std::uint32_t kSystemTextureCount = 8;
inline constexpr std::uint32_t kSystemObjectTable = 20;

// PmtObject, 60 bytes.
namespace object {
inline constexpr std::uint32_t kSize = 60;
inline constexpr std::uint32_t kIndexBuffers = 4;
inline constexpr std::uint32_t kVertexBuffers = 8;
inline constexpr std::uint32_t kShaderBindings = 12;
inline constexpr std::uint32_t kMatrices = 16;
inline constexpr std::uint32_t kInfo = 24;
inline constexpr std::uint32_t kNodes = 28;
inline constexpr std::uint32_t kMeshes = 32;
inline constexpr std::uint32_t kBatches = 36;
inline constexpr std::uint32_t kDrawCalls = 40;
inline constexpr std::uint32_t kIndexRanges = 44;
inline constexpr std::uint32_t kParts = 48;
inline constexpr std::uint32_t kMaterials = 52;
inline constexpr std::uint32_t kColourMaterials = 56;
}  // namespace object

// PmtObjectInfo: only these words are read.
namespace info {
inline constexpr std::uint32_t kPartCount = 36;
inline constexpr std::uint32_t kMaterialCount = 44;
inline constexpr std::uint32_t kColourMaterialCount = 48;
}  // namespace info

// PmtNode, 56 bytes.
namespace node {
inline constexpr std::uint32_t kSize = 56;
inline constexpr std::uint32_t kFlags = 0;
inline constexpr std::uint32_t kCentre = 4;
inline constexpr std::uint32_t kRadius = 16;
inline constexpr std::uint32_t kDetailBias = 20;
inline constexpr std::uint32_t kMorphEntry = 24;
inline constexpr std::uint32_t kMatrix = 28;
inline constexpr std::uint32_t kChild = 32;
inline constexpr std::uint32_t kSibling = 36;
inline constexpr std::uint32_t kMeshes = 40;  // four i32, detail levels 0 to 3

inline constexpr std::uint32_t kOpaque = 0x1;
inline constexpr std::uint32_t kTranslucent = 0x2;
inline constexpr std::uint32_t kDetailSelect = 0x10;
inline constexpr std::uint32_t kMorph = 0x20;
inline constexpr std::uint32_t kDetailSeven = 0x40;
inline constexpr std::uint32_t kPerPrimitive = 0x200;
inline constexpr std::uint32_t kBillboard = 0x800;
}  // namespace node

inline constexpr std::uint32_t kMeshSize = 8;           // first batch, batch count
inline constexpr std::uint32_t kBatchSize = 20;         // part, first 0, first 1, count 0, count 1
inline constexpr std::uint32_t kDrawCallSize = 32;      // base vertex, material, index range
inline constexpr std::uint32_t kIndexRangeSize = 16;    // type, start index, primitive count
inline constexpr std::uint32_t kShaderBindingSize = 24; // vertex shader, declaration, kind
inline constexpr std::uint32_t kColourMaterialSize = 72;
inline constexpr std::uint32_t kColourMaterialWord = 12;  // the word 0x4056D0 overrides
inline constexpr std::uint32_t kTextureRecordSize = 20;   // +4 DDS offset, +16 payload size
inline constexpr std::uint32_t kDdsHeaderBytes = 128;
inline constexpr std::uint32_t kDdsCaps2 = 112;

// PmtPart, 44 bytes.
namespace part {
inline constexpr std::uint32_t kSize = 44;
inline constexpr std::uint32_t kStreamCount = 0;
inline constexpr std::uint32_t kIndexLength = 24;
inline constexpr std::uint32_t kVertexLength = 28;
inline constexpr std::uint32_t kFvf = 32;
inline constexpr std::uint32_t kStride = 36;
inline constexpr std::uint32_t kGroupType = 40;
}  // namespace part

// PmtMaterial, 88 bytes, with three 20-byte PmtLayer records.
namespace material {
inline constexpr std::uint32_t kSize = 88;
inline constexpr std::uint32_t kColourMaterial = 0;
inline constexpr std::uint32_t kStateFlags = 4;
inline constexpr std::uint32_t kLayers[3] = {8, 28, 48};
inline constexpr std::uint32_t kLayerSize = 20;
inline constexpr std::uint32_t kLayerTexture = 16;
}  // namespace material

}  // namespace pmt_records

// One loaded bank as the object walk sees it.
struct PcModelBank {
    std::uint32_t number = 0;
    driving::Bytes bytes;  // the bank's system bytes
    std::uint32_t object_count = 0;
};

// Where a step-wise load stands.
struct PcPmtLoadCursor {
    std::uint32_t objects_done = 0;
    std::uint32_t base = 0;  // 24 while loading objects, then T + 4 + 4n
    std::uint32_t textures_done = 0;
    std::uint32_t next_texture = 0;
};

// A steady clock in nanoseconds; tests install their own. Without one, the
// host's fixed clock (VLR_HOST_FIXEDCLOCK) makes every reading one
// millisecond after the last, so a bank step's budget holds the same number
// of steps however loaded the machine is, and two runs load their banks on
// the same frames.
struct PcSteadyClock {
    std::uint64_t (*now)(void* user) = nullptr;  // null: the host's steady clock
    void* user = nullptr;
    mutable std::uint64_t fixed_ns = 0;
    std::uint64_t nanoseconds() const;
};

// The model banks the scene renderer holds, and their loading.
class PcModelBanks {
public:
    // One loaded file. Its resources point into its own file bytes, so a
    // Bank never moves once made: it is always held through a unique_ptr.
    struct Bank {
        std::vector<std::uint8_t> file;
        PcPmtResources resources;
        PcModelBank model;
    };
    struct PendingBank {
        std::uint32_t number = 0;
        std::unique_ptr<Bank> bank;
        PcPmtLoadCursor cursor;
        bool textures_phase = false;
    };
    struct DeferredSwap {
        std::uint32_t resource = 0;
        std::uint32_t texture = 0;
    };

    PcModelBanks(PcD3D9Device& device, PcShaderCache& shader_cache, PcShaderGlobals& shader_globals);
    PcModelBanks(const PcModelBanks&) = delete;
    PcModelBanks& operator=(const PcModelBanks&) = delete;
    // Releases the texture every deferred swap still holds, once each.
    ~PcModelBanks();

    std::unique_ptr<Bank> open_bank(std::vector<std::uint8_t>&& file, std::string& error);
    bool queue_bank(std::uint32_t number, std::vector<std::uint8_t>&& file, std::string& error);
    bool bank_queued(std::uint32_t number) const;
    bool step_bank(PendingBank& pending);
    void step_banks(double budget_ms);
    void install_bank(std::uint32_t number, std::unique_ptr<Bank> bank);
    bool load_bank(std::uint32_t number, std::vector<std::uint8_t>&& file, std::string& error);

    std::uint32_t texture_swap_406630(std::uint32_t resource, std::uint32_t texture);
    std::uint32_t object_shaders_4103f0(std::uint32_t resource, std::uint32_t kind);
    std::uint32_t object_group_type_4066d0(std::uint32_t resource, std::uint32_t value);
    std::uint32_t object_mesh_flags_406730(std::uint32_t resource, std::uint32_t and_mask, std::uint32_t or_bits);

    // The installed bank of exactly that number, or null.
    const PcModelBank* model(std::uint32_t number) const;
    PcPmtResources* resources(std::uint32_t number);
    // Lookups in the shape the render and flush contexts take.
    static const PcModelBank* model_lookup(void* banks, std::uint32_t number);
    static PcPmtResources* resources_lookup(void* banks, std::uint32_t number);

    PcD3D9Device& device;
    PcShaderCache& shader_cache;
    PcShaderGlobals& shader_globals;
    PcSteadyClock clock;

    std::map<std::uint32_t, std::unique_ptr<Bank>> installed;
    std::map<std::uint32_t, PcPmtResources*> resources_index;
    std::vector<PendingBank> pending;
    std::vector<DeferredSwap> deferred_swaps;
    std::uint32_t swaps_applied = 0;
    std::uint32_t swaps_refused = 0;
    std::uint32_t swaps_deferred = 0;
    std::uint32_t loader_failures = 0;
    std::string last_loader_error;
};

// The steps over one bank's resources.
void pmt_objects_begin_42e490(PcPmtResources& resources, PcPmtLoadCursor& cursor);
bool pmt_objects_step_42e4f0(PcPmtResources& resources, PcPmtLoadCursor& cursor, PcD3D9Device& device,
                             PcShaderCache& shader_cache, const PcShaderGlobals& shader_globals);
void pmt_textures_begin_42e850(PcPmtResources& resources, PcPmtLoadCursor& cursor);
bool pmt_textures_step_42e8c0(PcPmtResources& resources, PcPmtLoadCursor& cursor, PcD3D9Device& device);
std::uint32_t pmt_object_shaders_4103f0(PcPmtResources& resources, std::uint32_t object, std::uint32_t kind,
                                        PcD3D9Device& device, PcShaderCache& shader_cache,
                                        const PcShaderGlobals& shader_globals);
std::uint32_t pmt_object_group_type_4066d0(PcPmtResources& resources, std::uint32_t object, std::uint32_t value);
std::uint32_t pmt_object_mesh_flags_406730(PcPmtResources& resources, std::uint32_t object, std::uint32_t and_mask,
                                           std::uint32_t or_bits);

}  // namespace velora::platform
