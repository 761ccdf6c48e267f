#include "cli/commands.h"

#include <cstdio>

int runWrite(const QStringList&) {
    std::fputs("not built yet\n", stderr);
    return 2;
}

int runRead(const QStringList&) {
    std::fputs("not built yet\n", stderr);
    return 2;
}
