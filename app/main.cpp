#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    std::puts("VeloraMac r001");
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) break;
    }
    std::puts("usage: VeloraMac [--data=<installation folder>] [--home=<home folder>]");
    return 0;
}
