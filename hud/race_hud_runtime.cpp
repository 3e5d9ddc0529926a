/*
 * Holds the state handling that the HUD's entries share: fetching the runtime, noting calls that
 * could not be run, and passing sounds on. Voice requests and the voice pump collect sound ids in
 * sound_requests, and drain_sounds then moves them to the race's sound ring. An entry should set
 * hud.frame before it notes anything, because notes are grouped by that frame.
 */
#include "hud/race_hud_runtime.h"

#include <cstring>

#include "bridge/sound_ring.h"
#include "race/race_hud_draws.h"
#include "race/race_hud_sprites.h"
#include "runtime/native_runtime_context.h"

namespace velora::platform {
namespace {

// Built anew for each call, so clock and block_a are current values.
NaviVoiceServices voice_services(NativeRuntimeContext& context, NativeRaceHudRuntime& hud) {
    NaviVoiceServices s;
    // The race clock is the float at 0x842110, inside the block at 0x84210C.
    std::memcpy(&s.clock, context.race.g_84210c.data() + 4, 4);
    std::memcpy(&s.block_a, context.start.g_7f94c0.data(), 4);
    s.block_b = 0;
    s.sounds = &hud.sound_requests;
    return s;
}

}  // namespace

NativeRaceHudRuntime& native_race_hud(NativeRuntimeContext& context) { return native_runtime_state(context.race_hud); }

// The GAD blocks and the 384 navigation bytes at 0x7F2560 that the race
// end's displays and the robots read, from the HUD's own storage.
void native_race_hud_map_end_blocks(NativeRuntimeContext& context, PcRaceMemory& memory) {
    // Also lets other modules' maps see the HUD's own storage without a full rebuild.
    NativeRaceHudRuntime& hud = native_race_hud(context);
    hud.gad.map(memory);
    constexpr std::uint32_t kNaviBlock = 0x7F1900, kNaviOffset = 0x2A00, kEndBytes = 0x7F2560;
    // 0x7F2560 - 0x7F1900 is 0xC60, so the bytes start at 0x3660 in the NAVI storage.
    memory.map(kEndBytes, hud.navi.bytes() + kNaviOffset + (kEndBytes - kNaviBlock), 384);
}

std::uint8_t* native_race_hud_end_word(NativeRuntimeContext& context) {
    // Null tells the caller that no HUD runtime exists; none is created.
    return context.race_hud ? context.race_hud->end_word.data() : nullptr;
}

void note(NativeRaceHudRuntime& hud, std::uint32_t address) {
    if (address == 0) return;
    // A new key starts at 0, so the first note alone records its frame.
    if (hud.missing[address]++ == 0) hud.first_frame.push_back(std::uint64_t{hud.frame} << 32 | address);
    // The first note of a new frame discards the previous frame's counts.
    if (hud.missing_frame != hud.frame) {
        hud.missing_this_frame.clear();
        hud.missing_frame = hud.frame;
    }
    ++hud.missing_this_frame[address];
}

void drain_sounds(NativeRuntimeContext& context, NativeRaceHudRuntime& hud) {
    if (hud.sound_requests.empty()) return;
    NativeRaceSound& sound = context.race.sound;
    driving::PcSoundQueue queue{driving::Bytes(sound.ring.data(), sound.ring.size()),
                                driving::Bytes(sound.ring_indices.data(), sound.ring_indices.size()),
                                sound.ring_gate};
    for (const std::uint32_t id : hud.sound_requests) {
        ++hud.sound_counts[id];
        // Acceptance is judged by whether the ring's indices moved.
        const auto before = sound.ring_indices;
        driving::pc_enqueue_sound(queue, id);
        if (sound.ring_indices != before)
            ++hud.sounds_enqueued;
        else
            ++hud.sounds_dropped;
    }
    // Emptied so that the next drain does not send them twice.
    hud.sound_requests.clear();
}

std::uint32_t native_race_hud_voice_45bd30(NativeRuntimeContext& context, std::int16_t voice, std::int16_t length,
                                           std::int16_t priority) {
    NativeRaceHudRuntime& hud = native_race_hud(context);
    const NaviVoiceServices s = voice_services(context, hud);
    // A nonzero block_a is noted, but the request still goes ahead.
    if (s.block_a != 0) note(hud, 0x46C530);
    const bool queued = navi_voice_request_45bd30(hud.voice, s, voice, length, priority);
    drain_sounds(context, hud);
    return queued ? 1 : 0;
}

std::uint32_t navi_voice_pump_45bcd0(NativeRuntimeContext& context) {
    NativeRaceHudRuntime& hud = native_race_hud(context);
    navi_voice_pump_45bcd0(hud.voice, voice_services(context, hud));
    drain_sounds(context, hud);
    return 0;
}

}  // namespace velora::platform
