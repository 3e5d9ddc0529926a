// The frontend sprite table.
//
// How far a tick moves a slot: one step of the 60 Hz animation clock, that
// is the slot's speed in frames, when the clock's step flag or its second
// step flag is set (both set is still one step); nothing when neither is.
// With the pause flag set only slots created with a non-zero option word
// move. Slots under play word 2 are driven by their caller through
// set_frame and are left alone, as are slots already in an end state. A
// frame that passes the end of the range (the last frame going forwards, the
// first going backwards) ends the play: play word 0 wraps by the length of
// the range and reports status 2; 3 frees the slot; 5 holds the end frame
// with status 4, to be freed once drawn; 1 and every other word hold it with
// status 3.
#include "frontend/frontend_toolkit.h"

#include <cmath>
#include <cstring>

#include "frontend/frontend_record_words.h"
#include "install/pack_bytes.h"

namespace velora::platform {

namespace {
namespace VLR_UNITY_ID {

// The frame time and its whole frame: toward zero, the integer indefinite
// for NaN and values outside the 32-bit range.
void set_time(FrontendSprite& s, float f) {
    s.frame_time = f;
    s.frame = record_words::trunc_i32(f);
}

}  // namespace VLR_UNITY_ID
}  // namespace

void FrontendSprites::reset() {
    slots_.fill(FrontendSprite{});
    counts_.fill(0);
    last_place_ = initial_places();
}

void FrontendSprites::clear_allocations() {
    for (FrontendSprite& s : slots_) s.in_use = 0;
    counts_.fill(0);
}

std::uint32_t FrontendSprites::create(std::uint32_t id, std::uint32_t group, std::uint32_t play, std::int32_t first,
                                      std::int32_t last, bool frames, std::uint32_t option) {
    using namespace VLR_UNITY_ID;
    if (id < 0x200000 || id > 0x4AFFFF || group >= kGroups || counts_[group] >= kGroupSize) return kNone;
    FrontendSpriteTiming timing;
    if (!bank_scene(id, timing)) return kNone;
    std::uint32_t place = last_place_[group];
    for (std::uint32_t n = 0; n < kGroupSize; ++n) {
        place = (place + 1) % kGroupSize;
        if (slots_[group * kGroupSize + place].in_use == 0) break;
    }
    const std::uint32_t handle = group * kGroupSize + place;
    last_place_[group] = place;
    ++counts_[group];
    const float scene_first = std::trunc(timing.first);
    const float scene_last = std::trunc(timing.frames) - 1.0f;
    FrontendSprite s;
    s.in_use = 1;
    s.shown = 1;
    s.pause_run = option != 0 ? 1 : 0;
    s.token = id;
    s.control = play;
    s.status = kSpritePlaying;
    s.option = option;
    s.canvas_width = timing.width;
    s.canvas_height = timing.height;
    s.first_frame = frames ? static_cast<float>(first) : scene_first;
    s.end_frame = frames && last >= 0 ? static_cast<float>(last) : scene_last;
    set_time(s, s.first_frame);
    slots_[handle] = s;
    return handle;
}

void FrontendSprites::free_slot(std::uint32_t handle) {
    FrontendSprite& s = slots_[handle];
    if (s.in_use == 0) return;
    s.in_use = 0;
    s.status = 0;
    std::uint32_t& count = counts_[handle / kGroupSize];
    if (count > 0) --count;
}

std::uint32_t FrontendSprites::release(std::uint32_t handle) {
    if (handle >= kSlots) return 0;
    const std::uint32_t was = slots_[handle].in_use;
    free_slot(handle);
    return was;
}

FrontendSprite* FrontendSprites::get(std::uint32_t handle) { return handle < kSlots ? &slots_[handle] : nullptr; }

const FrontendSprite* FrontendSprites::get(std::uint32_t handle) const {
    return handle < kSlots ? &slots_[handle] : nullptr;
}

std::uint32_t FrontendSprites::status(std::uint32_t handle) const {
    return handle < kSlots ? slots_[handle].status : 0;
}

bool FrontendSprites::set_matrix(std::uint32_t handle, const std::array<float, 16>& matrix) {
    if (handle >= kSlots) return false;
    for (float v : matrix)
        if (!std::isfinite(v)) return false;
    slots_[handle].matrix = matrix;
    return true;
}

bool FrontendSprites::set_speed(std::uint32_t handle, float speed) {
    if (handle >= kSlots || !std::isfinite(speed)) return false;
    slots_[handle].speed = speed;
    return true;
}

bool FrontendSprites::set_frame(std::uint32_t handle, std::int32_t frame) {
    using namespace VLR_UNITY_ID;
    if (handle >= kSlots) return false;
    set_time(slots_[handle], static_cast<float>(frame));
    return true;
}

void FrontendSprites::drawn(std::uint32_t index) {
    if (index >= kSlots) return;
    const FrontendSprite& s = slots_[index];
    if (s.in_use != 0 && s.status == kSpriteReleaseAfterDraw) free_slot(index);
}

void FrontendSprites::tick(FrontendSpriteClock clock) {
    using namespace VLR_UNITY_ID;
    if (clock.step == 0 && clock.second_step == 0) return;
    for (std::uint32_t handle = 0; handle < kSlots; ++handle) {
        FrontendSprite& s = slots_[handle];
        if (s.in_use == 0 || (clock.paused != 0 && s.pause_run == 0)) continue;
        if (s.control == kSpriteDriven || s.status == kSpriteEnded || s.status == kSpriteReleaseAfterDraw) continue;
        const bool forward = !(s.speed < 0.0f);
        const float f = s.frame_time + s.speed;
        const bool past = forward ? f > s.end_frame : f < s.first_frame;
        if (!past) {
            set_time(s, f);
            continue;
        }
        const float end = forward ? s.end_frame : s.first_frame;
        switch (s.control) {
        case kSpriteLoop: {
            const float span = s.end_frame - s.first_frame + 1.0f;
            float wrapped = forward ? f - span : f + span;
            // A step longer than the range (or a range that is empty or
            // not finite) starts again at its beginning.
            if (!(span > 0.0f) || !(wrapped >= s.first_frame && wrapped <= s.end_frame))
                wrapped = forward ? s.first_frame : s.end_frame;
            set_time(s, wrapped);
            s.status = kSpriteLooped;
            break;
        }
        case kSpriteOnce:
            free_slot(handle);
            break;
        case kSpriteHoldRelease:
            set_time(s, end);
            s.status = kSpriteReleaseAfterDraw;
            break;
        default:
            set_time(s, end);
            s.status = kSpriteEnded;
            break;
        }
    }
}

bool FrontendSprites::bank_scene(std::uint32_t id, FrontendSpriteTiming& timing) const {
    if (id < 0x200000 || id > 0x4AFFFF) return false;
    const std::vector<FrontendSpriteTiming>& table = timings_[(id >> 16) - kFirstBank];
    const std::uint32_t scene = id & 0xFFFF;
    if (scene >= table.size()) return false;
    timing = table[scene];
    return true;
}

bool FrontendSprites::bind_timing(std::uint32_t bank, const std::vector<FrontendSpriteTiming>& records) {
    if (bank < kFirstBank || bank > kLastBank || records.empty() || records.size() > 65536) return false;
    for (const FrontendSpriteTiming& t : records) {
        const float values[5] = {t.frames, t.second, t.width, t.height, t.first};
        for (float v : values)
            if (!std::isfinite(v)) return false;
    }
    timings_[bank - kFirstBank] = records;
    return true;
}

bool FrontendSprites::bind(std::uint32_t tag, const GameUiPack& pack) {
    if ((tag != 44 && tag != 68) || pack.scene_count == 0) return false;
    const std::vector<std::uint8_t>& body = pack.animation;
    auto fits = [&](std::uint64_t at, std::uint64_t n) { return at <= body.size() && body.size() - at >= n; };
    auto word = [&](std::uint64_t at) { return pack_bytes::le32(body.data() + at); };
    auto real = [&](std::uint64_t at) {
        const std::uint32_t bits = word(at);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    };
    std::vector<FrontendSpriteTiming> records;
    records.reserve(pack.scene_count);
    for (std::uint32_t i = 0; i < pack.scene_count; ++i) {
        GameUiScene scene;
        if (!game_ui_scene(pack, i, scene)) return false;
        const std::uint64_t header = word(4ull * i);
        const std::uint64_t root = std::uint64_t{word(header + 4)} + 36ull * (std::uint64_t{word(header)} - 1);
        if (!fits(root, 16)) return false;
        const std::uint32_t size = word(root);
        FrontendSpriteTiming t;
        t.frames = real(root + 8);
        t.second = real(root + 12);
        t.width = static_cast<float>(static_cast<std::int16_t>(size & 0xFFFF));
        t.height = static_cast<float>(static_cast<std::int16_t>(size >> 16));
        t.first = real(root + 4);
        records.push_back(t);
    }
    return bind_timing(tag, records);
}

}  // namespace velora::platform
