// The frontend's answers to what its staged object loader and its bulk
// loader ask of the game: loader assets by (id, kind), the morph table of
// Media/morph_var.dat, the shared sprite and sound parts, the relocated
// races pack, the four request-course tables and the category blobs. Assets
// come from the installation, else from the attached loader asset pack; the
// counters here tell the loader when it is done.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "install/category_files.h"
#include "runtime/exe_view.h"
#include "runtime/frontend_loader.h"

namespace velora::platform {

struct NativeRuntimeContext;
struct NativeEventFunction36State;

inline constexpr std::uint32_t kMorphEntryCount = 1024;
inline constexpr std::uint32_t kMorphEntryBytes = 12;
inline constexpr std::uint64_t kMorphFileLimit = 0x100000;
inline constexpr std::uint32_t kSpriteBlockBytes = 0x5800;
inline constexpr std::uint32_t kCategoryBlobCount = 64;
// The guest slots of the category blobs, 16 bytes each; the first four are
// the request-course tables.
inline constexpr std::uint32_t kCategoryBlobSlots = 0x84B3C0;
inline constexpr std::uint32_t kCategoryBlobId = 0x20000;

using MorphTable = std::array<std::uint8_t, kMorphEntryCount * kMorphEntryBytes>;

// The loader words of the frontend state.
struct NativeFrontendLoaderState {
    // Resource requests (0x448AD0): entries for ids 186 and 187.
    std::uint32_t last_id = 0;
    std::uint32_t last_kind = 0;
    std::array<driving::PcRuntimeResourceEntry448ad0, 2> resources{};
    std::uint32_t requests = 0;
    std::uint32_t loaded = 0;
    std::uint32_t loaded_bytes = 0;
    std::uint8_t busy = 0;  // loaded differs from requests

    // The shared parts (types 44, 51 and 72 of kind 8) and the morph request {68, 9}.
    std::uint32_t part_type = 0;
    std::uint32_t part_kind = 0;
    std::array<std::uint8_t, 3> part_loaded{};
    std::uint32_t parts_loaded = 0;
    std::uint32_t part_bytes = 0;
    std::uint8_t parts_pending = 0;
    std::uint8_t morph_asked = 0;
    std::uint8_t morph_waiting = 0;
    std::uint8_t morph_loaded = 0;
    std::uint32_t morph_size = 0;

    // The table that stands for the game's morph table at guest 0x89BDB8:
    // 1,024 entries {u32 first value, u32 data words, u32 first data word
    // counted from the file start}; and the file's words as floats.
    MorphTable morph_table{};
    std::uint8_t morph_table_loaded = 0;
    std::vector<float> morph_values;

    // The sprite records of asset (0x10000, 0).
    std::array<std::uint8_t, kSpriteBlockBytes> sprite_block{};
    std::uint32_t sprite_size = 0;

    // The bulk loader of the category files.
    driving::PcFrontendBulkLoaderState4e8620 bulk{};
    std::array<std::uint8_t, 4> course_table_built{};
    // Bit 0: the licence progress tables are built from the course tables.
    std::uint8_t course_tables_byte = 0;
    driving::PcRelocCategoryBlobR077 blob{};
    std::uint32_t blob_number = 0;
    std::uint32_t more_to_load = 1;
    std::uint32_t blobs_loaded = 0;
    std::uint64_t blob_bytes = 0;
    std::uint32_t bulk_missing = 0;

    // Calls by routine; 0x429920 is counted apart for the morph request.
    std::map<std::uint32_t, std::uint32_t> calls;
    std::uint32_t morph_unloads = 0;
};

// The context's races pack as the game sees it relocated to guest
// 0x30000000, with the two race flags the relocation clears.
struct NativeRacesRelocation {
    std::uint32_t stage = 0;  // 1 once asked for, 3 once relocated
    std::uint8_t race_chosen = 0;
    std::uint8_t race_requested = 0;
    std::vector<std::uint8_t> relocated;
    PcAddressView view;  // the relocated races, then the executable image
    std::uint8_t view_ready = 0;
    std::uint32_t base[2] = {};
};

// Routine 0x448AD0: a request for loader asset (id, kind); ids 186 and 187
// are served. The asset record found, or null; any other routine gives
// `state` back unchanged.
const void* native_loader_request(void* state, unsigned routine, unsigned id, unsigned kind);

// The game routines of the shared loader and of loader stages 6 to 11.
unsigned native_shared_loader_call(NativeEventFunction36State& state, unsigned routine, const unsigned* args,
                                   unsigned long count);

// The bulk loader's call service (user data: the frontend state).
std::uint32_t native_frontend_bulk_call(void* state, std::uint32_t routine, const std::uint32_t* args,
                                        std::uint32_t count);

// The loader routines the frame bridge hands over: 1 when answered, with the
// routine's result in `out`; 0 when the routine is not one of them.
unsigned native_frontend_loader_call(NativeRuntimeContext& context, unsigned routine, unsigned& out);

// Category blob n (-4 to 59, signed) opened from loader asset 0x20004 + n;
// the service keeps the bytes of the last blob it opened (a blob it opened
// before is invalid after the next call) and must not outlive `state`.
using NativeCategoryBlobService = std::function<bool(unsigned n, driving::PcRelocCategoryBlobR077& blob)>;
NativeCategoryBlobService native_category_blob_service(NativeEventFunction36State& state);

// The walk of Media/morph_var.dat into a cleared table. Throws
// std::out_of_range "40ED70: morph_var.dat truncated" or "40ED70: morph
// entry outside 89BDB8"; the table is left cleared then.
void morph_table_fill_40ed70(const std::uint8_t* data, std::uint64_t size, MorphTable& table);

// Routine 0x40ED70: loads the morph table from the installation; a missing
// file leaves it empty.
void morph_table_load_40ed70(NativeEventFunction36State& state);

}  // namespace velora::platform
