// The course environment runtime's bodies: it keeps the three lanes and
// their prepared copies and runs the environment update over copies, so a
// failed frame changes nothing the caller can see.
#include "install/course_environment_runtime.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <stdexcept>

#include "vehicle/course_environment.h"

namespace velora::platform {

namespace {
namespace VLR_UNITY_ID {

// The limit covers the whole file, prefix included, so the largest payload is 2097148 bytes.
constexpr std::uint64_t kMaxEnvironmentFile = 2097152;

// Returning false lets a caller report and leave in one statement; a null error just drops the
// text.
bool fail(std::string* error, const char* text) {
    if (error) *error = text;
    return false;
}
bool fail(std::string* error, const std::exception& e) {
    if (error) *error = e.what();
    return false;
}

// The view borrows the vector's bytes, so the vector must outlive it and not be resized meanwhile.
// An empty vector gives the default view.
driving::Bytes view_of(std::vector<std::uint8_t>& v) {
    return v.empty() ? driving::Bytes{} : driving::Bytes(v.data(), v.size());
}

template <std::size_t N>
driving::Bytes view_of(std::array<std::uint8_t, N>& a) {
    return driving::Bytes(a.data(), a.size());
}

}  // namespace VLR_UNITY_ID
}  // namespace

// The identities, flags and record are plain copies, so without the reset the source would still
// claim lanes it no longer holds. scratch_ is not carried over because update_frame refills it
// before use.
CourseEnvironmentRuntime::CourseEnvironmentRuntime(CourseEnvironmentRuntime&& other) noexcept
    : lanes(std::move(other.lanes)),
      working(std::move(other.working)),
      identities(other.identities),
      admitted(other.admitted),
      record(other.record),
      initialised(other.initialised) {
    other.reset();
}

CourseEnvironmentRuntime& CourseEnvironmentRuntime::operator=(CourseEnvironmentRuntime&& other) noexcept {
    // Self-assignment has to be skipped, since the closing reset would wipe the object's own
    // state.
    if (this != &other) {
        lanes = std::move(other.lanes);
        working = std::move(other.working);
        identities = other.identities;
        admitted = other.admitted;
        record = other.record;
        initialised = other.initialised;
        other.reset();
    }
    return *this;
}

// Drops what initialize produced but keeps the admitted lanes, so initialize can run again without
// admitting them anew.
void CourseEnvironmentRuntime::clear_working() {
    for (auto& w : working) w.clear();
    record = driving::PcEnvironmentReport{};
    initialised = 0;
}

void CourseEnvironmentRuntime::reset() {
    for (auto& l : lanes) l.clear();
    identities = {};
    admitted = {};
    clear_working();
}

// Takes a file made of a 32-bit size and then the payload, and stores the payload alone. A file of
// 100 bytes must carry the prefix 96. Nothing is stored until every check has passed, so a refused
// file leaves the lane's earlier content and the prepared copies in place.
bool CourseEnvironmentRuntime::admit_lane(std::uint32_t lane, const std::uint8_t* data, std::uint64_t length,
                                          const CourseWorldSourceIdentity& identity, std::string* error) {
    using namespace VLR_UNITY_ID;
    if (error) error->clear();
    // The lower bound must come first: it makes the four-byte load valid and keeps length - 4 from
    // wrapping.
    if (lane > 2 || data == nullptr || length < 4 || length > kMaxEnvironmentFile)
        return fail(error, "environment source size/lane outside bounds");
    const std::uint32_t prefix = driving::Bytes::load32(data);
    if (length == 4 || prefix != length - 4) return fail(error, "environment size prefix mismatch or empty payload");
    std::vector<std::uint8_t> payload(data + 4, data + length);
    try {
        // The other two views stay empty, so the lane is inspected on its own and lanes can be
        // admitted in any order.
        std::array<driving::Bytes, 3> scratch{};
        scratch[lane] = view_of(payload);
        driving::inspect_course_environment(scratch);
    } catch (const std::exception& e) {
        return fail(error, e);
    }
    lanes[lane] = std::move(payload);
    identities[lane] = identity;
    admitted[lane] = 1;
    // The prepared copies were built from the earlier lanes, so initialize must run again before
    // the next update_frame.
    clear_working();
    return true;
}

// Marks the lane as settled with an empty payload and a default identity. Without this call a
// course lacking the lane would never satisfy inputs_ready.
bool CourseEnvironmentRuntime::admit_absent_lane(std::uint32_t lane, std::string* error) {
    using namespace VLR_UNITY_ID;
    if (error) error->clear();
    if (lane > 2) return fail(error, "environment absent lane outside bounds");
    lanes[lane].clear();
    identities[lane] = {};
    admitted[lane] = 1;
    clear_working();
    return true;
}

bool CourseEnvironmentRuntime::inputs_ready() const {
    return admitted[0] != 0 && admitted[1] != 0 && admitted[2] != 0;
}

bool CourseEnvironmentRuntime::initialize(const std::array<std::uint8_t, 64>& course_matrix, std::string* error) {
    using namespace VLR_UNITY_ID;
    if (error) error->clear();
    if (!inputs_ready()) return fail(error, "environment lanes not yet admitted");
    // The init routine works on copies, which keeps the admitted bytes as they came and lets
    // initialize be repeated from them. If it throws, the previous prepared state also stays
    // usable.
    std::array<std::vector<std::uint8_t>, 3> copies = lanes;
    std::array<std::uint8_t, 64> matrix = course_matrix;
    driving::PcEnvironmentReport report;
    try {
        report = driving::course_environment_init_44a940({view_of(copies[0]), view_of(copies[1]), view_of(copies[2])},
                                                         view_of(matrix));
    } catch (const std::exception& e) {
        return fail(error, e);
    }
    working = std::move(copies);
    // The record holds offsets into these same copies, so it must be replaced together with
    // working.
    record = report;
    initialised = 1;
    return true;
}

bool CourseEnvironmentRuntime::update_frame(driving::Bytes vehicle, driving::Bytes camera,
                                            const CourseWorldRuntime& world,
                                            const driving::PcEnvironmentTransition& transition,
                                            std::array<std::uint32_t, 6>& force_flags, std::uint32_t& count,
                                            CourseEnvironmentLiveState& live, std::string* error) {
    using namespace VLR_UNITY_ID;
    if (error) error->clear();
    if (initialised == 0) return fail(error, "environment records not initialized");
    // The null checks matter because a view could state a large enough size and still have no
    // data.
    if (vehicle.size < 102 || camera.size < 272 || vehicle.data == nullptr || camera.data == nullptr)
        return fail(error, "environment vehicle/camera view too small");
    if (!world.query_ready() || !world.lane_loaded(0)) return fail(error, "primary collision course not loaded");
    driving::CourseWorldTables tables;
    try {
        tables = world.tables();
    } catch (const std::exception& e) {
        return fail(error, e);
    }
    if (tables.transform0.size != 64) return fail(error, "primary course matrix 7D2DA0 unavailable");

    // assign can reuse the storage scratch_ already has, which spares an allocation on most
    // frames.
    for (int i = 0; i < 3; ++i) scratch_[i].assign(working[i].begin(), working[i].end());
    CourseEnvironmentLiveState state = live;
    std::array<std::uint32_t, 6> flags = force_flags;
    std::uint32_t counter = count;
    std::array<std::uint8_t, 64> matrix{};
    std::memcpy(matrix.data(), tables.transform0.data, 64);
    // Room for four matrices of 64 bytes, matching the limit of 4 given to the stack.
    std::array<std::uint8_t, 256> arena{};
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 4};

