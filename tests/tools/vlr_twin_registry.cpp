// Prints the twin registry (tests/support/twin_registry.h), one
// `family 0xADDR` line a pair, family by family in the registry's order and
// each family in address order, for scripts/twins.sh.
#include <cstdio>
#include <string>

#include "tests/support/twin_registry.h"

int main() {
    namespace tw = velora::test::twins;
    for (const tw::Family f : tw::kFamilies)
        for (const tw::Pair& p : tw::kPairs)
            if (p.family == f)
                std::printf("%s 0x%06X\n", std::string(tw::family_name(f)).c_str(), static_cast<unsigned>(p.address));
    return 0;
}
