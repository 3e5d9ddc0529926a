// What the runtime keeps for the car select, transmission, music and
// showroom entries (frontend/frontend_screen_entries.h): the car select's
// words and car loader, the frontend resource table the car loader and the
// screens request through, and each screen's refusal word. Held at the end
// of the context (NativeRuntimeContext::screen_entries).
#pragma once

#include <array>
#include <cstdint>

#include "runtime/frontend_loader.h"

namespace velora::platform {

class FrontendSprites;

// The car select's words. `missing` is the car missing-service word: the
// x86 address of the first routine of the car select or of the car events
// that was refused or failed, written only while it is 0.
struct NativeCarSelectWords {
    std::uint32_t result = 0;
    std::uint32_t missing = 0;
    // Calls of slots 0, 4, 8, 12 and 16.
    std::array<std::uint32_t, 5> slot_calls{};
    // The preview words the preview calls set (0x40EC60, 0x44C0A0) and the
    // 16-bit preview word of the vehicle preview.
    std::uint32_t preview_a = 0;
    std::uint32_t preview_b = 0;
    std::uint16_t preview_word = 0;
    // The car loader (52 bytes, frontend/frontend_vehicle_preview.h's
    // vehicle_loader layout) and its one word.
    std::array<std::uint8_t, 52> loader{};
    std::uint32_t loader_word = 0;
    // The shown car's record, shared with the scene renderer.
    std::array<std::uint8_t, 12> preview_display{};
};

// The frontend resource table: ids 0 to 546 (x86 0x448AD0's entries), and
// the loading flag a request clears once the asset is there.
struct NativeFrontendResourceTable {
    static constexpr std::uint32_t kEntries = 547;
    std::array<driving::PcRuntimeResourceEntry448ad0, kEntries> entries{};
    std::uint8_t loading = 0;
};

struct NativeScreenEntriesState {
    NativeCarSelectWords car_select;
    NativeFrontendResourceTable resources;
    // Each screen's refusal: the first failure since it was constructed
    // (0 while none); set, it keeps init, control and display from running.
    std::uint32_t transmission_refusal = 0;
    std::uint32_t music_refusal = 0;
    std::uint32_t showroom_refusal = 0;
    // The showroom works only once the host attached it: the flag and the
    // sprite table its UI record is made over (the source; null: the record
    // cannot be made).
    std::uint8_t showroom_attached = 0;
    FrontendSprites* showroom_source = nullptr;
    // Music requests and stops the music select and the showroom made, and
    // the last track asked for.
    std::uint32_t music_requests = 0;
    std::uint32_t music_stops = 0;
    std::uint32_t last_music_track = 0;
    // Preview calls counted by the routines that only count (0x44A1A0,
    // 0x44C3D0, 0x4F2210) and the showroom's 0x42E020.
    std::uint32_t preview_counted = 0;
    std::uint32_t showroom_counted = 0;
    // The transmission select's leave code (5 to 8 once leaving) and the
    // music select's selection (three highlights, the group and the chosen
    // track, whose byte the game reads at 0x830364).
    std::int32_t transmission_leave = 0;
    std::array<std::uint8_t, 9> music_selection{};
};

}  // namespace velora::platform
