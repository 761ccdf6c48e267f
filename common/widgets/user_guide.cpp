/*
 * Finds the installed guide beside the program and binds F1 to opening it. The path is looked up
 * at each key press, and both a missing guide and a failed launch end in a message.
 */
#include "common/widgets/user_guide.h"

#include "common/document_launcher.h"
#include "common/user_dialogs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QShortcut>
#include <QWidget>

QString userGuidePath() {
    // Relative to the program only: a path fixed at build time could name a
    // folder that any user of the machine can create.
    const QFileInfo guide(QCoreApplication::applicationDirPath() +
                          QStringLiteral("/../share/sorvel-t17k/guide/guide.html"));
    return guide.isFile() ? guide.canonicalFilePath() : QString();
}

void installUserGuideKey(QWidget* window, UserDialogs& dialogs) {
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), window);
    // The key works in all the program's windows, so install it once: a second such shortcut would
    // make F1 ambiguous and activated would not fire.
    key->setContext(Qt::ApplicationShortcut);
    // dialogs is captured by reference and must outlive window, whose destruction ends the
    // connection.
    QObject::connect(key, &QShortcut::activated, window, [window, &dialogs] {
        const QString path = userGuidePath();
        if (path.isEmpty()) {
            dialogs.showMessage(
                QStringLiteral("Руководство пользователя не найдено. Оно ставится с пакетом "
                               "sorvel-t17k в /usr/share/sorvel-t17k/guide/guide.html."));
            return;
        }
        startWithLauncher(path, window, [&dialogs, path](const QString& why) {
            dialogs.showMessage(
                QStringLiteral("Не удалось открыть руководство пользователя: %1.\nОткройте его в "
                               "браузере: %2")
                    .arg(why, path));
        });
    });
}
