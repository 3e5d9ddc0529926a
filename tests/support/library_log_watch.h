// The network library's log runs in the translation sets, so a test sees a
// log call at the log's first call out instead: the count of the formatted
// text (0x580F62), whose argument list lies right above the log's own
// arguments (site, suffix, format) on the stack. The watch rebuilds the
// log's call as its caller made it from there.
//
// It also keeps the log from touching what a test did not set up: the
// image's texts read as empty where the test places none (the log reads its
// channel and suffix texts), and a logger with a root channel and no
// listeners is there already, so the first log takes nothing from the
// test's heap. A test of the logger itself clears the logger word.
#pragma once

#include <cstdint>
#include <vector>

#include "bridge/guest_heap.h"
#include "bridge/translated_crt.h"
#include "support/translated_fixture.h"

namespace velora::test {

inline constexpr std::uint32_t kLibraryLog = 0x523FB0;
inline constexpr std::uint32_t kLibraryLoggerWord = 0x85DEA8;

struct LibraryLogWatch {
    // The log's calls, in order, as their callers made them (site, suffix,
    // format, then the format's words).
    std::vector<PcRaceCall> calls;
    // Told of each log call as it runs (the texts it points at are readable).
    TranslatedFixture::Answer seen;
    // The C runtime's formatted count and bounded print answer as the guest
    // C runtime does, for every caller; else they answer 0.
    bool crt = false;
};

// `scratch` is a free guest address for 0x40 bytes: the logger and its root.
// Called before the test places any image bytes, which then lie over the
// empty texts.
inline void watch_library_log(TranslatedFixture& f, LibraryLogWatch& watch, std::uint32_t scratch) {
    constexpr std::uint32_t kTexts = 0x5E0000, kTextsEnd = 0x630000;
    constexpr std::uint32_t kFormattedLength = 0x580F62, kBoundedPrint = 0x580265, kLoggerVtable = 0x5EA73C;
    constexpr std::uint32_t kLoggerGetter = 0x523F40, kChannelDelivery = 0x525670;
    f.image(kTexts, std::vector<std::uint8_t>(kTextsEnd - kTexts, 0));
    f.block(scratch, 0x40);
    f.put32(scratch, kLoggerVtable);
    f.put32(scratch + 4, scratch + 0x10);  // a root of 40 zero bytes: no name, no children, no listeners
    f.put32(kLibraryLoggerWord, scratch);
    auto answer = [&watch](TranslatedFixture& x, const PcRaceCall& c) {
        if (!watch.crt) return 0u;
        platform::GuestHeap heap{0x100000, 0x1000};
        std::uint32_t r = 0;
        platform::translated_crt_call(x.memory, heap, c, r);
        return r;
    };
    f.stand_in(kFormattedLength, 0, [&watch, answer](TranslatedFixture& x, const PcRaceCall& c) {
        if (c.caller == kLibraryLog) {
            PcRaceCall log;
            log.address = kLibraryLog;
            log.count = 12;
            const std::uint32_t values = c.args[1];
            for (std::uint32_t i = 0; i < 3; ++i) log.args[i] = x.u32(values - 12 + 4 * i);
            for (std::uint32_t i = 3; i < 12; ++i) log.args[i] = x.u32(values + 4 * (i - 3));
            watch.calls.push_back(log);
            if (watch.seen) watch.seen(x, log);
        }
        return answer(x, c);
    });
    f.stand_in(kBoundedPrint, 0, answer);
    // A set without the logger's routines reaches them through the service:
    // the logger made already, and a delivery with no listener to tell.
    if (!f.module.functions || platform::translated_find(f.module.functions, kLoggerGetter) == nullptr) {
        f.stand_in(kLoggerGetter, 0, [](TranslatedFixture& x, const PcRaceCall&) { return x.u32(kLibraryLoggerWord); });
        f.stand_in(kChannelDelivery, 20);
    }
}

}  // namespace velora::test
