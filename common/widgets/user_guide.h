#pragma once
// The user guide (docs/guide.md made HTML): F1 in a program's windows opens
// it in the desktop's browser.

#include <QString>

class QWidget;
class UserDialogs;

// The guide in ../share/sorvel-t17k/guide/ from the program: where the
// package installs it, and where a build tree makes it. Empty when there is
// none.
QString userGuidePath();

// F1 anywhere in the program opens the guide through the desktop's launcher;
// a missing guide, or a launcher that cannot show it, is told through dialogs
// with the guide's path.
void installUserGuideKey(QWidget* window, UserDialogs& dialogs);
