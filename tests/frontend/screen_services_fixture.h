// What the native screen tests share: a UI service that records every
// routed request and can script the ready answers and refusals of single
// requests, a log of the menu sounds and music hooks in the order they were
// asked for, scripted input frames, and an owner object. Requests that are
// not scripted go on to a real UI record over a sprite table whose banks
// 0x2C and 0x44 hold every scene, so sprites exist and resources change as
// in the game. The carousel and the widgets call the record directly: they
// reach the sprite table but not the log.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "bridge/bytes.h"
#include "frontend/frontend_screen_frame.h"
#include "frontend/frontend_ui_resources.h"
#include "runtime/float_transition.h"
#include "runtime/frontend_input.h"
#include "runtime/frontend_records.h"
#include "runtime/object_ui.h"

namespace velora::screen_fixture {

using u32 = std::uint32_t;

// What the log holds, in the order the screen asked for it.
enum class Hook : std::uint8_t {
    kCall,      // a UI request: routine, resource, words
    kCommand,   // an embedded UI command: routine, block, words
    kFeedback,  // the input feedback: words {button bit, argument}
    kSound,     // the menu sound hook: words {effect}
    kPlay,      // the music play hook: words {stream, music id, loop}
    kStop,      // the music stop hook: words {stream}
};

struct HookEvent {
    Hook kind = Hook::kCall;
    u32 routine = 0;                       // kCall and kCommand
    const std::uint8_t* at = nullptr;      // the resource or block
    std::vector<u32> words;
};

// A scripted refusal, used once: the first `skip` matching requests pass,
// the next one answers `answer` with `error` left in the record's error
// word (0 keeps the word as it was). `at` null matches any resource.
struct Refusal {
    Hook kind = Hook::kCall;
    u32 routine = 0;
    const std::uint8_t* at = nullptr;
    bool answer = false;
    u32 error = 0;
    int skip = 0;
    bool used = false;  // set once it has answered
};

// Input snapshots.
inline platform::FrontendInputSnapshot buttons(u32 first, u32 second = 0) {
    platform::FrontendInputSnapshot s;
    s.buttons = first;
    s.second = second;
    return s;
}
inline constexpr u32 kConfirm = 0x4;
inline constexpr u32 kBack = 0x8;
inline constexpr u32 kLeft = 0x1000;
inline constexpr u32 kRight = 0x2000;

class ScreenServices {
public:
    static constexpr u32 kNoAction = 12;

    std::unique_ptr<platform::FrontendSprites> sprites = std::make_unique<platform::FrontendSprites>();
    platform::FrontendUiResources ui;
    platform::FrontendUiRoute route;
    std::vector<std::uint8_t> owner = std::vector<std::uint8_t>(platform::kScreenOwnerSize, 0);
    driving::PcUiNotifyGlobals notify;
    driving::PcFloatTransitionGlobals transitions;
    u32 last_action = kNoAction;
    float step = 1.0f;

    std::vector<HookEvent> log;
    std::vector<Refusal> refusals;
    // Answers of the ready request (0x4652E0) per resource, used up in
    // order; a resource without answers left asks the record.
    std::map<const std::uint8_t*, std::deque<u32>> ready_answers;
    // Frames of input, used up one per `next_input`; idle once empty.
    std::deque<platform::FrontendInputSnapshot> inputs;

    bool sound_accepted = true;
    bool play_accepted = true;
    bool stop_accepted = true;
    bool feedback_accepted = true;  // false: the feedback answers false

    ScreenServices() {
        // Every scene of the two banks: 2,000 frames of 64 x 48 from 0.
        const std::vector<platform::FrontendSpriteTiming> scenes(1024, {2000, 0, 64, 48, 0});
        sprites->bind_timing(0x2C, scenes);
        sprites->bind_timing(0x44, scenes);
        ui.sprites = sprites.get();
        ui.step = step;
        ui.sound.user = this;
        ui.sound.play = &ScreenServices::sound_hook;
        route.user = this;
        route.call = &ScreenServices::call_hook;
        route.commands = &ScreenServices::commands_hook;
        route.input_feedback = &ScreenServices::feedback_hook;
    }
    ScreenServices(const ScreenServices&) = delete;
    ScreenServices& operator=(const ScreenServices&) = delete;

    // A new slot call: the runtime hands every call a record whose error
    // word is 0.
    void fresh() { ui.error = 0; }

    void refuse(Refusal r) { refusals.push_back(r); }
    // Refuses `routine` on `at` (any when null) like the record does: false
    // with the routine's address as the error.
    void refuse(u32 routine, const std::uint8_t* at = nullptr, int skip = 0) {
        refusals.push_back({Hook::kCall, routine, at, false, routine, skip});
    }
    void script_ready(const std::uint8_t* at, std::initializer_list<u32> answers) {
        auto& q = ready_answers[at];
        q.insert(q.end(), answers);
    }
    // `frames` not-ready answers, then ready.
    void ready_after(const std::uint8_t* at, int frames) {
        auto& q = ready_answers[at];
        for (int i = 0; i < frames; ++i) q.push_back(0);
        q.push_back(1);
    }

    void queue(const platform::FrontendInputSnapshot& s, int frames = 1) {
        for (int i = 0; i < frames; ++i) inputs.push_back(s);
    }
    platform::FrontendInputSnapshot next_input() {
        if (inputs.empty()) return {};
        const platform::FrontendInputSnapshot s = inputs.front();
        inputs.pop_front();
        return s;
    }

