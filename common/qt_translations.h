#pragma once
// Qt's own texts (standard buttons, file dialogs, context menus, the command
// line parser's errors) in Russian, whatever the system's language: the
// programs speak Russian only. The catalogs come from Debian's
// qt6-translations-l10n.

class QCoreApplication;

// Installs the catalogs into the application; false when they are missing
// (Qt then keeps its English texts).
bool installQtRussianTranslations(QCoreApplication& app);
