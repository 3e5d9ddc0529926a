/*
 * Finds stage records by key and keeps the fourteen route words that hold the branch chosen at
 * each stage. Setting a word runs its checks first; in a LAN race it then saves the car's packed
 * route into its slot's record and reloads the words from the shared route. Reading a word can
 * itself write: with an automatic flag on, an undecided stage that has a single successor is
 * settled on the spot through the same setter.
 */
#include "vehicle/stage_routes.h"

#include <optional>
#include <stdexcept>

namespace velora::driving {

namespace {
namespace VLR_UNITY_ID {

constexpr std::size_t kStageRecordBytes = 120;
constexpr std::size_t kRouteRecordBytes = 108;
constexpr std::size_t kSharedRoute = 868;
constexpr std::uint32_t kLanRace = 4;

void check_stage(int stage) {
    if (stage < 0) throw std::out_of_range("negative route index");
}

// Every check of a setting, before anything is written.
void preflight(const PcRouteContext& c, int stage) {
    check_stage(stage);
    if (stage <= 13) c.words.require(4 * static_cast<std::uint64_t>(stage) + 4);
    if (c.race_kind == kLanRace) {
        c.words.require(4 * kRouteStages);
        c.records.sub(kRouteRecordBytes * c.slot, 60);
        c.records.require(kSharedRoute + 4);
    }
}

// Decides when a flag is on, the word still reads undecided and exactly one link differs from -1.
// Links (5, -1) give 0 and (-1, 7) give 1; two links or none leave the choice open.
std::optional<std::uint32_t> automatic_choice(const PcRouteContext& c, int stage) {
    check_stage(stage);
    if (c.automatic[0] == 0 && c.automatic[1] == 0 && c.automatic[2] == 0) return std::nullopt;
    if (c.words.u32(4 * static_cast<std::size_t>(stage)) != kRouteUndecided) return std::nullopt;
    c.links.require(52);
    const bool first = c.links.i32(44) != -1;
    const bool second = c.links.i32(48) != -1;
    if (first && !second) return 0u;
    if (second && !first) return 1u;
    return std::nullopt;
}

}  // namespace VLR_UNITY_ID
}  // namespace

PcStageMatch pc_find_stage_record(const PcStageViews& views, std::uint32_t key) {
    using namespace VLR_UNITY_ID;
    for (std::uint32_t i = 0; i < views.count; ++i)
        if (views.records.u32(kStageRecordBytes * i + 4) == key) return {i, true};
    return {};
}

std::uint32_t pc_stage_number(const PcStageViews& views, std::uint32_t key) {
    const PcStageMatch m = pc_find_stage_record(views, key);
    if (!m.found) return views.default_descriptor.u32(0);
    if (m.index >= views.descriptors.size()) throw std::out_of_range("missing explicit stage descriptor");
    return views.descriptors[m.index].u32(0);
}

std::uint32_t pc_stage_property(const PcStageViews& views, std::uint32_t key, Bytes cache) {
    using namespace VLR_UNITY_ID;
    cache.require(8);
    if (cache.u32(0) == key) return cache.u32(4);
    // An unknown key is cached with property 0, so asking for it again skips the search.
    const PcStageMatch m = pc_find_stage_record(views, key);
    const std::uint32_t property = m.found ? views.records.u32(kStageRecordBytes * m.index + 8) : 0;
    cache.put32(0, key);
    cache.put32(4, property);
    return property;
}

std::uint32_t pc_pack_route(Bytes words) {
    words.require(4 * kRouteStages);
    std::uint32_t packed = 0;
    // Two bits a stage, stage 0 lowest: words 1, 0, 2 followed by zeros pack to 1 + 0 + 32 = 33.
    for (std::uint32_t s = 0; s < kRouteStages; ++s) packed |= (words.u32(4 * s) & 3u) << (2 * s);
    return packed;
}

void pc_unpack_route(Bytes words, std::uint32_t packed) {
    words.require(4 * kRouteStages);
    for (std::uint32_t s = 0; s < kRouteStages; ++s) words.put32(4 * s, (packed >> (2 * s)) & 3u);
}

void pc_save_route_progress(Bytes records, std::uint8_t slot, std::uint32_t packed, std::uint32_t progress) {
    using namespace VLR_UNITY_ID;
    const Bytes record = records.sub(kRouteRecordBytes * slot, 60);
    if ((packed & 3u) == kRouteUndecided) return;
    std::uint32_t count = 0;
    for (std::uint32_t s = 1; s < kRouteStages; ++s) {
        if (((packed >> (2 * s)) & 3u) == kRouteUndecided) break;
        ++count;
    }
    // The record's number includes stage 0, count does not. With stages 0 to 2 decided, count is 2
    // and 3 is stored; the same route again stops here because 2 < 3, so a route must be longer to
    // replace the stored one.
    if (count < record.u32(56)) return;
    record.put32(56, count + 1);
    record.put32(52, packed);
    record.put32(48, progress);
}

void pc_set_route_choice(PcRouteContext& context, int stage, std::uint32_t choice) {
    using namespace VLR_UNITY_ID;
    preflight(context, stage);
    if (stage > 13) return;
    context.words.put32(4 * static_cast<std::size_t>(stage), choice);
    if (context.race_kind == kLanRace) {
        // The car's own route must be packed before the next call replaces the words. Afterwards
        // the stage may hold the shared route's choice instead of the one just set.
        pc_save_route_progress(context.records, context.slot, pc_pack_route(context.words), context.progress);
        pc_unpack_route(context.words, context.records.u32(kSharedRoute));
    }
}

std::uint32_t pc_get_route_choice(PcRouteContext& context, int stage) {
    using namespace VLR_UNITY_ID;
    const std::optional<std::uint32_t> automatic = automatic_choice(context, stage);
    if (automatic) preflight(context, stage);
    if (stage <= 13) context.words.require(4 * static_cast<std::uint64_t>(stage) + 4);
    if (automatic) pc_set_route_choice(context, stage, *automatic);
    if (stage > 13) return kRouteUndecided;
    return context.words.u32(4 * static_cast<std::size_t>(stage));
}

}  // namespace velora::driving
