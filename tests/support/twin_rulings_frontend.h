// The differences the frontend's native rows keep from the game's routines
// over guest memory: each a predicate over the laid guest state with its
// reason, read by the frontend differential target, so that it passes
// exactly the inputs named here.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velora::test_support::frontend_rulings {

// Longest chain the predicates follow; a chain that loops within it never
// ends, so no index is past it.
inline constexpr std::int32_t kMostSteps = 4096;

// Showing an item (0x4ED390) at an index at or past the length of the
// list's chain: the game's walk ends on the null entry there and writes its
// selectable and shown words through it, a guest fault the translation
// keeps as the game's own behaviour on guest memory, while the native list
// looks the index up among the items it holds and shows nothing. The game's
// callers pass indices of items they added, so neither body meets it in
// play. `next(p)` answers the chain word of the item at guest address p.
template <class Next>
bool show_past_the_chain(std::uint32_t first, std::int32_t index, Next next) {
    if (index < 0) return false;
    std::uint32_t p = first;
    for (std::int32_t i = 0; i < index && p != 0; ++i) {
        if (i >= kMostSteps) return false;
        p = next(p);
    }
    return p == 0;
}

// The top screen's class (0x442EF0) at a stack depth outside 0 to 128: no
// step of the owner leaves one (its pushes refuse a screen past the 128th
// level and its pops stop at an empty stack), and the native row refuses
// the owner record as out of its bounds, where the game's routine answers
// 83 for a negative depth and, for a deeper one, the class of whatever
// word lies past the stack in the owner record.
inline bool top_screen_depth_outside(std::int32_t depth) { return depth < 0 || depth > 128; }

// A licence whose course grades hold a nibble of 8 or more (the game's
// licences hold grades 0 to 6 and 7 for none): a category or stage grade
// past the seven grade sprites makes the native requests screen refuse the
// step as reading outside its table, where the game's routine reads the
// entries that follow the table. `grades` are the licence's grade bytes.
inline bool licence_grade_past_seven(const std::uint8_t* grades, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if ((grades[i] & 0x0F) >= 8 || (grades[i] >> 4) >= 8) return true;
    return false;
}

// The licence's completion (0x447400) with a group grade of 8 or more
// (a mission grade from large stage scores of the licence, or a category
// grade from a grade nibble past 7): the native completion counts it as no grade, so the
// completion stays within 0 to 100, where the game's routine adds the word
// that follows the eight-entry points table. `groups` are the seven group
// grades as the runtime answers them.
template <class Grades>
bool group_grade_past_the_points(const Grades& groups) {
    for (const auto g : groups)
        if (g >= 8) return true;
    return false;
}

// Back to the root screens (0x444B20) over an empty stack with the kind
// table refreshed: the native row writes the root screens' callback codes
// into the kind table and makes no screen, leaving the stack empty for the
// frontend's own loader to fill, where the game's routine makes the root
// screens and refreshes the table from them. Each keeps its own outcome.
// The race's leave reaches this state (its retire overlay and the network
// error screens pass the refresh while the race holds no frontend screen:
// the LAN race's error screen flow records it), and there the two differ by
// design: when the frontend comes back, the native stack rebuild (0x444E10)
// makes the root screens from the codes this copies into the snapshot.
inline bool root_refresh_over_empty_stack(std::int32_t depth, std::uint8_t refresh) {
    return depth == 0 && refresh != 0;
}

// Back to the root screens (0x444B20) reaching its last pair stack push at
// depth 31: the native row pushes through the owner's own push (0x440E10),
// which takes a level at 31 (the 32nd entry of the first stack is the
// first of the second) and runs the embedded slots' push, where the game's
// routine pushes only below 31 and leaves the pair stack and the slots as
// they were. `native_depth` and `game_depth` are the pair stack depths each
// leaves; the game's outcome with that one push run over it is the native's.
inline bool root_push_at_depth_31(std::uint8_t native_depth, std::uint8_t game_depth) {
    return native_depth == 32 && game_depth == 31;
}

// The staged loader (0x445500) falling from stage 2 into stage 3 while the
// loading list holds objects: the native stage 3 waits until the list is
// empty whichever way it is entered, where the game's routine looks at the
// list only before the stages, so it begins the vehicle loader and moves on
// to stage 4 in the same call. Each keeps its own outcome: the loading
// that follows is the same, the native's one call later (its next call
// serves the list first, as the game's does at stage 4).
inline bool loader_stage_two_into_a_listed_stage_three(std::uint32_t stage, std::int32_t listed) {
    return stage == 2 && listed > 0;
}

}  // namespace velora::test_support::frontend_rulings
