/*
 * Shows a small window that creates the protocol document for the checked plan. openFromMenu
 * minimises the main window and shows this one; BitBtn2Click hides it and restores the main
 * window. In between, BitBtn1Click takes the view into the shared state, builds the document in
 * memory, saves it as a file and tries to open it. Failures go to a message, and the saved path
 * also stays readable in a note under the buttons.
 */
#include "programmer/windows/protocol_window.h"

#include "common/user_dialogs.h"
#include "common/widgets/qt_user_dialogs.h"
#include "programmer/windows/programmer_shell.h"
#include "programmer/plan/programmer_state.h"
#include "programmer/protocol/protocol_document.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

void styleButton(QPushButton* button) {
    QFont f = button->font();
    f.setBold(true);
    button->setFont(f);
    QPalette p = button->palette();
    p.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    button->setPalette(p);
}

}  // namespace

// The flags ask for a title bar without a close button, so the way out is BitBtn2Click, which also
// restores the main window. state, shell and dialogs are used by the slots and must outlive this
// window.
TFormProtokol::TFormProtokol(ProgrammerState& state, ProgrammerShell& shell, UserDialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      state_(state), shell_(shell), dialogs_(dialogs) {
    setObjectName(QStringLiteral("FormProtokol"));
    setWindowTitle(QStringLiteral("Создание протокола"));
    setFixedSize(337, 115);

    Label1 = new QLabel(QStringLiteral("Серийный номер протокола"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(16, 10, 305, 20);
    QFont lf = Label1->font();
    lf.setBold(true);
    Label1->setFont(lf);
    QPalette lp = Label1->palette();
    lp.setColor(QPalette::WindowText, Qt::red);
    Label1->setPalette(lp);

    Edit1 = new QLineEdit(QStringLiteral("Т17К-12345"), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(16, 34, 305, 24);

    BitBtn1 = new QPushButton(QStringLiteral("Создать"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(16, 72, 145, 32);
    styleButton(BitBtn1);

    BitBtn2 = new QPushButton(QStringLiteral("Выход"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(176, 72, 145, 32);
    styleButton(BitBtn2);

    // Stays hidden and without a place until showNote gives it text and a size.
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setWordWrap(true);
    Label2->hide();
    Label2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label2->setTextInteractionFlags(Qt::TextSelectableByMouse);

    connect(BitBtn1, &QPushButton::clicked, this, &TFormProtokol::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFormProtokol::BitBtn2Click);
}

void TFormProtokol::openFromMenu() {
    if (!state_.DataChecked) {
        dialogs_.showMessage(kProtocolMenuRefusal);
        return;
    }
    shell_.minimiseMain();
    // Centres the window on its screen. With a free area of 1920 by 1080 at 0,0 the centres are
    // 959,539 and 168,57, so the corner goes to 791,482.
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    show();
    raise();
    activateWindow();
}

void TFormProtokol::BitBtn1Click() {
    // Tested again at the click, because the state is shared with the main window.
    if (!state_.DataChecked) {
        dialogs_.showMessage(kProtocolCreateRefusal);
        return;
    }
    shell_.takeViewIntoState();
    // Built completely before any file is made, so a failure here leaves nothing on disk.
    const Result<QByteArray> docx = protocolDocx(protocolInputFromState(state_, Edit1->text()));
    if (!docx.ok()) {
        dialogs_.showMessage(QStringLiteral("Не удалось создать протокол: %1").arg(docx.error()));
        return;
    }
    // A folder set in documentsFolder_ takes precedence over the default one.
    const QString folder = documentsFolder_.isEmpty() ? defaultDocumentsFolder() : documentsFolder_;
    const Result<QString> saved = saveNewProtocolFile(folder, Edit1->text(), *docx);
    if (!saved.ok()) {
        dialogs_.showMessage(saved.error());
        return;
    }
    lastSavedPath_ = *saved;
    const QString where = QStringLiteral("Протокол сохранен: %1").arg(QDir::toNativeSeparators(*saved));
    showNote(where);
    // With no opener_ set this counts as a failure to open. The file is already saved by then, so
    // the text below reports both facts.
    const Result<> opened = opener_ ? opener_(*saved) : Result<>(Failure{QStringLiteral("нет программы")});
    if (!opened) {
        const QString text = QStringLiteral("%1\nОткрыть его не удалось: %2.").arg(where, opened.error());
        showNote(text);
        dialogs_.showMessage(text);
    }
}

void TFormProtokol::showNote(const QString& text) {
    constexpr int kTop = 112;
    Label2->setText(wrappableText(text));
    // Asked after the text is set, since the height depends on how the text wraps at kNoteWidth.
    const int height = Label2->heightForWidth(kNoteWidth);
    Label2->setGeometry(16, kTop, kNoteWidth, height);
    Label2->show();
    // The window grows to hold the note, however long the path.
    setFixedSize(width(), kTop + height + 10);
}

void TFormProtokol::BitBtn2Click() {
    hide();
    shell_.restoreMain();
}
