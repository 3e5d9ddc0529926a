// The robots' files on arbitrary bytes: the input is split into bone.bin,
// motdata_table.bin and a character file. Both tables files go through the
// RobMotion tables load (file service, relocation, the name patch), a bone
// set is attached and detached for every header offset, and the character
// file goes through the character file load and its relocation, then its
// swing data through the swing chains' set-up and 60 steps. Every failure
// must end as an exception the loads turn into their status.
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "race/race_glue.h"
#include "robots/robot_chains.h"
#include "robots/robot_files.h"
#include "runtime/native_runtime_context.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;

std::vector<std::uint8_t> take(const std::uint8_t*& data, std::size_t& size) {
    if (size < 2) return {};
    const std::size_t want = static_cast<std::size_t>(data[0] | data[1] << 8);
    data += 2;
    size -= 2;
    const std::size_t n = want < size ? want : size;
    std::vector<std::uint8_t> out(data, data + n);
    data += n;
    size -= n;
    return out;
}

// The swing chains of a robot of character kind 0 on the loaded file's
// swing data: set up, then 60 steps, over four bones.
void swing_chains(PcRaceMemory& m) {
    std::vector<std::uint8_t> work(144, 0), motion(164, 0), bones(848 * 4, 0), records(512, 0), joints(2048, 0),
        scratch(112 * 32, 0), globals(0xA8, 0), last(20, 0), arena(64 * 16, 0);
    m.map(0x7A01E0, work.data(), work.size());
    m.map(0x82F5F0, motion.data(), motion.size());
    m.map(0x72F00000, bones.data(), bones.size());
    m.map(kRobotChainRecords, records.data(), records.size());
    m.map(kRobotJointMatrices, joints.data(), joints.size());
    m.map(0x857900, scratch.data(), scratch.size());
    m.map(0x85A710, globals.data(), globals.size());
    m.map(0x85DE50, last.data(), last.size());
    m.put16(0x82F5F0 + 104, 4);
    m.put32(0x82F5F0 + 116, 0x72F00000);
    for (u32 b = 0; b < 4; ++b)
        for (u32 i = 0; i < 4; ++i) m.putf(0x72F00000 + 848 * b + 20 * i, 1.0f);
    velora::driving::PcMatrixStack stack{arena.data(), arena.size(), 0, 0, 16};
    PcRaceContext ctx{m, stack, nullptr, nullptr};
    RobotHeap heap;
    const std::size_t base = m.count();
    try {
        rob_dangle_init_514f60(ctx, heap, 0x7A01E0, 0x82F5F0);
        for (int step = 0; step < 60; ++step) rob_dangle_ctrl_515040(ctx, 0x7A01E0, 0x82F5F0);
        rob_dangle_reset_514e80(m, heap, 0x7A01E0);
    } catch (const std::exception&) {
    }
    m.truncate(base);
}

void character(const std::vector<std::uint8_t>& file) {
    // A file service of one file for the character load.
    std::vector<std::uint8_t> robots(0x200, 0), heap;
    const char* path = "\\Robots\\fuzz.bin";
    std::memcpy(robots.data() + 0x100, path, std::strlen(path) + 1);
    PcRaceMemory m;
    m.map(0x654860, robots.data(), robots.size());
    std::vector<std::uint8_t> words(0x200, 0);
    m.map(0x82F388, words.data(), words.size());
    m.put32(0x654860, 0x654960);
    m.put32(0x654868, 0x44);
    const PcCallService service = [&](const PcRaceCall& c) -> u32 {
        switch (c.address) {
        case 0x4239C0: return 1;
        case 0x423F10: return static_cast<u32>(file.size());
        case 0x580253:
            if (c.args[0] > 0x100000) throw std::runtime_error("fuzz: heap exhausted");
            heap.assign(c.args[0], 0);
            m.map(0x71000000, heap.data(), heap.size());
            return 0x71000000;
        case 0x423CB0: {
            const std::uint64_t n = std::uint64_t{c.args[1]} * c.args[2];
            if (n > file.size()) throw std::runtime_error("fuzz: read past the file");
            if (n != 0) std::memcpy(m.at(c.args[0], static_cast<std::size_t>(n), true), file.data(), n);
            return c.args[2];
        }
        default: return 0;
        }
    };
    try {
        rob_chr_load_488b80(m, service);
    } catch (const std::exception&) {
        return;
    }
    swing_chains(m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> bone = take(data, size);
    const std::vector<std::uint8_t> table = take(data, size);
    const std::vector<std::uint8_t> chr(data, data + size);
    // One context for every input (building one costs more than a run):
    // the tables' state starts afresh each time.
    static const std::unique_ptr<NativeRuntimeContext> c = std::make_unique<NativeRuntimeContext>();
    c->race.robots.motion = NativeRobMotionTables{};
    LoaderAssetPack pack;
    pack.records.push_back({0x30001, 0, bone});
    pack.records.push_back({0x30000, 0, table});
    c->frontend.loader_pack = &pack;
    native_rob_motion_tables_init(*c);
    c->frontend.loader_pack = nullptr;
    NativeRobMotionTables& t = c->race.robots.motion;
    if (t.loaded) {
        PcRaceMemory m;
        m.map(NativeRobMotionTables::kTables, t.tables.data(), t.tables.size());
        for (RobFileHeapBlock& b : t.heap) m.map(b.address, b.bytes.data(), b.bytes.size());
        std::vector<std::uint8_t> work(164, 0);
        m.map(0x82F5F0, work.data(), work.size());
        RobotHeap heap;
        velora::driving::PcAllocatorStateStacks stacks;
        const u32 base = m.u32(0x84D974);
        for (u32 offset = 0; offset < 96 && offset + 16 <= bone.size(); offset += 16) {
            try {
                rob_set_bone_4f1cf0(m, heap, stacks, 0x82F5F0, base + offset, base);
                rob_unset_bone_4f2260(m, heap, stacks, 0x82F5F0);
            } catch (const std::exception&) {
            }
        }
    }
    character(chr);
    return 0;
}
