/*
 * Loads each catalog on its own, so that one missing leaves the other working; true means at least
 * one was installed.
 */
#include "common/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool installQtRussianTranslations(QCoreApplication& app) {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool any = false;
    for (const char* catalog : {"qtbase_ru", "qtserialport_ru"}) {
        // Owned by the application, since installTranslator does not take ownership.
        auto* translator = new QTranslator(&app);
        if (translator->load(QString::fromLatin1(catalog), folder) &&
            QCoreApplication::installTranslator(translator)) {
            any = true;
        } else {
            delete translator;
        }
    }
    return any;
}
