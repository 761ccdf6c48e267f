#pragma once
// The station's end of the line: a pseudo-terminal in raw mode, reached by the
// programs through a symbolic link. The station keeps a slave descriptor of its
// own open, so the line does not hang up between the programs' connections.

#include "common/result.h"

#include <QString>
#include <cstdint>

namespace vstation {

class PtyLine {
public:
    PtyLine() = default;
    ~PtyLine();
    PtyLine(const PtyLine&) = delete;
    PtyLine& operator=(const PtyLine&) = delete;

    // Opens a new pseudo-terminal and points linkPath at its slave (an
    // existing link is replaced).
    Result<> open(const QString& linkPath);
    // Hangs up: the program holding the slave sees the line drop.
    void hangUp();
    // Removes the link and closes everything.
    void close();

    int masterFd() const { return master_; }
    QString slavePath() const { return slavePath_; }
    QString linkPath() const { return linkPath_; }
    bool isOpen() const { return master_ >= 0; }

private:
    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
    QString linkPath_;
};

}  // namespace vstation
