// The course collision world of a race: up to four collision lanes (lane 0
// the primary course, lanes 1 to 3 the others), each a parsed COLI0200
// block, with two world transforms (group 0 for lane 0, group 1 for the
// rest) and the probe cache that the course queries borrow.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "bridge/bytes.h"
#include "install/course_collision.h"

namespace velora::driving {

// What the course, road and surface queries take of the world.
struct CourseWorldTables {
    std::array<CourseCollisionTables, 4> lanes{};  // all zero for a lane not loaded
    std::array<Bytes, 4> grids{};                  // empty for a lane not loaded
    std::array<std::uint8_t, 4> valid{};
    Bytes transform0;  // 64 bytes, empty while unset
    Bytes transform1;
    std::array<float, 2> scale{1.0f, 1.0f};
};

}  // namespace velora::driving

namespace velora::platform {

// Chosen by the caller, stored and returned unchanged: the scene owner
// passes two world-descriptor words, the guest address of the file name and
// the file's CRC-32; the game-data loading passes zeros.
struct CourseWorldSourceIdentity {
    std::uint32_t descriptor_index = 0;
    std::uint32_t descriptor_word = 0;
    std::uint32_t path_address = 0;
    std::uint32_t crc32 = 0;
};

struct CourseWorldGroundSample {
    float height = 0;
    float normal_x = 0;
    float normal_y = 0;
    float normal_z = 0;
    std::uint32_t polygon = 0;
    std::uint32_t status = 0;
    std::uint32_t lane = 0;
    std::uint32_t kind_mask = 0;
};

using CourseWorldTransform = std::array<std::uint8_t, 64>;  // 16 little-endian f32

class CourseWorldRuntime {
public:
    CourseWorldRuntime() = default;
    // The target takes everything; the source is left empty with its
    // generation advanced by one. Not copyable: a second instance is made
    // field by field where one is needed.
    CourseWorldRuntime(CourseWorldRuntime&& other) noexcept;
    CourseWorldRuntime& operator=(CourseWorldRuntime&& other) noexcept;
    CourseWorldRuntime(const CourseWorldRuntime&) = delete;
    CourseWorldRuntime& operator=(const CourseWorldRuntime&) = delete;

    // Parses `data` as a COLI0200 block into the lane; on failure nothing
    // changes. Clears the lane's group transform: the caller sets it again
    // after every admission.
    bool admit_lane(std::uint32_t lane, const std::uint8_t* data, std::uint64_t length,
                    const CourseWorldSourceIdentity& identity, std::string* error = nullptr);
    bool set_transform(std::uint32_t group, const std::array<float, 16>& matrix, std::string* error = nullptr);
    void release_lane(std::uint32_t lane);
    void reset();

    bool lane_loaded(std::uint32_t lane) const { return lane < 4 && loaded[lane] != 0; }
    // At least one lane loaded, and every loaded lane's group transform set.
    bool query_ready() const;
    // Both throw std::out_of_range "collision lane not loaded".
    const CourseCollisionPack& lane(std::uint32_t lane) const;
    const CourseWorldSourceIdentity& source_identity(std::uint32_t lane) const;
    // Throws std::logic_error "collision world transform not initialized"
    // unless ready. The views borrow this runtime's storage.
    driving::CourseWorldTables tables() const;
    // The tables when query-ready, else the empty record: no views, lanes
    // numbered 0 to 3 with their valid bytes 0, both scales 1.0. Never throws.
    driving::CourseWorldTables tables_or_empty() const;

    // The ground under (x, z) through the game's spline query, lent this
    // runtime's probe cache; never throws. Non-finite input leaves the cache
    // untouched; a throwing query or a non-finite normal restores it.
    bool ground_at(float x, float z, float reference_y, CourseWorldGroundSample& sample);

    // The state, in the game's order; readable by the native runtime, which
    // copies it field by field.
    std::array<std::int32_t, 4> length_bases{};
    std::array<CourseCollisionPack, 4> lanes{};
    std::array<CourseWorldSourceIdentity, 4> identities{};
    std::array<std::uint8_t, 4> loaded{};
    std::array<CourseWorldTransform, 2> transforms{};
    std::array<std::uint8_t, 2> transform_set{};
    std::array<std::uint8_t, 72> cache{};  // the course query's probe cache
    std::uint64_t generation = 0;

private:
    void clear_state();
};

// 1.0 on the diagonal, 0 elsewhere.
std::array<float, 16> course_world_identity_transform();

}  // namespace velora::platform
