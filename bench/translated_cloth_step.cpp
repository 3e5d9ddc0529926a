// The flag cloth's step, 5 x 7 vertices, through the bulk set (the cloth
// constraint answered by the robots' native row through the call service)
// against the robots' own flag control on the same cloth. Each reports
// ns_per_step.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "bridge/pc_matrix_stack.h"
#include "bridge/translated_bridge.h"
#include "robots/robot_flag.h"
#include "translated/bulk/bulk_set.h"

// A named namespace: the benchmarks may be compiled as one unit.
namespace cloth_bench {

using namespace velora::platform;
using u32 = std::uint32_t;

// The matrix and the pole points share one scratch block of 0x200 bytes: 64 bytes of matrix at its
// start, six floats at +0x100.
constexpr u32 kMatrixRecord = 0x89B560, kMatrix = 0x0C000000, kFactors = 0x737710, kPoles = 0x0C000100;
// A turn about the y axis with an offset in the last four floats. Since 0.8 and 0.6 square to a
// sum of 1, it does not scale. The translated step gets it through guest memory, the native one
// through a matrix stack.
const float kHand[16] = {0.8f, 0, -0.6f, 0, 0, 1, 0, 0, 0.6f, 0, 0.8f, 0, 0.25f, 1.5f, -0.75f, 1};

// The cloth, its globals and the mesh the native control writes, built by
// the robots' own set-up along a pole, with a wind.
struct Cloth {
    // The guest ranges are mapped onto the buffers of the vectors below, so these must keep their
    // size while the cloth is in use, and a copied Cloth would still map the original's storage.
    PcRaceMemory memory;
    // The record's 3248 bytes end exactly after the float at +3244 that the constructor sets.
    std::vector<std::uint8_t> record = std::vector<std::uint8_t>(3248), globals = std::vector<std::uint8_t>(0x30),
                              mesh = std::vector<std::uint8_t>(1688), record_words = std::vector<std::uint8_t>(16),
                              scratch = std::vector<std::uint8_t>(0x200), factors = std::vector<std::uint8_t>(24),
                              stack = std::vector<std::uint8_t>(kGuestStackSize);
    Cloth() {
        memory.map(kRobFlagCloth, record.data(), record.size());
        memory.map(0x95AEA0, globals.data(), globals.size());
        memory.map(kRobFlagIndices, mesh.data(), mesh.size());
        memory.map(kMatrixRecord, record_words.data(), record_words.size());
        memory.map(kMatrix, scratch.data(), scratch.size());
        memory.map(kFactors, factors.data(), factors.size());
        memory.map(kGuestStackBase, stack.data(), stack.size());
        for (u32 i = 0; i < 16; ++i) memory.putf(kMatrix + 4 * i, kHand[i]);
        // The record holds the guest address of the matrix, not the matrix itself, so a reader
        // follows one pointer to kMatrix.
        memory.put32(kMatrixRecord + 4, kMatrix);
        memory.putf(kFactors + 12, 1.0f), memory.putf(kFactors + 16, 0.0027222f), memory.putf(kFactors + 20, 1.0f);
        // Two points of three floats each, passed to the set-up as kPoles and kPoles + 12. They
        // have to be in guest memory before that call.
        const float pole[6] = {0.1f, 0.2f, 0.0f, 0.5f, 0.9f, 0.05f};
        for (u32 i = 0; i < 6; ++i) memory.putf(kPoles + 4 * i, pole[i]);
        rob_flag_cloth_401080(memory, kRobFlagCloth, 5, 7, kPoles, kPoles + 12);
        // Written after the set-up call, so that nothing it stores in the record can replace this
        // value.
        memory.putf(kRobFlagCloth + 3244, 0.01f);
        memory.putf(0x95AEB8, 0.004f), memory.putf(0x95AEC0, 0.001f);
    }
};

// Runs one step per iteration under a single clock reading around the whole loop, so the loop's
// own small cost is included. The cloth is not reset: each step continues from the state the last
// one left.
template <class F>
void timed(benchmark::State& state, F&& once) {
    std::uint64_t steps = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        once();
        ++steps;
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.counters["ns_per_step"] = steps != 0 ? ns / static_cast<double>(steps) : 0.0;
}

void BM_ClothStepTranslated(benchmark::State& state) {
    Cloth c;
    TranslatedModule module;
    module.functions = bulk_functions;
    module.pops = bulk_pops_table();
    // Answers the calls that leave the bulk set. The constraint takes three arguments in eax, ecx
    // and edx and a fourth as a float in the first argument word; any other address just gets its
    // eax back.
    PcCallService service = [&c](const PcRaceCall& call) -> u32 {
        if (call.address == 0x401720) {
            float rest;
            // Copies the bits rather than converting the number: the word 0x3F800000 must become
            // 1.0, not 1065353216.0.
            std::memcpy(&rest, &call.args[0], 4);
            spring_401720_at(c.memory, call.eax, call.ecx, call.edx, rest);
        }
        return call.eax;
    };
    TranslatedRegisters registers;
    // The routine receives the cloth's address in ebx, which is why the argument list in the call
    // is empty.
    registers.ebx = kRobFlagCloth;
    timed(state, [&] {
        benchmark::DoNotOptimize(
            translated_call_list(c.memory, service, module, 0x401490, registers, std::span<const u32>()));
    });
}
BENCHMARK(BM_ClothStepTranslated);

// Steps a cloth built by the same constructor, but calls the native control directly, with no
// module, call service or guest registers between. The context is built once, outside the timed
// loop.
void BM_ClothStepNative(benchmark::State& state) {
    Cloth c;
    // Room for four matrices of 64 bytes, matching the limit of 4 given to the stack below.
    std::vector<std::uint8_t> arena(64 * 4);
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 4};
    velora::driving::pc_matrix_push_load(stack,
                                         velora::driving::Bytes(reinterpret_cast<std::uint8_t*>(
                                                                    const_cast<float*>(kHand)),
                                                                64));
    PcRaceContext ctx{c.memory, stack, nullptr, nullptr};
    timed(state, [&] { rob_flag_ctrl_402140(ctx); });
}
BENCHMARK(BM_ClothStepNative);

}  // namespace cloth_bench
