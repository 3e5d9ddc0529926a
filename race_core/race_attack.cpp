// What race variant 9 adds around its races: the character models its
// loaded races show (x86 0x4B0390), the road markers of the current race's
// start and target (0x4B0490, 0x505CA0, placed on the road by 0x4FB090)
// and the release of a finished race's racers (0x47DA40).
#include <cstring>
#include <stdexcept>

#include "bridge/bytes.h"
#include "bridge/pc_matrix_angles.h"
#include "bridge/pc_race_memory.h"
#include "bridge/x87.h"
#include "race/race_area_manager.h"
#include "race/race_end.h"
#include "race/race_hud_draws.h"
#include "race_core/race_core_local.h"
#include "race_core/road_lanes.h"
#include "render/pc_flush.h"
#include "render/pc_render_queue.h"
#include "render/pc_scene_renderer.h"
#include "vehicle/course_surface.h"
#include "vehicle/display_matrix.h"
#include "vehicle/race_state.h"
#include "race/race_attack_models.h"
#include "race/race_traffic.h"
#include "race_core/race_variants.h"
#include "install/embedded_exe_ranges.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {

namespace {

using u32 = std::uint32_t;
namespace VLR_UNITY_ID {

using race_core_local::kModelLists;  // {u32 list address, u32 count}, by record +36
constexpr u32 kModelPairs = 0x5B3C74;   // {i8 code, i8 model}
constexpr u32 kRivalEntryBytes = 40;
// Byte offsets in a 76-byte race record: at 36 an index into kModelLists, at 52 the guest address
// of the rival list, where 0 means none.
constexpr u32 kRaceModelClass = 36, kRaceRivals = 52;

// Reads of the executable's read-only ranges, through whichever image is
// installed now (a view kept from an earlier image would read stale bytes).
bool exe_bytes(std::uint64_t address, u32 length, std::uint8_t* out) {
    // The sum is 64-bit, so a read past the top of the guest space is refused instead of wrapping:
    // 0xFFFFFFFF with length 2 gives 0x100000001 and fails, while length 1 still passes.
    if (address + length > 0x100000000ull) return false;
    const EmbeddedExeRange* r = image_range_covering(static_cast<u32>(address), length);
    if (r == nullptr || r->bytes == nullptr) return false;
    std::memcpy(out, r->bytes + (static_cast<u32>(address) - r->address), length);
    return true;
}

// On failure `out` keeps its old value, so the result must be tested before the byte is used.
bool exe_byte(std::uint64_t address, std::int8_t& out) {
    std::uint8_t b = 0;
    if (!exe_bytes(address, 1, &b)) return false;
    out = static_cast<std::int8_t>(b);
    return true;
}

bool exe_word(std::uint64_t address, u32& out) {
    std::uint8_t b[4];
    if (!exe_bytes(address, 4, b)) return false;
    out = driving::Bytes::load32(b);
    return true;
}

// `length` bytes of the race image at guest `address`.
driving::Bytes image_bytes(Variant9& v, u32 address, u32 length) {
    const std::uint64_t offset = std::uint64_t{address} - Variant9::kImageBase;
    // Both tests are needed. An address one below the base makes the unsigned offset 2^64-1, and
    // adding a length of 76 wraps it to 75, which the size test alone would accept.
    if (address < Variant9::kImageBase || offset + length > v.image.size())
        throw std::out_of_range("DaveZavovo record outside the file");
    // The view points into the image itself, not a copy, so it must not be kept across a resize of
    // that vector.
    return driving::Bytes(v.image.data() + offset, length);
}

// The model a rival code stands for: 29 for code 30, else the first pair
// whose code byte (not negative) is the code's low byte.
bool rival_model(u32 code, std::int8_t& model) {
    const std::int8_t key = static_cast<std::int8_t>(code & 0xFF);
    // Code 30 is settled before the table is searched, so a pair for 30 in the table would have no
    // effect.
    if ((code & 0xFF) == 30) {
        model = 29;
        return true;
    }
    // No end mark is looked for: the search stops at a match or at the first byte that cannot be
    // read. Negative code bytes are stepped over, so a code whose low byte is 128 or more matches
    // nothing and ends in false.
    for (u32 pair = kModelPairs;; pair += 2) {
        std::int8_t c = 0;
        if (!exe_byte(pair, c)) return false;
        if (c >= 0 && c == key) return exe_byte(pair + 1, model);
    }
}

// Flags are set to 1 and never cleared, so a model named twice does no harm and the caller
// supplies the starting values. A model outside the array leaves the flags alone and gives false.
bool mark(std::uint8_t* flags, u32 count, std::int8_t model) {
    if (model < 0 || static_cast<u32>(model) >= count) return false;
    flags[static_cast<u32>(model)] = 1;
    return true;
}

}  // namespace VLR_UNITY_ID
}  // namespace

