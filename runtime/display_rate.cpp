/*
 * Shows noted objects between ticks by running their blend callables after a frame's ticks and
 * undoing them before the next tick. One process-wide state is shared without locking:
 * display_note fills the note list, display_after_ticks blends it and queues the restores, and
 * display_before_tick runs that queue and empties both. At a rate of 60, noting and blending
 * return at once.
 */
#include "runtime/display_rate.h"

#include "runtime/module_entries.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace velora::enhancements {

namespace {

struct Replay {
    const void* key = nullptr;
    std::function<void()> blend;
    std::function<void()> restore;
    // Notes outlive a frame without a tick, so the same note can be blended again; this keeps its
    // restore from being queued twice.
    bool restore_queued = false;
    bool car = false;
};

struct State {
    unsigned int rate = 60;
    float blend = 1.0f;
    unsigned int ticks = 1;
    std::vector<Replay> notes;
    std::vector<std::function<void()>> restore_queue;
    alignas(16) std::uint8_t arena[4096] = {};
    velora::driving::PcMatrixStack matrices;

    // The stack points into this object's own arena, so a State must stay where it was built;
    // state() keeps it in a static.
    State() {
        matrices.arena = arena;
        matrices.size = sizeof arena;
        matrices.offset = 0;
        matrices.depth = 0;
        matrices.limit = 64;
    }
};

State& state() {
    static State s;
    return s;
}

void run_blend(std::size_t index, State& s) {
    // A blend may note again and grow the list; run a copy of the callable
    // and look the note up afresh afterwards.
    std::function<void()> blend = s.notes[index].blend;
    if (blend) {
        try {
            blend();
        } catch (const std::exception&) {
            // A failed blend leaves the object at its exact state.
        }
    }
    Replay& note = s.notes[index];
    if (note.restore && !note.restore_queued) {
        s.restore_queue.push_back(note.restore);
        note.restore_queued = true;
    }
}

}  // namespace

unsigned int display_rate() { return state().rate; }

void set_display_rate(unsigned int rate) {
    State& s = state();
    if (rate > 60) {
        s.rate = rate;
        return;
    }
    display_before_tick();
    s.rate = 60;
}

bool display_frames() { return state().rate > 60; }
float display_blend() { return state().blend; }
unsigned int display_ticks() { return state().rate <= 60 ? 1 : state().ticks; }

void display_before_tick() {
    State& s = state();
    s.blend = 1.0f;
    // The queue is swapped out first, so the walk holds even if a restore callable adds to the
    // live queue. Reverse order matters when two notes touch the same bytes: the restore queued
    // first runs last and wins.
    std::vector<std::function<void()>> queue;
    queue.swap(s.restore_queue);
    for (auto it = queue.rbegin(); it != queue.rend(); ++it) {
        if (*it) (*it)();
    }
    s.notes.clear();
}

void display_after_ticks(float blend, unsigned int ticks) {
    State& s = state();
    if (s.rate <= 60) return;
    s.ticks = ticks;
    // A blend that is not a number shows the exact state.
    s.blend = std::isnan(blend) ? 1.0f : std::clamp(blend, 0.0f, 1.0f);
    // By index: a blend may append notes, which must not invalidate the walk.
    for (std::size_t i = 0; i < s.notes.size(); ++i) {
        if (s.notes[i].car) run_blend(i, s);
    }
    // A non-car note added by a car's blend is still reached here, while a car note added during
    // this pass is not blended in this call.
    for (std::size_t i = 0; i < s.notes.size(); ++i) {
        if (!s.notes[i].car) run_blend(i, s);
    }
}

void display_note(const void* key, std::function<void()> blend, std::function<void()> restore) {
    State& s = state();
    if (s.rate <= 60) return;
    for (Replay& note : s.notes) {
        if (note.key == key) {
            note.blend = std::move(blend);
            note.restore = std::move(restore);
            return;
        }
    }
    s.notes.push_back(Replay{key, std::move(blend), std::move(restore), false, false});
}

void display_note_car(velora::driving::Bytes car, std::function<float()> blend_factor, unsigned char pose) {
    State& s = state();
    if (s.rate <= 60) return;
    constexpr std::size_t kMatrix = 176, kPosition = 3368;
    // The matrix is copied at noting time and shared, since std::function may copy the restore
    // callable. The callables also keep a view into the car block, which must stay valid until the
    // next display_before_tick.
    auto exact = std::make_shared<std::array<std::uint8_t, 64>>();
    std::memcpy(exact->data(), car.sub(kMatrix, 64).data, 64);

    auto blend = [car, blend_factor = std::move(blend_factor), pose] {
        // The blended position the routine leaves at 3368 must not reach
        // the next tick, even when the routine fails half-way.
        const velora::driving::Bytes position = car.sub(kPosition, 16);
        std::array<std::uint8_t, 16> saved;
        std::memcpy(saved.data(), position.data, 16);
        try {
            const velora::platform::NativeModuleEntries& e = velora::platform::native_module_entries();
            const float blend = blend_factor ? blend_factor() : 1.0f;
            if (velora::platform::native_module_entry(e.calc_disp_matrix, "pc_calc_disp_matrix"))
                e.calc_disp_matrix(car, display_matrices(), blend, pose);
        } catch (...) {
            std::memcpy(position.data, saved.data(), 16);
            throw;
        }
        std::memcpy(position.data, saved.data(), 16);
    };
    auto restore = [car, exact] { std::memcpy(car.sub(kMatrix, 64).data, exact->data(), 64); };

    display_note(car.data, std::move(blend), std::move(restore));
    // display_note adds a new note with car false, so the mark is set afterwards by looking the
    // key up again.
    for (Replay& note : s.notes) {
        if (note.key == car.data) note.car = true;
    }
}

velora::driving::PcMatrixStack& display_matrices() { return state().matrices; }

}  // namespace velora::enhancements
