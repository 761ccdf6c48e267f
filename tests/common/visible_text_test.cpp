// Texts from files and stations printed on a terminal: control characters
// shown as their escapes, line breaks, tabs and every printable text kept.

#include "common/visible_text.h"

#include <gtest/gtest.h>

TEST(VisibleText, ControlCharactersAreShownOthersKept) {
    const struct {
        QString text;
        QString shown;
    } cases[] = {
        {QStringLiteral("Норм"), QStringLiteral("Норм")},
        {QStringLiteral("Норм\x1b[2K"), QStringLiteral("Норм\\x1b[2K")},
        {QStringLiteral("a\rb\bc\a"), QStringLiteral("a\\rb\\bc\\x07")},
        {QStringLiteral("two\nlines\tand a tab"), QStringLiteral("two\nlines\tand a tab")},
        {QString(QChar(0x7f)) + QChar(0x9b) + QStringLiteral("2J"), QStringLiteral("\\x7f\\u009b2J")},
        {QStringLiteral("150012,50 → 150000"), QStringLiteral("150012,50 → 150000")},
    };
    for (const auto& c : cases) EXPECT_EQ(visibleText(c.text).toStdString(), c.shown.toStdString());
}
