// Ground height queries: a world position is carried into the lane space of
// a course type, its grid cell's area list searched, and the height carried
// back. Two course types are tried in turn; a small predictor remembers which
// type recent queries found.
#include "vehicle/course_surface.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace velora::driving {

// Records offset, depth, limit and the bytes of the current matrix before a query touches the
// stack. Until disarm() is called, the destructor puts all of it back, so an exception between
// construction and disarm() leaves the caller's stack as it was.
MatrixRollbackGuard::MatrixRollbackGuard(PcMatrixStack& stack)
    : stack_(stack), offset_(stack.offset), depth_(stack.depth), limit_(stack.limit) {
    const Bytes current = slot(stack, stack.offset);
    std::memcpy(saved_.data(), current.data, 64);
    saved_bytes_ = 64;
    const auto above = static_cast<std::uint64_t>(stack.offset) + 64;
    // The 64 bytes above are saved too, but only if the arena holds them in full. Testing above <=
    // size first keeps the unsigned subtraction from wrapping. With size 128, offset 0 saves 128
    // bytes, while offset 64 saves just its own 64.
    if (above <= stack.size && stack.size - above >= 64) {
        std::memcpy(saved_.data() + 64, stack.arena + above, 64);
        saved_bytes_ = 128;
    }
}

MatrixRollbackGuard::~MatrixRollbackGuard() {
    if (!armed_) return;
    stack_.offset = offset_;
    stack_.depth = depth_;
    stack_.limit = limit_;
    std::memcpy(stack_.arena + offset_, saved_.data(), saved_bytes_);
}

// 0x43CBC0: the course type history and the type it predicts.
void update_easy_lct_prediction_table(EasyLctPredictionState& state, std::uint32_t type) {
    // The index advances before the write, so it names the newest entry; the mask wraps 15 back to
    // 0.
    state.index = (state.index + 1) & 15;
    state.slots[state.index] = type;
    // Slot 15 is written in its turn but, as in the game, never counted.
    int set = 0;
    for (int i = 0; i < 15; ++i) set += state.slots[i] != 0;
    // At least 8 of the 15 counted slots must be nonzero to predict 1. Types 2 and 3 count like
    // type 1, so this function stores no prediction other than 0 or 1.
    state.predicted = set > 7 ? 1 : 0;
}

