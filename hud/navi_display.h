// The navigation display's elements: the race clock, split time, lap,
// countdown and stage banner, the rival and rank elements, messages,
// requests, missions and the route map. Each runs over the call's map;
// those that answer false leave their reason in the services' `missing`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "hud/hud_local.h"
#include "hud/navi_n.h"

namespace velora::platform {

// Screen sums of guest words wrap as the game's 32-bit additions do.
inline std::int32_t navi_add(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t navi_sub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// What the elements share to make their draw records.
namespace navi_draw {
// The bits of a float, as a record's parameter.
using hud_local::bits;
// Keeps the call's first reason to answer false.
inline void latch(N& n, std::uint32_t fault) {
    if (n.s.missing == 0) n.s.missing = fault;
}
// A draw record of `kind` with its first parameters.
inline RaceHudDraw record(std::uint32_t kind, std::initializer_list<std::uint32_t> params) {
    RaceHudDraw r;
    r.kind = kind;
    std::size_t i = 0;
    for (std::uint32_t p : params) r.params[i++] = p;
    return r;
}
// A scene draw (0x429530) at the scene's own place, on `layer`, at `frame`.
inline void scene(N& n, std::uint32_t sprite, std::uint32_t layer, std::uint32_t frame) {
    RaceHudDraw r;
    r.kind = 0x429530;
    r.params[0] = sprite;
    r.params[3] = layer;
    r.params[4] = frame;
    n.emit(r);
}
// A scene draw at (x, y).
inline void scene(N& n, std::uint32_t sprite, float x, float y, std::uint32_t layer, std::uint32_t frame) {
    n.emit(record(0x429530, {sprite, bits(x), bits(y), layer, frame}));
}
// Sets the colour the sprite layer draws with, in guest memory and in the
// layer's own globals.
inline void colour(N& n, std::uint32_t c) {
    n.m.put32(hud_local::kColour, c);
    if (n.s.sprani_globals != nullptr) n.s.sprani_globals->colour = c;
}
}  // namespace navi_draw

// The player's car record (the first word of 0x799D18) and its event work.
std::uint32_t navi_player_car(const PcRaceMemory& m);
std::uint32_t navi_event_work(const PcRaceMemory& m, std::uint32_t car);

// "%1d %02d %03d"-style text of three integers, at most 63 characters.
std::string time_text(const char* format, int a, int b, int c);

// Race clock, split time, lap and countdown.
// 0x4BD900: the running race time at (70, 73).
bool clock_4bd900(N& n);
// 0x4B9320: the time at the last checkpoint; kind 1 in race variant 1, 0 in variant 0.
void split_4b9320(N& n, std::uint32_t kind);
// 0x4BA7B0: the ghost announcement, once.
void ghost_4ba7b0(N& n);
// 0x4B9630: the lap announcement.
bool lap_4b9630(N& n);
// 0x4BDA30: the remaining-time countdown.
bool countdown_4bda30(N& n);
// 0x4B9450: the stage banner.
void stage_banner_4b9450(N& n, std::uint32_t car);

// Rival labels and car markers.
// A car's local point (0, local_y, 0) through its world matrix and the
// camera's view, projected; (0, 0, 0) on the camera's plane. Needs the
// services' matrix stack.
struct NaviScreenPoint {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
NaviScreenPoint navi_place_car(N& n, std::uint32_t car, float local_y);
// 0x4BABF0: whether the car is in front of the camera and not under the
// course; false only with a fault.
bool sight_4babf0(N& n, std::uint32_t camera, std::uint32_t car, bool& visible);
bool rival_markers_4bb640(N& n);
bool lan_markers_4bb300(N& n);
bool tracked_45b790(N& n);
// 0x4BBC70: the marker of tracked car `a` for the player's car `b`, marker index `i`.
bool marker_4bbc70(N& n, std::uint32_t a, std::uint32_t b, std::uint32_t i);
// 0x4BA0E0: whether the course hides the car `car` from the camera.
bool line_of_sight_4ba0e0(N& n, std::uint32_t car, bool& visible);

// Rank panel, race position and course hints.
// 0x4B99E0: the participant marks of a LAN race.
void ranks_4b99e0(N& n, std::uint32_t car);
// 0x4B9D80: rank, ordinal suffix, slash and racer count.
bool position_4b9d80(N& n, std::uint32_t car);
// 0x4BB970 and 0x4BB890: the goal-ahead and final-stretch hint sprites.
void goal_ahead_4bb970(N& n, std::uint32_t car);
void final_stretch_4bb890(N& n, std::uint32_t car);

// Messages, requests, missions, levels and the route map.
bool messages_456540(N& n);
// 0x4BCD50: the request rows, the meter and its sprite.
bool requests_4bcd50(N& n);
// 0x4BB9E0: request row `row` (below 5) with its value.
bool request_row_4bb9e0(N& n, std::uint32_t row, std::int32_t value);
bool level_4bd0a0(N& n);
bool mission_4bed13(N& n, std::uint32_t car);
// 0x4B9100: the route map.
void route_4b9100(N& n);

}  // namespace velora::platform
