#pragma once
// The "[Общие установки]" text: its template, the layout written by a read
// or a plan load, and its reading as an INI section.

#include "common/ini_document.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <array>

inline constexpr const char* kGeneralSection = "Общие установки";
inline constexpr int kLayoutKeyCount = 26;

// The 26 lines "Ok" writes.
QStringList settingsTemplate();
// The 26 keys of the 27-line layout, in order: "Серийный номер", "Id_номер",
// "Тон1".."Тон10", "P_1".."P_4", "Яркость диодов", "Громкость", "МинГромкость",
// "Пик_кнопок", "ФВ", "Код_DCS", "Ф_Скан", "Ф_V", "ВУ", "СК".
const QStringList& layoutKeys();
// Header plus key=value for each of the 26 keys (values in layoutKeys order).
QStringList settingsLayout(const QStringList& values);
// The same from views of the values (a plan load takes them from its file).
QStringList settingsLayout(const std::array<QStringView, kLayoutKeyCount>& values);
// The text as an INI document; keys found without regard to case, blanks ignored.
IniDocument settingsDocument(const QStringList& lines);
