// The particle families over a race of a few frames: init, then control
// and display each frame, over a particle data copy, a tyre-mark table, a
// player car, its wheels, the camera and the scene light that the input
// alters (each byte XORed over a tuned race). The emitter template and the
// words that count births per frame keep their tuned values, and the car's
// matrices and positions stay finite and small, so a run's work is
// bounded. Every failure must be an exception the module's runner latches;
// every scratch window must be gone after each run, and the matrix stack
// back where it was.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/pc_race_memory.h"
#include "effects/module_runner.h"
#include "effects/particle_device.h"
#include "effects/particles.h"
#include "effects/race_tuning.h"
#include "fuzz/readers/counting_particle_device.h"

namespace {

using namespace velora;
using namespace velora::platform::particles;

using CountingDevice = fuzzing::CountingDevice;

// A float word kept finite and within +-64.
void small_float(std::uint8_t* p) {
    float v;
    std::memcpy(&v, p, 4);
    // Values already in range keep their exact bits, so the tuned race is not disturbed where the
    // input left it alone.
    if (std::isfinite(v) && std::fabs(v) <= 64.0f) return;
    std::uint32_t bits;
    std::memcpy(&bits, p, 4);
    // Maps the low 16 bits onto -32 up to just under 32 in steps of 1/1024. Infinity, 0x7F800000,
    // has zero low bits and becomes -32; 0x7FC08000 becomes 32768 / 1024 - 32 = 0.
    v = static_cast<float>(bits & 0xFFFF) / 1024.0f - 32.0f;
    std::memcpy(p, &v, 4);
}
// The length is in words, not bytes; the caller must have 4 * words bytes from p.
void small_floats(std::uint8_t* p, std::size_t words) {
    for (std::size_t i = 0; i < words; ++i) small_float(p + 4 * i);
}

// Host storage behind the guest map, zeroed anew for each input so that no run sees another's
// leftovers. The map holds raw pointers into it, so it has to outlive the map and its vectors must
// not be resized.
struct Blocks {
    std::vector<std::uint8_t> data = std::vector<std::uint8_t>(6048), work = std::vector<std::uint8_t>(707916),
                              block_8a8c18 = std::vector<std::uint8_t>(68), globals = std::vector<std::uint8_t>(120),
                              marks = std::vector<std::uint8_t>(60), second = std::vector<std::uint8_t>(86408),
                              rdata = std::vector<std::uint8_t>(5848), car = std::vector<std::uint8_t>(4336),
                              camera = std::vector<std::uint8_t>(1024), physical = std::vector<std::uint8_t>(2304),
                              lights = std::vector<std::uint8_t>(2400), car_data = std::vector<std::uint8_t>(6144),
                              exhaust = std::vector<std::uint8_t>(24 * 257), view = std::vector<std::uint8_t>(576),
                              course = std::vector<std::uint8_t>(64);
    // car_word and camera_word are little-endian guest pointers, 0x60000000 and 0x61000000, where
    // the car and camera blocks are mapped.
    std::uint8_t flag_word[4] = {}, frame_word[4] = {}, zero_word[4] = {}, block_82e7b8[52] = {}, lanes[32] = {},
                 status[40] = {}, status_397[1] = {}, race_globals[36] = {}, car_word[4] = {0, 0, 0, 0x60},
                 camera_word[4] = {0, 0, 0, 0x61}, area_kind[4] = {}, screen[8] = {};
};

}  // namespace

