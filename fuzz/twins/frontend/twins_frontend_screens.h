// The frontend target's screen objects: the factories of the network
// screens and dialogs, the constructors of classes 17 and 19 and their
// destroyers, each run by the object runtime's native body and by the
// network set's translation over one laid heap (tests/support/
// twin_screen_fixture.h).
//
// Byte 1: bit 0 leaves the heap exhausted (operator new answers 0), bit 1
// is the deleting destroyers' flag bit, bits 2 on pick the factory's
// incoming ECX word (a scratch word only). Bytes 2 on lay the heap, the
// storage as an earlier tenant left it; for the destroyers the object is
// then constructed on both sides by the translated constructor and bytes
// 2 and 3 name a word of it (within the object) that bytes 4 to 7 replace,
// so that its parts are taken down from a state the screen's steps could
// have left. Bit 2 of byte 1 binds the session's menu sound player.
//
// The base's construct and destroy (0x48F480, 0x48F4D0) and the UI
// resource's construct and reset (0x465160, 0x465250) are answered on each
// side as the network module answers the set's calls of them: by the
// native frontend's owner call over that side's own heap, a refusal thrown
// as the module's frontend call throws it; the guest's array construction
// and destruction run the resource's construct and reset on each element.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <vector>

#include "frontend/frontend_glue.h"
#include "frontend/frontend_stack_services.h"
#include "runtime/native_runtime_context.h"
#include "runtime/object_records.h"
#include "support/twin_screen_fixture.h"

