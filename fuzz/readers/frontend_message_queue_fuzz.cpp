// The frontend owner's message queue (0x445A50) over a lobby query whose
// entries, answer words and flag bytes come from the input, as a peer's
// messages and the network play leave them. Input: a byte of flags (the
// network closing, a fetch done, notices held, the box busy, a request
// waiting, a query at work, a request out, the runtime ready), a byte of
// the owner (phase 2 or 3, a child up), then the query's 20 entries and its
// 16 answer bytes. Whatever the bytes: no fault, at most one message sent a
// call and only as the box's kind 0 or 1, its name the entry's own bytes up
// to a NUL and no further than the entry's end, the formatted text at most 1,023
// characters, and nothing of the query written but the entries' taken
// bytes (only set), the box byte and the answer words.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "frontend/frontend_glue.h"
#include "frontend/frontend_stack_services.h"
#include "frontend/frontend_text.h"
#include "runtime/native_runtime_context.h"
#include "runtime/object_records.h"
#include "tests/frontend/request_fixture.h"

namespace {

using namespace velora::platform;
using u32 = std::uint32_t;
namespace ol = velora::driving::owner_layout;

constexpr u32 kQuery = 0x988F40, kQueryBytes = 5864;
constexpr std::size_t kEntries = 24, kEntriesBytes = 20 * 48, kAnswer = 992;

struct World {
    std::vector<std::uint8_t> query = std::vector<std::uint8_t>(kQueryBytes, 0);
    std::map<u32, u32> words;
    std::map<u32, std::string> strings;
    std::vector<std::vector<u32>> sent;
    FrontendTextTable texts;
    NativeRuntimeContext context;

    World() {
        // Texts 0 to 0x341, the last two the box's formats.
        const std::vector<std::uint8_t> file =
            velora::request_fixture::text_file(0x342, {{0x340, "%s asks"}, {0x341, "%s invites"}});
        if (!texts.parse(file.data(), file.size())) __builtin_trap();
        context.session.text_table = &texts;
        context.frontend.context = &context;
    }
};

World& world() {
    static World* w = new World();
    return *w;
}

void install() {
    static bool done = false;
    if (done) return;
    done = true;
    FrontendServiceCalls c = frontend_default_service_calls();
    c.network_mapped = [] { return true; };
    c.network_u32 = [](u32 a) { return world().words.count(a) ? world().words.at(a) : 0u; };
    c.network_u8 = [](u32 a) { return static_cast<std::uint8_t>(world().words.count(a) ? world().words.at(a) : 0u); };
    c.network_string = [](u32 a) { return world().strings.count(a) ? world().strings.at(a) : std::string(); };
    c.network_put32 = [](u32, u32) {};
    c.network_put8 = [](u32, std::uint8_t) {};
    c.network_put_string = [](u32 a, const std::string& t) { world().strings[a] = t; };
    c.network_view = [](u32 a, unsigned long n) -> std::uint8_t* {
        return a == kQuery && n <= kQueryBytes ? world().query.data() : nullptr;
    };
    c.network_format = [](u32 f, const u32* args, unsigned long count) {
        std::string text = world().strings[f];
        const std::size_t at = text.find("%s");
        if (at != std::string::npos && count == 1) text.replace(at, 2, world().strings[args[0]]);
        return text;
    };
    c.network_invoke = [](NativeRuntimeContext&, u32 routine, u32, const u32* args, unsigned long count,
                          u32& out) -> unsigned {
        std::vector<u32> call{routine};
        call.insert(call.end(), args, args + count);
        world().sent.push_back(call);
        out = 1;
        return 1;
    };
    c.handle_virtual = [](void*, unsigned, unsigned) -> unsigned { return 1; };
    c.callback = [](void*, unsigned, unsigned long) -> unsigned { return 0x7300012E; };
    c.embedded_void = [](void*, unsigned, velora::driving::Bytes, unsigned long) -> unsigned { return 0; };
    c.embedded_u32 = [](void*, unsigned, velora::driving::Bytes, unsigned long, unsigned) -> unsigned { return 0; };
    frontend_set_service_calls(&c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    install();
    World& w = world();
    const std::uint8_t flags = size > 0 ? data[0] : 0;
    const std::uint8_t owner_byte = size > 1 ? data[1] : 0;
    std::fill(w.query.begin(), w.query.end(), 0);
    const std::size_t body = size > 2 ? std::min(size - 2, kEntriesBytes + 16) : 0;
    std::memcpy(w.query.data() + kEntries, data + 2, std::min(body, kEntriesBytes));
    if (body > kEntriesBytes) std::memcpy(w.query.data() + kAnswer, data + 2 + kEntriesBytes, body - kEntriesBytes);
    w.words = {{0x7D68D2, flags & 1u}, {0x7D68D0, (flags >> 2) & 1u}, {0x7D68D4, (flags >> 7) & 1u}};
    w.query[5813] = (flags >> 1) & 1;
    w.query[5812] = (flags >> 3) & 1;
    if (flags & 0x10) std::memcpy(w.query.data() + 4, "\x01\0\0\0", 4);
    if (flags & 0x20) w.query[5840] = 2;
    if (flags & 0x40) w.query[5844 + 4 * (owner_byte >> 7)] = 1;
    w.strings.clear();
    w.sent.clear();
    velora::driving::Bytes owner = frontend_owner_bytes(w.context.frontend);
    std::fill(w.context.frontend.object_arena.begin(), w.context.frontend.object_arena.end(), 0);
    owner.put32(ol::kPhase, (owner_byte & 1) != 0 ? 3 : 2);
    owner.data[ol::kChildUp] = (owner_byte >> 1) & 1;
    const std::vector<std::uint8_t> before = w.query;

    native_event36_owner_call(&w.context.frontend, 0x445A50, owner, 0);

    if (w.sent.size() > 1) __builtin_trap();
    for (std::size_t i = 0; i < kQueryBytes; ++i) {
        if (w.query[i] == before[i]) continue;
        const bool taken = i >= kEntries && i < kEntries + kEntriesBytes && (i - kEntries) % 48 == 41;
        const bool answer = i >= kAnswer && i < kAnswer + 16;
        if (taken ? w.query[i] != 1 : !(answer || i == 5812)) __builtin_trap();
    }
    if (!w.sent.empty()) {
        const std::vector<u32>& call = w.sent[0];
        if (call.size() != 5 || call[0] != 0x492690 || call[1] > 1 || call[3] != 0xFFFFFFFF || call[4] != 10)
            __builtin_trap();
        // The entry shown is the first one not taken before the call whose
        // kind is 1 or 5; its name ends at a NUL or at the entry's end.
        std::size_t shown = 20;
        for (std::size_t i = 0; i < 20 && shown == 20; ++i) {
            const std::uint8_t* e = before.data() + kEntries + 48 * i;
            u32 kind = 0;
            std::memcpy(&kind, e, 4);
            if (e[41] == 0 && (kind == 1 || kind == 5)) shown = i;
        }
        if (shown == 20) __builtin_trap();
        // The name is read as the queue leaves the entry (its taken byte set).
        const char* name = reinterpret_cast<const char*>(w.query.data() + kEntries + 48 * shown + 16);
        if (w.strings[0x65DC0C] != std::string(name, strnlen(name, 32))) __builtin_trap();
        if (w.strings[0x65D40C].size() > 1023) __builtin_trap();
    }
    return 0;
}
