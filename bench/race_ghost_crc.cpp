// The ghost CRC-16 over a whole 40,108-byte ghost record, read through the
// guest map as the seal and the save checks take it. Reported in bytes per
// nanosecond (bytes_per_second / 1e9).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "race/race_ghosts.h"

namespace {

using namespace velora::platform;

void BM_GhostCrcOfARecord(benchmark::State& state) {
    std::vector<std::uint8_t> table(512);
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t crc = i << 8;
        for (int b = 0; b < 8; ++b) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        table[2 * i] = static_cast<std::uint8_t>(crc);
        table[2 * i + 1] = static_cast<std::uint8_t>(crc >> 8);
    }
    std::vector<std::uint8_t> record(kGhostRecordSize);
    for (std::size_t i = 0; i < record.size(); ++i) record[i] = static_cast<std::uint8_t>(i * 131 + 7);
    PcRaceMemory memory;
    memory.map_const(kGhostCrcTable, table.data(), table.size());
    memory.map_const(0x60000000, record.data(), record.size());
    for (auto _ : state) benchmark::DoNotOptimize(ghost_crc_449a80(memory, 0x60000000, kGhostRecordSize));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kGhostRecordSize);
}
BENCHMARK(BM_GhostCrcOfARecord);

}  // namespace
