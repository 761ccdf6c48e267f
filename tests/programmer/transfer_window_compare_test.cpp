// "Сравнить со станцией" in the transfer window against the virtual station:
// the memo lists the differences and the plan stays byte for byte.

#include "programmer/transfer_plans.h"
#include "programmer/transfer_shell_double.h"
#include "support/recording_dialogs.h"
#include "support/station_fixture.h"
#include "support/test_env.h"

#include "programmer/plan/plan_file.h"
#include "programmer/windows/transfer_window.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace transfer_test;

namespace {

// The plan as the bytes of its file, so one comparison covers the table, the settings and both
// codes.
QByteArray planBytes(const ProgrammerState& s) {
    return planDocument(s.table, s.generalSettings, s.BandCode, s.ModuleType).toBytes().value_or("?");
}

}  // namespace

TEST(TransferWindowCompare, ListsTheDifferencesAndChangesNothing) {
    testApplication();
    ScopedConfigFolder config;
    StationFixture station;
    ASSERT_TRUE(station.ok()) << station.error().toStdString();
    // Built from the same arguments as the plan below, so the first comparison must find no
    // difference.
    station->setMemory(stationOf(8, kProfile400to486, 2));
    station.mapToPort(2);
    ProgrammerState state = checkedPlan(8, kProfile400to486, 2);
    // Matches mapToPort(2) above, which leads the window to the virtual station.
    state.PortNumber = 2;
    TransferShellDouble shell;
    RecordingDialogs dialogs;
    // The form works on state itself, which is why the edit further down reaches it without a
    // reload.
    TForm1 form(state, shell, dialogs);
    form.show();
    // Clicks and waits up to 60 s for the exchange to end, then handles pending events before the
    // memo is read; false means it timed out.
    const auto compare = [&] {
        QTest::mouseClick(form.CompareButton, Qt::LeftButton);
        const bool idle = QTest::qWaitFor([&] { return !form.busy(); }, 60000);
        QCoreApplication::processEvents();
        return idle;
    };

    const QByteArray before = planBytes(state);
    ASSERT_TRUE(compare());
    EXPECT_TRUE(form.Memo1->toPlainText().endsWith("План и станция совпадают."))
        << form.Memo1->toPlainText().toStdString();
    EXPECT_EQ(planBytes(state), before);
    EXPECT_TRUE(state.DataChecked);
    EXPECT_EQ(shell.calls, QStringList{"take"});  // nothing shown anew
    EXPECT_EQ(form.StaticText1->text(), "- -");

    // Row 2 is channel 3, where the station holds 15; the memo puts the plan first, hence 7 → 15.
    state.table.rows[2][Column::Time] = QStringLiteral("7");
    const QByteArray edited = planBytes(state);
    ASSERT_TRUE(compare());
    const QString memo = form.Memo1->toPlainText();
    EXPECT_TRUE(memo.contains("Отличия плана от станции (план → станция): 1\nканал 3, Время: 7 → 15"))
        << memo.toStdString();
    EXPECT_EQ(planBytes(state), edited);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(form.CompareButton->isEnabled());

    // The picture is kept for viewing; the test does not check it.
    const QString keep = QStringLiteral(T17K_BINARY_DIR "/test-tmp");
    QDir().mkpath(keep);
    form.grab().save(keep + "/transfer-compare.png");
}
