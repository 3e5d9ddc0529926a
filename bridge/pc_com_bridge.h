// The device object translated code draws through. The game keeps the
// address of its Direct3D 9 device object in guest memory and calls its
// methods through the object's method table, COM style: the object and then
// the arguments on the stack, the callee removing them, an HRESULT in EAX.
// Here that object is a proxy in a block of guest memory the bridge owns:
// every slot of its method table holds a call target that no code lies at,
// which the external-call resolution recognises and hands to the bridge,
// and the bridge carries the call out on the emulated device through a
// `PcComTarget` (the device layer fills it). Objects the device hands out
// (surfaces, textures, queries, pixel shaders, buffers) get proxies of their
// own kind the same way, one proxy per device handle.
//
// A method without an operation behind it is refused with a fault naming the
// object kind and the method's byte offset, never skipped; so is an object
// argument that is no proxy of the kind the method takes (a raw device handle
// that native code stored, for example).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/vlrx86_cpu.h"

namespace velora::platform {

enum class PcComKind : std::uint8_t { device, surface, texture, query, pixel_shader, buffer };
inline constexpr std::uint32_t kComKinds = 6;
const char* pc_com_kind_name(PcComKind kind);

// The proxy block: one method table of 128 slots per kind, then the device's
// proxy, then the handed-out objects' proxies (8 bytes each: the method
// table's address, the device handle).
inline constexpr std::uint32_t kComBlock = 0xFC00000;
inline constexpr std::uint32_t kComMethodSlots = 128;
inline constexpr std::uint32_t kComDeviceProxy = kComBlock + 0x1000;
inline constexpr std::uint32_t kComObjectSlots = 4096;
inline constexpr std::uint32_t kComFirstObject = kComDeviceProxy + 8;
inline constexpr std::uint32_t kComBlockBytes = 0x1000 + 8 + 8 * kComObjectSlots;
// Call targets of the method tables: kind k's method at byte offset o is
// kComTrapFirst + 0x1000 k + o. Nothing is mapped there.
inline constexpr std::uint32_t kComTrapFirst = 0xFB00000;
inline constexpr std::uint32_t kComTrapEnd = kComTrapFirst + 0x1000 * kComKinds;
// The game's import thunk of the D3DX texture creation (device, width,
// height, levels, usage, format, pool, out; removes its eight words).
inline constexpr std::uint32_t kComCreateTextureImport = 0x4393F4;
// Stands for that import in a call's `offset`.
inline constexpr std::uint32_t kComImportOffset = 0x1000;

// Locked buffer bytes as guest code sees them: a window of its own that
// the bridge maps writable. A lock copies the buffer's bytes into the
// window and hands out their guest address; the unlock copies them back,
// so guest code never holds a device pointer.
inline constexpr std::uint32_t kComLockWindow = 0xFC10000;
inline constexpr std::uint32_t kComLockWindowBytes = 0x40000;
inline constexpr std::uint32_t kComLockWindows = 8;  // buffers locked at once
static_assert(kComBlock + kComBlockBytes <= kComLockWindow);

// HRESULTs the bridged operations give.
inline constexpr std::uint32_t kComOk = 0;
inline constexpr std::uint32_t kComFalse = 1;
inline constexpr std::uint32_t kComNotFound = 0x88760866u;
inline constexpr std::uint32_t kComInvalidCall = 0x8876086Cu;

// Stack words after the object that a bridged method takes (the callee
// removes 4 + 4 x (1 + words) bytes), or -1 for a method with no operation.
int pc_com_argument_words(PcComKind kind, std::uint32_t offset);

class PcComBridge;

// One bridged call as the device layer receives it.
struct PcComCall {
    PcComBridge& bridge;
    PcRaceMemory& memory;
    PcComKind kind;
    std::uint32_t offset;  // method byte offset, or kComImportOffset
    std::uint32_t handle;  // the object's device handle (0 for the device)
    const std::uint32_t* args;
    std::uint32_t count;
};

// Carries the bridged calls out; answers the HRESULT. Guest reads and
// writes go through the call's memory, so they are bounds-checked there.
class PcComTarget {
public:
    virtual ~PcComTarget() = default;
    virtual std::uint32_t invoke(const PcComCall& call) = 0;
};

class PcComBridge {
public:
    explicit PcComBridge(PcComTarget& target);
    PcComBridge(const PcComBridge&) = delete;
    PcComBridge& operator=(const PcComBridge&) = delete;

    // Maps the proxy block (read-only to guest code) into a map. The device's
    // proxy stands at kComDeviceProxy; the game's device word is the caller's
    // to point at it.
    void map(PcRaceMemory& memory);

    // The proxy of a device handle of that kind (0 for handle 0), made on
    // first use; the same handle keeps its proxy. Refuses (std::length_error)
    // when every proxy slot is taken.
    std::uint32_t proxy(PcComKind kind, std::uint32_t handle);
    // The handle behind a proxy of the kind, 0 for 0; false when the address
    // is no proxy of that kind.
    bool handle_of(std::uint32_t proxy, PcComKind kind, std::uint32_t& handle) const;
    std::uint32_t proxies() const { return used_; }

    // Answers a call to a method-table target or to the texture-creation
    // import: reads the frame, runs the operation, sets EAX and removes the
    // return address, the object and the arguments. Faults (through the
    // processor's fault hook, at `caller`) for a method without an operation
    // or an object that is no proxy of the method's kind.
    void answer(vlrx86::Cpu& cpu, PcRaceMemory& memory, std::uint32_t target, std::uint32_t caller);

    PcComTarget& target() { return target_; }

    // A window for `bytes` bytes of the buffer `handle` whose host copy is
    // at `host`, filled from it: its guest address, or 0 when the buffer is
    // locked already, `bytes` is 0 or the window has no room left.
    std::uint32_t open_window(std::uint32_t handle, std::uint8_t* host, std::uint32_t bytes);
    // Copies the buffer's window back to its host bytes and closes it;
    // false when the buffer holds no window.
    bool close_window(std::uint32_t handle);
    std::uint32_t windows_open() const { return windows_; }

private:
    static std::uint32_t table_of(PcComKind kind) { return kComBlock + 0x200 * static_cast<std::uint32_t>(kind); }
    void put(std::uint32_t guest, std::uint32_t value);
    std::uint32_t word(std::uint32_t guest) const;

    PcComTarget& target_;
    std::vector<std::uint8_t> block_;
    // handle -> slot + 1, open addressing over twice the slots.
    std::vector<std::uint32_t> index_;
    std::uint32_t used_ = 0;
    struct Window {
        std::uint32_t handle = 0;  // 0: free
        std::uint32_t at = 0;      // offset in the window
        std::uint32_t bytes = 0;
        std::uint8_t* host = nullptr;
    };
    std::vector<std::uint8_t> window_;
    std::array<Window, kComLockWindows> open_{};
    std::uint32_t windows_ = 0;
    std::uint32_t window_used_ = 0;  // bytes handed out since the window was last empty
};

}  // namespace velora::platform
