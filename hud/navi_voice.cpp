/*
 * Runs a ring of packed voice entries through two entry points that share the write and read
 * indexes and the start time. A request either replaces the entry at the read index and starts at
 * once, or goes into the slot after the write index. The pump steps the read index towards the
 * write index and starts what it finds there. Both convert the clock to a whole number before
 * comparing it.
 */
#include "hud/navi_voice.h"

#include <cstring>

#include "bridge/checked_convert.h"

namespace velora::platform {
namespace {

struct Entry {
    std::int32_t id;
    std::int32_t length;
    std::int16_t priority;
};

Entry entry(const NaviVoiceQueue& q, std::uint32_t slot) {
    const std::uint8_t* at = q.entries.data() + NaviVoiceQueue::kEntryBytes * (slot & 7);
    Entry e;
    std::memcpy(&e.id, at, 4);
    std::memcpy(&e.length, at + 4, 4);
    std::memcpy(&e.priority, at + 8, 2);
    return e;
}

void store(NaviVoiceQueue& q, std::uint32_t slot, std::int32_t id, std::int32_t length, std::int16_t priority) {
    std::uint8_t* at = q.entries.data() + NaviVoiceQueue::kEntryBytes * (slot & 7);
    std::memcpy(at, &id, 4);
    std::memcpy(at + 4, &length, 4);
    std::memcpy(at + 8, &priority, 2);
}

void sound(const NaviVoiceServices& s, std::int32_t id) {
    if (id != -1 && s.sounds != nullptr) s.sounds->push_back(static_cast<std::uint32_t>(id));
}

// Whether the voice at the read index is over: the elapsed clock, wrapping
// in 32 bits, beyond its length read unsigned.
bool over(const NaviVoiceQueue& q, std::uint32_t now) {
    // Started at 0xFFFFFFF0 and read at 0x10, a voice has run 32 units: length 31 is over, length
    // 32 is not.
    return now - q.start > static_cast<std::uint32_t>(entry(q, q.read).length);
}

}  // namespace

bool navi_voice_request_45bd30(NaviVoiceQueue& q, const NaviVoiceServices& s, std::int32_t id, std::int16_t length,
                               std::int16_t priority) {
    if (s.block_a != 0 && s.block_b != 0) return false;
    const std::uint32_t now = driving::pc_ftol2_582194(s.clock);
    if (over(q, now)) {
        store(q, q.read, id, length, priority);
        q.start = now;
        sound(s, id);
        return true;
    }
    // An equal priority is refused too, so priorities rise strictly from one queued entry to the
    // next.
    if (entry(q, q.write).priority >= priority) return false;
    q.write = (q.write + 1) & 7;
    store(q, q.write, id, length, priority);
    return true;
}

void navi_voice_pump_45bcd0(NaviVoiceQueue& q, const NaviVoiceServices& s) {
    if (q.read == q.write) return;
    const std::uint32_t now = driving::pc_ftol2_582194(s.clock);
    if (!over(q, now)) return;
    q.start = now;
    q.read = (q.read + 1) & 7;
    sound(s, entry(q, q.read).id);
}

}  // namespace velora::platform
