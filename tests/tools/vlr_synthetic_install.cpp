// vlr_synthetic_install DATA HOME: writes the end-to-end tests' synthetic
// installation into DATA and its image cache into HOME, so that a run of
// the tests can be repeated by hand with
//   SDL_VIDEODRIVER=dummy VeloraMac --data=DATA --home=HOME
#include "support/synthetic_game.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DATA HOME\n", argc > 0 ? argv[0] : "vlr_synthetic_install");
        return 2;
    }
    try {
        velora::test_support::write_synthetic_game(argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vlr_synthetic_install: %s\n", e.what());
        return 1;
    }
    std::printf("installation: %s\nimage cache: %s/VLRPCGTDW.cache\n", argv[1], argv[2]);
    return 0;
}
