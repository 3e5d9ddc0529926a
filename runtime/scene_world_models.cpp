// 0x49B870, the car models a race needs, and 0x4962A0, the mission-type test
// that race variant 6 asks. The game's tables are read through the
// executable view: an uncovered read makes the model list answer 0 without a
// text, as the game's own read would have faulted.
#include "runtime/scene_world.h"

#include <array>
#include <cstdint>

#include "install/race_asset_packs.h"
#include "runtime/exe_view.h"
#include "runtime/native_runtime_context.h"
#include "runtime/service_hole.h"

namespace velora::platform {
namespace {

using driving::Bytes;

constexpr std::uint32_t kModelCount = 44;
constexpr std::uint32_t kCarModelPairs = 0x5B3C34;  // 128 x {i8 car id, u8 model id}
constexpr std::uint32_t kCarModelPairCount = 128;
constexpr std::uint32_t kModelGroups = 0x5C2350;  // u8 group of each model id
constexpr std::uint32_t kGroupResources = 0x5C2258;  // 66 x {i32 key, u32 resource word}
constexpr std::uint32_t kGroupResourceCount = 66;
constexpr std::uint32_t kNetworkFlag = 0x7D68AC;
constexpr std::uint32_t kRacerEntrySize = 160;

// The LAN player block: the 8,192 bytes from the player count byte on,
// each player's record 108 bytes with the car id at byte 13.
constexpr std::uint32_t kPlayerRecordSize = 108;
constexpr std::uint32_t kPlayerCarOffset = 13;

// One byte of the executable view: the first range covering it.
bool view_u8(std::uint32_t address, std::uint8_t& out) {
    for (const PcAddressView::Range& r : exe_view().ranges()) {
        if (r.address <= address && address - r.address < r.length) {
            if (r.bytes == nullptr) return false;
            out = r.bytes[address - r.address];
            return true;
        }
    }
    return false;
}

enum class Lookup { found, none, uncovered };

// The model of car id `car`: the first pair whose car id is not negative and
// equals it.
Lookup car_model(std::int32_t car, std::uint8_t& model) {
    for (std::uint32_t i = 0; i < kCarModelPairCount; ++i) {
        std::uint8_t id = 0;
        std::uint8_t m = 0;
        if (!view_u8(kCarModelPairs + 2 * i, id) || !view_u8(kCarModelPairs + 2 * i + 1, m)) return Lookup::uncovered;
        const auto signed_id = static_cast<std::int8_t>(id);
        if (signed_id >= 0 && signed_id == car) {
            model = m;
            return Lookup::found;
        }
    }
    return Lookup::none;
}

struct ModelList {
    NativeRuntimeContext& context;
    std::array<std::uint8_t, kModelCount> models{};

    // Sets the model of `car`; false (the routine's 0) when there is none,
    // with `text` recorded at 0x46C840, or when the table is not covered.
    bool add_car(std::int32_t car, const char* text) {
        std::uint8_t model = 0;
        switch (car_model(car, model)) {
        case Lookup::uncovered:
            return false;
        case Lookup::none:
            scene_owner_fault_at(context.start, 0x46C840, text);
            return false;
        case Lookup::found:
            break;
        }
        if (model < kModelCount) models[model] = 1;
        return true;
    }

    bool selected_and_ghosts() {
        if (!add_car(context.scene_world.start_words.selected_car, "46C840 car without a model entry")) return false;
        NativeSceneWorldServices& s = context.scene_world.services;
        for (std::int32_t slot = 0; slot < 3; ++slot) {
            std::int32_t car = -1;
            if (s.ghost_car != nullptr) {
                car = s.ghost_car(s.user, context, 0x465F40, slot);
            } else {
                driving::service_hole("native_ghost_car_465f40", "scene world service");
            }
            if (car < 0) continue;
            if (!add_car(car, "46C840 ghost car without a model entry")) return false;
        }
        return true;
    }

    // Race variants 3 and 4. The car ids come through a checked view of the
    // player block, so a player count past what the block holds ends the
    // list instead of reading beyond it.
    bool lan_cars() {
        const Bytes block(context.race.car_world.car_block_7de418.data(),
                          context.race.car_world.car_block_7de418.size());
        NativeSceneWorldServices& s = context.scene_world.services;
        std::uint32_t network = 0;
        if (s.network_u32 != nullptr) {
            network = s.network_u32(s.user, kNetworkFlag);
        } else {
            driving::service_hole("native_network_u32", "scene world service");
        }
        const std::uint32_t count = block.data[0];
        for (std::uint32_t k = 0; k < count; ++k) {
            if (k == context.scene_world.start_words.local_slot) continue;
            const std::uint64_t at = kPlayerCarOffset + static_cast<std::uint64_t>(kPlayerRecordSize) * k;
            if (!block.fits(at, 1)) {
                scene_owner_fault_at(context.start, 0x46C840, "46C840 network car without a model entry");
                return false;
            }
            const std::int32_t car = network != 0 ? block.data[at] : 0;
            if (!add_car(car, "46C840 network car without a model entry")) return false;
        }
        return true;
    }

