// Twin cases of several calls run on the network module's own memory
// through its guarded entry point, over the in-memory LAN of the transport
// rig: the native rows, or in a child whose VLR_NET_TR lists the table's
// addresses, the translations. Each case starts on a zeroed scratch block
// with the rig's socket words closed and no session.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../../lan/transport_rig.h"
#include "support/twin_steps.h"

namespace velora::test {

namespace twin_steps_detail {

// Builds the label that opens a fault line. The index counts from 0, so the second call of a case
// "join" whose routine is named "send" reads "join, call 1 (send)"; a null or empty name leaves
// out the brackets.
inline std::string where(const test_support::TwinSteps& c, std::size_t k, const test_support::TwinStep& s) {
    std::string out = std::string(c.name) + ", call " + std::to_string(k);
    if (s.call.name != nullptr && s.call.name[0] != 0) out += std::string(" (") + s.call.name + ")";
    return out;
}

}  // namespace twin_steps_detail

// The faults the cases found, one line each.
inline std::vector<std::string> run_twin_steps_on_module(const std::vector<test_support::TwinSteps>& cases,
                                                         bool translated) {
    namespace ts = test_support;
    std::vector<std::string> faults;
    // Within a step the order matters: datagrams arrive, memory is placed, arguments are resolved
    // and the tested words are read, and only then is the call made and checked.
    for (const ts::TwinSteps& c : cases) {
        // One rig serves all the calls of a case, so each call sees the memory and module state
        // the calls before it left.
        lan_test::TransportRig r;
        const std::uint32_t base = r.s.heap->alloc(ts::kTwinScratchSize);
        EXPECT_NE(base, 0u);
        for (std::uint32_t i = 0; i < ts::kTwinScratchSize; ++i) r.m.put8(base + i, 0);
        for (const char* peer : c.peers) r.peer(peer);
        ts::twin_place(c.placed, base, r.m);
        for (std::size_t k = 0; k < c.steps.size(); ++k) {
            const ts::TwinStep& s = c.steps[k];
            const std::string at = twin_steps_detail::where(c, k, s);
            // Delivered ahead of the call, so that the routine can find them waiting.
            for (const std::vector<std::uint8_t>& d : s.delivered) r.deliver(d, s.from);
            ts::twin_place(s.call.placed, base, r.m);
            std::vector<std::uint32_t> args;
            // The scratch address is known only at run time, so arguments are resolved against it
            // here.
            for (const std::uint32_t a : s.call.args) args.push_back(ts::twin_resolve(a, base));
            // Narrow words are widened with zeros; a size other than 1 or 2 reads 32 bits.
            const auto word = [&](const ts::TwinWordTest& t) {
                const std::uint32_t at = ts::twin_resolve(t.at, base);
                return t.size == 2 ? std::uint32_t{r.m.u16(at)} : t.size == 1 ? std::uint32_t{r.m.u8(at)} : r.m.u32(at);
            };
            std::vector<std::uint32_t> before;
            // Read after the step's own placing, so a later difference comes from the call. Entry
            // i belongs to test i.
            for (const ts::TwinWordTest& t : s.tests) before.push_back(word(t));
            std::uint32_t eax = 0;
            // The counters run on across calls, so only the growth is judged: with 4 dropped
            // before and 1 expected, the total must be 5.
            const std::uint32_t dropped = platform::native_network_stats().dropped;
            const std::uint32_t counted = platform::native_network_stats().faults;
            const bool refuses = translated ? s.translated_refuses : s.native_refuses;
            const bool ran = platform::native_network_invoke(lan_test::context(), s.call.routine,
                                                             ts::twin_resolve(s.call.self, base), args.data(),
                                                             args.size(), eax) != 0;
            // The later calls build on this one, so the case ends here and the next case starts.
            if (!ran && !refuses) {
                faults.push_back(at + ": the call failed: " + platform::native_network_stats().last_fault);
                break;
            }
            if (ran && refuses) faults.push_back(at + ": the call was answered, expected a refusal");
            // An expected refusal raises the fault count too; putting it back keeps the closing
            // check at zero for planned refusals.
            if (!ran) platform::native_network_stats().faults = counted;
            // A refused call has no result to compare, but its memory, drops and datagrams are
            // still checked below.
            if (ran) ts::twin_check_result(s.call, base, eax, translated, at, faults);
            // A negative count in the step means drops are not checked.
            if (s.dropped >= 0 && platform::native_network_stats().dropped != dropped + static_cast<std::uint32_t>(s.dropped))
                faults.push_back(at + ": " + std::to_string(platform::native_network_stats().dropped - dropped) +
                                 " datagrams dropped, expected " + std::to_string(s.dropped));
            for (std::size_t i = 0; i < s.tests.size(); ++i) {
                const ts::TwinWordTest& t = s.tests[i];
                const std::uint32_t now = word(t);
                // NotEqual tests against the case's fixed value, the others against the word
                // before the call: from 5, Above accepts 6 and the remaining kind only 5. The
                // comparison is unsigned.
                const bool kept = t.kind == ts::TwinWordTest::NotEqual ? now != t.value
                                  : t.kind == ts::TwinWordTest::Above  ? now > before[i]
                                                                       : now == before[i];
                if (!kept)
                    faults.push_back(at + ": the word at " + std::to_string(t.at) + " is " + std::to_string(now) +
                                     (t.kind == ts::TwinWordTest::NotEqual ? ", expected another than "
                                      : t.kind == ts::TwinWordTest::Above  ? ", expected above "
                                                                           : ", expected the same as ") +
                                     std::to_string(t.kind == ts::TwinWordTest::NotEqual ? t.value : before[i]));
            }
            // What both sides must leave comes first, then what is particular to the side being
            // run.
            ts::twin_check_bytes(s.call.expected, base, r.m, at, faults);
            ts::twin_check_bytes(translated ? s.translated_expected : s.native_expected, base, r.m, at, faults);
            // Every peer's datagrams are taken after each call, checked
            // where the step says.
            for (const char* peer : c.peers) {
                // Taken even when the step expects nothing from this peer, so leftovers cannot
                // upset a later step's count.
                const std::vector<lan_test::MemoryLan::Datagram> got = r.at(peer);
                for (const ts::TwinSent& want : s.sent) {
                    if (std::string(want.peer) != peer) continue;
                    const std::string sent_at = at + ", datagrams at " + peer;
                    if (want.at_least ? got.size() < want.count : got.size() != want.count) {
                        faults.push_back(sent_at + ": " + std::to_string(got.size()) + ", expected " +
                                         std::to_string(want.count));
                        // With the wrong number, the chosen datagram may be absent or a different
                        // one, so its contents are not compared.
                        continue;
                    }
                    // The index starts at 0; an expectation of no datagrams ends here, with
                    // nothing to look at.
                    if (want.which >= got.size()) continue;
                    const std::vector<std::uint8_t>& d = got[want.which].bytes;
                    // A size of 0 leaves the length unchecked.
                    if (want.size != 0 && d.size() != want.size)
                        faults.push_back(sent_at + ": size " + std::to_string(d.size()) + ", expected " +
                                         std::to_string(want.size));
                    for (const ts::TwinBytes& b : want.bytes) {
                        const std::vector<std::uint8_t> bytes = b.in(base);
                        // The length is tested before the byte is read, so a short datagram counts
                        // as a difference. Three bytes expected at 4 in a 6-byte datagram report
                        // byte 6 if the first two match; only the first difference of a block is
                        // listed.
                        for (std::size_t i = 0; i < bytes.size(); ++i)
                            if (b.at + i >= d.size() || d[b.at + i] != bytes[i]) {
                                faults.push_back(sent_at + ": byte " + std::to_string(b.at + i) + " differs");
                                break;
                            }
                    }
                }
            }
        }
    }
    // Fails the running test directly, apart from the returned list, if a call faulted without its
    // step expecting it.
    EXPECT_EQ(platform::native_network_stats().faults, 0u) << platform::native_network_stats().last_fault;
    return faults;
}

}  // namespace velora::test
