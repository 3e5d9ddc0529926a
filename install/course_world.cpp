/*
 * Keeps up to four parsed collision lanes with two group transforms and lends them to queries as
 * borrowed views. A lane is admitted first and its group's transform set afterwards, because
 * admission clears that transform; until every loaded lane has one, tables() throws and
 * tables_or_empty() returns a record without views. Each successful change to a lane or transform
 * zeroes the probe cache and advances the generation, so nothing cached from the old geometry
 * survives.
 */
#include "install/course_world.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>
#include "install/pack_bytes.h"

namespace velora::platform {

namespace {
using velora::platform::pack_bytes::fail;
// Where the next lane's length domain starts after one with primary count m.
std::int32_t length_span(std::uint32_t m) { return static_cast<std::int32_t>(((m - 1u) & 0xFFFFu) + 1u); }
// The primary count as the lane's block header holds it.
std::uint32_t header_primary_count(const CourseCollisionPack& pack) {
    // Byte 16 of the block is header offset 12, after the size word; a source too short to hold it
    // counts as 0.
    return pack.source.size() >= 20 ? driving::Bytes::load32(pack.source.data() + 16) : 0;
}
}  // namespace

CourseWorldRuntime::CourseWorldRuntime(CourseWorldRuntime&& other) noexcept
    : length_bases(other.length_bases),
      lanes(std::move(other.lanes)),
      identities(other.identities),
      loaded(other.loaded),
      transforms(other.transforms),
      transform_set(other.transform_set),
      cache(other.cache),
      generation(other.generation) {
    // Only the lane packs are really moved; the other members are arrays that were copied, so the
    // source must be cleared explicitly to end up empty.
    other.clear_state();
    ++other.generation;
}

CourseWorldRuntime& CourseWorldRuntime::operator=(CourseWorldRuntime&& other) noexcept {
    // Without this test a self-move would reach clear_state() and wipe the world it was meant to
    // keep.
    if (this == &other) return *this;
    length_bases = other.length_bases;
    lanes = std::move(other.lanes);
    identities = other.identities;
    loaded = other.loaded;
    transforms = other.transforms;
    transform_set = other.transform_set;
    cache = other.cache;
    generation = other.generation;
    other.clear_state();
    ++other.generation;
    return *this;
}

void CourseWorldRuntime::clear_state() {
    length_bases = {};
    for (auto& pack : lanes) pack = CourseCollisionPack{};
    identities = {};
    loaded = {};
    transforms = {};
    transform_set = {};
    cache = {};
}

bool CourseWorldRuntime::admit_lane(std::uint32_t lane, const std::uint8_t* data, std::uint64_t length,
                                    const CourseWorldSourceIdentity& identity, std::string* error) {
    if (error) error->clear();
    if (lane > 3) return fail(error, "collision lane outside four PC roots");
    CourseCollisionPack fresh;
    // Parsing goes into a local pack, so a rejected block leaves the lane, its transform flag and
    // the cache as they were.
    if (!parse_pc_coli0200(data, length, fresh, error)) return false;
    if (lane == 0 && fresh.primary_count == 0) return fail(error, "primary collision root has no primary road");

    lanes[lane] = std::move(fresh);
    identities[lane] = identity;
    loaded[lane] = 1;
    // Lanes 1 to 3 share group 1, so admitting lane 2 also makes a loaded lane 1 unready until
    // group 1 is set again.
    transform_set[lane == 0 ? 0 : 1] = 0;
    cache = {};
    ++generation;

    // The other lane's primary count, as its header holds it.
    if (lane == 1 && loaded[0]) {
        const std::uint32_t m0 = header_primary_count(lanes[0]);
        // A primary count whose low 16 bits are 1 leaves the bases alone. Otherwise the new base
        // follows lane 0's span: with base 0 and a count of 300, lanes 1 and 2 both start at 300.
        // Low bits of 0 give a span of 65,536. The sum is unsigned so that it wraps instead of
        // overflowing a signed value.
        if ((m0 & 0xFFFFu) != 1) {
            const std::int32_t base = static_cast<std::int32_t>(static_cast<std::uint32_t>(length_bases[0]) +
                                                                static_cast<std::uint32_t>(length_span(m0)));
            length_bases[1] = base;
            length_bases[2] = base;
        }
    } else if (lane == 0 && loaded[1]) {
        // The mirrored case, when lane 1 was there first: lane 0 is placed after it, so the
        // admission order decides which lane comes first.
        const std::uint32_t m1 = header_primary_count(lanes[1]);
        if ((m1 & 0xFFFFu) != 1)
            length_bases[0] = static_cast<std::int32_t>(static_cast<std::uint32_t>(length_bases[1]) +
                                                        static_cast<std::uint32_t>(length_span(m1)));
    }
    return true;
}

bool CourseWorldRuntime::set_transform(std::uint32_t group, const std::array<float, 16>& matrix,
                                       std::string* error) {
    if (error) error->clear();
    if (group > 1) return fail(error, "collision transform group outside bounds");
    // All sixteen values are checked before any is stored, so a refused matrix leaves the old
    // transform whole.
    for (float v : matrix) {
        if (!std::isfinite(v)) return fail(error, "collision transform contains a non-finite value");
    }
    for (std::size_t i = 0; i < 16; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, &matrix[i], 4);
        driving::Bytes::store32(transforms[group].data() + 4 * i, bits);
    }
    transform_set[group] = 1;
    cache = {};
    ++generation;
    return true;
}

