#include "common/widgets/user_guide.h"

#include "common/user_dialogs.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QShortcut>
#include <QUrl>
#include <QWidget>

QString userGuidePath() {
    const QString candidates[] = {
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/doc/sorvel-t17k/guide.html"),
        QStringLiteral(T17K_BUILD_GUIDE_PATH),
    };
    for (const QString& path : candidates)
        if (QFileInfo(path).isFile()) return QFileInfo(path).canonicalFilePath();
    return {};
}

void installUserGuideKey(QWidget* window, UserDialogs& dialogs) {
    auto* key = new QShortcut(QKeySequence(Qt::Key_F1), window);
    key->setContext(Qt::ApplicationShortcut);
    QObject::connect(key, &QShortcut::activated, window, [&dialogs] {
        const QString path = userGuidePath();
        if (path.isEmpty()) {
            dialogs.showMessage(
                QStringLiteral("Руководство пользователя не найдено. Оно ставится с пакетом "
                               "sorvel-t17k в /usr/share/doc/sorvel-t17k/guide.html."));
            return;
        }
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
            dialogs.showMessage(QStringLiteral("Не удалось открыть руководство пользователя. Откройте его в "
                                               "браузере: %1")
                                    .arg(path));
    });
}
