// Placing a four-wheeled vehicle on the course collision (declared in
// install/course_world_runtime.h): ground under four fixed wheel points, a
// fitted ground plane, swept moves in bounded steps, and the pose filter.
#include "install/course_world_runtime.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velora::platform {

namespace {
namespace VLR_UNITY_ID {

// Wheel points in the vehicle frame: (lateral, longitudinal).
constexpr float kWheelPoints[4][2] = {{-0.677f, -1.267f}, {0.677f, -1.267f}, {-0.715f, 1.158f}, {0.715f, 1.158f}};
constexpr float kOffsetLimit = 0.15f;
constexpr float kMinimumLength = 1e-6f;
// Rejects planes steeper than about 87 degrees and keeps the later division by ny away from zero.
constexpr float kMinimumUp = 0.05f;
constexpr std::uint32_t kMaximumSteps = 256;
// Radians per update, about 1.03 degrees.
constexpr float kAngleStep = 0.018f;
constexpr float kHeightGain = 0.15f;
constexpr float kHeightStep = 0.025f;

struct Ground {
    float height = 0;
    float nx = 0, ny = 1, nz = 0;
    std::uint32_t polygon = 0;
    std::uint32_t lane = 0;
    std::uint32_t kind_mask = 0;
};

// Adapts a collision pack to the query shape that sample_contacts expects. It holds only a
// reference, so the pack must outlive the call, and it reports lane 0.
struct PackGround {
    const CourseCollisionPack& pack;
    bool operator()(float x, float z, float reference, Ground& g) const {
        CourseGroundSample s;
        if (!course_collision_ground_at(pack, x, z, reference, s)) return false;
        g = {s.height, s.normal_x, s.normal_y, s.normal_z, s.polygon, 0, 0};
        // The kind mask is the quad's; the sample's last word is a status for
        // a COLI0200 pack.
        if (s.polygon < pack.quads.size()) g.kind_mask = pack.quads[s.polygon].kind_mask;
        return true;
    }
};

struct WorldGround {
    CourseWorldRuntime& world;
    bool operator()(float x, float z, float reference, Ground& g) const {
        CourseWorldGroundSample s;
        if (!world.ground_at(x, z, reference, s)) return false;
        g = {s.height, s.normal_x, s.normal_y, s.normal_z, s.polygon, s.lane, s.kind_mask};
        return true;
    }
};

bool finite3(const std::array<float, 3>& v) {
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// Queries the ground under the four wheel points, fits a plane to the hits and measures how far
// each wheel's ground lies from it. The frame is reset first and marked valid only at the very
// end. After a failure it still holds the hits gathered so far, which sample_swept counts.
template <class Query>
bool sample_contacts(const Query& query, const std::array<float, 3>& position, float yaw,
                     VehicleRoadContactFrame& frame) {
    frame = VehicleRoadContactFrame{};
    if (!std::isfinite(yaw) || !finite3(position)) return false;
    const float px = position[0], py = position[1], pz = position[2];
    const float c = std::cos(yaw), s = std::sin(yaw);

    float sx = 0, sy = 0, sz = 0;
    for (std::uint32_t i = 0; i < 4; ++i) {
        VehicleRoadContactWheel& w = frame.wheels[i];
        const float l = kWheelPoints[i][0], f = kWheelPoints[i][1];
        // Turns the wheel point by yaw about the vertical axis. At yaw 0 wheel 0 lies at (px -
        // 0.677, pz - 1.267), after a quarter turn at (px + 1.267, pz - 0.677).
        w.x = px + l * c - f * s;
        w.z = pz + l * s + f * c;
        Ground g;
        // The vehicle's own height is the reference for all four queries. A missed wheel keeps its
        // x and z but adds nothing to the sums.
        if (!query(w.x, w.z, py, g)) continue;
        w.hit = 1;
        w.height = g.height;
        w.normal_x = g.nx;
        w.normal_y = g.ny;
        w.normal_z = g.nz;
        w.polygon = g.polygon;
        w.lane = g.lane;
        w.kind_mask = g.kind_mask;
        // Bit i stands for wheel i: hits on wheels 0, 2 and 3 give flags 13 and count 3.
        frame.hit_flags |= 1u << i;
        if (frame.hit_count++ == 0) {
            frame.first_polygon = g.polygon;
            frame.first_lane = g.lane;
        }
        sx += g.nx;
        sy += g.ny;
        sz += g.nz;
    }
    // Two ground points do not determine a plane, so at least three hits are needed.
    if (frame.hit_count < 3) return false;

    const float length = std::sqrt(sx * sx + sy * sy + sz * sz);
    // Normals that cancel each other leave no usable direction, and dividing by their length would
    // blow up.
    if (!std::isfinite(length) || length <= kMinimumLength) return false;
    const float nx = sx / length, ny = sy / length, nz = sz / length;
    if (ny < kMinimumUp) return false;
    frame.normal_x = nx;
    frame.normal_y = ny;
    frame.normal_z = nz;

    // Height of the plane through a wheel's ground point, carried to the
    // vehicle position.
    auto rise = [&](const VehicleRoadContactWheel& w) { return ((w.x - px) * nx + (w.z - pz) * nz) / ny; };
    float sum = 0;
    for (const VehicleRoadContactWheel& w : frame.wheels)
        if (w.hit) sum += w.height + rise(w);
    // Each hit gives its own estimate of the height at the vehicle, and their mean evens out
    // bumps.
    const float plane = sum / static_cast<float>(frame.hit_count);
    if (!std::isfinite(plane)) return false;
    frame.plane_height = plane;

    // plane - rise(w) is the fitted height under this wheel. Ground 0.2 above it is cut to 0.15,
    // and a wheel without a hit hangs at the lower limit.
    for (VehicleRoadContactWheel& w : frame.wheels) {
        w.suspension_offset =
            w.hit ? std::clamp(w.height - (plane - rise(w)), -kOffsetLimit, kOffsetLimit) : -kOffsetLimit;
    }
    frame.valid = 1;
    return true;
}

// Splits a move into steps short enough that no wheel point travels more than max_step between
// samples, then runs sample_contacts at each one. Any failed sample ends the sweep, and the frame
// is then the one of the failed step; on success it is the one at the destination.
template <class Query>
bool sample_swept(const Query& query, const std::array<float, 3>& from, float from_yaw,
                  const std::array<float, 3>& to, float to_yaw, VehicleRoadContactFrame& frame,
                  VehicleRoadSweepStats& stats, float max_step) {
    stats = VehicleRoadSweepStats{};
    frame = VehicleRoadContactFrame{};
    // The negated comparison together with the finite tests rejects a zero, negative or NaN step
    // before it is used as a divisor.
    if (!std::isfinite(from_yaw) || !std::isfinite(to_yaw) || !std::isfinite(max_step) || !(max_step > 0.0f) ||
        !finite3(from) || !finite3(to)) {
        stats.result = kRoadSweepBadInput;
        return false;
    }
    // Distance from the centre to the farthest wheel points, the front pair at about 1.437 against
    // 1.361 at the rear. A turn of w moves a wheel at most |w| times this far, so it has to follow
    // any change to kWheelPoints.
    const double reach = std::hypot(0.677, 1.267);
    constexpr double turn = 2.0 * std::numbers::pi;
    const double u = std::remainder(static_cast<double>(from_yaw), turn);
    // The second remainder picks the shorter way round: from yaw 3.0 to -3.0 the turn is +0.283,
    // not -6.0.
    const double w = std::remainder(std::remainder(static_cast<double>(to_yaw), turn) - u, turn);
    const double dx = static_cast<double>(to[0]) - from[0];
    const double dy = static_cast<double>(to[1]) - from[1];
    const double dz = static_cast<double>(to[2]) - from[2];
    const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Travel and turning are added for an upper bound. A move of 3.0 with a turn of 0.5 and
    // max_step 0.5 gives 3.72 / 0.5, rounded up to 8 steps.
    const double wanted = std::ceil((distance + std::fabs(w) * reach) / max_step);
    // Compared before any conversion, so a NaN or huge count never reaches
    // the integer.
    if (!(wanted <= static_cast<double>(kMaximumSteps))) {
        stats.result = kRoadSweepTooLong;
        return false;
    }
    // A move of zero length still gets one step, which avoids dividing by zero below.
    const std::uint32_t steps = wanted < 1.0 ? 1u : static_cast<std::uint32_t>(wanted);

    // Both ends are included, so n steps take n + 1 samples.
    for (std::uint32_t i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const std::array<float, 3> at{static_cast<float>(from[0] + dx * t), static_cast<float>(from[1] + dy * t),
                                      static_cast<float>(from[2] + dz * t)};
        const float yaw = static_cast<float>(u + w * t);
        const bool ok = sample_contacts(query, at, yaw, frame);
        ++stats.samples;
        // Counts queries made, not hits, so a sample rejected by sample_contacts before its wheel
        // loop would count four as well.
        stats.wheel_queries += 4;
        stats.total_hits += frame.hit_count;
        if (!ok) {
            stats.result = kRoadSweepStepFailed;
            return false;
        }
    }
    return frame.valid != 0;
}

// The unit vector of `normal`, or nothing when it is too short, not finite,
// or points downward.
bool unit_up(const std::array<float, 3>& normal, std::array<float, 3>& unit) {
    const float length = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
    if (!std::isfinite(length) || !(length > kMinimumLength)) return false;
    unit = {normal[0] / length, normal[1] / length, normal[2] / length};
    // A horizontal normal, with y exactly 0, still passes. The output is already written when a
    // downward one is refused, so callers use it only after success.
    return unit[1] >= 0.0f;
}

}  // namespace VLR_UNITY_ID
}  // namespace

bool sample_vehicle_road_contacts(const CourseCollisionPack& pack, const std::array<float, 3>& position, float yaw,
                                  VehicleRoadContactFrame& frame) {
    using namespace VLR_UNITY_ID;
    return sample_contacts(PackGround{pack}, position, yaw, frame);
}

bool sample_vehicle_road_contacts(CourseWorldRuntime& world, const std::array<float, 3>& position, float yaw,
                                  VehicleRoadContactFrame& frame) {
    using namespace VLR_UNITY_ID;
    return sample_contacts(WorldGround{world}, position, yaw, frame);
}

bool sample_vehicle_road_contacts_swept(const CourseCollisionPack& pack, const std::array<float, 3>& from,
                                        float from_yaw, const std::array<float, 3>& to, float to_yaw,
                                        VehicleRoadContactFrame& frame, VehicleRoadSweepStats& stats,
                                        float max_step) {
    using namespace VLR_UNITY_ID;
    return sample_swept(PackGround{pack}, from, from_yaw, to, to_yaw, frame, stats, max_step);
}

bool sample_vehicle_road_contacts_swept(CourseWorldRuntime& world, const std::array<float, 3>& from,
                                        float from_yaw, const std::array<float, 3>& to, float to_yaw,
                                        VehicleRoadContactFrame& frame, VehicleRoadSweepStats& stats,
                                        float max_step) {
    using namespace VLR_UNITY_ID;
    return sample_swept(WorldGround{world}, from, from_yaw, to, to_yaw, frame, stats, max_step);
}

// Starts the filter directly at the given pose, with no smoothing, and clears the counters and
// peaks. Bad input returns false and leaves the state untouched.
bool initialize_vehicle_pose_filter(VehiclePoseFilterState& state, float height,
                                    const std::array<float, 3>& normal) {
    using namespace VLR_UNITY_ID;
    std::array<float, 3> unit;
    if (!std::isfinite(height) || !unit_up(normal, unit)) return false;
    state = VehiclePoseFilterState{};
    state.up_x = unit[0];
    state.up_y = unit[1];
    state.up_z = unit[2];
    state.height = height;
    state.initialised = 1;
    return true;
}

// Moves the filtered up vector and height toward the new sample by limited amounts, so a jump in
// the road is spread over several calls. The first call only initialises and does not count as an
// update. A non-finite height or an unusable normal is refused before the state changes.
bool update_vehicle_pose_filter(VehiclePoseFilterState& state, float height, const std::array<float, 3>& normal) {
    using namespace VLR_UNITY_ID;
    if (!state.initialised) return initialize_vehicle_pose_filter(state, height, normal);
    std::array<float, 3> unit;
    if (!std::isfinite(height) || !unit_up(normal, unit)) return false;

    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN.
    const float cosine = std::clamp(unit[0] * state.up_x + unit[1] * state.up_y + unit[2] * state.up_z, -1.0f, 1.0f);
    const float angle = std::acos(cosine);
    // Holds the largest angle asked for, before the limit; peak_angle_step below holds the limited
    // step.
    state.peak_angle = std::max(state.peak_angle, angle);
    if (angle > kAngleStep) ++state.angle_limited;
    const float step = std::min(angle, kAngleStep);

    if (angle > kMinimumLength) {
        const float sine = std::sin(angle);
        if (std::fabs(sine) > kMinimumLength) {
            // Spherical interpolation turns the up vector by exactly the step within the plane of
            // the two vectors. For an angle of 0.09 f is 0.2, so a fifth of the way is covered in
            // this call.
            const float f = step / angle;
            const float a = std::sin(angle * (1.0f - f)) / sine;
            const float b = std::sin(angle * f) / sine;
            const float x = state.up_x * a + unit[0] * b;
            const float y = state.up_y * a + unit[1] * b;
            const float z = state.up_z * a + unit[2] * b;
            // Normalised again so rounding errors do not build up in the stored vector over many
            // updates.
            const float length = std::sqrt(x * x + y * y + z * z);
            if (!std::isfinite(length) || length <= kMinimumLength) return false;
            state.up_x = x / length;
            state.up_y = y / length;
            state.up_z = z / length;
            // Reached only with both vectors nearly opposite, where the sine is too small to
            // divide by, so the new normal is taken as it is.
            if (state.up_y < 0.0f) return false;
        } else {
            state.up_x = unit[0];
            state.up_y = unit[1];
            state.up_z = unit[2];
        }
    }
    state.peak_angle_step = std::max(state.peak_angle_step, step);

    // Covers 15 percent of the gap per call, at most 0.025: a gap of 0.1 moves 0.015, a gap of 1.0
    // moves 0.025. The limit takes over at a gap of about 0.167.
    const float d = (height - state.height) * kHeightGain;
    if (std::fabs(d) > kHeightStep) ++state.height_limited;
    const float clamped = std::clamp(d, -kHeightStep, kHeightStep);
    state.height += clamped;
    state.peak_height_step = std::max(state.peak_height_step, std::fabs(clamped));
    ++state.updates;
    return true;
}

}  // namespace velora::platform
