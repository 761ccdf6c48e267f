#pragma once
// The channel programmer's windows as a technician drives them, for the
// editor tests: a configuration folder of its own, recording dialogs, the
// main window shown and active.

#include "support/recording_dialogs.h"
#include "support/test_env.h"

#include "programmer/plan/plan_file.h"
#include "programmer/windows/main_windows.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>
#include <memory>

namespace plan_window {

struct PlanWindow {
    QApplication& app = testApplication();
    ScopedConfigFolder config;
    RecordingDialogs dialogs;
    std::unique_ptr<ProgramWindows> windows = std::make_unique<ProgramWindows>(dialogs);
    TFormMain& form = windows->formMain;

    PlanWindow() {
        form.show();
        QApplication::setActiveWindow(&form);
        (void)QTest::qWaitForWindowActive(&form);
    }
    QAction* item(const char* name) { return form.findChild<QAction*>(QString::fromLatin1(name)); }
    // "Создать шаблон", the count, "Ok".
    void ok(int count) {
        item("N2")->trigger();
        form.Edit1->setText(QString::number(count));
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    }
    QTableWidget* grid() { return form.StringGrid1; }
    QString cell(int row, int column) {
        const QTableWidgetItem* it = grid()->item(row - 1, column);
        return it ? it->text() : QString();
    }
    QPoint centreOf(int row, int column) {
        return grid()->visualRect(grid()->model()->index(row - 1, column)).center();
    }
    void click(int row, int column) {
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, centreOf(row, column));
    }
    QComboBox* picker(int n) { return form.findChild<QComboBox*>(QStringLiteral("ComboBox%1").arg(n)); }
    QWidget* focus() { return QApplication::focusWidget(); }
    // A path in the test's own folder.
    QString path(const char* name) { return config.root() + QLatin1Char('/') + QString::fromUtf8(name); }
    // "Запись в файл" to the path; the file's bytes.
    QByteArray save(const QString& to) {
        dialogs.fileAnswers.push_back(to);
        form.N3Click();
        QFile file(to);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The plan file's bytes for the plan shown, without saving it.
    QByteArray planBytes() {
        form.takeViewIntoState();
        const ProgrammerState& s = form.state();
        return planDocument(s.table, s.generalSettings, s.BandCode, s.ModuleType)
            .toBytes()
            .value_or(QByteArray());
    }
    bool modified() { return form.windowTitle().endsWith(QLatin1Char('*')); }
    // The column texts of rows first..last.
    QStringList columnTexts(int column, int first, int last) {
        QStringList texts;
        for (int row = first; row <= last; ++row) texts << cell(row, column);
        return texts;
    }
};

}  // namespace plan_window
