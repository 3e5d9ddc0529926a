// A harness for running one translated routine through the bridge the way a
// runner would: guest blocks mapped at the addresses its description names,
// image constants placed read-only, and a recording call service that stands
// in for every callee outside the set. The set's own function and pops tables
// are used as they are in production: a stand-in's argument bytes must be the
// ones the set's pops table gives. The routine is entered from a small driver
// routine, so a test sees the bytes the routine removed and its result
// registers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bridge/pc_race_memory.h"
#include "bridge/translated_bridge.h"

namespace velora::test {

using platform::PcRaceCall;

class TranslatedFixture {
public:
    // The set under test: its function table and pops table.
    TranslatedFixture(const platform::TranslatedFunction* table, const platform::TranslatedPops* pops);
    ~TranslatedFixture();

    // A zeroed writable guest block; returns its guest address.
    std::uint32_t block(std::uint32_t guest, std::uint32_t size);
    // Image constants: read-only bytes at a guest address.
    void image(std::uint32_t guest, const std::vector<std::uint8_t>& bytes);
    void image32(std::uint32_t guest, const std::vector<std::uint32_t>& words);

    // A callee outside the set: answers with `answer` (0 when empty). `pops`
    // is the argument bytes it removes, which the set's own pops table must
    // give (the bridge removes what the table says, as in production); a
    // stand-in the table contradicts is refused. Every call through the
    // service is recorded.
    // A stand-in for a routine of the set replaces it for the calls that
    // reach it through the service (a caller's test that watches its calls);
    // calls bound within the set still run the routine.
    using Answer = std::function<std::uint32_t(TranslatedFixture&, const PcRaceCall&)>;
    void stand_in(std::uint32_t x86, std::uint32_t pops, Answer answer = {});
    // The event close (0x4401D0) as the game's leaves its registers: the slot
    // in ECX, and `answer`'s EAX (0 when empty).
    void stand_in_event_close(Answer answer = {});
    // Removes a stand-in: a routine of the set answers its calls again.
    void drop_stand_in(std::uint32_t x86);
    // A routine of the set that only the installed image places (an alias
    // line's), answering at the address the test's image gives it.
    void image_routine(std::uint32_t x86, vlrx86::Routine routine);
    // Another set behind this one (the module's `next`): what this set lacks
    // runs there before the service is asked. Stand-ins replace its routines
    // as they replace this set's.
    void chain(const platform::TranslatedFunction* table);

    struct Result {
        std::uint32_t eax = 0, ecx = 0, edx = 0;
        std::uint32_t removed = 0;  // argument bytes the routine removed (return address excluded)
        std::uint32_t fpu_top = 0;  // x87 TOP after the routine (0 when balanced)
        double st0 = 0;             // ST(0) after the routine (its float result, if it has one)
        float xmm0 = 0;             // xmm0 lane 0 after the routine (its result, if it answers there)
    };
    // Values loaded onto the x87 stack before the routine runs (the last is ST(0)).
    std::vector<double> fpu;
    // EDX, EBX, ESI and EDI as the routine receives them (its EAX and ECX
    // are run's).
    platform::TranslatedRegisters registers;
    // xmm0 lane 0 as the routine receives it (a call service cannot answer
    // in xmm0: a stand-in's callee leaves it as it was).
    float xmm0 = 0;
    // Runs x86 with ecx and stack arguments through translated_call_list.
    Result run(std::uint32_t x86, std::uint32_t ecx, const std::vector<std::uint32_t>& args,
               std::uint32_t eax = 0);

    // Calls made through the service, in order.
    std::vector<PcRaceCall> calls;
    // The calls to one address.
    std::vector<PcRaceCall> calls_to(std::uint32_t x86) const;

    platform::PcRaceMemory memory;
    platform::TranslatedModule module;

    std::uint32_t u32(std::uint32_t a) const { return memory.u32(a); }
    std::uint8_t u8(std::uint32_t a) const { return memory.u8(a); }
    std::uint16_t u16(std::uint32_t a) const { return memory.u16(a); }
    void put32(std::uint32_t a, std::uint32_t v) { memory.put32(a, v); }
    void put8(std::uint32_t a, std::uint8_t v) { memory.put8(a, v); }
    std::vector<std::uint8_t> read(std::uint32_t a, std::uint32_t n) const;
    void write(std::uint32_t a, const std::vector<std::uint8_t>& bytes);

    // A bump allocator over a guest block, for stand-ins of the allocation entry.
    std::uint32_t heap_next = 0;
    std::uint32_t heap_end = 0;
    std::uint32_t bump(std::uint32_t n);
    // The size bump takes for `n` bytes: rounded up to 16, as the heap rounds.
    static constexpr std::uint32_t block_size(std::uint32_t n) { return (n + 15) & ~15u; }
    // Fills the block the next allocation hands out at `at`, rounded as the
    // heap rounds it, with the fresh-block run's pattern (0xCC outside that
    // run): a byte a routine leaves unwritten in the block shows, and the
    // allocation's own fill changes nothing.
    void fill_block_to_come(std::uint32_t at, std::uint32_t bytes);
    // A bump block handed to the routine under test by an allocation
    // stand-in: zero-filled as the game's allocators give it, or filled with
    // the pattern a rig set (bridge/fresh_blocks.h). The test's own blocks
    // take bump, which never fills.
    std::uint32_t fresh(std::uint32_t n);

private:
    static void driver(vlrx86::Cpu& c);
    void rebuild_tables();

    const platform::TranslatedFunction* set_table_;
    const platform::TranslatedPops* set_pops_;
    std::vector<platform::TranslatedFunction> table_;
    const platform::TranslatedFunction* chain_table_ = nullptr;
    std::vector<platform::TranslatedFunction> chained_;
    platform::TranslatedModule next_;
    std::vector<std::unique_ptr<std::vector<std::uint8_t>>> blocks_;
    struct StandIn {
        std::uint32_t pops;
        Answer answer;
    };
    std::map<std::uint32_t, StandIn> stand_ins_;
    std::map<std::uint32_t, vlrx86::Routine> image_routines_;
    platform::PcCallService service_;

    // The driver's call in progress.
    std::uint32_t target_ = 0;
    std::uint32_t target_ecx_ = 0;
    std::vector<std::uint32_t> target_args_;
    Result result_;
};

// The x86 address the driver routine stands at (below every game routine).
inline constexpr std::uint32_t kFixtureDriver = 0x400100;
// The return address the driver pushes.
inline constexpr std::uint32_t kFixtureReturn = 0x400180;

}  // namespace velora::test
