/*
 * Builds the general settings text as lists of lines: a fixed default set, and a layout filled
 * with values from the caller. Both settingsLayout overloads end in the same loop, which pairs
 * layoutKeys with the values by index, so the values must come in key order. The finished lines
 * can then go to settingsDocument for lookup by key.
 */
#include "programmer/plan/general_settings.h"

QStringList settingsTemplate() {
    return {
        QStringLiteral("[Общие установки]"),
        QStringLiteral("Id_номер=0001"),
        QStringLiteral("Тон1=700"),
        QStringLiteral("Тон2=750"),
        QStringLiteral("Тон3=1000"),
        QStringLiteral("Тон4=1200"),
        QStringLiteral("Тон5=1400"),
        QStringLiteral("Тон6=1550"),
        QStringLiteral("Тон7=1700"),
        QStringLiteral("Тон8=1989"),
        QStringLiteral("Тон9=2100"),
        QStringLiteral("Тон10=2400"),
        QStringLiteral("P_1=5"),
        QStringLiteral("P_2=10"),
        QStringLiteral("P_3=25"),
        QStringLiteral("P_4=40"),
        QStringLiteral("Яркость диодов=1"),
        QStringLiteral("Громкость=8"),
        QStringLiteral("МинГромкость=0"),
        QStringLiteral("Пик_кнопок=+"),
        QStringLiteral("ФВ=00"),
        QStringLiteral("Код_DCS=+"),
        QStringLiteral("Ф_Скан=+"),
        QStringLiteral("Ф_V=+"),
        QStringLiteral("ВУ=-"),
        QStringLiteral("СК=1"),
    };
}

const QStringList& layoutKeys() {
    // Built once, on the first call, then shared by reference. The count must stay equal to
    // kLayoutKeyCount, since settingsLayout indexes the list up to that bound: 2 + 10 + 4 + 10 =
    // 26.
    static const QStringList keys = [] {
        QStringList k{QStringLiteral("Серийный номер"), QStringLiteral("Id_номер")};
        for (int n = 1; n <= 10; ++n) k << QStringLiteral("Тон%1").arg(n);
        for (int n = 1; n <= 4; ++n) k << QStringLiteral("P_%1").arg(n);
        k << QStringLiteral("Яркость диодов") << QStringLiteral("Громкость") << QStringLiteral("МинГромкость")
          << QStringLiteral("Пик_кнопок") << QStringLiteral("ФВ") << QStringLiteral("Код_DCS")
          << QStringLiteral("Ф_Скан") << QStringLiteral("Ф_V") << QStringLiteral("ВУ")
          << QStringLiteral("СК");
        return k;
    }();
    return keys;
}

QStringList settingsLayout(const QStringList& values) {
    // The views only borrow the caller's strings and are used up before this call returns. A short
    // list leaves the rest as empty views, giving lines such as "СК="; values past the 26th are
    // ignored.
    std::array<QStringView, kLayoutKeyCount> views{};
    for (int i = 0; i < kLayoutKeyCount && i < values.size(); ++i) views[static_cast<std::size_t>(i)] = values[i];
    return settingsLayout(views);
}

QStringList settingsLayout(const std::array<QStringView, kLayoutKeyCount>& values) {
    QStringList lines{QLatin1Char('[') + QString::fromUtf8(kGeneralSection) + QLatin1Char(']')};
    lines.reserve(kLayoutKeyCount + 1);
    const QStringList& keys = layoutKeys();
    for (int i = 0; i < kLayoutKeyCount; ++i) {
        const QStringView value = values[static_cast<std::size_t>(i)];
        QString line;
        line.reserve(keys[i].size() + 1 + value.size());
        line += keys[i];
        line += QLatin1Char('=');
        line += value;
        lines << line;
    }
    return lines;
}

IniDocument settingsDocument(const QStringList& lines) {
    return IniDocument::fromLines(lines);
}