    // Music hooks of the music select: user data this, then these.
    static bool play_hook(void* user, u32 stream, u32 id, u32 loop) {
        auto& s = *static_cast<ScreenServices*>(user);
        s.log.push_back({Hook::kPlay, 0, nullptr, {stream, id, loop}});
        return s.play_accepted;
    }
    static bool stop_hook(void* user, u32 stream) {
        auto& s = *static_cast<ScreenServices*>(user);
        s.log.push_back({Hook::kStop, 0, nullptr, {stream}});
        return s.stop_accepted;
    }

    // Runs the sprite clock `frames` steps.
    void run_sprites(int frames) {
        for (int i = 0; i < frames; ++i) sprites->tick({1, 0, 0});
    }

    // --- reading the log ---
    std::vector<HookEvent> events(Hook kind) const {
        std::vector<HookEvent> out;
        for (const HookEvent& e : log)
            if (e.kind == kind) out.push_back(e);
        return out;
    }
    std::vector<HookEvent> calls(u32 routine, const std::uint8_t* at = nullptr) const {
        std::vector<HookEvent> out;
        for (const HookEvent& e : log)
            if (e.kind == Hook::kCall && e.routine == routine && (at == nullptr || e.at == at)) out.push_back(e);
        return out;
    }
    // The words of the last configure (0x465860) on `at`; empty when none.
    std::vector<u32> configured(const std::uint8_t* at) const {
        const auto c = calls(platform::ui_routine::kConfigure, at);
        return c.empty() ? std::vector<u32>{} : c.back().words;
    }
    std::vector<u32> sounds() const {
        std::vector<u32> out;
        for (const HookEvent& e : log)
            if (e.kind == Hook::kSound) out.push_back(e.words.at(0));
        return out;
    }
    // The music hooks and sounds as one ordered list.
    std::vector<HookEvent> hooks() const {
        std::vector<HookEvent> out;
        for (const HookEvent& e : log)
            if (e.kind == Hook::kPlay || e.kind == Hook::kStop || e.kind == Hook::kSound) out.push_back(e);
        return out;
    }
    void clear_log() { log.clear(); }

    u32 owner_word(std::size_t offset) const {
        u32 v;
        std::memcpy(&v, owner.data() + offset, 4);
        return v;
    }

private:
    // The scripted refusal for this request, if one is due.
    const Refusal* due(Hook kind, u32 routine, const std::uint8_t* at) {
        for (Refusal& r : refusals) {
            if (r.used || r.kind != kind || r.routine != routine || (r.at != nullptr && r.at != at)) continue;
            if (r.skip > 0) {
                --r.skip;
                continue;
            }
            r.used = true;
            return &r;
        }
        return nullptr;
    }
    bool refused(const Refusal& r) {
        if (r.error != 0) ui.error = r.error;
        return r.answer;
    }

    static bool sound_hook(void* user, u32 effect) {
        auto& s = *static_cast<ScreenServices*>(user);
        s.log.push_back({Hook::kSound, 0, nullptr, {effect}});
        return s.sound_accepted;
    }
    static bool call_hook(void* user, platform::FrontendUiResources& ui, u32 routine, driving::Bytes resource,
                          const u32* words, std::size_t count, u32& result) {
        auto& s = *static_cast<ScreenServices*>(user);
        s.log.push_back({Hook::kCall, routine, resource.data, std::vector<u32>(words, words + (words ? count : 0))});
        if (const Refusal* r = s.due(Hook::kCall, routine, resource.data)) return s.refused(*r);
        if (routine == platform::ui_routine::kReady) {
            auto it = s.ready_answers.find(resource.data);
            if (it != s.ready_answers.end() && !it->second.empty()) {
                result = it->second.front();
                it->second.pop_front();
                return true;
            }
        }
        return ui.call(routine, resource, words, count, result);
    }
    static bool commands_hook(void* user, platform::FrontendUiResources& ui, u32 routine, driving::Bytes block,
                              const u32* words, std::size_t count, driving::PcUiNotifyGlobals& globals,
                              u32& result) {
        auto& s = *static_cast<ScreenServices*>(user);
        s.log.push_back({Hook::kCommand, routine, block.data, std::vector<u32>(words, words + (words ? count : 0))});
        if (const Refusal* r = s.due(Hook::kCommand, routine, block.data)) return s.refused(*r);
        return ui.commands(routine, block, words, count, globals, result);
    }
    static bool feedback_hook(void* user, platform::FrontendUiResources& ui, driving::Bytes owner, u32 bit,
                              std::int32_t argument) {
        auto& s = *static_cast<ScreenServices*>(user);
        s.log.push_back({Hook::kFeedback, 0, owner.data, {bit, static_cast<u32>(argument)}});
        if (!s.feedback_accepted) return false;
        return ui.input_feedback(owner, bit, argument);
    }
};

// The bytes of a record, for whole-image comparisons.
template <std::size_t N>
std::vector<std::uint8_t> image(const std::array<std::uint8_t, N>& bytes) {
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

inline u32 word_at(const std::uint8_t* bytes, std::size_t offset) {
    u32 v;
    std::memcpy(&v, bytes + offset, 4);
    return v;
}

}  // namespace velora::screen_fixture
