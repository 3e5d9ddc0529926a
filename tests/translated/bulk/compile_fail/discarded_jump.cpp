// Built by the tests with the translated sources' own options: a body that
// discards its jump token must not compile (DISCARD set), and the same body
// that returns it must (DISCARD unset), so the failure is the discarded
// token and nothing else.
#include "bridge/translation_kit.h"

namespace vlrx86::body {

struct Set {
    template <u32 A>
    static constexpr Routine routine = nullptr;
    template <u32 A>
    static constexpr int removes = -1;
};

inline kit::Tail to_the_next(kit::Ctx<Set>& k, u32 n) {
    if (n != 0) {
#ifdef DISCARD
        k.jump<0x403010>();
#else
        return k.jump<0x403010>();
#endif
    }
    return k.done(n);
}

void entry(Cpu& c) { kit::plain<Set, 0x403000, 0>(c, to_the_next); }

}  // namespace vlrx86::body
