// The frontend's twins over guest records, each over one laid guest state
// run twice: the set's translation (network set for the option widget, bulk
// set for the request grades) on one copy, the native frontend body on a
// second copy made from the same bytes. Any difference in the answer the
// caller reads (EAX), the guest bytes written, refusal against success or
// the calls made out (the menu sound 0x4249F0, which the native widget
// requests through its UI resources' sound hook, and the arrow images
// 0x42D280, which it appends to its image list) is printed and trapped.
//
// Byte 0 picks the pair (kPairs); words 4 to 19 are the call's argument
// words; bytes 20 to 43 are the 24-byte option record; bytes 44 on are the
// licence's course grade words (878 bytes into the licence record, two bytes
// a course), then the request screen's fifteen stage category counts.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "frontend/frontend_option.h"
#include "frontend/frontend_requests.h"
#include "frontend/frontend_ui_resources.h"
#include "support/translated_fixture.h"
#include "translated/bulk/bulk_set.h"
#include "translated/network/network_set.h"

namespace {

using namespace velora::platform;
using velora::test::TranslatedFixture;
using u32 = std::uint32_t;
using u8 = std::uint8_t;

constexpr std::uint32_t kTwinPairsReached[] = {
    0x445FE0, 0x446010, 0x446050, 0x446080, 0x446090, 0x446100, 0x4E9DE0, 0x4EA030,
};

struct Pair {
    u32 x86;
    bool bulk;  // the bulk set's translation, else the network set's
    u32 count;  // argument words
};
constexpr Pair kPairs[] = {
    {0x445FE0, false, 5}, {0x446010, false, 1}, {0x446050, false, 1}, {0x446080, false, 1},
    {0x446090, false, 4}, {0x446100, false, 2}, {0x4E9DE0, true, 3},  {0x4EA030, true, 2},
};
constexpr std::size_t kPairCount = sizeof kPairs / sizeof kPairs[0];

constexpr u32 kOption = 0x0C000000, kOptionBytes = 24;
constexpr u32 kLicence = 0x7C23E0, kLicenceBytes = 1036, kGrades = 878;
constexpr u32 kStageCounts = 0x5CE954, kStages = 15, kCategories = 4;
constexpr std::size_t kArgsAt = 4, kOptionAt = 20, kGradesAt = 44, kGradeBytes = kLicenceBytes - kGrades;
constexpr std::size_t kCountsAt = kGradesAt + kGradeBytes;

u32 word(const u8* data, std::size_t size, std::size_t at) {
    u32 v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        if (at + i < size) v |= u32{data[at + i]} << (8 * i);
    return v;
}

// One call out as both are compared on it.
struct Out {
    u32 address = 0;
    std::vector<u32> args;
    bool operator==(const Out&) const = default;
};

struct Outcome {
    bool refused = false;
    std::string why;
    u32 eax = 0;
    std::vector<Out> calls;
    std::vector<u8> option, licence;
};

// The guest blocks of one copy.
struct Blocks {
    std::vector<u8> option = std::vector<u8>(kOptionBytes), licence = std::vector<u8>(kLicenceBytes),
                    counts = std::vector<u8>(4 * kStages);
    void lay(const u8* data, std::size_t size) {
        std::fill(option.begin(), option.end(), 0);
        std::fill(licence.begin(), licence.end(), 0);
        std::fill(counts.begin(), counts.end(), 0);
        for (std::size_t i = 0; i < kOptionBytes && kOptionAt + i < size; ++i) option[i] = data[kOptionAt + i];
        for (std::size_t i = 0; i < kGradeBytes && kGradesAt + i < size; ++i) licence[kGrades + i] = data[kGradesAt + i];
        for (std::size_t i = 0; i < counts.size() && kCountsAt + i < size; ++i) counts[i] = data[kCountsAt + i];
    }
};

struct Sides {
    TranslatedFixture network{network_functions, network_pops_table()};
    TranslatedFixture bulk{bulk_functions, bulk_pops_table()};
    Blocks native;
    std::vector<Out> native_calls;
    FrontendUiResources ui;
    Sides() {
        for (TranslatedFixture* f : {&network, &bulk}) {
            f->block(kGuestStackBase, kGuestStackSize);
            f->block(kOption, kOptionBytes);
            f->block(kLicence, kLicenceBytes);
            f->block(kStageCounts, 4 * kStages);
            for (const u32 x86 : {0x4249F0u, 0x42D280u}) f->stand_in(x86, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
        }
        ui.sound.user = this;
        ui.sound.play = [](void* user, u32 sound) {
            static_cast<Sides*>(user)->native_calls.push_back({0x4249F0, {sound}});
            return true;
        };
    }
};

Outcome run_translated(Sides& s, const Pair& p, const Blocks& laid, const std::array<u32, 5>& args) {
    TranslatedFixture& f = p.bulk ? s.bulk : s.network;
    // Each block through one view of it, not a byte lookup at a time.
    const auto put = [&](u32 at, const std::vector<u8>& b) { std::memcpy(f.memory.bytes(at, b.size()).data, b.data(), b.size()); };
    const auto take = [&](u32 at, std::size_t n) {
        const u8* p = f.memory.bytes(at, n).data;
        return std::vector<u8>(p, p + n);
    };
    put(kOption, laid.option);
    put(kLicence, laid.licence);
    put(kStageCounts, laid.counts);
    f.calls.clear();
    Outcome o;
    try {
        // The widget rows and the grade take their record in ECX, as the
        // game's methods.
        const bool method = p.x86 != 0x4EA030;
        std::vector<u32> words(args.begin() + (method ? 1 : 0), args.begin() + p.count);
        const TranslatedFixture::Result r = f.run(p.x86, method ? args[0] : 0, words);
        o.eax = r.eax;
    } catch (const std::exception& e) {
        o.refused = true;
        o.why = e.what();
    }
    for (const PcRaceCall& c : f.calls) {
        Out out{c.address, {}};
        const u32 n = c.address == 0x4249F0 ? 1 : 6;
        for (u32 i = 0; i < n; ++i) out.args.push_back(c.args[i]);
        o.calls.push_back(out);
    }
    o.option = take(kOption, kOptionBytes);
    o.licence = take(kLicence, kLicenceBytes);
    return o;
}

Outcome run_native(Sides& s, const Pair& p, const std::array<u32, 5>& args) {
    Blocks& b = s.native;
    s.native_calls.clear();
    Outcome o;
    const velora::driving::Bytes option(b.option.data(), b.option.size()), licence(b.licence.data(), b.licence.size());
    try {
        std::vector<FrontendListImage> images;
        switch (p.x86) {
        case 0x445FE0:
            frontend_option_init_445fe0(option, static_cast<std::int32_t>(args[1]), static_cast<std::int32_t>(args[2]),
                                        static_cast<u8>(args[3]), args[4]);
            break;
        case 0x446010: frontend_option_next_446010(option, s.ui); break;
        case 0x446050: frontend_option_prev_446050(option, s.ui); break;
        case 0x446080: o.eax = static_cast<u32>(frontend_option_index_446080(option)); break;
        case 0x446090:
            frontend_option_arrows_446090(option, static_cast<std::int32_t>(args[1]), static_cast<std::int32_t>(args[2]),
                                          static_cast<std::int32_t>(args[3]), images);
            break;
        case 0x446100: o.eax = static_cast<u32>(frontend_option_set_446100(option, static_cast<std::int32_t>(args[1]))); break;
        case 0x4E9DE0:
            o.eax = frontend_request_grade_4e9de0(licence, args[1], args[2]);
            break;
        case 0x4EA030: {
            // As the request screen asks it: the stage's category count from
            // the guest table, both within their tables.
            if (args[0] >= kStages) throw std::out_of_range("stage outside its table");
            const u32 count = velora::driving::Bytes(b.counts.data(), b.counts.size()).u32(4 * args[0]);
            if (count > kCategories) throw std::out_of_range("category count outside its table");
            o.eax = frontend_requests_reached_4ea030(licence, args[1], count);
            break;
        }
        default: break;
        }
        for (const FrontendListImage& image : images)
            s.native_calls.push_back({image.routine, {image.args[1], image.args[3], image.args[4], image.args[5],
                                                      image.args[8], image.args[2]}});
    } catch (const std::exception& e) {
        o.refused = true;
        o.why = e.what();
    }
    o.calls = s.native_calls;
    o.option = b.option;
    o.licence = b.licence;
    return o;
}

[[noreturn]] void report(const Pair& p, const std::array<u32, 5>& args, const Outcome& n, const Outcome& t,
                         const char* what) {
    std::fprintf(stderr,
                 "twins_frontend: 0x%X differs (%s) on arguments %x %x %x %x %x: native %s %s eax %x, translation %s %s "
                 "eax %x\n",
                 p.x86, what, args[0], args[1], args[2], args[3], args[4], n.refused ? "refused" : "ran", n.why.c_str(),
                 n.eax, t.refused ? "refused" : "ran", t.why.c_str(), t.eax);
    for (std::size_t i = 0; i < n.option.size(); ++i)
        if (n.option[i] != t.option[i]) {
            std::fprintf(stderr, "  option +%zu: native %02x translation %02x\n", i, n.option[i], t.option[i]);
            break;
        }
    std::fprintf(stderr, "  calls: native %zu, translation %zu\n", n.calls.size(), t.calls.size());
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Sides s;
    (void)kTwinPairsReached;
    if (size == 0) return 0;
    const Pair& p = kPairs[data[0] % kPairCount];
    std::array<u32, 5> args{};
    for (u32 i = 0; i < 4; ++i) args[i + 1] = word(data, size, kArgsAt + 4 * i);
    // The record: the option widget's or the licence, as their callers
    // pass them; the stage and course of 0x4EA030, the course of 0x4E9DE0
    // within a byte (a course past the licence's grades meets its end).
    if (p.x86 == 0x4EA030) {
        args[0] = args[1] & 0xFF, args[1] = args[2] & 0xFF;
    } else if (p.x86 == 0x4E9DE0) {
        args[0] = kLicence;
        args[1] &= 0xFF;
    } else {
        args[0] = kOption;
    }
    Blocks laid;
    laid.lay(data, size);
    s.native = laid;
    const Outcome t = run_translated(s, p, laid, args);
    const Outcome n = run_native(s, p, args);
    if (n.refused != t.refused) report(p, args, n, t, "refusal");
    if (n.refused) return 0;
    const bool answers = p.x86 == 0x446080 || p.x86 == 0x446100 || p.x86 == 0x4E9DE0 || p.x86 == 0x4EA030;
    if (answers && n.eax != t.eax) report(p, args, n, t, "eax");
    if (n.calls != t.calls) report(p, args, n, t, "calls out");
    if (n.option != t.option || n.licence != t.licence) report(p, args, n, t, "guest bytes");
    return 0;
}