// Collects into one flag array the models of each loaded race's class list and of its rivals. A
// false return can come after earlier races were marked, so the flags are then partial.
bool native_race_attack_models_4b0390(NativeRuntimeContext& context, std::uint8_t* flags, u32 count) {
    using namespace VLR_UNITY_ID;
    Variant9& v = variant9(context);
    for (u32 i = 0; i < v.count; ++i) {
        const driving::Bytes record = image_bytes(v, static_cast<u32>(std::uint64_t{v.records} + 76ull * i), 76);
        const u32 w = record.u32(kRaceModelClass);
        // The index comes from the record, so the entry address is kept in 64 bits: an oversized
        // index is refused by the read instead of wrapping to another entry. Index 2 reads its
        // list address at +16 and its count at +20.
        const std::uint64_t entry = kModelLists + 8ull * w;
        u32 list = 0, n = 0;
        if (!exe_word(entry, list) || !exe_word(entry + 4, n)) return false;
        // The game's list routine reads the count as signed: one below 0
        // names no model, as an empty list, rather than a walk of the image
        // to its end.
        if (static_cast<std::int32_t>(n) < 0) n = 0;
        // The whole list is read before a model of it is marked, as 0x477290
        // reads it: a list that runs off the image or names a model below 0
        // marks nothing. One past the flags is refused where it comes.
        for (u32 j = 0; j < n; ++j) {
            std::int8_t m = 0;
            if (!exe_byte(std::uint64_t{list} + j, m) || m < 0) return false;
        }
        for (u32 j = 0; j < n; ++j) {
            // Each byte was read, and found a model, by the walk above.
            std::int8_t m = 0;
            (void)exe_byte(std::uint64_t{list} + j, m);
            if (!mark(flags, count, m)) return false;
        }
        // The list ends at the first entry whose code is negative as a signed word. Even that
        // entry needs its full 40 bytes inside the image, because image_bytes throws otherwise. A
        // bad rival address therefore leaves by exception, not by a false return.
        for (u32 p = record.u32(kRaceRivals); p != 0; p += kRivalEntryBytes) {
            const u32 code = image_bytes(v, p, kRivalEntryBytes).u32(0);
            if (static_cast<std::int32_t>(code) < 0) break;
            std::int8_t m = 0;
            if (!rival_model(code, m) || !mark(flags, count, m)) return false;
        }
    }
    return true;
}

namespace {
namespace VLR_UNITY_ID {

driving::CourseProbe read_point(driving::Bytes run, std::size_t at) {
    return {run.f32(at), run.f32(at + 4), run.f32(at + 8)};
}

// Each operation ends as a stored float, so the cross product below subtracts two products already
// reduced to float. Folding the steps into one expression could change the last bits.
float sub(float a, float b) { return (driving::X87(a) - driving::X87(b)).stored(); }
float mul(float a, float b) { return (driving::X87(a) * driving::X87(b)).stored(); }

driving::CourseProbe difference(driving::CourseProbe a, driving::CourseProbe b) {
    return {sub(a.x, b.x), sub(a.y, b.y), sub(a.z, b.z)};
}

driving::CourseProbe half(driving::CourseProbe a, driving::CourseProbe b) {
    return driving::weighted_sum_40f180(a, 0.5f, b, 0.5f);
}

// The marker models by language index: start, then target.
constexpr u32 kStartMarkers[6] = {0x57003D, 0x57003A, 0x57003B, 0x57003C, 0x57003E, 0x57003D};
// Indexes 0 and 5 name the same model in each table. The six entries are why the display routine
// refuses a language above 5.
constexpr u32 kTargetMarkers[6] = {0x570028, 0x570025, 0x570026, 0x570027, 0x570029, 0x570028};

constexpr u32 kRaceStateWord = 16;
using race_core_local::kTargetWord;
using race_core_local::kCarPosition;
constexpr u32 kStageLink = 0x6A55C8;
constexpr std::size_t kStageRecordLayout = 20;
constexpr std::size_t kStageEnd = 126;

}  // namespace VLR_UNITY_ID
}  // namespace

