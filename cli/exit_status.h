#pragma once
// The exit statuses of every t17k command: one table, printed by each
// command's --help and written out in t17k(1).

#include <QString>

enum ExitStatus : int {
    kExitDone = 0,
    kExitRefused = 1,
    kExitUsageOrFile = 2,
    kExitVerifyDiffers = 3,
    kExitSigint = 130,
    kExitSigterm = 143,
};

struct ExitStatusRow {
    int status;
    const char* meaning;
};

inline constexpr ExitStatusRow kExitStatuses[] = {
    {kExitDone, "done: the plan is correct, the plans are equal, every station written and verified"},
    {kExitRefused,
     "refused: the check refused the plan, the plans differ, rows were skipped, a station failed or "
     "stopped answering, the report has no series, the doctor found something in the way"},
    {kExitUsageOrFile, "usage, file or port error"},
    {kExitVerifyDiffers, "written, but the station holds something else than was written"},
    {kExitSigint, "stopped by Ctrl+C (SIGINT)"},
    {kExitSigterm, "stopped by SIGTERM"},
};

// "Exit status:" and one line a row, as --help shows it.
QString exitStatusTable();