namespace {
namespace VLR_UNITY_ID {

constexpr float kDefaultHeight = std::bit_cast<float>(0xBDCCCCCDu);  // -0.1

// The two types are tried in order. If neither finds a polygon, default_height and fallback become
// the answer; update says whether a hit enters the prediction history.
struct QueryPlan {
    std::uint32_t first;
    std::uint32_t second;
    float default_height;
    std::uint32_t fallback;
    bool update;
};

// A miss has polygon 0xFFFFFFFF and mask 1. A hit has one mask bit set, chosen by the polygon's
// kind, so a hit of kind 0 has mask 1 as well.
struct QueryAnswer {
    float y;
    std::uint32_t polygon;
    std::uint32_t mask;
    bool run;  // the polygon is of a run kind
    std::uint32_t type;
};

std::uint32_t checked_prediction(const EasyLctPredictionState& state) {
    if (state.predicted > 3) throw std::out_of_range("initial predicted course type outside four explicit tables");
    return state.predicted;
}

// One query on a copy of the probe; the caller's state changes only here at
// the end, after the stack is popped.
QueryAnswer query_once(CourseWorldQuery& q, const QueryPlan& plan, std::uint32_t mode, CourseProbe probe) {
    if (plan.first > 3) throw std::out_of_range("selected course type outside four explicit tables");
    // Must be built before the push, so that a throw from a table read or the road search undoes
    // both the push and the loaded matrix.
    MatrixRollbackGuard guard(q.stack);
    const CourseWorldTables& w = q.tables;
    const CourseSplineTuning tuning = course_spline_tuning(w);
    // Work goes on in a local copy, written back only after the pop; a throw leaves the caller's
    // history unchanged.
    EasyLctPredictionState prediction = q.prediction;
    QueryAnswer answer{plan.default_height, 0xFFFFFFFFu, 1, false, plan.fallback};
    pc_matrix_push(q.stack);
    const std::uint32_t types[2] = {plan.first, plan.second};
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::uint32_t t = types[attempt];
        // Checked per attempt, so a bad second type throws only when the first attempt has found
        // nothing.
        if (t > 3) throw std::out_of_range("selected course type outside four explicit tables");
        // The first attempt needs only bit 0 of the valid word, the second needs exactly 1. A
        // value of 3 therefore passes as first choice and is skipped as second.
        const bool loaded = attempt == 0 ? (w.valid[t] & 1) != 0 : w.valid[t] == 1;
        if (!loaded) continue;
        const CourseCollisionTables& lane = w.lanes[t];
        if (lane.lane != t) throw std::invalid_argument("selected course type/view mismatch");
        // Type 0 has its own transform; types 1 to 3 share transform1. The matrix must stay on top
        // until pc_matrix_point below, which uses it to carry the height back.
        pc_matrix_load(q.stack, t == 0 ? w.transform0 : w.transform1);
        const CourseProbe local = pc_matrix_inverse_point(q.stack, probe);
        const std::uint32_t cell = calc_collision_area(local.x, local.z);
        // Grid entries are two bytes each, and area 0 marks a cell with nothing to search. The
        // index is widened to 64 bits before doubling so that a large cell number cannot wrap.
        const std::uint16_t area = w.grids[t].u16(2 * std::uint64_t{cell});
        if (area == 0) continue;
        const RoadCondition road = get_road_cond(lane, area, mode, local.x, local.y, local.z, tuning);
        if (road.polygon < 0) continue;
        if (plan.update) update_easy_lct_prediction_table(prediction, t);
        const std::uint8_t kind = lane.kind_table.sub(static_cast<std::uint64_t>(road.polygon), 1).data[0];
        const CourseProbe world = pc_matrix_point(q.stack, {local.x, road.height, local.z});
        // The kind's low five bits pick the mask bit: kind 5 gives 32, and kind 33 gives 2.
        answer = {world.y, static_cast<std::uint32_t>(road.polygon), 1u << (kind & 31), false, t};
        answer.run = (answer.mask & kCourseRunKinds) != 0;
        break;
    }
    pc_matrix_pop(q.stack);
    q.prediction = prediction;
    // Only after the pop and the write-back is the rollback dropped; disarming earlier would leave
    // a later throw with a half-changed stack.
    guard.disarm();
    return answer;
}

// Only the probe's y changes, also on a miss, when it gets the default height. The pointers may be
// null, and run_polygon keeps its old value unless the polygon is of a run kind.
std::uint32_t deliver(const QueryAnswer& a, CourseProbe& probe, std::uint32_t* polygon, std::uint32_t* run_polygon,
                      std::uint32_t* mask) {
    probe.y = a.y;
    if (polygon) *polygon = a.polygon;
    if (mask) *mask = a.mask;
    if (run_polygon && a.run) *run_polygon = a.polygon;
    return a.type;
}

// Type 0 is paired with 1, and any other type with 0. The second type doubles as the fallback, so
// a miss that started from 0 returns 1.
QueryPlan ordinary_plan(std::uint32_t first) {
    const std::uint32_t other = first == 0 ? 1 : 0;
    return {first, other, kDefaultHeight, other, true};
}

// Types 3 (choice 1) or 2, then 0.
QueryPlan branch_plan(std::int32_t choice) { return {choice == 1 ? 3u : 2u, 0, kDefaultHeight, 0, true}; }

}  // namespace VLR_UNITY_ID
}  // namespace

std::uint32_t get_y_position_prog(CourseWorldQuery& query, std::uint32_t mode, CourseProbe& probe,
                                  std::uint32_t* polygon, std::uint32_t* run_polygon, std::uint32_t* mask) {
    using namespace VLR_UNITY_ID;
    const QueryPlan plan = ordinary_plan(checked_prediction(query.prediction));
    return deliver(query_once(query, plan, mode, probe), probe, polygon, run_polygon, mask);
}

// The caller chooses the first type and the height for a miss. The prediction is neither read nor
// updated here, and a first_type above 3 throws inside query_once.
std::uint32_t get_y_position_43ed20(CourseWorldQuery& query, std::uint32_t first_type, std::uint32_t mode,
                                    CourseProbe& probe, std::uint32_t* polygon, std::uint32_t* run_polygon,
                                    std::uint32_t* mask, float default_height) {
    using namespace VLR_UNITY_ID;
    const std::uint32_t other = first_type == 0 ? 1 : 0;
    const QueryPlan plan{first_type, other, default_height, other, false};
    return deliver(query_once(query, plan, mode, probe), probe, polygon, run_polygon, mask);
}

