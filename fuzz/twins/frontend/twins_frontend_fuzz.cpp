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
//
// The carousel steps (0x51BB10, 0x51BBA0) take bytes 4 on as the 280-byte
// carousel and then its ten 12-byte table entries, brought to a state the
// carousel's own init and select leave (first below in use, in use within
// the table, the current item within 0 and the highest, the resource as
// constructed, scenes of one timed bank). Both bodies play through one UI
// resource service over their own copy of the resource bytes and their own
// sprite table (the translation's UI requests are stood in by that
// service), so the whole carousel record is compared, and the menu sound.
//
// The carousel screens (the network menus' constructs, inits, controls,
// leave and destructors, the fixed-choice inits and suspend) lay their
// object the same way on each side: built by the native construct (and
// init, for the steps that follow one) on that side's own UI service, then
// perturbed from the input; the carousel routines, UI requests, the base
// construct and the input action the translation calls out are served by
// the native services over the guest object, so what differs is the
// screen's own step. The screen transition's active byte (0x4C5110) is laid
// in the host record and in guest memory from the same byte.
//
// The screen objects (the network screens' factories, the constructors and
// destroyers of classes 17 and 19) run over one laid guest heap, their
// native bodies' requests served on the native side's copy as the
// translation makes them (twins_frontend_screens.h).
//
// The staged loader's step (0x445500) runs over one loading state laid on
// the native frontend's host records and in the game's guest owner and
// globals, its calls of the game routines answered by the native rows on a
// second frontend and compared in order (twins_frontend_loader.h).
//
// An input whose first byte is 0xFF picks one of the calls the project's
// own flows made (fuzz/recorded/frontend) instead, laid by its pair's step
// from the bytes the flow had (twins_frontend_recorded.h).
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "frontend/frontend_base.h"
#include "frontend/frontend_carousel.h"
#include "frontend/frontend_fixed_choice.h"
#include "frontend/frontend_glue.h"
#include "frontend/frontend_list.h"
#include "frontend/frontend_record_manager.h"
#include "frontend/frontend_network_menus.h"
#include "frontend/frontend_option.h"
#include "frontend/frontend_profiles.h"
#include "frontend/frontend_requests.h"
#include "frontend/frontend_screen_entries.h"
#include "frontend/frontend_ui_resources.h"
#include "runtime/float_transition.h"
#include "runtime/native_runtime_context.h"
#include "runtime/frontend_profile_records.h"
#include "runtime/frontend_records.h"
#include "support/translated_fixture.h"
#include "support/twin_rulings_frontend.h"
#include "twins_frontend_loader.h"
#include "twins_frontend_owner.h"
#include "fuzz/twins/shared/twins_byte_apart.h"
#include "twins_frontend_screens.h"
#include "twins_frontend_requests.h"
#include "twins_frontend_services.h"
#include "twins_frontend_recorded.h"
#include "fuzz/twins/modules/twins_modules_startup.h"
#include "translated/bulk/bulk_set.h"
#include "translated/network/network_set.h"
#include "fuzz/twins/shared/twins_fresh_fill.h"

