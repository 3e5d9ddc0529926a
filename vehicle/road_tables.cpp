/*
 * Loads blocks of sampled road positions piece by piece and answers queries on them. The step
 * function walks one family's twelve columns, and the slot function it calls takes each column
 * from idle through requested to done, using the caller's file service. Requests carry a path, a
 * region and an offset into the arena, and the block's tag is cleared before its request goes out.
 * The queries read the same arena: they compare lines at one sample index or measure the distance
 * between two lines. A reset must come before a family that has finished can be loaded again.
 */
#include "vehicle/road_tables.h"

#include "bridge/d3dx_math.h"
#include "bridge/x87.h"
#include "vehicle/vehicle_records.h"
#include "vehicle/x87_vector.h"

#include <stdexcept>

namespace velora::driving {

namespace {
namespace VLR_UNITY_ID {

constexpr char kBeforeRegion[] = "road table offset before region";
constexpr std::int64_t kStageGroupBytes = 6 * kStageBlockBytes;     // 24,864
constexpr std::int64_t kBranchGroupBytes = 12 * kBranchBlockBytes;  // 21,648

// A block's view: group and block indices are signed and the sums are
// formed in 64 bits, so a negative index is refused before any view exists.
Bytes block_of(const PcRoadTableArena& arena, std::int32_t select, std::int64_t group, std::int64_t block) {
    if (select != 0) {
        // Block numbers may run past their group: group 0, block 14 is the same branch block as
        // group 1, block 2. The slot function relies on this when it passes row * 12 + column with
        // group 0.
        if (group * 12 + block < 0) throw std::out_of_range(kBeforeRegion);
        const std::int64_t at = group * kBranchGroupBytes + block * kBranchBlockBytes;
        if (at < 0) throw std::out_of_range(kBeforeRegion);
        return arena.branch.sub(static_cast<std::size_t>(at), kBranchBlockBytes);
    }
    if (group * 6 + block < 0) throw std::out_of_range(kBeforeRegion);
    const std::int64_t at = group * kStageGroupBytes + block * kStageBlockBytes;
    if (at < 0) throw std::out_of_range(kBeforeRegion);
    return arena.stage.sub(static_cast<std::size_t>(at), kStageBlockBytes);
}

// Samples of 6 bytes follow a 4-byte block head, so index 10 starts at byte 64 and index -1 would
// give -2 and is refused. A stage block has room for 690 samples, a branch block for 300.
std::size_t sample_offset(std::int64_t index) {
    const std::int64_t at = 4 + 6 * index;
    if (at < 0) throw std::out_of_range(kBeforeRegion);
    return static_cast<std::size_t>(at);
}

// Zeroes the first two bytes so that the block no longer matches kRoadTableTag; the samples behind
// them keep their old bytes.
void clear_tag(Bytes block) { put_u16(block, 0, 0); }

constexpr const char* kGroups[] = {"_cvt", "_old", "_cvr", "_olr"};
constexpr const char* kFamilies[] = {"_stg", "_bra"};
constexpr const char* kStages[] = {"_1a", "_2a", "_2b", "_3a", "_3b", "_3c", "_4a", "_4b",
                                   "_4c", "_4d", "_5a", "_5b", "_5c", "_5d", "_5e"};
constexpr const char* kRows[] = {"_othcar", "_rvlcar", "_01"};
constexpr const char* kColumns[] = {"_01", "_02", "_03", "_04", "_05", "_06",
                                    "_07", "_08", "_09", "_10", "_11", "_12"};
// The group of course kinds 60..65.
constexpr unsigned kSpecialGroups[] = {1, 0, 1, 0, 3, 2};

// Equal x, z, byte 4 and bits 0..6 of byte 5 of sample k in blocks a and b.
bool same_sample(const PcRoadTableArena& arena, std::size_t k, int a, int b) {
    // Bit 7 of byte 5 is the absence mark and is masked out, so two samples can be equal here
    // although one of them is marked absent.
    const Bytes pa = block_of(arena, 0, 0, a).sub(4 + 6 * k, 6);
    const Bytes pb = block_of(arena, 0, 0, b).sub(4 + 6 * k, 6);
    return pa.u16(0) == pb.u16(0) && pa.u16(2) == pb.u16(2) && get_u8(pa, 4) == get_u8(pb, 4) &&
           (get_u8(pa, 5) & 0x7F) == (get_u8(pb, 5) & 0x7F);
}

}  // namespace VLR_UNITY_ID
}  // namespace

PcRoadSample decode_sample(Bytes region, std::size_t offset) {
    const Bytes s = region.sub(offset, 6);
    const std::uint8_t hi = get_u8(s, 5);
    // The height has 15 bits: byte 4 below, the low 7 bits of byte 5 above. Bit 14 is its sign, so
    // bytes FF 7F make 0x7FFF, which becomes -1.
    std::int32_t y = get_u8(s, 4) | ((hi & 0x7F) << 8);
    if (y & 0x4000) y -= 0x8000;
    // A raw 4096 stands for 1000.0, so x and z reach about 8000 either way and y, one bit shorter,
    // about 4000.
    constexpr float kUnit = 1.0f / 4096.0f;
    return {static_cast<float>(s.i16(0)) * kUnit * 1000.0f, static_cast<float>(y) * kUnit * 1000.0f,
            static_cast<float>(s.i16(2)) * kUnit * 1000.0f, (hi & 0x80) == 0};
}

// Builds the file name from table parts. Family 0, kind 17, row 1, column 3, variant 1 gives
// \OCP\ocp_old_stg_2b_01_04_tgt.sz: 17 / 15 picks group 0, 17 % 15 picks stage 2, and the variant
// turns row 1 into row 2.
std::string pc_road_table_path_44c680(unsigned family, unsigned kind, unsigned row, unsigned column,
                                      unsigned variant) {
    using namespace VLR_UNITY_ID;
    // This limit also keeps both group lookups below inside their arrays.
    if (kind > 65) throw std::out_of_range("44C680 kind outside 0x5A3C88 table");
    if (family > 1 || column > 11) throw std::out_of_range("44C680 name index");
    const unsigned r = (variant == 1 && row == 1 && family == 0) ? 2 : row;
    if (r >= 3) throw std::out_of_range("44C680 row index");
    unsigned group;
    unsigned stage;
    // Kinds 60 to 65 have their own group list and use the first stage name throughout.
    if (kind >= 60) {
        group = kSpecialGroups[kind - 60];
        stage = 0;
    } else {
        const unsigned groups[] = {1, 0, 3, 2};
        group = groups[kind / 15];
        stage = kind % 15;
    }
    std::string path = "\\OCP\\ocp";
    path += kGroups[group];
    path += kFamilies[family];
    path += kStages[stage];
    path += kRows[r];
    path += kColumns[column];
    path += "_tgt.sz";
    return path;
}

// Puts one family back to idle at column 0 and leaves the other alone. Since the blocks are
// collected first, a block outside the arena throws while state and tags are still unchanged.
void pc_road_table_reset_46fac0(PcRoadTableLoaderState& state, const PcRoadTableArena& arena, unsigned family) {
    using namespace VLR_UNITY_ID;
    if (family > 1) throw std::out_of_range("46FAC0 family");
    // The blocks are found before anything is cleared.
    std::array<Bytes, 12> blocks;
    std::size_t count = 0;
    if (family == 0) {
        for (int b = 0; b < 6; ++b) blocks[count++] = block_of(arena, 0, 0, b);
        for (std::size_t b = 0; b < 2; ++b) blocks[count++] = arena.second.sub(b * kStageBlockBytes, kStageBlockBytes);
    } else {
        for (int b = 0; b < 12; ++b) blocks[count++] = block_of(arena, 1, 0, b);
    }
    for (std::size_t i = 0; i < 12; ++i) {
        state.slot_state[family * 12 + i] = 0;
        state.slot_handle[family * 12 + i] = 0;
    }
    for (std::size_t i = 0; i < count; ++i) clear_tag(blocks[i]);
    state.phase[family] = 0;
    state.column[family] = 0;
}

// Returns true while the slot still needs another call and false once it is done. An idle slot
// submits its request and returns true; a requested one is polled, and on completion its handle is
// released once and the slot marked done.
bool pc_road_table_slot_46fc40(PcRoadTableLoaderState& state, const PcRoadTableArena& arena, int column, int row,
                               unsigned family, unsigned kind, unsigned variant, const PcRoadTableFileService& service) {
    using namespace VLR_UNITY_ID;
    // Family 1 at row 0 uses slots 12 to 23, the same range that family 0 would use at row 1.
    const std::int64_t index = (std::int64_t{row} + family) * 12 + column;
    if (index < 0 || index >= 24) throw std::out_of_range("46FC40 slot");
    const std::size_t i = static_cast<std::size_t>(index);
    if (state.slot_state[i] == 1) {
        if (!service.finished(service.user, state.slot_handle[i])) return true;
        service.release(service.user, state.slot_handle[i]);
        state.slot_handle[i] = 0;
        state.slot_state[i] = 2;
        return false;
    }
    if (state.slot_state[i] == 2) return false;

    PcRoadTableRequest request;
    if (family == 1) {
        const std::int64_t block = std::int64_t{row} * 12 + column;
        // The tag goes before the request, so the old contents cannot pass the tag test while the
        // new file is on its way.
        clear_tag(block_of(arena, 1, 0, block));
        request.path = pc_road_table_path_44c680(1, kind, static_cast<unsigned>(row), static_cast<unsigned>(column), variant);
        request.region = 2;
        request.offset = static_cast<std::uint32_t>(block * kBranchBlockBytes);
        request.block_size = kBranchBlockBytes;
    } else if (column >= 0 && column <= 5) {
        const std::int64_t block = std::int64_t{row} * 6 + column;
        clear_tag(block_of(arena, 0, 0, block));
        request.path = pc_road_table_path_44c680(0, kind, static_cast<unsigned>(row), static_cast<unsigned>(column), variant);
        request.region = 0;
        request.offset = static_cast<std::uint32_t>(block * kStageBlockBytes);
        request.block_size = kStageBlockBytes;
    } else if (column == 6 || column == 7) {
        const std::size_t b = static_cast<std::size_t>(column - 6);
        clear_tag(arena.second.sub(b * kStageBlockBytes, kStageBlockBytes));
        // Columns 6 and 7 fetch the first two columns of the next row into the second region: row
        // 0, column 6 asks for row 1, column 0.
        request.path = pc_road_table_path_44c680(0, kind, static_cast<unsigned>(row + 1), b, variant);
        request.region = 1;
        request.offset = static_cast<std::uint32_t>(b * kStageBlockBytes);
        request.block_size = kStageBlockBytes;
    } else {
        // Family 0 has no file for columns 8 to 11; they count as done without a request.
        state.slot_state[i] = 2;
        return false;
    }
    state.last_path = request.path;
    state.slot_handle[i] = service.submit(service.user, request);
    // Set only after submit has returned, so a submit that throws leaves the slot idle and the
    // next call tries again.
    state.slot_state[i] = 1;
    return true;
}

// Advances one family by at most one slot call; true means call again. The column moves on only
// when its slot reports done, so a family has one request open at a time. If each file is finished
// at its first poll, family 0 takes 2 calls for each of 8 files and 1 for each of 4 empty columns,
// and the 21st call returns false.
bool pc_road_table_step_46fde0(PcRoadTableLoaderState& state, const PcRoadTableArena& arena, unsigned family,
                               unsigned kind, unsigned variant, const PcRoadTableFileService& service) {
    if (family > 1) throw std::out_of_range("46FDE0 family");
    if (state.phase[family] == 1) return false;
    if (state.column[family] < 12) {
        // The phase doubles as the row; it is 0 for as long as loading runs after a reset.
        if (!pc_road_table_slot_46fc40(state, arena, state.column[family], state.phase[family], family, kind, variant,
                                       service))
            ++state.column[family];
        return true;
    }
    state.column[family] = 0;
    state.phase[family] = 1;
    return false;
}

// The busy flag matters only for slots 0 to 2 with a nonzero active value; all other cases count
// as finished.
bool pc_async_slot_finished_44f880(bool busy, unsigned active, int slot) {
    if (slot >= 0 && slot <= 2 && active != 0) return !busy;
    return true;
}

unsigned pc_route_flags_46f7a0(Bytes car_work, const PcRoadTableArena& arena) {
    using namespace VLR_UNITY_ID;
    // The place starts at 0x5C with its course type; only the main course is compared. The course
    // length at 0x64 serves as the sample index.
    if (car_work.u32(0x5C) != 0) return 0;
    const std::size_t k = car_work.u16(0x64);
    unsigned flags = 0;
    if (same_sample(arena, k, 2, 1)) flags |= 0x10;
    if (same_sample(arena, k, 3, 4)) flags |= 0x02;
    if (same_sample(arena, k, 2, 0)) flags |= 0x20;
    if (same_sample(arena, k, 3, 5)) flags |= 0x01;
    // Bits 0x20 and 0x01 have a second chance: block 0 may match block 1 instead of 2, and block 5
    // may match 4 instead of 3. If blocks 0, 1 and 2 agree and 3, 4 and 5 all differ, the result
    // is 0x30.
    if ((flags & 0x20) == 0 && same_sample(arena, k, 1, 0)) flags |= 0x20;
    if ((flags & 0x01) == 0 && same_sample(arena, k, 4, 5)) flags |= 0x01;
    return flags;
}

// Measures the distance between the line the position is on and another line of the same group, at
// the same sample index. A missing sample or an untagged second block returns found = false with
// the width at the largest float. Those returns all come before the matrix push, so the stack
// stays balanced.
PcRouteWidth pc_route_width_479d90(Bytes position, int group, signed char line, const PcRoadTableArena& arena,
                                   Bytes matrix0, Bytes matrix1, PcMatrixStack& stack) {
    using namespace VLR_UNITY_ID;
    position.require(11);
    const std::int32_t select = position.i32(0);
    const std::int64_t index = position.i16(8);
    const std::int8_t current = get_i8(position, 10);
    const Bytes p = block_of(arena, select, group, current);
    const PcRoadSample s1 = decode_sample(p, sample_offset(index));
    if (!s1.present) return {};
    const Bytes q = block_of(arena, select, group, line);
    if (q.u16(0) != kRoadTableTag) return {};
    const PcRoadSample s2 = decode_sample(q, sample_offset(index));
    if (!s2.present) return {};
    pc_matrix_push_load(stack, select == 0 ? matrix0 : matrix1);
    const PcMatrix16 m = read_mat(stack.current(), 0);
    const PcVec3 p1 = pc_d3dx_vec3_transform_coord({s1.x, s1.y, s1.z}, m);
    const PcVec3 p2 = pc_d3dx_vec3_transform_coord({s2.x, s2.y, s2.z}, m);
    pc_matrix_pop(stack);
    const float dx = p2[0] - p1[0];
    const float dy = p2[1] - p1[1];
    const float dz = p2[2] - p1[2];
    // Transformed points that differ by 3, 0 and 4 give a width of 5.
    const X87 sum = (X87(dx) * X87(dx) + X87(dy) * X87(dy)) + X87(dz) * X87(dz);
    return {x87_sqrt(sum).stored(), true};
}

std::array<float, 4> pc_lane_rates_43d130(int index, const Bytes* table) {
    using namespace VLR_UNITY_ID;
    // Index -1 and a missing table both mean neutral rates of 1.0, so -1 must be handled before
    // the negative check.
    if (index == -1 || table == nullptr) return {1.0f, 1.0f, 1.0f, 1.0f};
    if (index < 0) throw std::out_of_range(kBeforeRegion);
    const Bytes r = table->sub(4 * static_cast<std::size_t>(index), 4);
    std::array<float, 4> out;
    // Four bytes per index, scaled by about 1/255: index 2 reads bytes 8 to 11, and a byte of 51
    // gives about 0.2.
    for (std::size_t i = 0; i < 4; ++i) out[i] = static_cast<float>(get_u8(r, i)) * 0.003921569f;
    return out;
}

}  // namespace velora::driving
