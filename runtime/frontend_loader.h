// The staged load of the frontend owner object: the stage word at owner +0
// moves 3 -> 4 -> 5 -> 6 -> 7 -> 8 -> 12 -> 13 -> 14, one step per call while
// the step's work is ready. Every game routine a stage needs is reached
// through a call service of the caller.
#pragma once

#include <array>
#include <cstdint>

#include "bridge/bytes.h"

namespace velora::driving {

// native_loader_request sets state to 7 itself as soon as it finds the asset; when it finds none,
// the entry keeps what runtime_resource_request_448ad0 put there.
struct PcRuntimeResourceEntry448ad0 {
    std::uint32_t busy = 0;   // 1 = busy
    std::uint32_t state = 7;  // 7 = free
    std::uint32_t value = 0;
};

// The caller owns this word and must keep it between calls, because the shared loader gets its
// position only through this reference.
struct PcRuntimeSharedLoaderState49e580 {
    std::uint32_t step = 0;  // 0 to 6
};

// Group and item words: 2 or less = still to load, 3 = loaded.
struct PcFrontendBulkLoaderState4e8620 {
    // The 4 groups and 60 items make 64 words, the same number as kCategoryBlobCount in the
    // services. reset_bulk_loader zeroes the struct, which puts each group and item back to still
    // to load.
    std::array<std::uint32_t, 4> groups{};
    std::array<std::uint32_t, 60> items{};
    std::array<std::uint32_t, 2> further{};
    std::array<std::uint32_t, 4> results{};
};

struct PcRuntimeTopLoaderStage12StateR112 {
    std::uint8_t release_pending = 0;
    std::uint8_t skip_build = 0;
    std::uint32_t release_handle = 0;
    std::int32_t start_word = -1;
    std::uint8_t start_flags = 0;
    float first = 0.0f;
    float second = 0.0f;
    std::uint8_t flag = 0;
};

using PcLoaderCall = std::uint32_t (*)(void* user, std::uint32_t routine, const std::uint32_t* args,
                                       std::uint32_t count);

struct PcRuntimeLoaderServices48bf20 {
    void* user = nullptr;
    void (*request)(void* user, std::uint32_t routine, std::uint32_t resource, std::uint32_t kind) = nullptr;
};

struct PcRuntimeSharedLoaderServices49e580 {
    void* user = nullptr;
    PcLoaderCall call = nullptr;
};

struct PcRuntimeTopLoaderServicesR110 {
    void* user = nullptr;
    PcLoaderCall call = nullptr;
};

struct PcFrontendBulkLoaderServicesR111 {
    // native_shared_loader_call fills this with the frontend state and native_frontend_bulk_call,
    // which casts the pointer straight back to NativeEventFunction36State.
    void* user = nullptr;
    PcLoaderCall call = nullptr;
};

struct PcRuntimeTopLoaderStage12ServicesR112 {
    void* user = nullptr;
    PcLoaderCall global_call = nullptr;
    // Carries a view of the object and an offset into it besides the argument words; global_call
    // has only the words.
    std::uint32_t (*this_call)(void* user, std::uint32_t routine, Bytes object, unsigned long offset,
                               const std::uint32_t* args, std::uint32_t count) = nullptr;
    std::uint8_t (*handle_virtual)(void* user, std::uint32_t handle, std::uint32_t slot) = nullptr;
};

bool object_runtime_loader_stage3_4455df(Bytes owner, Bytes loader, const PcRuntimeLoaderServices48bf20& services);
bool object_runtime_loader_stage4_4455f2(Bytes owner, std::uint32_t busy);
bool runtime_shared_loader_49e580(PcRuntimeSharedLoaderState49e580& state,
                                  const PcRuntimeSharedLoaderServices49e580& services);
bool object_runtime_loader_stages6_to11_445627(Bytes owner, const PcRuntimeTopLoaderServicesR110& services);
bool object_runtime_loader_stage12_4456ea(Bytes owner, PcRuntimeTopLoaderStage12StateR112& record,
                                          const PcRuntimeTopLoaderStage12ServicesR112& services);
void runtime_loader_begin_48bf20(Bytes loader, const PcRuntimeLoaderServices48bf20& services);
// The services pass the loader's busy byte as out. A false result makes native_loader_request
// answer null before it looks for the asset.
bool runtime_resource_request_448ad0(PcRuntimeResourceEntry448ad0& entry, unsigned resource, std::uint32_t value,
                                     std::uint8_t& out);
bool runtime_resource_ready_448980(std::uint32_t busy);
void frontend_bulk_loader_initialize_4e85e0(PcFrontendBulkLoaderState4e8620& state);
// The result goes back as 1 or 0 through routine 0x4E8620, and reset_bulk_loader prepares the
// state for a new load.
bool frontend_bulk_loader_4e8620(PcFrontendBulkLoaderState4e8620& state,
                                 const PcFrontendBulkLoaderServicesR111& services);

}  // namespace velora::driving