    driving::PcEnvironmentBlendContext ctx;
    ctx.phase = state.phase;
    // The low 16 bits are read as signed, so 0xFFFF enters as -1; the way back below turns -1 into
    // 65535 again.
    ctx.countdown = static_cast<std::int16_t>(state.countdown & 0xFFFF);
    ctx.total = state.total;
    // These views point into the local state, so whatever the update writes through them reaches
    // live only at the commit.
    ctx.sun = view_of(state.sun);
    ctx.fog = view_of(state.fog);
    ctx.old_sun = view_of(state.old_sun);
    ctx.old_fog = view_of(state.old_fog);
    ctx.course_matrix = view_of(matrix);
    ctx.stack = &stack;

    driving::PcEnvironmentFrame frame;
    // Lists 0 to 2 are fog and 3 to 5 are sun, one per lane each. List 4, for example, lies in
    // lane 1 and becomes sun_lists[1]. Its view runs from the list's offset to the end of the
    // lane, and an absent list leaves its slot at the default.
    for (int li = 0; li < 6; ++li) {
        const driving::PcEnvironmentListReport& list = record.lists[li];
        if (!list.present) continue;
        const driving::Bytes lane = view_of(scratch_[li / 3]);
        (li < 3 ? frame.fog_lists : frame.sun_lists)[li % 3] = lane.sub(list.offset, lane.size - list.offset);
    }
    if (record.spline_present) frame.spline = view_of(scratch_[2]);
    frame.vehicle = vehicle;
    frame.camera = camera;
    frame.force_flags = driving::Bytes(flags.data(), sizeof flags);
    frame.nearest = view_of(state.nearest);
    frame.light_block = view_of(state.lights);

    try {
        driving::course_environment_update_44a8df(frame, tables.lanes[0], transition, ctx);
    } catch (const std::exception& e) {
        // Only the scratch copies and locals may be half changed here, and the next call refills
        // them from working.
        return fail(error, e);
    }
    // These three were handed over by value, so they must be copied back; the viewed blocks are
    // already up to date in state.
    state.phase = ctx.phase;
    state.countdown = static_cast<std::uint16_t>(ctx.countdown);
    state.total = ctx.total;
    live = state;
    // The swap makes the updated bytes current without copying; scratch_ is left with the previous
    // frame's bytes.
    for (int i = 0; i < 3; ++i) working[i].swap(scratch_[i]);
    force_flags = flags;
    count = counter;
    return true;
}

// Gives the prepared bytes, not the admitted ones. The reference follows the runtime, so its
// content changes with each successful frame.
const std::vector<std::uint8_t>& CourseEnvironmentRuntime::payload(std::uint32_t lane) const {
    if (lane > 2 || initialised == 0) throw std::logic_error("environment payload not initialized");
    return working[lane];
}

const CourseWorldSourceIdentity& CourseEnvironmentRuntime::source_identity(std::uint32_t lane) const {
    // The range test must precede the index. A lane admitted as absent passes and gives the
    // default identity.
    if (lane > 2 || admitted[lane] == 0) throw std::logic_error("environment source not admitted");
    return identities[lane];
}

}  // namespace velora::platform