void CourseWorldRuntime::release_lane(std::uint32_t lane) {
    if (!lane_loaded(lane)) return;
    lanes[lane] = CourseCollisionPack{};
    identities[lane] = CourseWorldSourceIdentity{};
    loaded[lane] = 0;
    // Only this lane's base returns to 0; the other bases and the group's transform stay.
    length_bases[lane] = 0;
    cache = {};
    ++generation;
}

void CourseWorldRuntime::reset() {
    clear_state();
    ++generation;
}

bool CourseWorldRuntime::query_ready() const {
    bool any = false;
    for (std::uint32_t i = 0; i < 4; ++i) {
        if (!loaded[i]) continue;
        any = true;
        // One unset group matters only if a loaded lane uses it: with lane 0 alone, group 1 may
        // stay unset.
        if (!transform_set[i == 0 ? 0 : 1]) return false;
    }
    return any;
}

const CourseCollisionPack& CourseWorldRuntime::lane(std::uint32_t lane) const {
    if (!lane_loaded(lane)) throw std::out_of_range("collision lane not loaded");
    return lanes[lane];
}

const CourseWorldSourceIdentity& CourseWorldRuntime::source_identity(std::uint32_t lane) const {
    if (!lane_loaded(lane)) throw std::out_of_range("collision lane not loaded");
    return identities[lane];
}

driving::CourseWorldTables CourseWorldRuntime::tables() const {
    if (!query_ready()) throw std::logic_error("collision world transform not initialized");
    driving::CourseWorldTables t;
    for (std::uint32_t i = 0; i < 4; ++i) {
        if (!loaded[i]) continue;
        t.lanes[i] = course_collision_tables(lanes[i], i);
        t.grids[i] = course_collision_grid(lanes[i]);
        t.valid[i] = 1;
    }
    // The transforms are lent to queries that only read them.
    auto view = [this](std::uint32_t g) {
        return transform_set[g] ? driving::Bytes(const_cast<std::uint8_t*>(transforms[g].data()), 64)
                                : driving::Bytes();
    };
    t.transform0 = view(0);
    t.transform1 = view(1);
    return t;
}

driving::CourseWorldTables CourseWorldRuntime::tables_or_empty() const {
    if (query_ready()) return tables();
    driving::CourseWorldTables t;
    for (std::uint32_t i = 0; i < 4; ++i) t.lanes[i].lane = i;
    return t;
}

std::array<float, 16> course_world_identity_transform() {
    std::array<float, 16> m{};
    m[0] = m[5] = m[10] = m[15] = 1.0f;
    return m;
}

}  // namespace velora::platform
