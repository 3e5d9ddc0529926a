// The traffic module's entry wrappers: each runs one routine of the module
// in a fresh routine frame on the run's context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bridge/translated_bridge.h"

namespace velora::platform {

// The native rewrite for x86 with up to three argument words; throws
// std::logic_error "race traffic: unknown control part" for an address it
// does not hold.
std::uint32_t traffic_control_part(PcRaceContext& race, std::uint32_t x86, std::uint32_t a0, std::uint32_t a1,
                                   std::uint32_t a2);
// A course object's event routine (start, control, display or end) on its
// work: 1 when x86 is one of the 46 callbacks (it ran), 0 untouched else.
std::uint32_t traffic_object_callback(PcRaceContext& race, std::uint32_t x86, std::uint32_t work);
// One rigid-body or course routine run directly with up to six argument
// words; std::logic_error "course objects: no debug entry" for any other.
std::uint32_t traffic_object_debug(PcRaceContext& race, std::uint32_t x86, std::uint32_t a, std::uint32_t b,
                                   std::uint32_t c, std::uint32_t d, std::uint32_t e, std::uint32_t f);
// A LAN-car routine it holds natively: true with eax in result; false with
// nothing done otherwise.
bool traffic_network_call(PcRaceContext& race, std::uint32_t x86, std::uint32_t ecx, const std::uint32_t* args,
                          std::size_t count, std::uint32_t& result);

// What the network-car entries run inside a traffic run.
// The player car's LAN grid: its grid position (mirrored on course sets 0
// and 2), then the native road placement; no translated fallback.
void traffic_network_grid(PcRaceContext& race, std::uint32_t work);
// The call filter of the network-car translations: 0x44C2C0, 0x46E4B0,
// 0x504E70 and 0x580F92 answered here, every other call handed to the run.
std::uint32_t traffic_network_filter(PcRaceContext& race, const PcRaceCall& call);
// The bytes VLR_NET_DIFF compares for a callback on a car work, and its
// line: the first twelve differing bytes, nothing when all agree.
std::vector<std::uint8_t> traffic_network_snapshot(const PcRaceMemory& memory, std::uint32_t work);
void traffic_network_restore(PcRaceMemory& memory, std::uint32_t work, const std::vector<std::uint8_t>& bytes);
void traffic_network_differences(const PcRaceMemory& memory, std::uint32_t callback, std::uint32_t work,
                                 const std::vector<std::uint8_t>& translated, const std::vector<std::uint8_t>& native);
// VLR_NET_DEBUG's two trace lines of a network car.
void traffic_network_trace(const PcRaceMemory& memory, std::uint32_t callback, std::uint32_t work);

// The traffic hook's routines.
void traffic_init_47dac0(PcRaceContext& race);
void traffic_spawn_47d8b0(PcRaceContext& race);
void traffic_control_47ec00(PcRaceContext& race);
void traffic_mark_4b0330(PcRaceContext& race);
// The rival order and advance and the course tables, for the router.
void traffic_ranks_477510(PcRaceContext& race);
void traffic_order_477c90(PcRaceContext& race);
void traffic_appear_47c8a0(PcRaceContext& race);
void traffic_tables_4ef890(PcRaceContext& race);
// A car event's init callback (0x4704A0, 0x4AD280, 0x4AD310) and the car
// control 0x47E780.
void traffic_car_init(PcRaceContext& race, std::uint32_t callback, std::uint32_t work);
void traffic_car_init_4ad280(PcRaceContext& race, std::uint32_t work);
void traffic_car_control_47e780(PcRaceContext& race, std::uint32_t work);

// The game's sort (0x580CB0) over guest elements with a comparator by its
// x86 address.
void traffic_qsort_580cb0(PcRaceContext& race, std::uint32_t base, std::uint32_t count, std::uint32_t width,
                          std::uint32_t comparator);
// The density record (0x4EFB90, always 0x84CAB4) and the speed record
// (0x4F0030: the override word when set, else 0x84C6F8) of a road probe.
std::uint32_t traffic_appear_rec_4efb90(PcRaceContext& race, std::uint32_t probe);
std::uint32_t traffic_speed_rec_4f0030(PcRaceContext& race, std::uint32_t probe, std::uint32_t density);
// A car's course progress (0x4A6CF0).
float traffic_progress_4a6cf0(PcRaceContext& race, std::uint32_t car);

}  // namespace velora::platform
