// The records the player car's entry points and the crash and wall entries
// share for one run: views of the car's guest records, the course tables
// and lane ends, the stage views and the parent records of the control.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bridge/bytes.h"
#include "bridge/course_probe.h"
#include "bridge/pc_matrix_stack.h"
#include "install/course_world.h"
#include "install/embedded_exe_ranges.h"
#include "race_core/player_car_control.h"
#include "runtime/race_records.h"
#include "vehicle/course_surface.h"
#include "vehicle/stage_routes.h"

namespace velora::platform {

struct NativeRuntimeContext;

inline constexpr std::size_t kStageRecordBytes = 120;

struct Frame {
    Frame(NativeRuntimeContext& context, RaceCarWorld& world, driving::PcMatrixStack& stack)
        : context(context), world(world), stack(stack) {}
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    NativeRuntimeContext& context;
    RaceCarWorld& world;
    driving::PcMatrixStack& stack;
    driving::Bytes car;        // 4,336 bytes
    driving::Bytes physical;   // 2,304 bytes
    driving::Bytes params;     // 9,808 bytes
    std::array<driving::Bytes, 4> wheels{};
    driving::CourseWorldTables tables;
    std::array<driving::PcCourseEndView, 4> ends{};
    // What a section of a collision lane is cut from: each lane's data (the
    // block from its header on), its element count and whether it is loaded.
    std::array<driving::Bytes, 4> lane_data{};
    std::array<std::uint32_t, 4> lane_counts{};
    std::array<std::uint8_t, 4> lane_loaded{};
    std::vector<driving::Bytes> stage_data;
    std::uint32_t zero_word = 0;
    driving::PcStageViews stages;
    std::array<std::uint8_t, kStageRecordBytes> current_stage{};
    std::uint32_t translation_count = 0;
    driving::CourseProbe point{};
    std::array<std::uint8_t, 2304> snapshot{};
    std::uint8_t snapshot_flag = 0;
    std::uint32_t stage_property = 0;
    driving::PcGamePlCarParentInputs parent_inputs;
    driving::PcGamePlCarParentState parent_state;
    bool latched = false;
    driving::PcGamePlCarServices services;

    // A section of a loaded collision lane: the u32 at `offset_field` of the
    // lane's data gives its start, `unit` times the element count its length.
    // Empty when the lane is not loaded, its data is shorter than 64 bytes or
    // the section does not fit; a loaded lane without data raises "null byte
    // view".
    driving::Bytes coli_section(std::uint32_t lane, std::uint32_t offset_field, std::uint32_t unit) const;
    // Counts one miss of a child nobody answered.
    void miss(std::uint32_t address);
};

// The same cut over plain inputs (all arithmetic in 64 bits).
driving::Bytes coli_section(driving::Bytes data, bool loaded, std::uint32_t count, std::uint32_t offset_field,
                            std::uint32_t unit);

// The 4-byte stage data view of each stage record (its u32 at +20 names the
// guest address): a view of the image where a range holds all 4 bytes, else
// `fallback`. Records are taken while (i + 1) x 120 bytes fit and i < count.
std::vector<driving::Bytes> bind_stage_data(driving::Bytes records, std::uint32_t count,
                                            const EmbeddedExeRange* ranges, std::size_t range_count,
                                            driving::Bytes fallback);

// Points the frame's views at the context's records (the car work is `car`,
// the player's when empty), takes the course tables and lane ends, and binds
// the stages. With `require_tables` a course world that cannot answer
// queries yet throws (CourseWorldRuntime::tables); otherwise it gives the
// empty tables.
void build_frame(Frame& frame, driving::Bytes car = {}, bool require_tables = false);
// Fills the stage views and the current-stage copy from the context.
void bind_stages(Frame& frame);

}  // namespace velora::platform
