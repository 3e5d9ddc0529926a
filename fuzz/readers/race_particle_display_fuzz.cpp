// The particle display over arbitrary emitter, particle and tyre-mark
// records: the pass either completes or fails with an exception, and in
// both cases every texture reference its save took is given back and every
// vertex a draw names lies in memory the pass may read.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "effects/particle_device.h"
#include "effects/particles.h"
#include "fuzz/readers/counting_particle_device.h"

namespace {

using namespace velora;

using CountingDevice = fuzzing::CountingDevice;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Particle data (6,048), work area, globals, tyre marks, the second work
    // area, the renderer globals and the camera record: zero, then the input
    // laid over the emitters, the tyre-mark table, the particle data's
    // switches and a particle array.
    static std::vector<std::uint8_t> particle_data(6048), work(707916), globals(120), marks(60), second(86408),
        view(576), camera(1024), words(8);
    std::memset(particle_data.data(), 0, particle_data.size());
    std::memset(work.data(), 0, work.size());
    std::memset(marks.data(), 0, marks.size());
    std::memset(second.data(), 0, second.size());
    std::memset(camera.data(), 0, camera.size());
    std::memset(view.data(), 0, view.size());
    const float unit[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(view.data(), unit, 64);
    std::memcpy(view.data() + 64, unit, 64);
    const float screen[2] = {640.0f, 480.0f};
    std::uint8_t screen_bytes[8];
    std::memcpy(screen_bytes, screen, 8);
    std::uint8_t camera_word[4] = {0, 0, 0, 0x61};

    std::size_t at = 0;
    auto take = [&](std::uint8_t* to, std::size_t n) {
        const std::size_t k = std::min(n, size - at);
        std::memcpy(to, data + at, k);
        at += k;
    };
    take(work.data() + (0x8A8D18 - 0x8A8CE4), 11 * 132);  // the emitters
    take(marks.data(), 60);
    take(particle_data.data() + (0x74E99C - 0x74E8E0), 32);   // the draw table
    take(particle_data.data() + (0x74F7B8 - 0x74E8E0), 32);   // thresholds and switches
    take(work.data() + (0x8FA340 - 0x8A8CE4), 8192);          // a particle array
    take(second.data(), 4096);                                // tyre-mark vertices
    take(camera.data() + 320, 48);
    particle_data[0x74FE7C - 0x74E8E0] = 1;

    platform::PcRaceMemory memory;
    memory.map(0x74E8E0, particle_data.data(), particle_data.size());
    memory.map(0x8A8CE4, work.data(), work.size());
    memory.map(0x95AF4C, globals.data(), globals.size());
    memory.map(0x64FE1C, marks.data(), marks.size());
    memory.map(0x819638, second.data(), second.size());
    memory.map(0x95D860, view.data(), view.size());
    memory.map_const(0x740C8C, screen_bytes, 8);
    memory.map(0x79F574, camera_word, 4);
    memory.map(0x61000000, camera.data(), camera.size());

    std::vector<std::uint8_t> arena(64 * 16);
    std::memcpy(arena.data(), unit, 64);
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    platform::PcRaceContext run{memory, stack, [](const platform::PcRaceCall&) { return 0u; }};
    CountingDevice device;
    std::uint32_t seed = 1;
    platform::PcParticleContext context{run, &seed, &device};
    try {
        platform::particles_display_41bd10(context);
    } catch (const std::exception&) {
    }
    if (device.references != 0) std::abort();
    if (memory.count() != 9) std::abort();  // the line scratch is gone again
    return 0;
}
