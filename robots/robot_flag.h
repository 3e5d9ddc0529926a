// The flagman's flag: a 5 x 7 cloth of point masses pinned along the pole
// in his hand, stepped each frame into a guest vertex buffer and drawn as
// one indexed triangle strip with its own render states.
#pragma once

#include <cstdint>

#include "bridge/course_probe.h"
#include "bridge/translated_bridge.h"

namespace velora::platform {

class PcD3D9Device;
struct PcPmtResources;

inline constexpr std::uint32_t kRobFlagCloth = 0x95B270;
inline constexpr std::uint32_t kRobFlagVertices = 0x860040;
inline constexpr std::uint32_t kRobFlagIndices = 0x85FF20;

// What one flag draw needs: the guest map of the vertices and indices, the
// guest map of the render-state save slots, the device, the flag texture
// and the writer of render-global words (null: reported as a hole).
struct PcRobFlagDraw {
    const PcRaceMemory* mesh = nullptr;
    PcRaceMemory* slots = nullptr;
    PcD3D9Device* device = nullptr;
    std::uint32_t texture = 0;
    void (*write_global)(void* user, std::uint32_t address, std::uint32_t value) = nullptr;
    void* write_user = nullptr;
};

// x86 0x402100: builds the cloth along the pole and the mesh.
void rob_flag_init_402100(PcRaceContext& ctx);
// x86 0x402140: one step with the hand's matrix current.
void rob_flag_ctrl_402140(PcRaceContext& ctx);
// x86 0x4021A0: clears the active bit.
void rob_flag_dest_4021a0(PcRaceMemory& memory);
// x86 0x401080: the cloth record at `cloth`, row 0 along p0..p1 (guest).
void rob_flag_cloth_401080(PcRaceMemory& memory, std::uint32_t cloth, std::uint32_t columns, std::uint32_t rows,
                           std::uint32_t pole_start, std::uint32_t pole_end);
// x86 0x401830: the strip's indices and the vertices in rest layout.
void rob_flag_mesh_401830(PcRaceMemory& memory, std::uint32_t indices, std::uint32_t vertices, std::uint32_t columns,
                          std::uint32_t rows);
// x86 0x401990: positions and face normals into the vertices.
void rob_flag_normals_401990(PcRaceMemory& memory, std::uint32_t vertices, std::uint32_t particles,
                             std::uint32_t rows, std::uint32_t columns);
// x86 0x401720: pulls the candidate `p` back toward `neighbour` (the old
// point `old` gives the sag); a spring only ever shortens.
driving::CourseProbe spring_401720(const driving::CourseProbe& p, const driving::CourseProbe& neighbour,
                                   const driving::CourseProbe& old, float rest);
// The same routine in its register form, as translated code calls it: eax
// the candidate (written back), ecx the neighbour, edx the old point.
void spring_401720_at(PcRaceMemory& memory, std::uint32_t eax, std::uint32_t ecx, std::uint32_t edx, float rest);
// The flag texture of the flagman's model bank: 0 when the bank holds
// fewer than 2 textures.
std::uint32_t rob_flag_texture_401b80(const PcPmtResources& bank);
// x86 0x401B80 (answering 0x402170): draws the flag. The render states and
// texture references come back on every exit, a throw included.
void rob_flag_draw_401b80(PcRobFlagDraw& draw, std::uint32_t vertices, std::uint32_t indices, std::uint32_t columns,
                          std::uint32_t rows);

}  // namespace velora::platform
