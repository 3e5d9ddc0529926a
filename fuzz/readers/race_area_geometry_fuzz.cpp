// A stage geometry file as the race area reads it: the input is the file
// of both geometry slots (its first word the table's offset, the rest the
// table), then the stage geometry and the reflections' environment model
// record their draw lists at course positions, frame counts and object
// counts taken from the input. Every table read goes through the race map:
// a crafted offset meets an unmapped address, never a host read.
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#include "race_area/display_fixture.h"
#include "race_area/race_area_stage.h"

namespace {

using namespace velora;

constexpr std::uint32_t kFile = 0x43000000;

std::uint32_t word(const std::uint8_t* data, std::size_t size, std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4 && at + i < size; ++i) v |= static_cast<std::uint32_t>(data[at + i]) << (8 * i);
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    test_race_area::DisplayFixture f;
    std::vector<std::uint8_t> file(data, data + size);
    if (!file.empty()) f.memory.map(kFile, file.data(), file.size());
    // The slots' work: its first word is the table's guest address.
    f.memory.put32(f.kGeometry, kFile + (word(data, size, 0) & 0xFFFF));
    f.memory.put32(0x7D306C, f.kGeometry);
    f.memory.put32(0x7D3070, f.kGeometry);
    const std::uint32_t knobs = word(data, size, 4);
    f.service.answers[0x448810] = {knobs & 0x3F};
    f.service.answers[0x40ECB0] = {knobs >> 8};
    f.memory.put32(0x7D2E80, 14 + (knobs >> 30));
    for (std::uint32_t round = 0; round < 4; ++round) {
        f.memory.put16(f.kWork + 100, static_cast<std::uint16_t>(word(data, size, 8 + 2 * round)));
        f.memory.put32(f.kWork + 92, round == 3 ? 1 : 0);
        try {
            platform::race_area_geometry_44de10(f.race, f.kWork, f.kLayout1);
        } catch (const std::exception&) {
        }
        try {
            platform::race_env_model_44cd30(f.race);
        } catch (const std::exception&) {
        }
        f.draws.clear();
        f.stack.depth = 0;
        f.stack.offset = 0;
        driving::pc_matrix_identity(f.stack);
    }
    return 0;
}
