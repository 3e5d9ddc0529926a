// Model banks and START resources: which banks a race may make resident,
// their bytes from the installation, the renderer's loading, and the game
// routines that ask for banks, their objects and their readiness.
#include <algorithm>
#include <functional>

#include "install/retail_asset_store.h"
#include "race/race_end.h"
#include "race/sprite_2d_runtime.h"
#include "race_area/race_area_leaves.h"
#include "race_area/race_area_service.h"
#include "render/pc_scene_renderer.h"
#include "runtime/native_runtime_context.h"
#include "runtime/scene_owner_tables.h"
#include "runtime/start_owned_call.h"

namespace velora::platform {

namespace race_area {

namespace {

// Highest bank number with a path; range tests include it, so 547 is the first number refused.
constexpr u32 kLastBank = kLastResourceId;  // 546

// The banks the course declares: the scene owner's requests and its model
// resource list.
bool declared(const NativeRuntimeContext& context, u32 bank) {
    const NativeSceneResourceRequests& r = context.start.scene_owner.requests;
    // The count is clamped to the array's capacity, so an oversized count can't carry the search
    // past the end of ids.
    const u32 count = std::min<u32>(r.count, kSceneResourceRequests);
    if (std::find(r.ids.begin(), r.ids.begin() + count, bank) != r.ids.begin() + count) return true;
    const std::vector<u32>& list = context.scene_world.model_resources;
    return std::find(list.begin(), list.end(), bank) != list.end();
}

// Fetches a bank's resources through the flush context's callback. A missing context or callback
// throws std::bad_function_call; a null result is passed back, and callers test for it.
PcPmtResources* lookup(PcSceneRenderer& renderer, u32 bank) {
    if (!renderer.flush_context || renderer.flush_context->bank_resources == nullptr) throw std::bad_function_call();
    return renderer.flush_context->bank_resources(renderer.flush_context->bank_resources_user, bank);
}

}  // namespace

// A number above the last bank gives an empty string and never reaches the path lookup; bank_bytes
// and the 0x448AD0 request both treat an empty path as no file.
std::string Service::resource_path(u32 bank) { return bank <= kLastBank ? resource_path_633558(bank) : std::string(); }

// Answers permission, not load state: 1 means the bank may be used, even if nothing has been read
// yet. A release outranks the course's own declaration, so a declared bank stays at 0 until
// 0x448AD0 erases the release.
u32 Service::resident(u32 bank) {
    if (runtime->released_banks.count(bank) != 0) return 0;
    return declared(*context, bank) || runtime->requested_banks.count(bank) != 0 ? 1 : 0;
}

// The renderer's own byte source is tried first and the installation second. A bank above the
// limit can come only from the renderer, and its failure leaves error as that source set it.
bool Service::bank_bytes(u32 bank, std::vector<std::uint8_t>& bytes, std::string& error) {
    if (renderer != nullptr && renderer->bank_bytes && renderer->bank_bytes(bank, bytes, error)) return true;
    if (bank > kLastBank) return false;
    const std::string path = resource_path(bank);
    if (path.empty()) {
        error = "no file";
        return false;
    }
    RetailAssetStore* store = scene_retail_store(*context);
    if (store == nullptr) {
        error = "no retail store";
        return false;
    }
    const std::vector<std::uint8_t>* file = retail_asset_guest_path(*store, path, true, error);
    if (file == nullptr) return false;
    // A copy, because callers move the bytes on into the renderer while the store keeps its file.
    bytes = *file;
    return true;
}

bool Service::ensure_bank(u32 bank) {
    if (renderer == nullptr) return false;
    // Tested before permission: a released bank that the renderer still holds continues to answer
    // true, and only a new load can be refused.
    if (renderer->banks.resources(bank) != nullptr) return true;
    // The same rule as resident(); the two must change together, or the game would be told a bank
    // is ready that cannot be loaded.
    const bool allowed =
        runtime->released_banks.count(bank) == 0 && (declared(*context, bank) || runtime->requested_banks.count(bank) != 0);
    if (!allowed) {
        ++runtime->skipped_banks;
        ++runtime->not_resident[bank];
        return false;
    }
    std::string error;
    std::vector<std::uint8_t> bytes;
    // A queued bank skips the read and goes to load_bank with empty bytes, since queue_bank has
    // already handed its bytes over.
    if (renderer->bank_queued(bank) || bank_bytes(bank, bytes, error)) {
        if (renderer->load_bank(bank, std::move(bytes), error)) {
            runtime->loaded_banks.insert(bank);
            return true;
        }
    }
    // Reached by a failed read and by a failed load alike. The first failure also records frame
    // and address in one 64-bit word, frame in the upper half: frame 5 gives 0x0000000500448810.
    ++runtime->bank_failures;
    runtime->last_error = "bank " + hex(bank) + ": " + error;
    // Counted as a refusal of the object count, never latched.
    if (runtime->missing[0x448810]++ == 0) runtime->missing_first.push_back(std::uint64_t{runtime->frame} << 32 | 0x448810);
    return false;
}

// Reads a bank ahead of its first use. A failed read is dropped without being counted, because
// ensure_bank reads again when the bank is needed and does the counting there.
void Service::queue_bank(u32 bank) {
    if (renderer == nullptr || renderer->banks.resources(bank) != nullptr || renderer->bank_queued(bank)) return;
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (bank_bytes(bank, bytes, error)) renderer->queue_bank(bank, std::move(bytes), error);
}

// Steps a request-and-wait machine kept in guest memory: state 0 asks for the enabled banks, state
// 1 polls them, anything above 1 is done. The requesting call returns 0, so a start from state 0
// needs at least two calls.
u32 Service::resources_481590() {
    PcRaceMemory& m = runtime->memory;
    constexpr u32 kState = 0x7F9548, kEnables = 0x7F9510, kBanks = 0x64F090;
    const std::int32_t state = m.i32(kState);
    if (state > 1) return 1;
    if (state == 0) {
        for (u32 i = 0; i < 14; ++i) {
            // Only the exact value 1 enables an entry; the poll below uses the same test, so it
            // waits for just the banks that were requested.
            if (m.u32(kEnables + 4 * i) != 1) continue;
            PcRaceCall request;
            request.address = 0x448AD0;
            request.count = 2;
            request.args[0] = m.u32(kBanks + 4 * i);
            request.args[1] = 7;
            (*this)(request);
        }
        // Moves on whether or not each request succeeded; a bank whose request failed and that the
        // course does not declare holds the machine in state 1.
        m.put32(kState, 1);
        return 0;
    }
    if (state == 1) {
        // Starts true, so with no entry enabled the second call finishes at once.
        bool all = true;
        for (u32 i = 0; i < 14; ++i) {
            if (m.u32(kEnables + 4 * i) != 1) continue;
            PcRaceCall test;
            test.address = 0x448960;
            test.count = 1;
            test.args[0] = m.u32(kBanks + 4 * i);
            if ((*this)(test) == 0) all = false;
        }
        if (!all) return 0;
        m.put32(kState, 2);
        return 1;
    }
    return 0;
}

// Returns whether the address belongs to this group, and puts the game's result in eax. False
// leaves the call to the caller.
bool Service::bank_call(const PcRaceCall& call, u32& eax) {
    const u32 x86 = call.address;
    const u32 a0 = call.args[0];
    const u32 a1 = call.args[1];
    eax = 0;
    switch (x86) {
    // The key holds the bank in its upper half and the object in its lower half: 0x021F0003 is
    // object 3 of bank 543. The key 0xFFFFFFFF names no object and gives 0.
    case 0x406780: {
        if (a0 == 0xFFFFFFFF) {
            routed(x86);
            return true;
        }
        // missing_value must not return here, as the code below dereferences renderer.
        if (renderer == nullptr) missing_value(x86, "no renderer (bank objects)");
        if (!ensure_bank(a0 >> 16)) {
            routed(x86);
            return true;
        }
        PcPmtResources* r = lookup(*renderer, a0 >> 16);
        routed(x86);
        // A null bank or an object number at or past the count leaves eax at 0.
        if (r != nullptr && (a0 & 0xFFFF) < r->object_count) {
            const driving::Bytes system(r->system.data(), r->system.size());
            eax = race_mesh_count_in(system, system.u32(r->object_table_field), r->object_count, a0, a1);
        }
        return true;
    }
    case 0x4103F0:
        if (renderer == nullptr) {
            count_missing(x86, "no renderer (bank objects)");
            return true;
        }
        // 0x2230000 is bank 547 shifted up by 16, one past the last bank, so only keys of banks 0
        // to 546 start a load. A failed load does not stop the renderer from being asked.
        if (a0 < 0x2230000) ensure_bank(a0 >> 16);
        routed(x86);
        eax = renderer->object_shaders_4103f0(a0, a1);
        return true;
    case 0x448810: {
        if (renderer == nullptr) missing_value(x86, "no renderer (bank object count)");
        routed(x86);
        if (ensure_bank(a0)) {
            const PcPmtResources* r = lookup(*renderer, a0);
            eax = r != nullptr ? r->object_count : 0;
        }
        return true;
    }
    case 0x448820:
    case 0x448960:
        routed(x86);
        eax = resident(a0);
        return true;
    // Reports ready whatever is still loading, so a caller polling this address does not wait.
    case 0x448980:
        routed(x86);
        eax = 1;
        return true;
    case 0x448990:
        routed(x86);
        // Moving the number between the two sets keeps them disjoint. Nothing is unloaded from the
        // renderer here.
        if (a0 <= kLastBank) {
            runtime->released_banks.insert(a0);
            runtime->requested_banks.erase(a0);
        }
        return true;
    case 0x448AD0: {
        routed(x86);
        if (a0 > kLastBank) return true;
        const std::string path = resource_path(a0);
        RetailAssetStore* store = scene_retail_store(*context);
        std::string error;
        // The file must be readable before permission is granted; otherwise both sets stay as they
        // were and the refusal is counted.
        if (!path.empty() && store != nullptr && retail_asset_guest_path(*store, path, true, error) != nullptr) {
            runtime->requested_banks.insert(a0);
            runtime->released_banks.erase(a0);
            queue_bank(a0);
        } else {
            count_missing(x86, "resource " + hex(a0) + " path " + path + " unreadable");
        }
        return true;
    }
    case 0x429920:
    case 0x42DEB0:
        routed(x86);
        if (a0 < 32 && native_sprite2d_xst_path(a0).has_value()) {
            runtime->start_resources_owned = true;
            return true;
        }
        // Numbers 32 to 74 are bound only for 0x429920; 0x42DEB0 merely marks the resources as
        // owned. The number 60 used by the stage machine falls in this range.
        if (a0 >= 32 && a0 < 75) {
            std::string error;
            if (x86 == 0x429920 && !native_sprani_bind_bank(*context, a0, &error)) missing_value(x86, error);
            runtime->start_resources_owned = true;
            return true;
        }
        missing_value(x86, "resource " + hex(a0));
    case 0x4299A0:
    case 0x42DF90:
        // Either the flag set by an earlier request or the context's own answer for this address
        // is enough.
        if (!runtime->start_resources_owned && !native_start_owned_resource_ready(*context, x86))
            missing_value(x86, "readiness not owned");
        routed(x86);
        eax = 1;
        return true;
    case 0x46C4D0:
        routed(x86);
        eax = resources_481590();
        return true;
    default:
        return false;
    }
}

}  // namespace race_area

bool native_race_bank_ensure(NativeRuntimeContext& context, PcSceneRenderer& renderer, std::uint32_t bank) {
    // Refused before a service is built, so an out-of-range number changes no counters.
    if (bank > kLastResourceId) return false;
    // The service is a temporary around the context's lasting race area state; permissions, counts
    // and errors therefore carry over between calls.
    race_area::Service service;
    service.context = &context;
    service.runtime = &native_race_area(context);
    service.renderer = &renderer;
    return service.ensure_bank(bank);
}

}  // namespace velora::platform
