// The road tables: per course stage, blocks of sampled positions along the
// lines the other cars drive, loaded stepwise through the race area's file
// service, and the queries the traffic code and the race core make of them.
#pragma once

#include "bridge/bytes.h"
#include "bridge/pc_matrix_stack.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace velora::driving {

inline constexpr std::uint16_t kRoadTableTag = 0x4F53;
inline constexpr std::uint32_t kStageBlockBytes = 4144;
inline constexpr std::uint32_t kBranchBlockBytes = 1804;

// Region A stage tables (groups of six blocks), region B two blocks,
// region C branch tables (groups of twelve blocks).
struct PcRoadTableArena {
    Bytes stage;
    Bytes second;
    Bytes branch;
};

struct PcRoadTableLoaderState {
    std::array<std::uint32_t, 24> slot_state{};  // 0 idle, 1 requested, 2 done
    std::array<std::uint32_t, 24> slot_handle{};
    std::array<std::int32_t, 2> phase{};          // per family: 0 loading, 1 finished
    std::array<std::int32_t, 2> column{};
    std::string last_path;
};

struct PcRoadTableRequest {
    std::string path;
    std::uint8_t region = 0;  // 0 A, 1 B, 2 C
    std::uint32_t offset = 0;
    std::uint32_t block_size = 0;
    std::uint32_t load_option = 4;
};

struct PcRoadTableFileService {
    void* user = nullptr;
    std::uint32_t (*submit)(void* user, const PcRoadTableRequest& request) = nullptr;
    bool (*finished)(void* user, std::uint32_t handle) = nullptr;
    void (*release)(void* user, std::uint32_t handle) = nullptr;
};

struct PcRoadSample {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    bool present = false;
};

struct PcRouteWidth {
    float width = 3.4028235e38f;
    bool found = false;
};

std::string pc_road_table_path_44c680(unsigned family, unsigned kind, unsigned row, unsigned column, unsigned variant);
void pc_road_table_reset_46fac0(PcRoadTableLoaderState& state, const PcRoadTableArena& arena, unsigned family);
bool pc_road_table_slot_46fc40(PcRoadTableLoaderState& state, const PcRoadTableArena& arena, int column, int row,
                               unsigned family, unsigned kind, unsigned variant, const PcRoadTableFileService& service);
bool pc_road_table_step_46fde0(PcRoadTableLoaderState& state, const PcRoadTableArena& arena, unsigned family,
                               unsigned kind, unsigned variant, const PcRoadTableFileService& service);
bool pc_async_slot_finished_44f880(bool busy, unsigned active, int slot);
unsigned pc_route_flags_46f7a0(Bytes car_work, const PcRoadTableArena& arena);
PcRouteWidth pc_route_width_479d90(Bytes position, int group, signed char line, const PcRoadTableArena& arena,
                                   Bytes matrix0, Bytes matrix1, PcMatrixStack& stack);
std::array<float, 4> pc_lane_rates_43d130(int index, const Bytes* table);

// The sample at `offset` of a region (six bytes, range-checked).
PcRoadSample decode_sample(Bytes region, std::size_t offset);

}  // namespace velora::driving
