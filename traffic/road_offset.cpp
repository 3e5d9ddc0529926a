// The traffic module's road offset: everything the computation of 0x4A4010
// needs, gathered in the game's order.
#include "race/race_area_manager.h"
#include "race/race_traffic.h"
#include "runtime/native_runtime_context.h"
#include "vehicle/race_state.h"
#include "vehicle/road_info.h"
#include "vehicle/road_offset.h"
#include "vehicle/road_tables.h"
#include "traffic/traffic_frame.h"

#include <cstring>

namespace velora::platform {

namespace {

using driving::Bytes;
using u32 = std::uint32_t;
namespace VLR_UNITY_ID {

constexpr std::size_t kMainTables = 6, kMainTableBytes = 4144;
constexpr std::size_t kBranchTables = 12, kBranchTableBytes = 1804;

// The road table word: the word at the word +20 of the first stage record
// on the car's road piece, else at 0x7D2DF4.
u32 road_table_word(PcRaceMemory& m, u32 piece) {
    // Zero stands for no match yet, so the fixed word is used both when the list is empty and when
    // no record names the piece. The first match wins.
    u32 at = 0;
    const u32 n = m.u32(0x7D33C4);
    const u32 records = n != 0 ? m.u32(0x7D33BC) : 0;
    for (u32 i = 0; i < n; ++i) {
        const u32 record = records + 120 * i;
        if (m.u32(record + 4) == piece) {
            at = record + 20;
            break;
        }
    }
    if (at == 0) at = 0x7D2DF4;
    // Two reads: the word at `at` is itself an address, and the answer is the word it points to.
    return m.u32(m.u32(at));
}

}  // namespace VLR_UNITY_ID
}  // namespace

driving::PcRoadSampleTables traffic_module::road_sample_tables(NativeRuntimeContext& context) {
    using namespace VLR_UNITY_ID;
    NativeRaceAreaRuntime& area = native_race_area(context);
    const Bytes main(area.road_blocks[0].data(), area.road_blocks[0].size());
    const Bytes branch(area.road_blocks[2].data(), area.road_blocks[2].size());
    driving::PcRoadSampleTables samples;
    // Table i starts at i times its size: main table 2 covers bytes 8288..12431 of block 0.
    for (std::size_t i = 0; i < kMainTables; ++i) samples.main[i] = main.sub(i * kMainTableBytes, kMainTableBytes);
    for (std::size_t i = 0; i < kBranchTables; ++i)
        samples.branch[i] = branch.sub(i * kBranchTableBytes, kBranchTableBytes);
    return samples;
}

bool traffic_module::road_offset_inputs(NativeRuntimeContext& context, PcRaceMemory& m, Bytes car,
                                        driving::PcMatrixStack& stack, bool with_route, std::string& error,
                                        driving::PcGetRoadOfsInputs& inputs, driving::PcRoadSampleTables& samples) {
    using namespace VLR_UNITY_ID;
    const Bytes in = inputs.view();
    const auto selector = static_cast<std::int32_t>(driving::pc_road_cache_selector_4a3f8a(car));  // 1
    const driving::CourseWorldTables tables = context.game_mode.world.tables_or_empty();  // 2
    in.puti(0, selector);
    // The car's cached section is reused while the course word, position, piece and selector it
    // was made for still match; a negative selector or one changed word forces a new lookup.
    const bool current = selector >= 0 && car.u32(4288) == car.u32(92) && car.i16(4296) == car.i16(100) &&
                         car.u32(4300) == car.u32(104) && static_cast<u32>(selector) == car.u32(448);  // 3
    if (!current) {
        driving::PcRoadInfoContext road{&tables, &stack, 0.0f, 0.0f};
        // The lookup writes into the car's own 100 byte cache at +4188, and the section is then
        // copied from there to +5 of the inputs, behind the found byte.
        const Bytes cache = car.sub(4188, 100);
        const int found = driving::pc_get_cs_road_info_by_cs_len(cache, car.sub(92, 16),
                                                                 static_cast<int>(car.u32(448)), road);
        inputs.bytes[4] = static_cast<std::uint8_t>(found);
        std::memcpy(inputs.bytes.data() + 5, cache.data, driving::PcGetRoadOfsInputs::kSectionBytes);
    }
    in.put32(104, road_table_word(m, car.u32(104)));  // 4
    in.put32(108, m.u16(m.u32(0x6A55C8) + 126));
    in.put32(112, 1);
    inputs.bytes[116] = with_route ? 1 : 0;

    NativeRaceAreaRuntime& area = native_race_area(context);  // 5
    const Bytes main(area.road_blocks[0].data(), area.road_blocks[0].size());
    const Bytes second(area.road_blocks[1].data(), area.road_blocks[1].size());
    const Bytes branch(area.road_blocks[2].data(), area.road_blocks[2].size());
    samples = road_sample_tables(context);
    const driving::PcRoadTableArena arena{main, second, branch};

    const Bytes main_matrix = m.bytes(0x7D2DA0, 64);
    bool route_failed = false;
    // The route width is worked out just for a car with bit 0 of +4 set and a course word other
    // than 1; otherwise +96 and +100 of the inputs are left as they were.
    if (with_route && (car.u32(4) & 1) != 0 && car.u32(92) != 1) {  // 6
        try {
            std::array<std::uint8_t, 16> position{};
            std::memcpy(position.data(), car.data + 92, 16);
            // Byte 10 is the car's +102. The change is made in a copy, so the width is measured
            // from lane 2 while the car keeps its own lane.
            position[10] = 2;  // the lane byte
            const driving::PcRouteWidth width = driving::pc_route_width_479d90(
                Bytes(position.data(), position.size()), 0, 3, arena, main_matrix, m.bytes(0x7D3190, 64), stack);
            in.putf(96, width.width);
            inputs.bytes[100] = static_cast<std::uint8_t>(driving::pc_route_flags_46f7a0(car, arena));
        } catch (const std::exception& e) {
            // The failure is kept as text and a flag instead of leaving at once. The samples and
            // the other inputs are already filled by here, so the caller can still run the
            // computation without the route values.
            error = e.what();
            route_failed = true;
        }
    }
    return !route_failed;
}

bool native_get_road_ofs_4a4010(NativeRuntimeContext& context, PcRaceMemory& memory, Bytes car,
                                driving::PcMatrixStack& stack, bool with_route, std::string& error) {
    driving::PcGetRoadOfsInputs inputs;
    driving::PcRoadSampleTables samples;
    const bool route_ok =
        traffic_module::road_offset_inputs(context, memory, car, stack, with_route, error, inputs, samples);
    driving::get_road_ofs_4a4010(car, inputs, memory.bytes(0x7D2DA0, 64), samples);  // 7
    // The word at +636 is read after the computation has run. A failed route still counts as
    // success when that word is nonzero; error then holds its text even though the answer is true.
    return route_ok || car.u32(636) != 0;                                          // 8
}

}  // namespace velora::platform
