/*
 * Builds, opens and suspends the two carousel screens in place on raw screen bytes. The kind is
 * written into the screen at construction, but init and suspend take it from their caller and
 * never read it back, so the two must agree. Both run their work through Steps, which notes the
 * first refusal while later steps go on, and turn it into the result at the end. The owner's
 * memory word only supplies the item to open on, except that kind 1's init also clears kind 2's
 * bits in it.
 */
#include "frontend/frontend_fixed_choice.h"

#include <stdexcept>

#include "frontend/frontend_base.h"
#include "runtime/service_hole.h"

namespace velora::platform {
namespace {

using driving::Bytes;
using u32 = std::uint32_t;
namespace VLR_UNITY_ID {
namespace fc = fixed_choice;
namespace fr = fixed_choice_routine;

// The two item tables {scene, first frame, last frame}: each item's hold
// entry at 2k + 1, the move onto it at 2k.
constexpr FrontendCarouselEntry make(u32 scene, u32 first, u32 last) { return {scene, first, last}; }
// Item k rests at frame 20(k + 1): item 2 moves in through entry 4, frames 40 to 60, and holds on
// entry 5 at frame 60.
constexpr FrontendCarouselEntry kItems1[fc::kEntries] = {
    make(0x4400DD, 0, 20),  make(0x4400DD, 20, 20), make(0x4400DD, 20, 40), make(0x4400DD, 40, 40),
    make(0x4400DD, 40, 60), make(0x4400DD, 60, 60), make(0x4400DD, 60, 80), make(0x4400DD, 80, 80),
    make(0x4400DD, 80, 100), make(0x4400DD, 100, 100)};
constexpr FrontendCarouselEntry kItems2[fc::kEntries] = {
    make(0x440017, 0, 20),  make(0x440017, 20, 20), make(0x440017, 20, 40), make(0x440017, 40, 40),
    make(0x440017, 40, 60), make(0x440017, 60, 60), make(0x440017, 60, 80), make(0x440017, 80, 80),
    make(0x440017, 80, 100), make(0x440017, 100, 100)};

// The kind-1 prompts: confirm, the buttons of actions 8 and 9, back.
constexpr u32 kPrompts[8] = {4, 661, 0x8000, 663, 0x4000, 666, 8, 662};

// Remembers the first routine a step could not serve.
struct Steps {
    FixedChoiceServices& s;
    u32 refused = 0;