// Maps the blocks, tunes a working race, XORs the input over it, repairs what must stay bounded,
// then runs init and up to eight frames of control and display. That order matters: tuning writes
// through the map, and the repairs have to come after the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    Blocks b;

    platform::PcRaceMemory m;
    m.map(0x74E8E0, b.data.data(), b.data.size());
    m.map(0x8A8CE4, b.work.data(), b.work.size());
    m.map(0x8A8C18, b.block_8a8c18.data(), b.block_8a8c18.size());
    m.map(0x95AF4C, b.globals.data(), b.globals.size());
    m.map(0x64FE1C, b.marks.data(), b.marks.size());
    m.map(0x819638, b.second.data(), b.second.size());
    m.map(0x98ABCC, b.flag_word, 4);
    m.map_const(0x622528, b.rdata.data(), b.rdata.size());
    m.map(0x95AF0C, b.frame_word, 4);
    m.map(0x7F94C0, b.zero_word, 4);
    m.map(0x82E7B8, b.block_82e7b8, sizeof b.block_82e7b8);
    // One 32-byte array serves as two separate 16-byte windows.
    m.map(0x780140, b.lanes, 16);
    m.map(0x780228, b.lanes + 16, 16);
    m.map(0x82E7F0, b.physical.data(), b.physical.size());
    m.map(0x79FB48, b.status, sizeof b.status);
    m.map(0x79FB48 + 397, b.status_397, 1);
    m.map(0x78024C, b.race_globals, sizeof b.race_globals);
    m.map(0x799D18, b.car_word, 4);
    m.map(0x60000000, b.car.data(), b.car.size());
    m.map(0x79F574, b.camera_word, 4);
    m.map(0x61000000, b.camera.data(), b.camera.size());
    m.map(0x899B98, b.lights.data(), b.lights.size());
    m.map(0x7D2DF4, b.area_kind, 4);
    m.map(test_support::kCarData, b.car_data.data(), b.car_data.size());
    m.map(0x6238C8, b.exhaust.data(), b.exhaust.size());
    m.map(0x7FF80000, b.course.data(), b.course.size());

    // The tuned race, then the input over it.
    test_support::tune_particle_race(m);
    test_support::place_particle_car(m, b.lights.data());
    // Each lane word points into the course block, the second 16 bytes further in, so following
    // them stays in mapped memory.
    m.put32(0x780140, 0x7FF80000);
    m.put32(0x780228, 0x7FF80010);
    m.put32(0x7FF80000 + 12, 3);
    m.put16(0x7FF80010 + 4, 1000);
    m.put8(test_support::kCamera + 0x34A, 0);
    for (std::uint32_t k = 0; k < 4; ++k) m.put32(test_support::kWork + 588 + 4 * k, 0x2 | 0x200000 | 0x4 | 0x80);
    // Copied after tuning and before the input is applied, so that the tuned emitter template and
    // birth counts can be put back below.
    const std::vector<std::uint8_t> template_words(b.data.begin(), b.data.begin() + 0x84);
    const std::uint32_t counts[] = {0x74FEA4, 0x74FF68, 0x74FFA8, 0x74FFC4, 0x74FFE4};
    std::uint32_t count_values[5];
    for (int i = 0; i < 5; ++i) count_values[i] = m.u32(counts[i]);

    std::size_t at = 0;
    // XOR keeps the tuned value wherever the input is zero or has run out, so an empty input runs
    // the tuned race itself.
    auto take = [&](std::uint8_t* to, std::size_t n) {
        for (std::size_t i = 0; i < n && at < size; ++i) to[i] ^= input[at++];
    };
    std::uint8_t control[4] = {};
    // The control bytes come first, so even a four-byte input can vary the mode, the status bytes
    // and the frame count.
    take(control, 4);
    take(b.data.data(), b.data.size());
    take(b.marks.data(), b.marks.size());
    take(b.car.data(), 1024);
    take(b.physical.data(), b.physical.size());
    take(b.camera.data(), b.camera.size());
    take(b.lights.data(), 512);
    take(b.car_data.data() + 3040, 80);
    take(b.car_data.data() + 5700, 4);

    // What stays as tuned or made safe.
    std::copy(template_words.begin(), template_words.end(), b.data.begin());
    // These counts lie in the particle data the input has just altered. Left that way, a huge
    // value could make one frame's births, and so the run time, unbounded.
    for (int i = 0; i < 5; ++i) m.put32(counts[i], count_values[i]);
    for (std::uint32_t o : {20u, 32u}) small_floats(b.car.data() + o, 3);
    // 32 words are two 4 by 4 matrices, bytes 176 to 303 of the car.
    small_floats(b.car.data() + 176, 32);  // the body and exhaust matrices
    small_floats(b.car.data() + 304, 12);
    m.put32(test_support::kWork + 692, test_support::kCarData);
    for (std::uint32_t k = 0; k < 4; ++k) {
        const std::uint32_t record = 0x82EB00 + 240 * k;
        // The pointer table lies inside the physical block that the input altered, so each entry
        // is set back to its wheel record. Record 0 is at offset 0x310 of the block, and the
        // others follow 240 bytes apart.
        m.put32(0x82EA38 + 4 * k, record);
        small_floats(b.physical.data() + (record - 0x82E7F0) + 60, 4);
        small_floats(b.physical.data() + (record - 0x82E7F0) + 112, 3);
        small_floats(b.physical.data() + (record - 0x82E7F0) + 224, 2);
    }
    // Covers the whole block, whatever type each word has: one that reads as NaN or as a float
    // beyond 64 is replaced as well.
    small_floats(b.camera.data(), 1024 / 4);
    small_floats(b.lights.data(), 2400 / 4);
    static constexpr std::uint32_t kModes[4] = {16, 19, 24, 16};
    // Two of the four choices give 16. The address is the last word of race_globals, 32 bytes in.
    m.put32(0x78026C, kModes[control[0] & 3]);
    b.status[8] = control[1];
    b.status_397[0] = control[2];
    // One to eight frames: a control byte of 0x0F gives 1 + 7 = 8.
    const int frames = 1 + (control[3] & 7);

    std::vector<std::uint8_t> arena(64 * 16);
    const float unit[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(arena.data(), unit, 64);
    std::memcpy(b.view.data(), unit, 64);
    std::memcpy(b.view.data() + 64, unit, 64);
    const float pair[2] = {640.0f, 480.0f};
    std::memcpy(b.screen, pair, 8);
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    platform::PcRaceContext run{m, stack, [](const platform::PcRaceCall&) { return 0u; }};
    // A fixed start makes an input replay the same way. Both contexts point at this one seed, so
    // display continues the sequence that control left.
    std::uint32_t seed = 1;
    CountingDevice device;
    // Init and control run without a device; display gets the counting one.
    platform::PcParticleContext pc{run, &seed, nullptr};
    platform::PcParticleContext display{run, &seed, &device};
    // The number of windows with nothing temporary mapped, which the later checks compare against.
    const std::size_t regions = m.count();

    // A raised fault is an allowed result and only makes this return false. A leftover window or
    // an unbalanced matrix stack aborts, whether or not the run faulted.
    auto check = [&](const platform::ModuleRunFault& fault) {
        if (m.count() != regions) std::abort();  // a scratch window outlived its run
        if (stack.offset != 0 || stack.depth != 0) std::abort();
        return !fault.raised;
    };
    if (!check(platform::module_run(stack, [&] { platform::particles_init_41bbf0(pc); }))) return 0;
    for (int f = 0; f < frames; ++f) {
        m.put32(0x95AF0C, static_cast<std::uint32_t>(f));
        if (!check(platform::module_run(stack, [&] { platform::particles_control_41bc60(pc); }))) return 0;
        // The view and screen windows exist only while display runs; init and control work without
        // them.
        m.map(0x95D860, b.view.data(), b.view.size());
        m.map_const(0x740C8C, b.screen, 8);
        const bool ran = platform::module_run(stack, [&] { platform::particles_display_41bd10(display); }).raised == false;
        // Drops the two display windows and anything mapped after them. Without this the next
        // control check would count too many regions and abort.
        m.truncate(regions);
        if (device.references != 0) std::abort();
        if (stack.offset != 0 || stack.depth != 0) std::abort();
        // Tested after the reference and stack checks, so a display that faulted still has to give
        // back its textures and restore the stack.
        if (!ran) return 0;
    }
    return 0;
}
