/*
 * Builds the work area from fixed positions and stretches it with the window. Panel1 is made
 * first, because the settings panel, the text and the grid are its children. The panel, Memo1 and
 * the grid start hidden and are shown once a plan has been loaded or imported. On a resize the
 * panel and grid take up the new space, and the boxes and open picker follow the cells.
 */
#include "programmer/windows/main_window.h"
#include "programmer/windows/main_window_style.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

void TFormMain::buildLayout() {
    setFont(windowFont());
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    // The window takes ownership of the client widget, and resizeEvent reads its size through
    // centralWidget().
    setCentralWidget(client);

    Panel1 = makePanel(client, "Panel1", {0, 0, 797, 396});
    buildPanel2();

    Memo1 = new QPlainTextEdit(Panel1);
    placeComponent(Memo1, "Memo1", {251, 6, 280, 145});
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Base, kMemoColour);
    memoPalette.setColor(QPalette::Text, kNavy);
    Memo1->setPalette(memoPalette);
    Memo1->hide();

    buildRepeaterPanel();
    buildGrid();
    buildPickers();
    Panel1->hide();
}

void TFormMain::buildPanel2() {
    Panel2 = makePanel(Panel1, "Panel2", {4, 26, 241, 99});
    Label1 = makeLabel(Panel2, "Label1", QStringLiteral("Кол-во каналов"), {59, 9, 94, 13});
    // The three fields start with usable values, so Ok can be pressed without typing: 10 channels
    // from 140000 kHz with 1000 in the offset.
    Edit1 = new QLineEdit(QStringLiteral("10"), Panel2);
    placeComponent(Edit1, "Edit1", {4, 5, 47, 21});
    Label2 = makeLabel(Panel2, "Label2", QStringLiteral("Начальная частота, кГц"), {78, 41, 144, 13});
    Edit2 = new QLineEdit(QStringLiteral("140000"), Panel2);
    placeComponent(Edit2, "Edit2", {4, 36, 64, 21});
    Label3 = makeLabel(Panel2, "Label3", QStringLiteral("Смещение, кГц"), {78, 71, 92, 13});
    Edit3 = new QLineEdit(QStringLiteral("1000"), Panel2);
    placeComponent(Edit3, "Edit3", {3, 66, 64, 21});
    for (QLineEdit* edit : {Edit1, Edit2, Edit3}) setTextColour(edit, kNavy, false);

    BitBtn1 = new QPushButton(QStringLiteral("Ok"), Panel2);
    placeComponent(BitBtn1, "BitBtn1", {184, 64, 52, 25});
    BitBtn1->setIcon(QIcon::fromTheme(QStringLiteral("emblem-default")));
    BitBtn1->setCursor(Qt::PointingHandCursor);
    setTextColour(BitBtn1, kNavy, true);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormMain::BitBtn1Click);
}

void TFormMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // A resize can arrive before the layout is built, when there is nothing to place yet.
    if (!Panel1 || !StringGrid1) return;
    // The work area fills the client area; the grid takes what the window
    // gained, the rest keeps its place.
    const QSize client = centralWidget()->size();
    Panel1->resize(client.width(), client.height() - 1);
    // The margins repeat the designed positions: a client of 797 by 397 gives the panel 797 by 396
    // and the grid 787 by 235, as built. If the grid's designed place changes, 10 and 162 must
    // change with it.
    StringGrid1->resize(client.width() - 10, client.height() - 162);
    // Done after the grid has its new size, since both calls work from the cells' places in it.
    alignAllBoxes();
    keepPickerOverItsCell();
}
