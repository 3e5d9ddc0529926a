// Every answer this program gives for a routine, or a case of one, that it
// does not carry out: one row per place in the sources that answers so, as
// a run shows it. tests/runtime/stand_ins_test.cpp reads the sources and
// holds them and this table to each other.
#pragma once

#include <cstdint>
#include <span>

namespace velora::platform {

// Why the answer stands in for the routine.
enum class StandInKind : std::uint8_t {
    // The routine belongs to a subsystem that is written down only as far as
    // other subsystems need it (`subsystem` names which); what only its own
    // text could define reports itself.
    undescribed,
    // The routine's own description gives this answer for the case.
    refused,
    // A guard: the answer for a call or case that no caller in this program
    // makes.
    unreached,
    // A service that the neighbour owning it may leave unset.
    unwired,
    // The routine is built; this is its answer when its input (a file, a
    // text, a font, a picture bank) is not there.
    missing_input,
};

// How a run shows the answer.
enum class StandInShows : std::uint8_t {
    hole,     // "[service] hole: <report>" on standard error, once
    fault,    // <report> as the module's fault text (or its format)
    nothing,  // a quiet answer: <report> is the source text that gives it
    missing,  // `address` noted as its module's missing routine: <report> is the source text that notes it
};

struct StandIn {
    const char* file;       // the source file that answers, from the source root
    const char* report;     // see StandInShows
    std::uint32_t address;  // the game routine stood in for; 0 when a row names no one routine
    StandInShows shows;
    StandInKind kind;
    std::uint8_t subsystem;  // for `undescribed`: the subsystem's number; else 0
    const char* answers;     // what the caller gets
};

std::span<const StandIn> stand_ins();

}  // namespace velora::platform
