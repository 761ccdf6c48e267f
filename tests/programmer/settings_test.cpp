/*
 * Pins the text form of the general settings: the bare template, the layout that adds a serial
 * number, and the lookup of a key in such lines. The layout is built from the template's own
 * values, so the two can be compared line for line.
 */
#include "programmer/plan/general_settings.h"

#include <gtest/gtest.h>

namespace {

TEST(Settings, TemplateAndLayout) {
    const QStringList t = settingsTemplate();
    ASSERT_EQ(t.size(), 26);
    EXPECT_EQ(t.first(), QStringLiteral("[Общие установки]"));
    EXPECT_EQ(t[9], QStringLiteral("Тон8=1989"));
    EXPECT_EQ(t.last(), QStringLiteral("СК=1"));
    EXPECT_FALSE(t.join('\n').contains(QStringLiteral("Серийный номер")));

    // The layout is the template's order with the serial number after the header.
    QStringList values;
    // Takes what follows the first "=", so "Тон8=1989" gives "1989"; 25 values and the serial
    // number make the 26 that fill a layout of 27 lines.
    for (const QString& line : t.mid(1)) values << line.section('=', 1);
    values.prepend(QStringLiteral("0A0B0C"));
    const QStringList layout = settingsLayout(values);
    ASSERT_EQ(layout.size(), 27);
    EXPECT_EQ(layout[1], QStringLiteral("Серийный номер=0A0B0C"));
    EXPECT_EQ(layout.mid(2), t.mid(1));
    EXPECT_EQ(layoutKeys().size(), kLayoutKeyCount);
}

TEST(Settings, ReadAsAnIniSection) {
    const IniDocument doc = settingsDocument({
        QStringLiteral("громкость=3"),  // before the header: ignored
        QStringLiteral("[Общие установки]"),
        QStringLiteral("  ГРОМКОСТЬ = 12 "),
        QStringLiteral("Громкость=5"),  // the first one wins
        QStringLiteral("[Другое]"),
        QStringLiteral("СК=9"),
    });
    const QString section = QString::fromUtf8(kGeneralSection);
    EXPECT_EQ(doc.readString(section, QStringLiteral("Громкость"), QString()), QStringLiteral("12"));
    // "СК" stands only under another header, so the default comes back.
    EXPECT_EQ(doc.readString(section, QStringLiteral("СК"), QStringLiteral("none")), QStringLiteral("none"));
}

}  // namespace
