// The robots' files and heaps: bone.bin, motdata_table.bin, the motion
// groups and the character files, loaded into the motion and character
// heaps; the bone sets built on the robot heap.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"
#include "runtime/event_control.h"
#include "runtime/race_records.h"

namespace velora::platform {

struct NativeRuntimeContext;

inline constexpr std::uint32_t kMotionHeapBase = 0x70000000, kMotionHeapLimit = 0x71000000;
inline constexpr std::uint32_t kCharacterHeapBase = 0x71000000, kCharacterHeapLimit = 0x72000000;
inline constexpr std::uint32_t kRobFileHandleBase = 0x74000000;
inline constexpr std::uint32_t kMotionGroupSlots = 63;
inline constexpr std::uint32_t kMotionGroupData = 0x84DD68;
inline constexpr std::uint32_t kCharacterData = 0x82F388, kCharacterTrailers = 0x82F488;
inline constexpr std::uint32_t kCharacterPaths = 0x654860;

// The file service of the tables and character loads: open, close, read
// and size over whole files, malloc on its heap, and the allocator states.
class RobFiles {
public:
    RobFiles(NativeRuntimeContext& context, PcRaceMemory& memory, std::vector<RobFileHeapBlock>& heap,
             std::uint32_t& next, std::uint32_t limit, std::string& status, std::uint32_t& opened)
        : context_(context), memory_(memory), heap_(heap), next_(next), limit_(limit), status_(status),
          opened_(opened) {}

    std::uint32_t operator()(const PcRaceCall& call);

    // Blocks a malloc may take back, in order, while each asks for its
    // block's exact length (the previous tables load's two files).
    std::vector<std::uint32_t> reuse;
    // The blocks this service handed out, in order.
    std::vector<std::uint32_t> handed;

private:
    const std::vector<std::uint8_t>& file(std::uint32_t handle) const;
    std::uint32_t open(std::uint32_t name);
    std::uint32_t malloc(std::uint64_t size);

    NativeRuntimeContext& context_;
    PcRaceMemory& memory_;
    std::vector<RobFileHeapBlock>& heap_;
    std::uint32_t& next_;
    std::uint32_t limit_;
    std::string& status_;
    std::uint32_t& opened_;
    std::vector<const std::vector<std::uint8_t>*> files_;
};

// x86 0x581090: the game's strrchr over guest memory; 0 when absent.
std::uint32_t pc_crt_strrchr_581090(const PcRaceMemory& memory, std::uint32_t string, unsigned char c);
// x86 0x4F1F90: one file into the heap with its trailer; 1 read, 0 not found.
std::uint32_t rob_motion_load_file_4f1f90(PcRaceMemory& memory, const PcCallService& service, std::uint32_t name,
                                          std::uint32_t result);
// x86 0x4F1F30: relocates the loaded motion table at `table`.
void rob_motion_relocate_4f1f30(PcRaceMemory& memory, std::uint32_t table);
// x86 0x4F2470: resets the group slots, loads both files, relocates and
// patches the group names.
void rob_motion_init_4f2470(PcRaceMemory& memory, const PcCallService& service);
// The three strings the tables load names.
void rob_motion_map_rdata(PcRaceMemory& memory);
// x86 0x488B80: every character file of the path table.
void rob_chr_load_488b80(PcRaceMemory& memory, const PcCallService& service);
// x86 0x487E10: relocates character file `file`; the skinned part count.
std::uint32_t rob_chr_relocate_487e10(PcRaceMemory& memory, std::uint32_t file, std::uint32_t bank);

// x86 0x4F1CF0: attaches bone set `set` (offsets from `base`) to motion
// work `work`, its bone array on the robot heap.
void rob_set_bone_4f1cf0(PcRaceMemory& memory, RobotHeap& heap, driving::PcAllocatorStateStacks& stacks,
                         std::uint32_t work, std::uint32_t set, std::uint32_t base);
// x86 0x4F2260: detaches the bone set.
void rob_unset_bone_4f2260(PcRaceMemory& memory, RobotHeap& heap, driving::PcAllocatorStateStacks& stacks,
                           std::uint32_t work);

}  // namespace velora::platform