namespace twins_frontend_screens {

using u32 = std::uint32_t;
using u8 = std::uint8_t;
using velora::test_support::ScreenTwinFixture;

enum class Kind { factory, construct, deleting, body };
struct Pick {
    Kind kind;
    u32 constructor = 0, size = 0;  // the class's, for the destroyers' laying
};

inline bool picked(u32 x86, Pick& out) {
    switch (x86) {
    case 0x4429B0: out = {Kind::construct, 0x4429B0, 10624}; return true;
    case 0x442A60: out = {Kind::construct, 0x442A60, 4896}; return true;
    case 0x443580: out = {Kind::deleting, 0x4429B0, 10624}; return true;
    case 0x4435A0: out = {Kind::body, 0x4429B0, 10624}; return true;
    case 0x443640: out = {Kind::deleting, 0x442A60, 4896}; return true;
    case 0x443660: out = {Kind::body, 0x442A60, 4896}; return true;
    default: break;
    }
    const velora::driving::PcObjectFactoryRow* row = velora::driving::pc_object_factory_row(x86);
    if (row == nullptr) return false;
    out = {Kind::factory, row->constructor, row->size};
    return true;
}

// The owner call's frontend, and the side whose heap its guest views see
// while a call runs.
struct OwnerCalls {
    std::unique_ptr<velora::platform::NativeRuntimeContext> context =
        std::make_unique<velora::platform::NativeRuntimeContext>();
    velora::platform::FrontendServiceCalls calls = velora::platform::frontend_default_service_calls();
    static velora::test::TranslatedFixture*& side() {
        static velora::test::TranslatedFixture* f = nullptr;
        return f;
    }
    static std::uint8_t* view(u32 address, unsigned long length) {
        velora::test::TranslatedFixture* f = side();
        if (f == nullptr || address < ScreenTwinFixture::kHeap || address - ScreenTwinFixture::kHeap > ScreenTwinFixture::kHeapBytes ||
            length > ScreenTwinFixture::kHeapBytes - (address - ScreenTwinFixture::kHeap))
            return nullptr;
        return f->memory.bytes(address, length).data;
    }
    static bool play(void*, u32) { return true; }
    OwnerCalls() { calls.network_view = view; }
};
inline OwnerCalls& owner_calls() {
    static OwnerCalls o;
    return o;
}

// The fixture with those four routines answered by the owner call.
inline ScreenTwinFixture& fixture() {
    static ScreenTwinFixture fx;
    static const bool served = [] {
        for (const u32 x86 : {ScreenTwinFixture::kBaseMake, ScreenTwinFixture::kBaseEnd, 0x465160u, 0x465250u})
            fx.stand_in(x86, 0, true, [x86](velora::test::TranslatedFixture& f, const velora::platform::PcRaceCall& c) {
                OwnerCalls& o = owner_calls();
                OwnerCalls::side() = &f;
                u32 out = 0;
                const unsigned served = velora::platform::native_frontend_owner_call(*o.context, x86, c.ecx, nullptr, 0, out);
                OwnerCalls::side() = nullptr;
                if (served == 0) throw std::runtime_error("network: frontend call failed");
                return c.ecx;
            });
        // The guest's array construction and destruction run the UI
        // resource's construct and reset on each element, as the game's
        // do; the arrays of other elements are left as they lie.
        const auto each = [](velora::test::TranslatedFixture& f, u32 at, u32 bytes, u32 count, u32 routine) {
            if (routine != 0x465160 && routine != 0x465250) return;
            if (bytes == 0 || count > ScreenTwinFixture::kHeapBytes / bytes) throw std::out_of_range("array past the heap");
            OwnerCalls& o = owner_calls();
            for (u32 i = 0; i < count; ++i) {
                OwnerCalls::side() = &f;
                u32 out = 0;
                const unsigned ok = velora::platform::native_frontend_owner_call(*o.context, routine, at + i * bytes, nullptr, 0, out);
                OwnerCalls::side() = nullptr;
                if (ok == 0) throw std::runtime_error("network: frontend call failed");
            }
        };
        fx.stand_in(ScreenTwinFixture::kArrayMake, 5, false,
                    [each](velora::test::TranslatedFixture& f, const velora::platform::PcRaceCall& c) {
                        each(f, c.args[0], c.args[1], c.args[2], c.args[3]);
                        return 0u;
                    });
        fx.stand_in(ScreenTwinFixture::kArrayEnd, 4, false,
                    [each](velora::test::TranslatedFixture& f, const velora::platform::PcRaceCall& c) {
                        each(f, c.args[0], c.args[1], c.args[2], c.args[3]);
                        return 0u;
                    });
        return true;
    }();
    (void)served;
    return fx;
}

inline u32 native_destroy(ScreenTwinFixture& fx, u32 x86, u32 flags) {
    namespace d = velora::driving;
    const d::Bytes object = fx.native.object(ScreenTwinFixture::kHeap);
    const d::PcObjectDestroyServices s = fx.destroy_services();
    switch (x86) {
    case 0x443580: return d::object_destroy_443580(object, ScreenTwinFixture::kHeap, static_cast<u8>(flags), s);
    case 0x443640: return d::object_destroy_443640(object, ScreenTwinFixture::kHeap, static_cast<u8>(flags), s);
    case 0x4435A0: d::object_destroy_body_4435a0(object, s); return 0;
    default: d::object_destroy_body_443660(object, s); return 0;
    }
}

inline void step(ScreenTwinFixture& fx, u32 x86, const u8* data, std::size_t size) {
    namespace d = velora::driving;
    Pick p;
    if (!picked(x86, p)) return;
    const u8 flags = size > 1 ? data[1] : 0;
    // The owner call's services for this run, the ones kept before it back after.
    const velora::platform::FrontendServiceCalls kept = velora::platform::frontend_service_calls();
    struct Restore {
        const velora::platform::FrontendServiceCalls& kept;
        ~Restore() { velora::platform::frontend_set_service_calls(&kept); }
    } restore{kept};
    velora::platform::frontend_set_service_calls(&owner_calls().calls);
    owner_calls().context->session.effect = {nullptr, (flags & 4) != 0 ? &OwnerCalls::play : nullptr};
    owner_calls().context->frontend.sprites.reset();
    const u8* heap = size > 2 ? data + 2 : data;
    const std::size_t heap_size = size > 2 ? size - 2 : 0;
    fx.lay(heap, heap_size, p.size, p.kind == Kind::factory && (flags & 1) != 0);
    constexpr u32 self = ScreenTwinFixture::kHeap;
    ScreenTwinFixture::Outcome t, n;
    bool answers = true;
    switch (p.kind) {
    case Kind::factory: {
        const u32 ecx = static_cast<u32>(flags >> 2) * 0x01010101u;
        t = fx.run_translated(x86, ecx, {});
        const d::PcObjectFactoryRow* row = d::pc_object_factory_row(x86);
        n = fx.run_native([&] { return row->run(fx.factory_services()); });
        break;
    }
    case Kind::construct:
        t = fx.run_translated(x86, self, {});
        n = fx.run_native([&] {
            const d::Bytes object = fx.native.object(self);
            return static_cast<u32>(x86 == 0x4429B0 ? d::object_ctor_4429b0(object, self, fx.init_services())
                                                    : d::object_ctor_442a60(object, self, fx.init_services()));
        });
        break;
    case Kind::deleting:
    case Kind::body: {
        // Constructed alike on both sides, then one word of it replaced.
        for (ScreenTwinFixture::Side* s : {&fx.translated, &fx.native}) {
            try {
                s->run(p.constructor, self, {});
            } catch (const std::exception&) {
                return;  // a heap the constructor refuses leaves nothing to take down
            }
            s->f.calls.clear();
        }
        const u32 at = (size > 3 ? (data[2] | data[3] << 8) : 0) % (p.size - 3);
        u32 v = 0;
        for (std::size_t i = 0; i < 4; ++i) v |= u32{size > 4 + i ? data[4 + i] : u8{0}} << (8 * i);
        fx.put32(self + at, v);
        const u32 delete_bit = (flags >> 1) & 1;
        answers = p.kind == Kind::deleting;
        t = p.kind == Kind::deleting ? fx.run_translated(x86, self, {delete_bit}) : fx.run_translated(x86, self, {});
        n = fx.run_native([&] { return native_destroy(fx, x86, delete_bit); });
        break;
    }
    }
    const char* what = fx.differs(n, t, answers);
    if (what == nullptr) return;
    std::fprintf(stderr, "twins_frontend: 0x%X differs (%s): native %s %s eax %x calls %zu, translation %s %s eax %x calls %zu\n",
                 x86, what, n.refused ? "refused" : "ran", n.why.c_str(), n.eax, n.calls.size(),
                 t.refused ? "refused" : "ran", t.why.c_str(), t.eax, t.calls.size());
    for (std::size_t i = 0; i < n.calls.size() || i < t.calls.size(); ++i)
        std::fprintf(stderr, "  call %zu: native %x translation %x\n", i, i < n.calls.size() ? n.calls[i].address : 0,
                     i < t.calls.size() ? t.calls[i].address : 0);
    const std::size_t apart = fx.first_apart();
    if (apart < ScreenTwinFixture::kHeapBytes)
        std::fprintf(stderr, "  heap +%zu: native %02x translation %02x\n", apart, fx.native.heap[apart],
                     fx.translated.heap[apart]);
    __builtin_trap();
}

}  // namespace twins_frontend_screens