namespace {

using namespace velora::platform;
using velora::test::TranslatedFixture;
using u32 = std::uint32_t;
using u8 = std::uint8_t;

constexpr std::uint32_t kTwinPairsReached[] = {
    0x445FE0, 0x446010, 0x446050, 0x446080, 0x446090, 0x446100, 0x4E9DE0, 0x4EA030,
    0x51BB10, 0x51BBA0, 0x4C5BD0, 0x4C5DC0, 0x4C5FE0, 0x4C5BF0, 0x4C5DF0, 0x4C61A0,
    0x4C5450, 0x4C58B0, 0x4C5530, 0x4C5CD0, 0x4C5EF0, 0x4C60B0, 0x4C5D30, 0x4C5F50, 0x4C6120, 0x4C6050,
    0x4C5110, 0x4ED7C0, 0x4ED810, 0x4ED8D0, 0x447100, 0x4485E0, 0x42C820, 0x42C840, 0x4ED390,
    0x441ED0, 0x4423B0, 0x442410, 0x442470, 0x4424D0, 0x442530, 0x4426B0, 0x4427D0, 0x442830, 0x442890,
    0x4428F0, 0x442950, 0x4434C0, 0x443520, 0x4429B0, 0x442A60, 0x443580, 0x4435A0, 0x443640, 0x443660,
    0x42C410, 0x48F4D0, 0x465770, 0x442EF0, 0x4ED9B0, 0x4D6510, 0x4EA330, 0x4EA210, 0x4EA3C0, 0x4EA610,
    0x4EAEB0, 0x4EA070, 0x447400, 0x4EEF20, 0x444650, 0x444780, 0x444B20, 0x445500,
};

struct Pair {
    u32 x86;
    bool bulk;  // the bulk set's translation, else the network set's
    u32 count;  // argument words
};
constexpr Pair kPairs[] = {
    {0x445FE0, false, 5}, {0x446010, false, 1}, {0x446050, false, 1}, {0x446080, false, 1},
    {0x446090, false, 4}, {0x446100, false, 2}, {0x4E9DE0, true, 3},  {0x4EA030, true, 2},
    {0x51BB10, true, 0},  {0x51BBA0, true, 0},  {0x4C5BD0, true, 0},  {0x4C5DC0, true, 0},
    {0x4C5FE0, true, 0},  {0x4C5BF0, true, 0},  {0x4C5DF0, true, 0},  {0x4C61A0, true, 0},
    {0x4C5450, true, 0},  {0x4C58B0, true, 0},  {0x4C5530, true, 0},  {0x4C5CD0, true, 0},
    {0x4C5EF0, true, 0},  {0x4C60B0, true, 0},  {0x4C5D30, true, 0},  {0x4C5F50, true, 0},
    {0x4C6120, true, 0},  {0x4C6050, true, 0},  {0x4C5110, false, 0}, {0x4ED7C0, false, 0},
    {0x4ED810, false, 0}, {0x4ED8D0, false, 0}, {0x447100, true, 0},  {0x4485E0, true, 0},
    {0x42C820, true, 0},  {0x42C840, true, 0},  {0x4ED390, false, 1},
    // The screen objects (twins_frontend_screens.h).
    {0x441ED0, false, 0}, {0x4423B0, false, 0}, {0x442410, false, 0}, {0x442470, false, 0}, {0x4424D0, false, 0},
    {0x442530, false, 0}, {0x4426B0, false, 0}, {0x4427D0, false, 0}, {0x442830, false, 0}, {0x442890, false, 0},
    {0x4428F0, false, 0}, {0x442950, false, 0}, {0x4434C0, false, 0}, {0x443520, false, 0}, {0x4429B0, false, 0},
    {0x442A60, false, 0}, {0x443580, false, 0}, {0x4435A0, false, 0}, {0x443640, false, 0}, {0x443660, false, 0},
    // The services over host and guest records (twins_frontend_services.h).
    {0x42C410, true, 0},  {0x48F4D0, true, 0},  {0x465770, true, 0},  {0x442EF0, true, 0},
    {0x4ED9B0, false, 2}, {0x4D6510, true, 0},
    // The requests screen (twins_frontend_requests.h).
    {0x4EA330, true, 0},  {0x4EA210, true, 0},  {0x4EA3C0, true, 0},  {0x4EA610, true, 0},  {0x4EAEB0, true, 0},
    {0x4EA070, true, 0},  {0x447400, false, 0}, {0x4EEF20, true, 0},
    // The owner's services over its screen stack (twins_frontend_owner.h).
    {0x444650, true, 0},  {0x444780, true, 0},  {0x444B20, true, 0},
    // The staged loader's step (twins_frontend_loader.h).
    {0x445500, true, 0},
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

// The carousel steps' laid state: the carousel record and its table.
namespace cs = carousel;
constexpr u32 kCarousel = 0x0C100000, kCarouselTable = 0x0C200000, kEntries = 10;
constexpr std::size_t kCarouselAt = 4, kEntriesAt = kCarouselAt + cs::kSize;
// The profile record's block (see its section below).
constexpr u32 kProfileRecord = 0x0C600000;
// The list rows' record and items (see their section below).
constexpr u32 kList = 0x0C400000, kItems = 0x0C410000, kMostListed = 8;
constexpr u32 kItemBytes = list_item::kSize;

struct LaidCarousel {
    std::vector<u8> carousel = std::vector<u8>(cs::kSize);
    std::array<FrontendCarouselEntry, kEntries> entries{};
    std::vector<u8> table = std::vector<u8>(12 * kEntries);
    void lay(const u8* data, std::size_t size) {
        for (std::size_t i = 0; i < cs::kSize; ++i) carousel[i] = kCarouselAt + i < size ? data[kCarouselAt + i] : 0;
        for (u32 e = 0; e < kEntries; ++e) {
            const std::size_t at = kEntriesAt + 12 * e;
            entries[e] = {0x440000u | (at < size ? data[at] : 0u), word(data, size, at + 4), word(data, size, at + 8)};
            std::memcpy(table.data() + 12 * e, &entries[e], 12);
        }
        // What the init and the selects leave: the table's address, first
        // below in use and in use within the table, the highest item from
        // them, the current item from 0 to it, the resource constructed.
        const velora::driving::Bytes c(carousel.data(), carousel.size());
        const u32 first = c.u32(cs::kFirst) % kEntries;
        const u32 in_use = first + 1 + c.u32(cs::kInUse) % (kEntries - first);
        const u32 last = (in_use - first - 1) >> 1;
        c.put32(cs::kTable, kCarouselTable);
        c.put32(cs::kFirst, first);
        c.put32(cs::kInUse, in_use);
        c.put32(cs::kLast, last);
        c.put32(cs::kCurrent, c.u32(cs::kCurrent) % (last + 1));
        c.put32(cs::kGroup, c.u32(cs::kGroup) % 24);  // 21 groups, and a few the sprites refuse
        title_ui_resource_construct_465160(carousel.data() + cs::kResource, ui_resource::kSize);
    }
};

// One side's UI resource service over a sprite table of its own.
struct CarouselUi {
    FrontendSprites sprites;
    FrontendUiResources ui;
    std::vector<Out> sounds;
    // The menu sound player refuses, as the session's does over a sound
    // bank that lacks the effect.
    bool mute = false;
    CarouselUi() {
        sprites.bind_timing(0x44, std::vector<FrontendSpriteTiming>(0x100, {101, 0, 64, 48, 0}));
        ui.sprites = &sprites;
        ui.step = 1.0f / 60;
        ui.sound.user = this;
        ui.sound.play = [](void* user, u32 sound) {
            CarouselUi& u = *static_cast<CarouselUi*>(user);
            if (u.mute) return false;
            u.sounds.push_back({0x4249F0, {sound}});
            return true;
        };
    }
    void reset() {
        sprites.reset();
        ui.error = 0;
        sounds.clear();
    }
};

struct Sides {
    TranslatedFixture network{network_functions, network_pops_table()};
    TranslatedFixture bulk{bulk_functions, bulk_pops_table()};
    Blocks native;
    std::vector<Out> native_calls;
    FrontendUiResources ui;
    CarouselUi native_ui, translated_ui;
    // The network menus' translated side: the pad, the previous-action word
    // and the kind's object size its input action reads.
    FrontendInputSnapshot pad;
    u32 translated_input_word = 0, menu_size = 0;
    void lay_menus();
    Sides() {
        for (TranslatedFixture* f : {&network, &bulk}) {
            f->block(kGuestStackBase, kGuestStackSize);
            f->block(kOption, kOptionBytes);
            f->block(kLicence, kLicenceBytes);
            f->block(kStageCounts, 4 * kStages);
            for (const u32 x86 : {0x4249F0u, 0x42D280u}) f->stand_in(x86, 0, [](TranslatedFixture&, const PcRaceCall&) { return 0u; });
        }
        network.block(0x84A000, 0x1000);  // the transition's active byte among the network words
        // The configuration screen's row list and its item heap.
        network.block(velora::test::modules_startup::kList, 0x40);
        network.block(velora::test::modules_startup::kItems, velora::test::modules_startup::kItemBytes);
        // The carousel's blocks, and its UI requests served on the guest
        // resource by the translation's own service; the menu sound accepts,
        // as the native hook does.
        bulk.block(kCarousel, cs::kSize);
        bulk.block(0x95B000, 0x1000);  // the text clip span's left word
        bulk.block(0x76F000, 0x1000);  // and its right word
        bulk.block(kProfileRecord, static_cast<u32>(kLicenseCommonSize));
        network.block(kList, frontend_list::kSize);
        network.block(kItems, kItemBytes * kMostListed);
        bulk.block(kCarouselTable, 12 * kEntries);
        for (const auto& [x86, pops] : {std::pair{ui_routine::kReset, 0u}, std::pair{ui_routine::kConfigure, 44u},
                                        std::pair{ui_routine::kCommit, 0u}})
            bulk.stand_in(x86, pops, [this](TranslatedFixture& f, const PcRaceCall& c) {
                u32 result = 0;
                translated_ui.ui.error = 0;
                if (!translated_ui.ui.call(c.address, f.memory.bytes(c.ecx, ui_resource::kSize), c.args,
                                           c.address == ui_routine::kConfigure ? 11 : 0, result))
                    throw std::runtime_error("UI request refused");
                return result;
            });
        // A refused sound stops the game's caller, as the runtime's answer
        // to the game's menu sound does (the effect missing).
        bulk.stand_in(0x4249F0, 0, [this](TranslatedFixture&, const PcRaceCall& c) {
            if (translated_ui.mute) throw std::runtime_error("menu sound refused");
            translated_ui.sounds.push_back({0x4249F0, {c.args[0]}});
            return 1u;
        });
        lay_menus();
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

// The carousel steps, as they would run there: the step's answer, refusal,
// the record and the menu sounds.
struct CarouselOutcome {
    bool refused = false;
    u32 eax = 0;
    std::vector<u8> carousel;
    std::vector<Out> sounds;
};

CarouselOutcome carousel_translated(Sides& s, const Pair& p, const LaidCarousel& laid) {
    TranslatedFixture& f = s.bulk;
    s.translated_ui.reset();
    std::memcpy(f.memory.bytes(kCarousel, cs::kSize).data, laid.carousel.data(), cs::kSize);
    std::memcpy(f.memory.bytes(kCarouselTable, laid.table.size()).data, laid.table.data(), laid.table.size());
    f.calls.clear();
    CarouselOutcome o;
    try {
        o.eax = f.run(p.x86, kCarousel, {}).eax;
    } catch (const std::exception&) {
        o.refused = true;
    }
    o.sounds = s.translated_ui.sounds;
    const u8* at = f.memory.bytes(kCarousel, cs::kSize).data;
    o.carousel.assign(at, at + cs::kSize);
    return o;
}

CarouselOutcome carousel_native(Sides& s, const Pair& p, LaidCarousel& laid) {
    s.native_ui.reset();
    FrontendCarouselServices services{&s.native_ui.ui, 1.0f / 60, 0};
    services.user = &laid;
    services.table = [](void* user, u32 guest, FrontendCarouselTable& out) {
        auto& l = *static_cast<LaidCarousel*>(user);
        if (guest != kCarouselTable) return false;
        out = {l.entries.data(), kCarouselTable, kEntries};
        return true;
    };
    CarouselOutcome o;
    std::vector<u8> record = laid.carousel;
    o.refused = !frontend_carousel_call(p.x86, velora::driving::Bytes(record.data(), record.size()), nullptr, 0,
                                        services, o.eax);
    o.carousel = record;
    o.sounds = s.native_ui.sounds;
    return o;
}

// The first line of a difference's report.
void differs_head(const Pair& p, const char* what, bool native_refused, u32 native_eax, bool translated_refused,
                  u32 translated_eax) {
    std::fprintf(stderr, "twins_frontend: 0x%X differs (%s): native %s eax %x, translation %s eax %x\n", p.x86, what,
                 native_refused ? "refused" : "ran", native_eax, translated_refused ? "refused" : "ran", translated_eax);
}

using velora::fuzz::first_byte_apart;

[[noreturn]] void carousel_report(const Pair& p, const CarouselOutcome& n, const CarouselOutcome& t, const char* what) {
    differs_head(p, what, n.refused, n.eax, t.refused, t.eax);
    first_byte_apart("carousel", n.carousel, t.carousel);
    std::fprintf(stderr, "  sounds: native %zu, translation %zu\n", n.sounds.size(), t.sounds.size());
    __builtin_trap();
}

// Bit 0 of byte 1: the menu sound player refuses on both sides.
void carousel_step(Sides& s, const Pair& p, const u8* data, std::size_t size) {
    LaidCarousel laid;
    laid.lay(data, size);
    s.native_ui.mute = s.translated_ui.mute = size > 1 && (data[1] & 1) != 0;
    const CarouselOutcome t = carousel_translated(s, p, laid);
    const CarouselOutcome n = carousel_native(s, p, laid);
    s.native_ui.mute = s.translated_ui.mute = false;
    if (n.refused != t.refused) carousel_report(p, n, t, "refusal");
    if (n.refused) return;
    if (n.eax != t.eax) carousel_report(p, n, t, "eax");
    if (n.sounds != t.sounds) carousel_report(p, n, t, "calls out");
    if (n.carousel != t.carousel) carousel_report(p, n, t, "guest bytes");
}

// ---- The network menus (kinds 6, 7 and 8): init and control ---------------
//
// Bytes 1 on: byte 1 bit 0 ends kind 8's intro (its overlay reset); bytes 4
// to 19 the pad (four axes, two button words); byte 20 the previous-action
// word (0 to 12); byte 21 the current item (-1 to 3); bytes 22 on the
// network's guest words (kRegions, in order), then the base's input fields
// (+0x0C to +0x34) and the carousel's group, position and scale words. A
// control's menu is first built and initialised on each side's own UI
// service (so both sprite tables hold the same sprites), then perturbed.
constexpr u32 kMenu = 0x0B000000, kOwner = 0x0EF00000, kOwnerBytes = 0x1000;
struct Region {
    u32 at, bytes;
};
constexpr Region kRegions[] = {{0x7D68BC, 1},  {0x63AA6C, 4},  {0x68C81C, 4},  {0x84AA00, 1}, {0x7D68D8, 4},
                               {0x830C10, 16}, {0x830C20, 16}, {0x830C30, 1}, {kLicence, 16}};
constexpr std::size_t kRegionsAt = 22, kRegionBytes = 63, kBaseAt = kRegionsAt + kRegionBytes,
                      kCarouselWordsAt = kBaseAt + 40;

// What a pick runs: kind 8's leave (0x4C6050) is the native control's own
// step, so it runs as the control under the back button once the intro has
// ended, the native control against the translated one, which calls the
// translated leave.
enum class MenuOp { construct, init, control, destroy, leave };
struct MenuPick {
    u32 kind;
    MenuOp op;
    bool built() const { return op != MenuOp::construct && op != MenuOp::init; }  // laid after its init
};
MenuPick menu_pick(u32 x86) {
    switch (x86) {
    case 0x4C5CD0: return {6, MenuOp::construct};
    case 0x4C5EF0: return {7, MenuOp::construct};
    case 0x4C60B0: return {8, MenuOp::construct};
    case 0x4C5BD0: return {6, MenuOp::init};
    case 0x4C5DC0: return {7, MenuOp::init};
    case 0x4C5FE0: return {8, MenuOp::init};
    case 0x4C5BF0: return {6, MenuOp::control};
    case 0x4C5DF0: return {7, MenuOp::control};
    case 0x4C61A0: return {8, MenuOp::control};
    case 0x4C5D30: return {6, MenuOp::destroy};
    case 0x4C5F50: return {7, MenuOp::destroy};
    case 0x4C6120: return {8, MenuOp::destroy};
    default: return {8, MenuOp::leave};
    }
}
constexpr u32 kTib = 0x0EFB8000, kEndOfChain = 0xFFFFFFFF;
// The frontend base's display and suspend (slots 12 and 16) in the rig's
// image of the kinds' vtables.
constexpr u32 kBaseDisplay = 0x48F4F0, kBaseSuspend = 0x48F500;
u32 menu_vtable(u32 kind) { return kind == 6 ? 0x5C96C0 : kind == 7 ? 0x5C9744 : 0x5C97A8; }

// One side's guest words of the network, as a byte map.
struct GuestWords {
    std::map<u32, u8> bytes;
    void lay(const u8* data, std::size_t size) {
        bytes.clear();
        std::size_t at = kRegionsAt;
        for (const Region& r : kRegions)
            for (u32 i = 0; i < r.bytes; ++i, ++at) bytes[r.at + i] = at < size ? data[at] : 0;
    }
    std::vector<u8> region(const Region& r) {
        std::vector<u8> out;
        for (u32 i = 0; i < r.bytes; ++i) out.push_back(bytes[r.at + i]);
        return out;
    }
    void copy(u32 from) {
        std::array<u8, 16> source{}, buffer{};
        for (u32 i = 0; i < 16; ++i) source[i] = bytes[from + i], buffer[i] = bytes[0x830C10 + i];
        network_name_copy(velora::driving::Bytes(source.data(), 16), velora::driving::Bytes(buffer.data(), 16));
        for (u32 i = 0; i < 16; ++i) bytes[0x830C10 + i] = buffer[i];
    }
};

// The native services over one side's UI, owner and guest words.
struct NativeMenuSide {
    GuestWords guest;
    std::vector<u8> owner = std::vector<u8>(kOwnerBytes);
    std::vector<Out> services;
    FrontendInputSnapshot pad;
    u32 input_word = 0;
    NetworkMenuServices s;
    void bind(CarouselUi& ui) {
        s = {};
        s.ui = &ui.ui;
        s.step = 1.0f / 60;
        s.input = &pad;
        s.input_word = &input_word;
        s.owner = velora::driving::Bytes(owner.data(), owner.size());
        s.user = this;
        s.ready = [](void* u) { return static_cast<NativeMenuSide*>(u)->guest.bytes[0x830C30] != 0; };
        s.read8 = [](void* u, u32 a, u8& v) {
            v = static_cast<NativeMenuSide*>(u)->guest.bytes[a];
            return true;
        };
        s.copy_name = [](void* u) {
            static_cast<NativeMenuSide*>(u)->guest.copy(kLicence);
            return true;
        };
        s.copy_entered_name = [](void* u) {
            static_cast<NativeMenuSide*>(u)->guest.copy(0x830C20);
            return true;
        };
        s.call = [](void* u, u32 routine, u32, const u32* args, std::size_t count, u32& eax) {
            if (routine == 0x454140 || routine == 0x454100 || routine == 0x454220)
                static_cast<NativeMenuSide*>(u)->services.push_back({routine, std::vector<u32>(args, args + count)});
            eax = 1;
            return true;
        };
        s.put32 = [](void* u, u32 a, u32 v) {
            for (u32 i = 0; i < 4; ++i) static_cast<NativeMenuSide*>(u)->guest.bytes[a + i] = static_cast<u8>(v >> (8 * i));
            return true;
        };
        s.put8 = [](void* u, u32 a, u8 v) {
            static_cast<NativeMenuSide*>(u)->guest.bytes[a] = v;
            return true;
        };
    }
};

// A menu as its construct (and, for a control, its init) leaves it on one
// side's UI service, then the input's perturbations. False when the init
// was refused (the sprites refused the intro): nothing to compare then.
bool lay_menu(CarouselUi& ui, const MenuPick& m, const u8* data, std::size_t size, std::vector<u8>& object,
              u32& input_word) {
    object.assign(m.kind == 8 ? network_menu::kLargeSize : network_menu::kSmallSize, 0);
    if (m.op == MenuOp::construct) {  // the storage as the caller's heap left it
        for (std::size_t i = 0; i < object.size() && kBaseAt + i < size; ++i) object[i] = data[kBaseAt + i];
        input_word = word(data, size, 20);
        return true;
    }
    if (!network_menu_construct(object.data(), object.size(), m.kind, input_word)) return false;
    const velora::driving::Bytes view(object.data(), object.size());
    if (m.built()) {
        NativeMenuSide scratch;
        scratch.bind(ui);
        u32 result = 0;
        if (!network_menu_slot(object.data(), object.size(), m.kind, 4, scratch.s, result)) return false;
        // Bit 1 of byte 1, for kind 8's control: the leave has run and its
        // outro played out (the overlay reset as bit 0 resets it), so the
        // control answers the leave's result.
        const bool left = m.kind == 8 && m.op == MenuOp::control && size > 1 && (data[1] & 2) != 0;
        if (m.kind == 8 && (m.op == MenuOp::leave || left || (size > 1 && (data[1] & 1) != 0)) &&
            !frontend_ui_reset(ui.ui, view.sub(network_menu::kOverlay, ui_resource::kSize)))
            return false;
        if (left) {
            object[network_menu::kLeaving] = 1;
            view.put32(network_menu::kLeaveResult, 2);
        }
        view.puti(network_menu::kCurrentItem, static_cast<std::int32_t>(size > 21 ? data[21] % 5 : 0) - 1);
        for (std::size_t i = 0; i < 3; ++i) {  // the group, x and y of the position, and x of the scale
            const std::size_t at = network_menu::kCarousel + (i == 0 ? cs::kGroup : i == 1 ? cs::kPosition : cs::kScale);
            view.put32(at, i == 0 ? word(data, size, kCarouselWordsAt) % 24 : word(data, size, kCarouselWordsAt + 4 * i));
        }
    }
    for (std::size_t i = 0; i < 40; ++i)
        if (kBaseAt + i < size) object[frontend_base::kAxes + i] = data[kBaseAt + i];
    input_word = size > 20 ? data[20] % 13 : kNoAction;
    return true;
}

struct MenuOutcome {
    bool refused = false;
    u32 eax = 0, input_word = 0, chain = kEndOfChain;  // chain: the guest exception chain after the call
    std::vector<u8> object, owner;
    std::vector<std::vector<u8>> regions;
    std::vector<Out> sounds, services;
};

void Sides::lay_menus() {
    TranslatedFixture& f = bulk;
    f.block(kMenu, network_menu::kLargeSize);
    f.block(kOwner, kOwnerBytes);
    for (const u32 at : {0x63A000u, 0x68C000u, 0x7D6000u, 0x830000u, 0x84A000u}) f.block(at, 0x1000);
    f.block(0x659000, 0x1000);  // the session object the kind-8 confirm checks
    // The game's image: the kinds' vtables (slot 20 the input action), their
    // carousel tables, and kind 6's next screens of its items.
    for (const u32 kind : {6u, 7u, 8u}) {
        f.image32(menu_vtable(kind), {0, 0, 0, kBaseDisplay, kBaseSuspend, 0x48F5F0});
        const FrontendCarouselTable t = network_menu_table(kind);
        std::vector<u8> table(12 * t.count);
        std::memcpy(table.data(), t.entries, table.size());
        f.image(t.guest, table);
    }
    f.put32(0x68C164, 7);
    f.put32(0x68C16C, 8);
    // The base's display and suspend, which the three classes keep: they
    // do nothing.
    f.stand_in(kBaseDisplay, 0);
    f.stand_in(kBaseSuspend, 0);
    f.stand_in(0x4035F0, 0, [](TranslatedFixture&, const PcRaceCall&) { return kOwner; });
    f.stand_in(0x440E00, 4, [](TranslatedFixture& x, const PcRaceCall& c) {
        x.put32(c.ecx + 8, c.args[0]);
        return 0u;
    });
    for (const auto& [x86, pops] : {std::pair{0x442F20u, 8u}, std::pair{0x447000u, 8u}, std::pair{0x440EA0u, 32u},
                                    std::pair{0x4940D0u, 0u}})
        f.stand_in(x86, pops);
    for (const u32 x86 : {0x454140u, 0x454100u, 0x454220u})
        f.stand_in(x86, 0, [](TranslatedFixture&, const PcRaceCall&) { return 1u; });
    // The carousel's routines and the UI resources' other requests on the
    // guest record, by the translation's own services.
    for (const auto& [x86, pops] : {std::pair{0x51B7B0u, 12u}, std::pair{0x51BDB0u, 4u}, std::pair{0x51BE30u, 0u},
                                    std::pair{0x51BC30u, 0u}})
        f.stand_in(x86, pops, [this](TranslatedFixture& x, const PcRaceCall& c) {
            FrontendCarouselServices services{&translated_ui.ui, 1.0f / 60, 0};
            services.table = [](void*, u32 guest, FrontendCarouselTable& out) {
                for (const u32 kind : {6u, 7u, 8u})
                    if (network_menu_table(kind).guest == guest) {
                        out = network_menu_table(kind);
                        return true;
                    }
                for (const u32 kind : {1u, 2u})
                    if (fixed_choice_table(kind).guest == guest) {
                        out = fixed_choice_table(kind);
                        return true;
                    }
                return false;
            };
            u32 result = 0;
            if (!frontend_carousel_call(c.address, x.memory.bytes(c.ecx, cs::kSize), c.args, c.address == 0x51B7B0 ? 3 : c.address == 0x51BDB0 ? 1 : 0,
                                        services, result))
                throw std::runtime_error("carousel request refused");
            return result;
        });
    for (const u32 x86 : {ui_routine::kTick, ui_routine::kReady, ui_routine::kConstruct})
        f.stand_in(x86, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
            u32 result = 0;
            translated_ui.ui.error = 0;
            if (!translated_ui.ui.call(c.address, x.memory.bytes(c.ecx, ui_resource::kSize), nullptr, 0, result))
                throw std::runtime_error("UI request refused");
            return result;
        });
    f.module.tib = kTib;
    f.block(kTib, 64);
    f.stand_in(0x48F480, 0, [this](TranslatedFixture& x, const PcRaceCall& c) {
        if (!title_base_construct_48f480(x.memory.bytes(c.ecx, frontend_base::kSize).data, frontend_base::kSize,
                                         translated_input_word))
            throw std::runtime_error("base construct refused");
        return 0u;
    });
    f.stand_in(0x48F5F0, 4, [this](TranslatedFixture& x, const PcRaceCall& c) {
        FrontendUiFeedback feedback{&translated_ui.ui, x.memory.bytes(kOwner, kOwnerBytes)};
        u32 action = kNoAction;
        translated_ui.ui.error = 0;
        if (!frontend_input_action_48f5f0(x.memory.bytes(c.ecx, menu_size).data, menu_size, pad,
                                          static_cast<std::int32_t>(c.args[0]), translated_input_word, &feedback,
                                          frontend_ui_input_feedback, action))
            throw std::runtime_error("input action refused");
        return action;
    });
}

FrontendInputSnapshot menu_pad(const MenuPick& m, const u8* data, std::size_t size) {
    FrontendInputSnapshot pad;
    for (u32 i = 0; i < 4; ++i) pad.axes[i] = static_cast<std::int16_t>(word(data, size, 4 + 2 * i) & 0xFFFF);
    pad.buttons = m.op == MenuOp::leave ? 8 : word(data, size, 12);  // the back button alone for the leave
    pad.second = word(data, size, 16);
    return pad;
}

bool menu_translated(Sides& s, const Pair& p, const MenuPick& m, const u8* data, std::size_t size, MenuOutcome& o) {
    TranslatedFixture& f = s.bulk;
    s.translated_ui.reset();
    std::vector<u8> object;
    if (!lay_menu(s.translated_ui, m, data, size, object, s.translated_input_word)) return false;
    s.translated_ui.sounds.clear();
    s.menu_size = static_cast<u32>(object.size());
    s.pad = menu_pad(m, data, size);
    std::memcpy(f.memory.bytes(kMenu, object.size()).data, object.data(), object.size());
    std::memset(f.memory.bytes(kOwner, kOwnerBytes).data, 0, kOwnerBytes);
    std::memset(f.memory.bytes(0x659000, 0x1000).data, 0, 0x1000);
    f.put32(kTib, kEndOfChain);
    GuestWords laid;
    laid.lay(data, size);
    for (const Region& r : kRegions) {
        const std::vector<u8> b = laid.region(r);
        std::memcpy(f.memory.bytes(r.at, r.bytes).data, b.data(), r.bytes);
    }
    f.calls.clear();
    try {
        // A frame draws the screen before its control (slot 12); the
        // teardown suspends a screen before it destroys it (slot 16).
        if (m.op == MenuOp::control) f.run(f.u32(menu_vtable(m.kind) + 12), kMenu, {});
        if (m.op == MenuOp::destroy) f.run(f.u32(menu_vtable(m.kind) + 16), kMenu, {});
        o.eax = f.run(m.op == MenuOp::leave ? network_menu_routine::kControl8 : p.x86, kMenu, {}).eax;
    } catch (const std::exception&) {
        o.refused = true;
    }
    const u8* at = f.memory.bytes(kMenu, object.size()).data;
    o.object.assign(at, at + object.size());
    at = f.memory.bytes(kOwner, kOwnerBytes).data;
    o.owner.assign(at, at + kOwnerBytes);
    for (const Region& r : kRegions) {
        at = f.memory.bytes(r.at, r.bytes).data;
        o.regions.emplace_back(at, at + r.bytes);
    }
    o.sounds = s.translated_ui.sounds;
    for (const PcRaceCall& c : f.calls)
        if (c.address == 0x454140 || c.address == 0x454100 || c.address == 0x454220)
            o.services.push_back({c.address, std::vector<u32>(c.args, c.args + (c.address == 0x454140 ? 2 : 1))});
    o.input_word = s.translated_input_word;
    o.chain = f.u32(kTib);
    return true;
}

bool menu_native(Sides& s, const MenuPick& m, const u8* data, std::size_t size, MenuOutcome& o) {
    s.native_ui.reset();
    static NativeMenuSide side;
    side.bind(s.native_ui);
    std::vector<u8> object;
    if (!lay_menu(s.native_ui, m, data, size, object, side.input_word)) return false;
    s.native_ui.sounds.clear();
    side.pad = menu_pad(m, data, size);
    std::fill(side.owner.begin(), side.owner.end(), 0);
    side.guest.lay(data, size);
    side.services.clear();
    try {
        if (m.op == MenuOp::construct) {
            o.refused = !network_menu_construct(object.data(), object.size(), m.kind, side.input_word);
            o.eax = kMenu;  // the object, as the game's constructors answer
        } else {
            const u32 slot = m.op == MenuOp::destroy ? 0 : m.op == MenuOp::init ? 4 : 8;
            const u32 before = m.op == MenuOp::control ? 12 : m.op == MenuOp::destroy ? 16 : 0;
            u32 ignored = 0;
            o.refused = before != 0 && !network_menu_slot(object.data(), object.size(), m.kind, before, side.s, ignored);
            if (!o.refused) o.refused = !network_menu_slot(object.data(), object.size(), m.kind, slot, side.s, o.eax);
        }
    } catch (const std::out_of_range&) {
        o.refused = true;
    }
    o.object = object;
    o.owner = side.owner;
    for (const Region& r : kRegions) o.regions.push_back(side.guest.region(r));
    o.sounds = s.native_ui.sounds;
    o.services = side.services;
    o.input_word = side.input_word;
    return true;
}

[[noreturn]] void menu_report(const Pair& p, const MenuOutcome& n, const MenuOutcome& t, const char* what) {
    differs_head(p, what, n.refused, n.eax, t.refused, t.eax);
    first_byte_apart("object", n.object, t.object);
    for (std::size_t r = 0; r < n.regions.size(); ++r)
        if (n.regions[r] != t.regions[r]) std::fprintf(stderr, "  guest words at %x differ\n", kRegions[r].at);
    std::fprintf(stderr, "  sounds: native %zu, translation %zu; services: native %zu, translation %zu\n",
                 n.sounds.size(), t.sounds.size(), n.services.size(), t.services.size());
    __builtin_trap();
}

void menu_step(Sides& s, const Pair& p, const u8* data, std::size_t size) {
    const MenuPick m = menu_pick(p.x86);
    MenuOutcome t, n;
    const bool laid_t = menu_translated(s, p, m, data, size, t);
    const bool laid_n = menu_native(s, m, data, size, n);
    if (laid_t != laid_n) menu_report(p, n, t, "the laying");
    if (!laid_n) return;
    if (n.refused != t.refused) menu_report(p, n, t, "refusal");
    if (n.refused) return;
    if (m.op != MenuOp::destroy && n.eax != t.eax) menu_report(p, n, t, "eax");
    if (n.sounds != t.sounds || n.services != t.services) menu_report(p, n, t, "calls out");
    if (n.object != t.object || n.owner != t.owner || n.regions != t.regions || n.input_word != t.input_word ||
        n.chain != t.chain)
        menu_report(p, n, t, "guest bytes");
}

// ---- The fixed-choice screens (kinds 1 and 2): init and suspend -----------
//
// Bytes 22 to 25 are the owner's menu memory word, bytes 26 on the base's
// input fields; byte 21 the chosen flag a suspend finds. A suspend's screen
// is first built and initialised on each side's own UI service; so is an
// init's when byte 20 is odd, then suspended there as a deeper screen's
// opening does, so the init is the one the screen's return makes.
constexpr u32 kMemory = fixed_choice::kOwnerMemory;

struct FixedOutcome {
    bool refused = false;
    u32 eax = 0;
    std::vector<u8> screen, owner;
    std::vector<Out> sounds, calls;
};

struct FixedSide {
    std::vector<u8> owner = std::vector<u8>(kOwnerBytes);
    std::vector<Out> calls;
    FixedChoiceServices s;
    void bind(CarouselUi& ui, FrontendRecordManager* records) {
        s = {};
        s.ui = &ui.ui;
        s.step = 1.0f / 60;
        s.owner = velora::driving::Bytes(owner.data(), owner.size());
        s.records = records;
        s.user = this;
        s.call = [](void* u, u32 routine, const u32* args, std::size_t count) {
            static_cast<FixedSide*>(u)->calls.push_back({routine, std::vector<u32>(args, args + count)});
            return true;
        };
    }
};

FrontendRecordManager& fixed_records() {
    static auto records = std::make_unique<FrontendRecordManager>();
    return *records;
}

bool lay_fixed(CarouselUi& ui, u32 kind, bool suspend, const u8* data, std::size_t size, std::vector<u8>& screen) {
    screen.assign(fixed_choice::kSize, 0);
    u32 input_word = 0;
    if (!fixed_choice_construct(screen.data(), screen.size(), kind, input_word)) return false;
    if (suspend) {
        FixedSide scratch;
        scratch.bind(ui, &fixed_records());
        if (!fixed_choice_init(velora::driving::Bytes(screen.data(), screen.size()), kind, scratch.s)) return false;
        screen[fixed_choice::kChosen] = size > 21 ? data[21] : 0;
    } else if (size > 20 && (data[20] & 1) != 0) {
        FixedSide scratch;
        scratch.bind(ui, &fixed_records());
        const velora::driving::Bytes view(screen.data(), screen.size());
        screen[fixed_choice::kChosen] = size > 21 ? data[21] : 0;
        if (!fixed_choice_init(view, kind, scratch.s) || !fixed_choice_suspend(view, kind, scratch.s)) return false;
    }
    for (std::size_t i = 0; i < 40; ++i)
        if (26 + i < size) screen[frontend_base::kAxes + i] = data[26 + i];
    return true;
}

bool fixed_translated(Sides& s, const Pair& p, u32 kind, bool suspend, const u8* data, std::size_t size,
                      FixedOutcome& o) {
    TranslatedFixture& f = s.bulk;
    s.translated_ui.reset();
    std::vector<u8> screen;
    if (!lay_fixed(s.translated_ui, kind, suspend, data, size, screen)) return false;
    s.translated_ui.sounds.clear();
    std::memcpy(f.memory.bytes(kMenu, screen.size()).data, screen.data(), screen.size());
    std::memset(f.memory.bytes(kOwner, kOwnerBytes).data, 0, kOwnerBytes);
    f.put32(kOwner + kMemory, word(data, size, 22));
    f.calls.clear();
    try {
        o.eax = f.run(p.x86, kMenu, {}).eax;
    } catch (const std::exception&) {
        o.refused = true;
    }
    const u8* at = f.memory.bytes(kMenu, screen.size()).data;
    o.screen.assign(at, at + screen.size());
    at = f.memory.bytes(kOwner, kOwnerBytes).data;
    o.owner.assign(at, at + kOwnerBytes);
    o.sounds = s.translated_ui.sounds;
    for (const PcRaceCall& c : f.calls) {
        const u32 n = c.address == 0x440EA0 ? 8 : c.address == 0x442F20 || c.address == 0x447000 ? 2 : 0;
        if (n != 0 || c.address == 0x4940D0) o.calls.push_back({c.address, std::vector<u32>(c.args, c.args + n)});
    }
    return true;
}

bool fixed_native(Sides& s, u32 kind, bool suspend, const u8* data, std::size_t size, FixedOutcome& o) {
    s.native_ui.reset();
    std::vector<u8> screen;
    if (!lay_fixed(s.native_ui, kind, suspend, data, size, screen)) return false;
    s.native_ui.sounds.clear();
    static FixedSide side;
    side.bind(s.native_ui, &fixed_records());
    std::fill(side.owner.begin(), side.owner.end(), 0);
    side.s.owner.put32(kMemory, word(data, size, 22));
    side.calls.clear();
    const velora::driving::Bytes view(screen.data(), screen.size());
    if (suspend) {
        o.refused = !fixed_choice_suspend(view, kind, side.s);
        o.eax = 1;  // the carousel release's answer
    } else {
        o.refused = !fixed_choice_init(view, kind, side.s);
        o.eax = 1;
        // Kind 2 resets the record manager, a host record here, the game's
        // at 0x65F0C0 that the translation asks 0x4940D0 to reset.
        if (kind == 2) side.calls.push_back({0x4940D0, {}});
    }
    o.screen = screen;
    o.owner = side.owner;
    o.sounds = s.native_ui.sounds;
    o.calls = side.calls;
    return true;
}

[[noreturn]] void fixed_report(const Pair& p, const FixedOutcome& n, const FixedOutcome& t, const char* what) {
    differs_head(p, what, n.refused, n.eax, t.refused, t.eax);
    first_byte_apart("screen", n.screen, t.screen);
    std::fprintf(stderr, "  calls: native %zu, translation %zu\n", n.calls.size(), t.calls.size());
    __builtin_trap();
}

void fixed_step(Sides& s, const Pair& p, const u8* data, std::size_t size) {
    const u32 kind = p.x86 == 0x4C58B0 ? 2 : 1;
    const bool suspend = p.x86 == 0x4C5530;
    FixedOutcome t, n;
    const bool laid_t = fixed_translated(s, p, kind, suspend, data, size, t);
    const bool laid_n = fixed_native(s, kind, suspend, data, size, n);
    if (laid_t != laid_n) fixed_report(p, n, t, "the laying");
    if (!laid_n) return;
    if (n.refused != t.refused) fixed_report(p, n, t, "refusal");
    if (n.refused) return;
    if (n.eax != t.eax) fixed_report(p, n, t, "eax");
    if (n.sounds != t.sounds || n.calls != t.calls) fixed_report(p, n, t, "calls out");
    if (n.screen != t.screen || n.owner != t.owner) fixed_report(p, n, t, "guest bytes");
}

// ---- The screen transition's active byte (0x4C5110) ------------------------
//
// The native transition keeps its words in a host record, the game at
// 0x84A9FD (the active byte) among the network words; bytes 1 to 16 lay the
// sixteen guest bytes from 0x84A9F8 and the host record's active byte from
// the same byte, so both start alike and nothing else may change.
constexpr u32 kTransitionBytes = 0x84A9F8, kTransitionActive = 0x84A9FD;

void transition_step(Sides& s, const u8* data, std::size_t size) {
    TranslatedFixture& f = s.network;
    std::array<u8, 16> laid{};
    for (std::size_t i = 0; i < laid.size(); ++i) laid[i] = 1 + i < size ? data[1 + i] : 0;
    std::memcpy(f.memory.bytes(kTransitionBytes, laid.size()).data, laid.data(), laid.size());
    bool refused = false;
    try {
        f.run(0x4C5110, 0, {});
    } catch (const std::exception&) {
        refused = true;
    }
    // The native body as the screens reach it, through their external
    // calls by address: the vehicle menu's, or the showroom's (byte 17 odd).
    static auto context = std::make_unique<NativeRuntimeContext>();
    velora::driving::PcFloatTransitionGlobals& globals = context->frontend.event.transition;
    globals = {};
    const bool showroom = 17 < size && (data[17] & 1) != 0;
    // A set byte as the screens set it, through the same external calls;
    // any other byte laid as it is.
    const u8 active = laid[kTransitionActive - kTransitionBytes];
    if (active == 1) {
        const bool set = showroom ? showroom_external(context.get(), 0x4C50D0, nullptr, 0)
                                  : menu_external(context.get(), 0x4C50D0, nullptr, 0, velora::driving::Bytes{});
        if (!set || globals.active != 1) {
            std::fprintf(stderr, "twins_frontend: 0x4C50D0 left the active byte %02x\n", globals.active);
            __builtin_trap();
        }
    } else {
        globals.active = active;
    }
    const bool answered = showroom ? showroom_external(context.get(), 0x4C5110, nullptr, 0)
                                   : menu_external(context.get(), 0x4C5110, nullptr, 0, velora::driving::Bytes{});
    if (!answered) {
        std::fprintf(stderr, "twins_frontend: 0x4C5110 unanswered by the %s's external calls\n",
                     showroom ? "showroom" : "vehicle menu");
        __builtin_trap();
    }
    std::array<u8, 16> want = laid;
    want[kTransitionActive - kTransitionBytes] = globals.active;
    const u8* got = f.memory.bytes(kTransitionBytes, laid.size()).data;
    if (refused || std::memcmp(got, want.data(), want.size()) != 0) {
        std::fprintf(stderr, "twins_frontend: 0x4C5110 differs: translation %s, active byte native %02x translation %02x\n",
                     refused ? "refused" : "ran", globals.active, got[kTransitionActive - kTransitionBytes]);
        __builtin_trap();
    }
}

// ---- The list rows (0x4ED7C0, 0x4ED810, 0x4ED8D0, 0x4ED390) ----------------
//
// A list record and its chain of items, as the adders leave them: the count
// and the chain agree (byte 1 % 9 items, chained in order from the first,
// the last link 0), each item's shown and selectable words from bytes 8 on
// (two a item), the selection from byte 2 (-2 to 10), the scrolling byte
// and the row limit from bytes 3 and 4, the item index 0x4ED390 shows from
// byte 5 (0 to 10: inside the chain and past it, as its callers pass the
// index of an item they added). The native list reads the items
// through an allocator over its own copy of the item block; the network
// set holds the translations.

struct LaidList {
    std::vector<u8> list = std::vector<u8>(frontend_list::kSize), items = std::vector<u8>(kItemBytes * kMostListed);
    std::int32_t index = 0;
    void lay(const u8* data, std::size_t size) {
        const auto at = [&](std::size_t i) -> u8 { return i < size ? data[i] : 0; };
        std::fill(list.begin(), list.end(), 0);
        std::fill(items.begin(), items.end(), 0);
        const u32 n = at(1) % (kMostListed + 1);
        index = at(5) % 11;
        const velora::driving::Bytes l(list.data(), list.size());
        l.puti(frontend_list::kSelected, static_cast<std::int32_t>(at(2) % 13) - 2);
        l.puti(frontend_list::kCount, static_cast<std::int32_t>(n));
        l.put32(frontend_list::kFirst, n == 0 ? 0 : kItems);
        l.data[frontend_list::kScrolling] = at(3) & 1;
        l.puti(frontend_list::kVisible, static_cast<std::int32_t>(at(4) % 12));
        for (u32 i = 0; i < n; ++i) {
            const velora::driving::Bytes item(items.data() + kItemBytes * i, kItemBytes);
            item.puti(list_item::kIndex, static_cast<std::int32_t>(i));
            item.puti(list_item::kShown, at(8 + 2 * i) & 1);
            item.puti(list_item::kSelectable, at(9 + 2 * i) & 1);
            item.puti(list_item::kEntry, -1);
            item.put32(list_item::kNext, i + 1 < n ? kItems + kItemBytes * (i + 1) : 0);
        }
    }
};

struct ListOutcome {
    bool refused = false;
    u32 eax = 0;
    std::vector<u8> list, items;
};

ListOutcome list_translated(Sides& s, const Pair& p, const LaidList& laid) {
    TranslatedFixture& f = s.network;
    std::memcpy(f.memory.bytes(kList, laid.list.size()).data, laid.list.data(), laid.list.size());
    std::memcpy(f.memory.bytes(kItems, laid.items.size()).data, laid.items.data(), laid.items.size());
    f.calls.clear();
    ListOutcome o;
    try {
        o.eax = p.count == 0 ? f.run(p.x86, kList, {}).eax : f.run(p.x86, kList, {static_cast<u32>(laid.index)}).eax;
    } catch (const std::exception&) {
        o.refused = true;
    }
    const u8* at = f.memory.bytes(kList, laid.list.size()).data;
    o.list.assign(at, at + laid.list.size());
    at = f.memory.bytes(kItems, laid.items.size()).data;
    o.items.assign(at, at + laid.items.size());
    return o;
}

ListOutcome list_native(const Pair& p, const LaidList& laid) {
    static std::vector<u8> items(kItemBytes * kMostListed);
    static PcRaceMemory memory = [] {
        PcRaceMemory m;
        m.map(kItems, items.data(), items.size());
        return m;
    }();
    std::vector<u8> record = laid.list;
    std::copy(laid.items.begin(), laid.items.end(), items.begin());
    FrontendItemAllocator allocator;
    allocator.memory = &memory;
    allocator.allocate = [](void*, u32) { return 0u; };
    allocator.release = [](void*, u32) {};
    ListOutcome o;
    {
        FrontendList list(velora::driving::Bytes(record.data(), record.size()), nullptr, nullptr, allocator);
        // Through the list's call, as the game's callers reach each row.
        const u32 words[1] = {static_cast<u32>(laid.index)};
        u32 result = 0;
        o.refused = !list.call(p.x86, words, p.x86 == 0x4ED390 ? 1 : 0, result);
        if (p.x86 == 0x4ED7C0 || p.x86 == 0x4ED810) o.eax = result;
        o.list = record;
        o.items = items;
    }
    return o;
}

void list_step(Sides& s, const Pair& p, const u8* data, std::size_t size) {
    LaidList laid;
    laid.lay(data, size);
    const ListOutcome t = list_translated(s, p, laid);
    const ListOutcome n = list_native(p, laid);
    const auto next = [&](u32 item) {
        const std::size_t at = item - kItems + list_item::kNext;
        u32 v = 0;
        if (item >= kItems && at + 4 <= laid.items.size()) std::memcpy(&v, laid.items.data() + at, 4);
        return v;
    };
    u32 first = 0;
    std::memcpy(&first, laid.list.data() + frontend_list::kFirst, 4);
    if (p.x86 == 0x4ED390 && velora::test_support::frontend_rulings::show_past_the_chain(first, laid.index, next)) {
        // The kept difference: the translation faults on the null entry
        // and the native list shows nothing; neither writes a byte.
        if (t.refused && !n.refused && n.list == laid.list && n.items == laid.items && t.list == laid.list &&
            t.items == laid.items)
            return;
        std::fprintf(stderr, "twins_frontend: 0x4ED390 past the chain (index %d): native %s, translation %s\n",
                     laid.index, n.refused ? "refused" : "ran", t.refused ? "refused" : "ran");
        __builtin_trap();
    }
    const bool answers = p.x86 == 0x4ED7C0 || p.x86 == 0x4ED810;
    const char* what = n.refused != t.refused                            ? "refusal"
                       : !n.refused && answers && n.eax != t.eax ? "eax"
                       : !n.refused && (n.list != t.list || n.items != t.items) ? "guest bytes"
                                                                               : nullptr;
    if (what == nullptr) return;
    differs_head(p, what, n.refused, n.eax, t.refused, t.eax);
    __builtin_trap();
}

// ---- An item shown as the configuration screen shows it (0x4ED390) --------
//
// Bit 0 of byte 6 routes the show through the configuration screen: its
// call hook forwards 0x4ED390, with the owner offset ECX gives, to the
// title widgets' list (fuzz/twins/modules/twins_modules_startup.h), and the translation
// runs on the same record and items in guest memory. Byte 1 the rows (1 to
// 8), bytes 8 on their shown and selectable flags, byte 2 the selection
// and byte 5 the row shown, always one of the rows, as the screen hands it.
// Bit 1 of byte 6: the frames before the show as the screen makes them,
// every call through its hook: the list cleared, placed, given its row
// height and (bits 1 to 4 of byte 7) draw layer as the init does, drawn
// as the display does, then (bits 5 to 7 of byte 7) up to seven moves of
// the control, up or down by bit 0 of byte 7; the list then laid on the
// guest as the screen left it.
namespace cfg = velora::test::modules_startup;

void config_show_step(Sides& s, const Pair& p, const u8* data, std::size_t size) {
    const auto at = [&](std::size_t i) -> u32 { return i < size ? data[i] : 0u; };
    u32 w[8] = {at(1), 0, at(2), at(5), at(7)};
    for (u32 i = 0; i < cfg::kMostRows; ++i) w[1] |= (at(8 + 2 * i) & 1) << (2 * i) | (at(9 + 2 * i) & 1) << (2 * i + 1);
    const cfg::Rows rows = cfg::rows_of(w);
    TranslatedFixture& f = s.network;
    const bool framed = (at(6) & 2) != 0;
    bool laid = cfg::lay_rows(w, framed);
    if (laid && framed) {
        // The session's menu sound player, which a move plays through.
        static const auto play = [](void*, unsigned) { return true; };
        cfg::screen().widgets->effect(nullptr, +play);
        laid = cfg::hooked(0x4ED3E0, {});
        for (u32 i = 0; laid && i < at(7) >> 5; ++i) laid = cfg::hooked((at(7) & 1) != 0 ? 0x4ED250 : 0x4ED2A0, {});
        cfg::screen().widgets->effect(nullptr, nullptr);
    }
    if (!laid || !cfg::copy_to_guest(f.memory, w)) {
        std::fprintf(stderr, "twins_frontend: the configuration rows were not laid: %s\n",
                     native_pc_input_stats().text.c_str());
        std::abort();
    }
    bool t_refused = false;
    try {
        (void)f.run(0x4ED390, cfg::kList, {static_cast<u32>(rows.hidden)});
    } catch (const std::exception&) {
        t_refused = true;
    }
    cfg::Screen& screen = cfg::screen();
    u32 result = 0;
    const bool n_refused = !pc_input_config_testing::hook(*screen.context, *screen.widgets, 0x4ED390, cfg::kList,
                                                          {static_cast<u32>(rows.hidden)}, result);
    const char* what = n_refused != t_refused ? "refusal"
                       : !n_refused && cfg::native_reads(rows.count) != cfg::guest_reads(f.memory, rows.count)
                           ? "rows"
                           : nullptr;
    if (what == nullptr) return;
    differs_head(p, what, n_refused, 0, t_refused, 0);
    if (n_refused) std::fprintf(stderr, "  native: %s\n", native_pc_input_stats().text.c_str());
    __builtin_trap();
}

// ---- A picture item added (0x4ED9B0) over the guest heap ------------------
//
// The list and its chain as the list rows lay them (bytes 1 to 5 and 8 on),
// then: byte 6 the picture entry (within the sprite table of 1 + byte 7 % 8
// entries, as the game's callers name an entry of the list's image table),
// byte 24 the indent, byte 25 the allocation-state depth (0 to 3) and bit 2
// of byte 3 an exhausted heap; bytes 26 on the heap's old bytes. The new
// item comes from one guest heap block on both sides: the game's operator
// new for the translation, the list's item allocator for the native list.
constexpr u32 kAddHeap = 0x0C440000, kAddHeapBytes = 4 * kItemBytes, kAllocDepth = 0x7B11C0;

struct AddOutcome {
    bool refused = false;
    u32 eax = 0, depth = 0;
    std::vector<u8> list, items, heap;
};

void list_add_step(Sides& s, const u8* data, std::size_t size) {
    const auto at = [&](std::size_t i) -> u8 { return i < size ? data[i] : 0; };
    LaidList laid;
    laid.lay(data, size);
    const u32 entries = 1 + at(7) % 8;
    const std::int32_t entry = at(6) % entries, indent = static_cast<std::int8_t>(at(24));
    const u32 depth = at(25) % 4;
    const bool exhausted = (at(3) & 4) != 0;
    std::vector<u8> heap(kAddHeapBytes);
    for (std::size_t i = 0; i < heap.size(); ++i) heap[i] = at(26 + i % 64) ^ static_cast<u8>(i / 64);
    std::vector<FrontendSpriteEntry> sprites(entries);
    for (u32 i = 0; i < entries; ++i) sprites[i] = {0x440000u + i, i, 2 * i};

    // The translation.
    TranslatedFixture& f = s.network;
    static const bool mapped = [&] {
        f.block(kAddHeap, kAddHeapBytes);
        f.block(0x7B1000, 0x1000);  // the allocation-state stack
        f.stand_in(0x5802CF, 0, [](TranslatedFixture& x, const PcRaceCall& c) { return x.bump(c.args[0]); });
        f.stand_in(0x465160, 0, [](TranslatedFixture& x, const PcRaceCall& c) {
            title_ui_resource_construct_465160(x.memory.bytes(c.ecx, ui_resource::kSize).data, ui_resource::kSize);
            return c.ecx;
        });
        return true;
    }();
    (void)mapped;
    std::memcpy(f.memory.bytes(kList, laid.list.size()).data, laid.list.data(), laid.list.size());
    std::memcpy(f.memory.bytes(kItems, laid.items.size()).data, laid.items.data(), laid.items.size());
    std::memcpy(f.memory.bytes(kAddHeap, kAddHeapBytes).data, heap.data(), kAddHeapBytes);
    f.put32(kAllocDepth, depth);
    f.heap_next = exhausted ? 0 : kAddHeap;
    f.heap_end = kAddHeap + kAddHeapBytes;
    AddOutcome t;
    try {
        t.eax = f.run(0x4ED9B0, kList, {static_cast<u32>(entry), static_cast<u32>(indent)}).eax;
    } catch (const std::exception&) {
        t.refused = true;
    }
    const auto take = [&](u32 a, std::size_t n) {
        const u8* q = f.memory.bytes(a, n).data;
        return std::vector<u8>(q, q + n);
    };
    t.list = take(kList, laid.list.size());
    t.items = take(kItems, laid.items.size());
    t.heap = take(kAddHeap, kAddHeapBytes);
    t.depth = f.u32(kAllocDepth);

    // The native list over its own copy of the items and the heap.
    static std::vector<u8> items(kItemBytes * kMostListed), native_heap(kAddHeapBytes);
    static PcRaceMemory memory = [] {
        PcRaceMemory m;
        m.map(kItems, items.data(), items.size());
        m.map(kAddHeap, native_heap.data(), native_heap.size());
        return m;
    }();
    std::copy(laid.items.begin(), laid.items.end(), items.begin());
    std::copy(heap.begin(), heap.end(), native_heap.begin());
    struct Cursor {
        u32 next;
    } cursor{exhausted ? 0u : kAddHeap};
    FrontendItemAllocator allocator;
    allocator.memory = &memory;
    allocator.user = &cursor;
    allocator.allocate = [](void* u, u32 bytes) {
        Cursor& c = *static_cast<Cursor*>(u);
        const u32 block = (bytes + 15) & ~15u;
        if (c.next == 0 || kAddHeap + kAddHeapBytes - c.next < block) return 0u;
        const u32 a = c.next;
        c.next += block;
        return a;
    };
    allocator.release = [](void*, u32) {};
    std::vector<u8> record = laid.list;
    AddOutcome n;
    n.depth = depth;
    {
        FrontendList list(velora::driving::Bytes(record.data(), record.size()), nullptr, nullptr, allocator);
        // The image table set up as the list's init keeps it, then the
        // record laid again over it.
        list.initialize_4ecfb0(0x0C4F0000, sprites, 200.0f, 0, 0, 4);
        record = laid.list;
        u32 index = 0;
        const u32 words[2] = {static_cast<u32>(entry), static_cast<u32>(indent)};
        n.refused = !list.call(0x4ED9B0, words, 2, index);
        n.eax = index;
        n.list = record;
        n.items = items;
        n.heap = native_heap;
    }
    const char* what = n.refused != t.refused                                       ? "refusal"
                       : n.refused                                                  ? nullptr
                       : n.eax != t.eax                                             ? "eax"
                       : n.depth != t.depth                                         ? "allocation state"
                       : n.list != t.list || n.items != t.items || n.heap != t.heap ? "guest bytes"
                                                                                    : nullptr;
    if (what == nullptr) return;
    std::fprintf(stderr, "twins_frontend: 0x4ED9B0 differs (%s): native %s index %u, translation %s eax %u\n", what,
                 n.refused ? "refused" : "ran", n.eax, t.refused ? "refused" : "ran", t.eax);
    first_byte_apart("list", n.list, t.list);
    first_byte_apart("items", n.items, t.items);
    first_byte_apart("heap", n.heap, t.heap);
    __builtin_trap();
}

// ---- The profile defaults (0x447100, 0x4485E0) ------------------------------
//
// One 176-byte record of the common block, or the whole 68,580-byte block,
// laid from bytes 1 on (repeated to the record's end, each repeat's bytes
// turned by its count so no two runs of a record agree), then reset by both
// bodies: the native profiles' over a host copy, the translation's over the
// guest one. Every byte is compared: what both reset and what both leave.
constexpr u32 kCommonRecordBytes = 176;

void profile_step(Sides& s, const Pair& p, const u8* data, std::size_t size) {
    const bool whole = p.x86 == 0x4485E0;
    const std::size_t bytes = whole ? kLicenseCommonSize : kCommonRecordBytes;
    static std::vector<u8> laid(kLicenseCommonSize), native(kLicenseCommonSize);
    const std::size_t run = size > 1 ? size - 1 : 1;
    for (std::size_t i = 0; i < bytes; ++i)
        laid[i] = static_cast<u8>((size > 1 ? data[1 + i % run] : 0) ^ (i / run));
    TranslatedFixture& f = s.bulk;
    u8* guest = f.memory.bytes(kProfileRecord, bytes).data;
    std::memcpy(guest, laid.data(), bytes);
    bool refused = false;
    try {
        f.run(p.x86, kProfileRecord, {});
    } catch (const std::exception&) {
        refused = true;
    }
    std::memcpy(native.data(), laid.data(), bytes);
    const velora::driving::Bytes view(native.data(), bytes);
    if (whole)
        frontend_common_defaults_4485e0(view);
    else
        frontend_common_record_reset_447100(view);
    if (!refused && std::memcmp(guest, native.data(), bytes) == 0) return;
    std::size_t at = 0;
    while (at < bytes && guest[at] == native[at]) ++at;
    std::fprintf(stderr, "twins_frontend: 0x%X differs: translation %s, first difference at +%zu\n", p.x86,
                 refused ? "refused" : "ran", at);
    __builtin_trap();
}

// ---- The text clip span (0x42C820, 0x42C840) --------------------------------
//
// The native text layer keeps the clip span in the runtime context's
// service words, the game at 0x95B21C (left) and 0x76F7E4 (right): both are
// laid from words 1 and 5, the new span from words 9 and 13, and the span
// each leaves is compared.
constexpr u32 kClipLeft = 0x95B21C, kClipRight = 0x76F7E4;

void clip_step(Sides& s, const Pair& p, const u8* data, std::size_t size) {
    static auto context = std::make_unique<NativeRuntimeContext>();
    const u32 left = word(data, size, 1), right = word(data, size, 5);
    const u32 args[2] = {word(data, size, 9), word(data, size, 13)};
    TranslatedFixture& f = s.bulk;
    f.put32(kClipLeft, left);
    f.put32(kClipRight, right);
    bool refused = false;
    try {
        if (p.x86 == 0x42C820)
            f.run(p.x86, 0, {args[0], args[1]});
        else
            f.run(p.x86, 0, {});
    } catch (const std::exception&) {
        refused = true;
    }
    NativeFrontendServiceWords& w = context->frontend.service;
    w.clip_start = static_cast<std::int32_t>(left);
    w.clip_end = static_cast<std::int32_t>(right);
    u32 out = 0;
    const bool served = native_frontend_owner_call(*context, p.x86, 0, args, p.x86 == 0x42C820 ? 2 : 0, out) != 0;
    if (served == !refused && (refused || (f.u32(kClipLeft) == static_cast<u32>(w.clip_start) &&
                                           f.u32(kClipRight) == static_cast<u32>(w.clip_end))))
        return;
    std::fprintf(stderr, "twins_frontend: 0x%X differs: native %s span %d..%d, translation %s span %d..%d\n", p.x86,
                 served ? "ran" : "refused", w.clip_start, w.clip_end, refused ? "refused" : "ran",
                 static_cast<std::int32_t>(f.u32(kClipLeft)), static_cast<std::int32_t>(f.u32(kClipRight)));
    __builtin_trap();
}

[[noreturn]] void report(const Pair& p, const std::array<u32, 5>& args, const Outcome& n, const Outcome& t,
                         const char* what) {
    std::fprintf(stderr,
                 "twins_frontend: 0x%X differs (%s) on arguments %x %x %x %x %x: native %s %s eax %x, translation %s %s "
                 "eax %x\n",
                 p.x86, what, args[0], args[1], args[2], args[3], args[4], n.refused ? "refused" : "ran", n.why.c_str(),
                 n.eax, t.refused ? "refused" : "ran", t.why.c_str(), t.eax);
    first_byte_apart("option", n.option, t.option);
    std::fprintf(stderr, "  calls: native %zu, translation %zu\n", n.calls.size(), t.calls.size());
    __builtin_trap();
}

// One requests rig for the screen's steps and the caption.
twins_frontend_requests::Requests& requests_rig() {
    static twins_frontend_requests::Requests requests;
    return requests;
}

twins_frontend_services::Services& services_rig() {
    static twins_frontend_services::Services services;
    return services;
}

int one_input(const std::uint8_t* data, std::size_t size);

// The flows' calls (twins_frontend_recorded.h), each laid as its pair's
// step lays it: the step's input with byte 0 its pair, or the owner call's
// record.
struct Flowed {
    std::string name;
    u32 x86 = 0;
    twins_frontend_recorded::Laid laid;
};
const std::vector<Flowed>& flowed() {
    static const std::vector<Flowed>* all = [] {
        auto* out = new std::vector<Flowed>();
        for (velora::fuzz::NamedRecordedCall& r : velora::fuzz::recorded_calls("frontend")) {
            std::size_t pick = kPairCount;
            for (std::size_t i = 0; i < kPairCount; ++i)
                if (kPairs[i].x86 == r.call.routine) pick = i;
            twins_frontend_screens::Pick screen;
            const bool factory = twins_frontend_screens::picked(r.call.routine, screen) &&
                                 screen.kind == twins_frontend_screens::Kind::factory;
            Flowed f{r.name, r.call.routine, {}};
            std::string why;
            if (pick == kPairCount || !twins_frontend_recorded::lay(r.call, factory, f.laid, why)) {
                std::fprintf(stderr, "twins: %s of %06X cannot be laid: %s\n", r.name.c_str(), r.call.routine,
                             pick == kPairCount ? "no pair of this target" : why.c_str());
                __builtin_trap();
            }
            if (f.laid.form == twins_frontend_recorded::Form::input) f.laid.input[0] = static_cast<u8>(pick);
            out->push_back(std::move(f));
        }
        return out;
    }();
    return *all;
}

int from_flow(const std::uint8_t* data, std::size_t size) {
    const std::vector<Flowed>& all = flowed();
    if (all.empty()) return 0;
    const Flowed& f = all[(std::size_t{size > 1 ? data[1] : u8{0}} | std::size_t{size > 2 ? data[2] : u8{0}} << 8) % all.size()];
    const twins_frontend_recorded::Laid laid = twins_frontend_recorded::perturbed(f.laid, data, size);
    velora::fuzz::recorded_replaying() = size <= 3 ? f.name.c_str() : nullptr;
    if (laid.form == twins_frontend_recorded::Form::owner_call)
        twins_frontend_services::owner_call_laid(services_rig(), f.x86, twins_frontend_services::kNetworkBlock + laid.self,
                                                 laid.record, laid.colour);
    else
        one_input(laid.input.data(), laid.input.size());
    velora::fuzz::recorded_replaying() = nullptr;
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    velora::fuzz::twins_fresh_fill();
    if (size > 0 && data[0] == twins_frontend_recorded::kFromFlow) return from_flow(data, size);
    return one_input(data, size);
}

namespace {

int one_input(const std::uint8_t* data, std::size_t size) {
    // The configuration screen's devices are made over a synthetic image,
    // whose tables the runtime keeps copies of: made before any rig lays
    // the game's tables from those copies, both twins read the same ones.
    static const bool screen_made = (velora::test::modules_startup::screen(), true);
    (void)screen_made;
    static Sides s;
    (void)kTwinPairsReached;
    if (size == 0) return 0;
    const Pair& p = kPairs[data[0] % kPairCount];
    if (p.x86 == carousel_routine::kStepForward || p.x86 == carousel_routine::kStepBack) {
        carousel_step(s, p, data, size);
        return 0;
    }
    if (p.x86 == 0x4C5450 || p.x86 == 0x4C58B0 || p.x86 == 0x4C5530) {
        fixed_step(s, p, data, size);
        return 0;
    }
    if (p.x86 == 0x4ED390 && size > 6 && (data[6] & 1) != 0) {
        config_show_step(s, p, data, size);
        return 0;
    }
    if (p.x86 == 0x4ED7C0 || p.x86 == 0x4ED810 || p.x86 == 0x4ED8D0 || p.x86 == 0x4ED390) {
        list_step(s, p, data, size);
        return 0;
    }
    if (p.x86 == 0x4EA330 || p.x86 == 0x4EA210 || p.x86 == 0x4EA3C0 || p.x86 == 0x4EA610 || p.x86 == 0x4EAEB0) {
        twins_frontend_requests::step(requests_rig(), p.x86, data, size);
        return 0;
    }
    if (p.x86 == 0x447400) {
        static twins_frontend_services::Completion completion;
        twins_frontend_services::completion_step(completion, data, size);
        return 0;
    }
    // 0x444650: the body over recording services, or (byte 13, bit 0) the
    // frontend's own row.
    if (p.x86 == 0x444650 && size > 13 && (data[13] & 1) != 0) {
        static twins_frontend_owner::TransitionRig row;
        twins_frontend_owner::second_overlay_row_step(row, data, size);
        return 0;
    }
    if (p.x86 == 0x444650) {
        static twins_frontend_owner::Rig owner;
        twins_frontend_owner::second_overlay_step(owner, data, size);
        return 0;
    }
    if (p.x86 == 0x444780) {
        static twins_frontend_owner::OverlayRig overlay;
        twins_frontend_owner::first_overlay_step(overlay, data, size);
        return 0;
    }
    if (p.x86 == 0x445500) {
        static twins_frontend_loader::LoaderRig loader;
        twins_frontend_loader::loader_step(loader, data, size);
        return 0;
    }
    if (p.x86 == 0x444B20) {
        static twins_frontend_owner::OverlayRig roots;
        twins_frontend_owner::root_screens_step(roots, data, size);
        return 0;
    }
    if (p.x86 == 0x4EA070) {
        twins_frontend_requests::caption_step(requests_rig(), data, size);
        return 0;
    }
    if (p.x86 == 0x4ED9B0) {
        list_add_step(s, data, size);
        return 0;
    }
    if (p.x86 == 0x447100 || p.x86 == 0x4485E0) {
        profile_step(s, p, data, size);
        return 0;
    }
    if (p.x86 == 0x42C820 || p.x86 == 0x42C840) {
        clip_step(s, p, data, size);
        return 0;
    }
    if (p.x86 == 0x4C5110) {
        transition_step(s, data, size);
        return 0;
    }
    if (p.x86 == 0x42C410 || p.x86 == 0x48F4D0 || p.x86 == 0x465770 || p.x86 == 0x442EF0 || p.x86 == 0x4D6510 ||
        p.x86 == 0x4EEF20) {
        twins_frontend_services::Services& services = services_rig();
        if (p.x86 == 0x4D6510)
            twins_frontend_services::title_display_step(services, data, size);
        else if (p.x86 == 0x4EEF20)
            twins_frontend_services::rating_step(services, data, size);
        else if (p.x86 == 0x42C410)
            twins_frontend_services::advance_step(services, data, size);
        else if (p.x86 == 0x442EF0)
            twins_frontend_services::top_screen_step(services, data, size);
        else
            twins_frontend_services::owner_call_step(services, p.x86, data, size);
        return 0;
    }
    if (twins_frontend_screens::Pick pick; twins_frontend_screens::picked(p.x86, pick)) {
        twins_frontend_screens::step(twins_frontend_screens::fixture(), p.x86, data, size);
        return 0;
    }
    if ((p.x86 & 0xFFF000) == 0x4C5000 || (p.x86 & 0xFFF000) == 0x4C6000) {
        menu_step(s, p, data, size);
        return 0;
    }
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

}  // namespace