std::uint32_t get_y_position_branch_43f110(CourseWorldQuery& query, std::uint32_t branch, std::uint32_t mode,
                                           CourseProbe& probe, std::uint32_t* polygon, std::uint32_t* run_polygon,
                                           std::uint32_t* mask) {
    using namespace VLR_UNITY_ID;
    // Branch 2 means no branch choice and goes by the prediction. Branch 1 tries type 3 first;
    // every other value tries type 2.
    if (branch == 2) return get_y_position_prog(query, mode, probe, polygon, run_polygon, mask);
    const QueryPlan plan = branch_plan(branch == 1 ? 1 : 0);
    return deliver(query_once(query, plan, mode, probe), probe, polygon, run_polygon, mask);
}

std::uint32_t get_y_position_prog_bk(CourseWorldQuery& query, const PcBkQueryContext& context, std::uint32_t mode,
                                     CourseProbe& probe, std::uint32_t* polygon, std::uint32_t* run_polygon,
                                     std::uint32_t* mask) {
    using namespace VLR_UNITY_ID;
    // A zero value here rules out the branch plan. For kind 3, branch 1 and a prediction of 1,
    // types 3 and then 0 are tried; with a prediction of 0 the ordinary query runs instead.
    const std::uint32_t value = context.kind == 4 ? context.flags : query.prediction.predicted;
    const bool flagged = ((context.flag_a | context.flag_b | context.flag_c) & 1) != 0;
    if (value != 0 && context.branch != 2 && (context.kind == 3 || context.kind == 4 || flagged)) {
        const QueryPlan plan = branch_plan(context.branch);
        return deliver(query_once(query, plan, mode, probe), probe, polygon, run_polygon, mask);
    }
    return get_y_position_prog(query, mode, probe, polygon, run_polygon, mask);
}

namespace {
namespace VLR_UNITY_ID {
// The probe of retry n (0 is the first query): nudged by 0.001 in x, then
// z, then both.
CourseProbe nudged(const CourseProbe& p, int n) {
    CourseProbe c = p;
    if (n == 1 || n == 3) c.x = p.x + 0.001f;
    if (n == 2 || n == 3) c.z = p.z + 0.001f;
    return c;
}
}  // namespace VLR_UNITY_ID
}  // namespace

std::uint32_t get_y_position_spl_chk(CourseWorldQuery& query, CourseProbe& probe, std::uint32_t* polygon,
                                     std::uint32_t* run_polygon, std::uint32_t* mask) {
    using namespace VLR_UNITY_ID;
    QueryAnswer answer{};
    for (int n = 0; n < 4; ++n) {
        // The plan is rebuilt on each try because the previous query may have changed the
        // prediction.
        const QueryPlan plan = ordinary_plan(checked_prediction(query.prediction));
        answer = query_once(query, plan, kRoadModeSpline, nudged(probe, n));
        // Bit 0 is set by a miss and by a hit whose kind selects bit 0, so both are retried. After
        // four tries the last answer stands. The nudges start from the caller's probe each time
        // and do not add up.
        if ((answer.mask & 1) == 0) break;
    }
    return deliver(answer, probe, polygon, run_polygon, mask);
}

bool get_y_position_spl_chk(CourseProbe& probe, std::uint32_t* polygon, std::uint32_t* run_polygon,
                            std::uint32_t* mask, const CourseQuery& query, std::uint32_t* type) {
    using namespace VLR_UNITY_ID;
    // Without a callback nothing is written, and false tells the caller that the outputs hold no
    // answer.
    if (query.callback == nullptr) return false;
    CourseQueryAnswer answer{};
    for (int n = 0; n < 4; ++n) {
        const CourseProbe copy = nudged(probe, n);
        answer = query.callback(kRoadModeSpline, &copy, query.user);
        if ((answer.mask & 1) == 0) break;
    }
    probe.y = answer.height;
    if (polygon) *polygon = answer.polygon;
    if (mask) *mask = answer.mask;
    if (type) *type = answer.type;
    if (run_polygon && (answer.mask & kCourseRunKinds)) *run_polygon = answer.polygon;
    return true;
}

}  // namespace velora::driving