// Turns a road position and lane into a point and three angles. The run geometry supplies the
// point at byte 8 and four more points from byte 36, whose midpoints give the road's axes.
void road_place_4fb090(NativeRuntimeContext& context, std::int16_t position, u32 lane, driving::CourseProbe& point,
                       std::array<float, 3>& angles) {
    using namespace VLR_UNITY_ID;
    const driving::CourseWorldTables tables = context.game_mode.world.tables_or_empty();
    std::array<std::uint8_t, 12> selector{};
    std::array<std::uint8_t, 88> geometry{};
    driving::Bytes select(selector.data(), selector.size());
    // The position is widened without its sign, so -1 is stored as 65535. The selector's other
    // bytes stay zero.
    select.put32(8, static_cast<std::uint16_t>(position));
    const driving::Bytes run(geometry.data(), geometry.size());
    driving::course_run_geometry_43e570(tables.lanes[0], select, run, static_cast<std::int32_t>(lane));
    point = read_point(run, 8);
    const driving::CourseProbe a = read_point(run, 36), b = read_point(run, 48), c = read_point(run, 60),
                               d = read_point(run, 72);
    // Forward runs from the middle of a and c to the middle of b and d, and side from the middle
    // of a and b to the middle of c and d. With a=(0,0,0), b=(0,0,1), c=(-1,0,0), d=(-1,0,1),
    // forward is (0,0,1) and side (-1,0,0).
    driving::CourseProbe forward = difference(half(b, d), half(a, c));
    driving::CourseProbe side = difference(half(c, d), half(a, b));
    driving::pc_unit_vector_40eeb0(forward);
    driving::pc_unit_vector_40eeb0(side);
    // Up is side cross forward, in that order; swapping them would turn it over. The axes in the
    // example above give (0,1,0).
    const driving::CourseProbe up = {sub(mul(side.y, forward.z), mul(side.z, forward.y)),
                                     sub(mul(side.z, forward.x), mul(side.x, forward.z)),
                                     sub(mul(side.x, forward.y), mul(side.y, forward.x))};
    // Three rows of four floats, in the order forward, up, side, each padded with a zero: the 48
    // bytes handed to the angle routine.
    std::array<float, 12> rows = {forward.x, forward.y, forward.z, 0, up.x, up.y, up.z, 0, side.x, side.y, side.z, 0};
    angles = driving::pc_matrix_angles_449640(driving::Bytes(reinterpret_cast<std::uint8_t*>(rows.data()), 48));
}

bool road_marker_505ca0(NativeRuntimeContext& context, PcSceneRenderer& renderer, std::int32_t position, u32 model) {
    using namespace VLR_UNITY_ID;
    if (guest_word(context.start.g_7f94c0) != 0)
        throw std::runtime_error("505CA0: the LAN offset [7F9460+190] is not ported");
    const std::int32_t q =
        driving::Bytes(context.frontend.g_7804b0.data(), context.frontend.g_7804b0.size()).i16(kCarPosition);
    // A marker is drawn from 49 positions before it to 1 past it: for position 1000, while the
    // car's word is 951 to 1001. Returning here leaves the matrix stack and the queue untouched.
    if (!(q > position - 50 && q < position + 2)) return false;

    PcRaceMemory& memory = native_race_area_memory(context, &renderer, true);
    PcRenderContext& render = *renderer.render_context;
    driving::PcMatrixStack& stack = renderer.matrix_stack;
    const auto& base = context.game_mode.course.identity_a;
    const auto draw = [&](const driving::CourseProbe& at, const std::array<float, 3>& angles) {
        // Loading the base matrix anew keeps the second marker from building on the first one's
        // transform. The rotations do not commute, so their order of y, x, z has to stay.
        driving::pc_matrix_load(stack, driving::Bytes(const_cast<std::uint8_t*>(base), sizeof base));
        driving::pc_matrix_translate_vector(stack, at);
        driving::pc_matrix_rotate_y(stack, angles[1]);
        driving::pc_matrix_rotate_x(stack, angles[0]);
        driving::pc_matrix_rotate_z(stack, angles[2]);
        render_object_405360(render, model, 0, {}, 0, -1, 0);
    };
    const auto place = [&](u32 lane) {
        driving::CourseProbe point;
        std::array<float, 3> angles{};
        road_place_4fb090(context, static_cast<std::int16_t>(position), lane, point, angles);
        // The marker is lifted 4 units above the road point, so a height of 10 is drawn at 14.
        point.y = (driving::X87(point.y) + driving::X87(4.0f)).stored();
        draw(point, angles);
    };

    const std::int64_t offset = stack.offset;
    const std::int32_t depth = stack.depth;
    render.immediate = 0;
    // The draws load over the top matrix, so a level is pushed first to keep the caller's own.
    driving::pc_matrix_push(stack);
    try {
        // This lane value becomes -1 when road_place_4fb090 passes it on as a signed number.
        place(0xFFFFFFFF);
        const driving::Bytes stage(context.game_mode.course.first_copy, sizeof context.game_mode.course.first_copy);
        // Two steps: the stage copy holds a guest address at byte 20, and the layout is the word
        // stored there. The end position is likewise reached through the address held at
        // kStageLink.
        const std::int32_t layout = static_cast<std::int32_t>(memory.u32(stage.u32(kStageRecordLayout)));
        const std::uint16_t end = memory.u16(memory.u32(kStageLink) + kStageEnd);
        const auto p = static_cast<std::uint16_t>(position);
        // A second marker at the same position is drawn only when the gate accepts it, on the lane
        // the window routine returns.
        if (driving::pc_road_stage_gate_44f0f0(layout, p, end))
            place(static_cast<u32>(driving::road_stage_window_44ddc0(layout, p, end)));
    } catch (...) {
        // The stack and the queue as a finished draw leaves them: a level
        // lost each frame would overflow the stack.
        stack.offset = offset;
        stack.depth = depth;
        render_queue_flush_4052c0(*renderer.flush_context, render);
        throw;
    }
    // One pop suffices here because the draws finished. The handler above puts back the saved
    // offset and depth instead, since a throw can come at any depth.
    driving::pc_matrix_pop(stack);
    render_queue_flush_4052c0(*renderer.flush_context, render);
    return true;
}

