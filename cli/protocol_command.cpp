#include "cli/commands.h"

#include <cstdio>

int runProtocol(const QStringList&) {
    std::fputs("not built yet\n", stderr);
    return 2;
}
