#pragma once
// The user guide (docs/guide.md made HTML): F1 in a program's windows opens
// it in the desktop's browser.

#include <QString>

class QWidget;
class UserDialogs;

// The guide installed beside the manual pages (../share/doc/sorvel-t17k/ from
// the program), else the one this build made; empty when there is none.
QString userGuidePath();

// F1 anywhere in the program opens the guide; a missing guide or a desktop
// that cannot show it is told through dialogs.
void installUserGuideKey(QWidget* window, UserDialogs& dialogs);