// Draws the start marker in states 3 to 5 and the target marker in state 5 alone. False means
// state 5 is still waiting on `ready`; true covers both a finished draw and nothing to draw.
bool native_race_attack_display_4b0490(NativeRuntimeContext& context, PcSceneRenderer& renderer,
                                       const std::function<bool()>& ready) {
    using namespace VLR_UNITY_ID;
    const u32 state = context.race.manager.variant9_state;
    if (context.mode.current != kRaceStateWord || state < 3 || state > 5) return true;
    // Asked before anything is drawn, so a call that returns false has not queued the start
    // marker. An empty function counts as not ready.
    if (state == 5 && !(ready && ready())) return false;
    Variant9& v = variant9(context);
    if (v.selected == 0) return true;
    const u32 language = native_race_end(context).word_4493c0;
    if (language > 5) throw std::out_of_range("4B0490: language outside the marker tables");
    const std::int32_t start = static_cast<std::int32_t>(image_bytes(v, v.selected, 76).u32(20));
    // The result is dropped on purpose-neutral grounds: false only says the car is outside the
    // marker's window.
    road_marker_505ca0(context, renderer, start, kStartMarkers[language]);
    // The target's position comes from the variant's block, not from the selected record that gave
    // the start.
    if (state == 5)
        road_marker_505ca0(context, renderer, static_cast<std::int32_t>(v.block_word(kTargetWord)),
                           kTargetMarkers[language]);
    return true;
}

// Releases each racer's handle, clears the setup tables, saves a word per flagged racer in the
// rival table, then empties the racer list. A refused handle throws before any of this state is
// cleared.
void racers_release_47da40(NativeRuntimeContext& context, driving::PcMatrixStack& stack) {
    RacerSetupState& state = context.mission_events.racer_setup;
    constexpr std::size_t kRecord = RacerSetupState::kRacerBytes;
    // Whole records only: the division drops a partial record at the end.
    const std::size_t racers = state.racers.size() / kRecord;
    for (std::size_t j = 0; j < racers; ++j) {
        // A handle of 0xFFFFFFFF marks a racer with nothing to release.
        const u32 handle = driving::Bytes::load32(state.racers.data() + kRecord * j + 76);
        if (handle != 0xFFFFFFFF && !native_race_score(context, stack, 0x4763D0, handle))
            throw std::runtime_error("47DA40: 4763D0 refused");
    }
    state.record_address = 0;
    context.race.manager.racer_word = 0;
    state.table20.clear();
    state.table28.clear();
    state.table8.clear();
    std::array<std::uint8_t, 24>& rivals = native_race_variants(context).rival_table;
    for (std::size_t j = 0; j < racers; ++j) {
        const std::uint8_t* r = state.racers.data() + kRecord * j;
        if (driving::Bytes::load32(r + 96) == 0) continue;
        const std::uint8_t index = r[118];
        // The rival table has 24 bytes, six words, so index 5 fills bytes 20 to 23 and a higher
        // one would write past it. Two racers with the same index leave the later one's word.
        if (index > 5) throw std::out_of_range("505370: rival index outside 8514A4");
        std::memcpy(rivals.data() + 4u * index, r + 32, 4);
    }
    // The racers go last because the loop above still reads their bytes.
    state.racers.clear();
    state.count = 0;
    set_guest_word(context.mission.g_80fb04, 0);
    set_guest_word(context.race.g_80fb14, 0);
    set_guest_word(context.mission.g_80fb0c, 0);
}

}  // namespace velora::platform
