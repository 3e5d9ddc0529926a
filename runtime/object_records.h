// The game's frontend objects as the object runtime sees them: the common
// words of every object, the frontend owner object's layout, the services
// records through which the rewrites reach game routines, the 83-entry
// callback table naming each class's factory, the 59 factories and the
// rewritten constructors and destructors.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "bridge/bytes.h"
#include "runtime/object_runtime.h"

namespace velora::driving {

// Classes run from 0 to 82; 83 stands for none.
inline constexpr std::uint32_t kNoClass = 83;
inline constexpr std::uint32_t kClassCount = 83;

// Offsets in the frontend owner object (the class built by 0x442B20).
namespace owner_layout {
inline constexpr std::size_t kState = 0;          // u32: 3, or 0 when quiet
inline constexpr std::size_t kCommit = 4;         // u32 commit request
inline constexpr std::size_t kClass = 8;          // u32 class word
inline constexpr std::size_t kStateTable = 12;    // 128 x u32 class of each stacked screen
inline constexpr std::size_t kStateTableCount = 128;
inline constexpr std::size_t kFlags = 524;        // u32 owner flags
inline constexpr std::size_t kWork = 532;         // u32 work word
inline constexpr std::size_t kPhase = 536;        // u32 owner phase
inline constexpr std::size_t kModeRequest = 540;  // i32 game mode to request, -1 none
inline constexpr std::size_t kPairDepth = 544;    // i8 depth of the state-pair stack
inline constexpr std::size_t kPairFirst = 545;    // u8 first flag of level n at 545 + n
inline constexpr std::size_t kPairSecond = 577;   // u8 second flag of level n at 577 + n
inline constexpr std::size_t kPairEnd = 609;      // the transition block starts here
inline constexpr std::size_t kStack = 640;        // u32 handle of level n at 640 + 4n, n = 1..128
inline constexpr std::size_t kStackDepth = 1156;  // i32
inline constexpr std::size_t kOverlay = 1160;     // u32 handle
inline constexpr std::size_t kOverlayUp = 1164;   // u8
inline constexpr std::size_t kChild = 1168;       // u32 handle
inline constexpr std::size_t kChildUp = 1172;     // u8
inline constexpr std::size_t kList = 1176;        // 32 x u32 callback list
inline constexpr std::size_t kListCount = 1304;   // i32
inline constexpr std::size_t kSlots = 1308;       // the embedded slots block, 1,676 bytes
inline constexpr std::size_t kSlotsLevel = kSlots + 1032;  // u32 level counter of the block
inline constexpr std::size_t kHeaderRecord = 2984;    // 160-byte UI resource
inline constexpr std::size_t kNotifyRecord = 3144;    // 160-byte UI resource
inline constexpr std::size_t kHeaderRequested = 3304; // i32
inline constexpr std::size_t kHeaderCurrent = 3308;   // i32
inline constexpr std::size_t kStatusRecord = 3316;    // 160-byte UI resource
inline constexpr std::size_t kStatusActive = 3476;    // u8
inline constexpr std::size_t kTimerPrevious = 3480;   // f32
inline constexpr std::size_t kTimer = 3484;           // f32
inline constexpr std::size_t kTimerStep = 3488;       // f32
inline constexpr std::size_t kSize = 3492;
}  // namespace owner_layout

// The embedded slots block: byte 0, 256 slot words at 8, the level counter
// at 1,032 and four 160-byte UI resources at 1,036.
inline constexpr std::size_t kSlotsBlockSize = 1676;
inline constexpr std::size_t kSlotsBlockLevel = 1032;

// Every services member takes the user data, then the x86 address of the
// routine it stands for, then that routine's arguments. A null member is a
// missing service: reported once through service_hole, then the step's
// default.
struct PcFactoryServices {
    void* user = nullptr;
    std::uint32_t (*allocate)(void* user, std::uint32_t routine, std::uint32_t size) = nullptr;
    std::uint32_t (*construct)(void* user, std::uint32_t routine, std::uint32_t handle) = nullptr;
};

struct PcObjectInitServices {
    void* user = nullptr;
    // Runs a constructor on the sub-object at `offset`.
    void (*call_this)(void* user, std::uint32_t routine, Bytes object, unsigned long offset) = nullptr;
    void (*call_this_arg)(void* user, std::uint32_t routine, Bytes object, unsigned long offset,
                          std::uint32_t argument) = nullptr;
    // The game's array construction over `count` elements.
    void (*construct_array)(void* user, std::uint32_t routine, Bytes object, unsigned long offset,
                            std::uint32_t element_size, std::uint32_t count, std::uint32_t constructor,
                            std::uint32_t destructor) = nullptr;
};

struct PcObjectDestroyServices {
    void* user = nullptr;
    void (*destroy_this)(void* user, std::uint32_t routine, Bytes object, unsigned long offset) = nullptr;
    void (*destroy_vector)(void* user, std::uint32_t routine, Bytes object, unsigned long offset,
                           std::uint32_t element_size, std::uint32_t count, std::uint32_t destructor) = nullptr;
    void (*release)(void* user, std::uint32_t routine, std::uint32_t handle) = nullptr;
};

// One entry of the callback table: a class and the x86 address of its
// factory. The table itself (83 entries indexed by class) is the caller's.
struct PcObjectEventCallbackEntry {
    std::uint32_t cls = 0;
    std::uint32_t factory = 0;
};

struct PcObjectEventCallbackTable {
    const PcObjectEventCallbackEntry* entries = nullptr;
    std::uint64_t count = 0;
};

// The rows the runtime's init writes into the callback table, in class
// order, and the extra row written after them.
extern const std::array<PcObjectEventCallbackEntry, 60> R069CallbackInitTable;
inline constexpr PcObjectEventCallbackEntry kCallbackExtraRow{74, 0x442950};

// One factory: what it allocates and constructs, the class (or two) the
// callback table maps to it, and whether the frontend builds it as a native
// screen.
struct PcObjectFactoryRow {
    std::uint32_t factory = 0;      // x86 address
    std::uint32_t size = 0;         // bytes asked of operator new
    std::uint32_t constructor = 0;  // x86 address
    std::uint32_t cls = kNoClass;
    std::uint32_t second_cls = kNoClass;
    bool native = false;
    std::uint32_t (*run)(const PcFactoryServices& services) = nullptr;
};

// The 59 factories in the game's order.
std::span<const PcObjectFactoryRow> pc_object_factory_rows();
// The row of a factory address, or null.
const PcObjectFactoryRow* pc_object_factory_row(std::uint32_t factory);

// Each factory allocates its class's size with operator new (0x5802CF) and
// runs the class constructor on the handle; it answers the constructed
// handle, 0 when the allocation gives 0 or is missing, and the unconstructed
// handle when construct is missing.
std::uint32_t object_factory_441450(const PcFactoryServices& services);
std::uint32_t object_factory_4414b0(const PcFactoryServices& services);
std::uint32_t object_factory_441510(const PcFactoryServices& services);
std::uint32_t object_factory_441570(const PcFactoryServices& services);
std::uint32_t object_factory_4415d0(const PcFactoryServices& services);
std::uint32_t object_factory_441630(const PcFactoryServices& services);
std::uint32_t object_factory_441690(const PcFactoryServices& services);
std::uint32_t object_factory_4416f0(const PcFactoryServices& services);
std::uint32_t object_factory_441750(const PcFactoryServices& services);
std::uint32_t object_factory_4417b0(const PcFactoryServices& services);
std::uint32_t object_factory_441810(const PcFactoryServices& services);
std::uint32_t object_factory_441870(const PcFactoryServices& services);
std::uint32_t object_factory_4418d0(const PcFactoryServices& services);
std::uint32_t object_factory_441930(const PcFactoryServices& services);
std::uint32_t object_factory_441990(const PcFactoryServices& services);
std::uint32_t object_factory_4419f0(const PcFactoryServices& services);
std::uint32_t object_factory_441a50(const PcFactoryServices& services);
std::uint32_t object_factory_441ab0(const PcFactoryServices& services);
std::uint32_t object_factory_441b10(const PcFactoryServices& services);
std::uint32_t object_factory_441b70(const PcFactoryServices& services);
std::uint32_t object_factory_441bd0(const PcFactoryServices& services);
std::uint32_t object_factory_441c30(const PcFactoryServices& services);
std::uint32_t object_factory_441c90(const PcFactoryServices& services);
std::uint32_t object_factory_441cf0(const PcFactoryServices& services);
std::uint32_t object_factory_441d50(const PcFactoryServices& services);
std::uint32_t object_factory_441db0(const PcFactoryServices& services);
std::uint32_t object_factory_441e10(const PcFactoryServices& services);
std::uint32_t object_factory_441e70(const PcFactoryServices& services);
std::uint32_t object_factory_441ed0(const PcFactoryServices& services);
std::uint32_t object_factory_441f30(const PcFactoryServices& services);
std::uint32_t object_factory_441f90(const PcFactoryServices& services);
std::uint32_t object_factory_441ff0(const PcFactoryServices& services);
std::uint32_t object_factory_442050(const PcFactoryServices& services);
std::uint32_t object_factory_4420b0(const PcFactoryServices& services);
std::uint32_t object_factory_442110(const PcFactoryServices& services);
std::uint32_t object_factory_442170(const PcFactoryServices& services);
std::uint32_t object_factory_4421d0(const PcFactoryServices& services);
std::uint32_t object_factory_442230(const PcFactoryServices& services);
std::uint32_t object_factory_442290(const PcFactoryServices& services);
std::uint32_t object_factory_4422f0(const PcFactoryServices& services);
std::uint32_t object_factory_442350(const PcFactoryServices& services);
std::uint32_t object_factory_4423b0(const PcFactoryServices& services);
std::uint32_t object_factory_442410(const PcFactoryServices& services);
std::uint32_t object_factory_442470(const PcFactoryServices& services);
std::uint32_t object_factory_4424d0(const PcFactoryServices& services);
std::uint32_t object_factory_442530(const PcFactoryServices& services);
std::uint32_t object_factory_442590(const PcFactoryServices& services);
std::uint32_t object_factory_4425f0(const PcFactoryServices& services);
std::uint32_t object_factory_442650(const PcFactoryServices& services);
std::uint32_t object_factory_4426b0(const PcFactoryServices& services);
std::uint32_t object_factory_442710(const PcFactoryServices& services);
std::uint32_t object_factory_442770(const PcFactoryServices& services);
std::uint32_t object_factory_4427d0(const PcFactoryServices& services);
std::uint32_t object_factory_442830(const PcFactoryServices& services);
std::uint32_t object_factory_442890(const PcFactoryServices& services);
std::uint32_t object_factory_4428f0(const PcFactoryServices& services);
std::uint32_t object_factory_442950(const PcFactoryServices& services);
std::uint32_t object_factory_4434c0(const PcFactoryServices& services);
std::uint32_t object_factory_443520(const PcFactoryServices& services);

// Constructors of classes 17 (0x4429B0, view of at least 10,620 bytes) and
// 19 (0x442A60, at least 116 bytes); both answer `self`.
unsigned long object_ctor_4429b0(Bytes object, unsigned long self, const PcObjectInitServices& services);
unsigned long object_ctor_442a60(Bytes object, unsigned long self, const PcObjectInitServices& services);

// The embedded slots block's constructor (at least 1,676 bytes).
unsigned long object_block_init_442ac0(Bytes block, unsigned long self, const PcObjectInitServices& services);

// The frontend owner object's constructor (at least 3,492 bytes).
unsigned long object_state_ctor_442b20(Bytes owner, unsigned long self, unsigned char quiet,
                                       const PcObjectInitServices& services);

// 0x4AF500: answers its argument.
float timer_value_4af500(float value);

// Destructor bodies of classes 17 and 19 and their deleting forms (bit 0 of
// `flags` frees the object with operator delete); the deleting forms answer
// `self`.
void object_destroy_body_4435a0(Bytes object, const PcObjectDestroyServices& services);
unsigned object_destroy_443580(Bytes object, unsigned self, unsigned char flags,
                               const PcObjectDestroyServices& services);
void object_destroy_body_443660(Bytes object, const PcObjectDestroyServices& services);
unsigned object_destroy_443640(Bytes object, unsigned self, unsigned char flags,
                               const PcObjectDestroyServices& services);

// 0x564C90 on a view: the class word at offset 8.
std::uint32_t runtime_child_state_564c90(Bytes object);

}  // namespace velora::driving