    // The racer set-up's racers: an entry the list does not hold is not read.
    void racers() {
        const RacerSetupState& setup = context.mission_events.racer_setup;
        const Bytes entries(const_cast<std::uint8_t*>(setup.racers.data()), setup.racers.size());
        for (std::uint32_t k = 0; k < setup.count; ++k) {
            const std::uint64_t at = std::uint64_t{kRacerEntrySize} * k;
            if (!entries.fits(at, kRacerEntrySize)) break;
            if (entries.u32(at + 84) == 0 || entries.u32(at + 92) != 0) continue;
            const std::uint8_t model = entries.data[at + 114];
            if (model < kModelCount) models[model] = 1;
        }
    }

    bool fill(std::uint32_t variant) {
        switch (variant) {
        case 0:
            for (std::uint32_t m = 0; m <= 9; ++m) models[m] = 1;
            return true;
        case 1:
            models[0] = 1;
            for (std::uint32_t m = 2; m <= 9; ++m) models[m] = 1;
            return true;
        case 2:
            models[2] = models[5] = models[8] = 1;
            return true;
        case 3:
        case 4:
            return lan_cars();
        case 6:
            if (native_mission_type4_4962a0(context)) return selected_and_ghosts();
            racers();
            return true;
        case 7:
            return selected_and_ghosts();
        case 9: {
            NativeSceneWorldServices& s = context.scene_world.services;
            bool ok = false;
            if (s.attack_models != nullptr) {
                ok = s.attack_models(s.user, context, 0x4B0390, models.data(), kModelCount);
            } else {
                driving::service_hole("native_race_attack_models_4b0390", "scene world service");
            }
            if (!ok) scene_owner_fault_at(context.start, 0x4B0390, "4B0390 model outside the tables");
            return ok;
        }
        case 5:
        case 8:
        case 10:
            return true;
        default:
            scene_owner_fault_at(context.start, 0x49B870, "49B870 model list for this variant not ported");
            return false;
        }
    }
};

}  // namespace

// 0x49B870
bool native_scene_owner_models_49b870(NativeRuntimeContext& context) {
    ModelList list{context};
    if (!list.fill(context.frontend.event.race_variant)) return false;
    std::array<std::uint8_t, kModelCount> groups{};
    for (std::uint32_t m = 0; m < kModelCount; ++m) {
        if (list.models[m] == 0) continue;
        context.start.g_8367c0[m] = 1;
        std::uint8_t g = 0;
        if (!view_u8(kModelGroups + m, g)) return false;
        if (g < kModelCount) groups[g] = 1;
    }
    NativeSceneWorldState& world = context.scene_world;
    for (std::uint32_t g = 0; g < kModelCount; ++g) {
        if (groups[g] == 0) continue;
        std::int32_t first = 30;
        for (std::uint32_t k = 0; k < 30; ++k) {
            std::uint8_t group = 0;
            if (!view_u8(kModelGroups + k, group)) return false;
            if (group == g) {
                first = static_cast<std::int32_t>(k);
                break;
            }
        }
        bool appended = false;
        for (std::uint32_t e = 0; e < kGroupResourceCount && !appended; ++e) {
            std::uint32_t key = 0;
            std::uint32_t word = 0;
            if (!exe_view().u32(kGroupResources + 8 * e, key) || !exe_view().u32(kGroupResources + 8 * e + 4, word))
                return false;
            if (static_cast<std::int32_t>(key) >= 0 && static_cast<std::int32_t>(key) == first) {
                world.model_resources.push_back(word);
                ++world.model_resource_count;
                appended = true;
            }
        }
        if (!appended) return false;
    }
    return true;
}

// 0x4962A0
bool native_mission_type4_4962a0(NativeRuntimeContext& context) {
    const NativeSceneStartWords& words = context.scene_world.start_words;
    if (words.mission_byte != 1 || words.mission_race_index < 0 || context.start.race_pack == nullptr) return false;
    std::uint32_t type = 0;
    return race_record_type(*context.start.race_pack, context.words.chosen_race[0], context.words.chosen_race[1],
                            type) &&
           type == 4;
}

}  // namespace velora::platform
