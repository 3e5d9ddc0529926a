// Motion data on arbitrary bytes: the input is the inflated body of a motion
// group's .sz. It goes through the group request into the motion heap; then
// every motion index the group's header count could hold (at most 16) is
// set on a 12-bone skeleton with an aim chain and a limb, played for 60
// calc steps with a connect halfway, and the robot is drawn once on a
// recording renderer service.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "race/race_glue.h"
#include "race/race_robots.h"
#include "robots/robot_display.h"
#include "robots/robot_files.h"
#include "robots/robot_motion.h"
#include "runtime/native_runtime_context.h"
#include "support/robot_files_writer.h"
#include "support/synthetic_install.h"

namespace {

using namespace velora;
using namespace velora::platform;
using namespace velora::test_support;
using u32 = std::uint32_t;

struct World {
    OpenedInstall install;
    std::unique_ptr<NativeRuntimeContext> c = std::make_unique<NativeRuntimeContext>();
    LoaderAssetPack pack;
    World() {
        BoneSetSpec set;
        set.bones.resize(12);
        set.bones[0].children = {1, 4, 8};
        set.bones[1].kind = 2;  // aim chain: 1 -> 2 -> 3
        set.bones[1].chain = 1;
        set.bones[1].children = {2};
        set.bones[2].kind = 3;
        set.bones[2].children = {3};
        set.bones[4].kind = 2;  // limb: 4 -> 5 -> 6 -> 7
        set.bones[4].chain = 2;
        set.bones[4].children = {5};
        set.bones[5].kind = 3;
        set.bones[5].children = {6};
        set.bones[6].kind = 3;
        set.bones[6].rest[0] = 2;
        set.bones[6].children = {7};
        set.bones[7].rest[0] = 3;
        set.bones[8].kind = 4;
        set.bones[8].children = {9, 10, 11};
        pack = robot_loader_assets(write_bone_bin({set}), write_motdata_table(motion_records(63, 16)));
        fresh();
    }
    // A new context: groups of ever new lengths fill the motion heap.
    void fresh() {
        c = std::make_unique<NativeRuntimeContext>();
        c->frontend.loader_pack = &pack;
        c->frontend.retail_store = &install.store;
        native_rob_motion_tables_init(*c);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static World world;
    if (world.c->race.robots.motion.next > 0x70800000) world.fresh();
    NativeRuntimeContext& c = *world.c;
    NativeRobMotionTables& t = c.race.robots.motion;
    if (!t.loaded) std::abort();
    world.install.install.write_sz("Anims/G00.sz", std::vector<std::uint8_t>(data, data + size));
    world.install.store.guest_file_cache.clear();
    native_rob_motion_group_release_4f21c0(c, 0);
    std::string error;
    if (!native_rob_motion_group_request_4f2020(c, 0, 1, error)) return 0;

    PcRaceMemory m;
    m.map(NativeRobMotionTables::kTables, t.tables.data(), t.tables.size());
    for (RobFileHeapBlock& b : t.heap) m.map(b.address, b.bytes.data(), b.bytes.size());
    std::vector<std::uint8_t> globals(2592, 0), works(1152, 0), state(1328, 0), engine(52, 0), step(4, 0);
    m.map(0x82F0F0, globals.data(), globals.size());
    m.map(0x7A01E0, works.data(), works.size());
    m.map(0x8573D0, state.data(), state.size());
    m.map(0x85B2B8, engine.data(), engine.size());
    m.map(0x842114, step.data(), step.size());
    m.putf(0x842114, 1.0f);
    constexpr u32 W = 0x82F5F0;
    m.putf(W + 24, 1.0f);
    RobotHeap heap;
    driving::PcAllocatorStateStacks stacks;
    rob_set_bone_4f1cf0(m, heap, stacks, W, m.u32(0x84D974), m.u32(0x84D974));
    std::vector<std::uint8_t> arena(64 * 64);
    driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 64};
    u32 calls = 0;
    PcRaceContext ctx{m, stack, [&calls](const PcRaceCall&) { ++calls; return 0u; }, nullptr};
    const u32 motions = size >= 28 ? std::min<u32>(16, static_cast<u32>(size - 4) / 24) : 1;
    for (u32 i = 0; i < motions; ++i) {
        try {
            rob_motion_set_motion_4f2280(ctx, W, i);
            m.put32(W + 156, 0xFFFFFFFF);
            for (int f = 0; f < 60; ++f) {
                if (f == 30) rob_motion_connect_4f2320(ctx, W, (i + 1) % motions, 3.0f, 10.0f);
                rob_motion_calc_4f2520(ctx, W);
            }
        } catch (const std::exception&) {
        }
    }
    // One draw of a kind-5 robot with rigid and skinned parts on its bones.
    CharacterSpec plan;
    plan.rigid = {{3, 1}, {0x8002, 2}};
    plan.skinned = {{{1, 9, 0x8001}, 0xFFFF, 3}};
    plan.bone_map = {1, 9, 0x8001};
    plan.inverse_binds.resize(3);
    std::vector<std::uint8_t> chr = write_character(plan);
    std::vector<std::uint8_t> joints(2048, 0);
    m.map(0x71000000, chr.data(), chr.size());
    m.map(0x858710, joints.data(), joints.size());
    rob_chr_relocate_487e10(m, 0x71000000, 0x40);
    m.put32(0x82F388 + 20, 0x71000000);
    m.put32(0x7A01E0 + 4, 0x8000);
    m.put32(0x7A01E0 + 8, 5);
    try {
        rob_disp_disp_514e60(ctx, 0x7A01E0);
    } catch (const std::exception&) {
    }
    return 0;
}
