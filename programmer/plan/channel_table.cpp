/*
 * Supplies the header texts in the order of Column, so that col() indexes them directly.
 */
#include "programmer/plan/channel_table.h"

std::array<QString, kColumnCount> standardHeaders() {
    return {QStringLiteral("№ кан."), QStringLiteral(" Rx, кГц"), QStringLiteral(" Tx, кГц"),
            QStringLiteral("CTC_Rx"), QStringLiteral("CTC_Tx"),   QStringLiteral("DCS_Rx"),
            QStringLiteral("DCS_Tx"), QStringLiteral("Тон_Rx"),   QStringLiteral("Тон_Tx"),
            QStringLiteral("  ШП"),   QStringLiteral("P_max"),    QStringLiteral("P_min"),
            QStringLiteral("Скан."),  QStringLiteral("  SW"),     QStringLiteral("Id_Тон"),
            QStringLiteral("Tx_Off"), QStringLiteral("Время"),    QStringLiteral("Акт")};
}

std::array<QString, kColumnCount> planFileHeaders() {
    // Starting from the standard set keeps the other 17 headers the same in both variants; only
    // the Tx header is replaced.
    auto headers = standardHeaders();
    headers[col(Column::Tx)] = QStringLiteral(" Tx, кГЦ");
    return headers;
}