    void refuse(u32 routine) {
        if (refused == 0) refused = routine;
    }
    FrontendCarouselServices carousel() const { return {s.ui, s.step, 0, nullptr, nullptr}; }
    // Takes the fault by reference after the carousel call has returned, so it sees what that call
    // left in the services.
    void carousel_done(const FrontendCarouselServices& c, bool ok) {
        if (!ok) refuse(c.fault);
    }
    void call(u32 routine, const u32* args, std::size_t count) {
        if (s.call == nullptr) {
            driving::service_hole("fixed_choice_init", "services.call");
            refuse(routine);
        } else if (!s.call(s.user, routine, args, count)) {
            refuse(routine);
        }
    }
    bool finish() {
        if (refused == 0) return true;
        // A routine already noted by an earlier call on the same services stays; the result is
        // false all the same.
        if (s.missing == 0) s.missing = refused;
        return false;
    }
};

void start_carousel(Bytes screen, u32 kind, Steps& steps) {
    auto c = steps.carousel();
    steps.carousel_done(c, frontend_carousel_init_51b7b0(screen.sub(fc::kCarousel, carousel::kSize),
                                                         fixed_choice_table(kind), 0, fc::kEntries, c));
}

void select(Bytes screen, std::int32_t item) {
    (void)frontend_carousel_select_51bdb0(screen.sub(fc::kCarousel, carousel::kSize), item);
}

// Kind 2's item from bits 5-7 of the menu memory word; -1 for the
// encodings that name none.
std::int32_t kind2_item(u32 memory) {
    // The masked bits are a code, not an index: 0xC0 is 6 when shifted down, yet means item 4.
    switch (memory & 0xE0) {
    case 0x00: return 0;
    case 0x20: return 1;
    case 0x40: return 2;
    case 0x80: return 3;
    case 0xC0: return 4;
    default: return -1;
    }
}

void check_kind(u32 kind) {
    if (kind != 1 && kind != 2) throw std::invalid_argument("fixed choice kind is 1 or 2");
}

}  // namespace VLR_UNITY_ID
}  // namespace

FrontendCarouselTable fixed_choice_table(u32 kind) {
    using namespace VLR_UNITY_ID;
    // Any kind but 2 gets the first table, so callers check the kind beforehand.
    if (kind == 2) return {kItems2, fc::kTable2, fc::kEntries};
    return {kItems1, fc::kTable1, fc::kEntries};
}

bool fixed_choice_construct(std::uint8_t* storage, std::size_t size, u32 kind, u32& input_word) {
    using namespace VLR_UNITY_ID;
    // All checks come before the first write, so a refused storage keeps its contents.
    if (storage == nullptr || size < fc::kSize || (kind != 1 && kind != 2)) return false;
    (void)title_base_construct_48f480(storage, size, input_word);
    const Bytes screen(storage, size);
    // Written after the base constructor, so the kind's vtable stands whatever the base stored
    // there.
    screen.put32(frontend_base::kVtable, kind == 1 ? fc::kVtable1 : fc::kVtable2);
    (void)title_ui_resource_construct_465160(storage + fc::kResource, ui_resource::kSize);
    screen.put32(frontend_base::kKind, kind);
    return true;
}

bool fixed_choice_init(Bytes screen, u32 kind, FixedChoiceServices& s) {
    using namespace VLR_UNITY_ID;
    check_kind(kind);
    // Both views are measured before anything is written; the owner must reach 0x210 bytes to hold
    // the whole word.
    screen.require(fc::kSize);
    s.owner.require(fc::kOwnerMemory + 4);
    Steps steps{s};
    if (kind == 1) {
        screen.data[fc::kChosen] = 0;
        screen.put32(fc::kResult, 0);
        // Only bits 5-7 are cleared, so kind 1's own bits are still intact when read below.
        s.owner.put32(fc::kOwnerMemory, s.owner.u32(fc::kOwnerMemory) & ~0xE0u);
        start_carousel(screen, 1, steps);
        const u32 remembered = s.owner.u32(fc::kOwnerMemory) & 0x1C;
        // The bits are compared unshifted: 0x0C selects item 3, while 0x14 would be item 5 and
        // leaves the carousel as its start set it.
        if (remembered <= 16) select(screen, static_cast<std::int32_t>(remembered >> 2));
        const u32 pair[2] = {1, 1};
        const u32 shown[2] = {1, 0};
        steps.call(fr::kPromptPair, pair, 2);
        steps.call(fr::kPromptBar, shown, 2);
        steps.call(fr::kPrompts, kPrompts, 8);
        return steps.finish();
    }
    // Unlike kind 1, this path leaves the result field and the owner's memory word alone.
    screen.data[fc::kChosen] = 0;
    start_carousel(screen, 2, steps);
    const std::int32_t item = kind2_item(s.owner.u32(fc::kOwnerMemory));
    if (item >= 0) select(screen, item);
    // Every time the screen comes on top, also when a deeper screen closed.
    if (s.records == nullptr)
        steps.refuse(fr::kRecordReset);
    else
        (void)s.records->reset();
    return steps.finish();
}

bool fixed_choice_suspend(Bytes screen, u32 kind, FixedChoiceServices& s) {
    using namespace VLR_UNITY_ID;
    check_kind(kind);
    screen.require(fc::kSize);
    // The owner view is not used here, so suspending works without one.
    Steps steps{s};
    auto c = steps.carousel();
    steps.carousel_done(c, frontend_carousel_release_51bc30(screen.sub(fc::kCarousel, carousel::kSize), c));
    if (kind == 1) screen.data[fc::kChosen] = 0;
    return steps.finish();
}

}  // namespace velora::platform
