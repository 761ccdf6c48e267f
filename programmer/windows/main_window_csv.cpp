// "Импорт CSV…" and "Экспорт CSV…": the channel table to and from a
// spreadsheet or CHIRP; the dialog's filter chooses the form.

#include "programmer/windows/main_window.h"

#include "common/atomic_file.h"
#include "common/user_dialogs.h"
#include "programmer/plan/chirp_csv.h"
#include "programmer/plan/csv_text.h"
#include "programmer/plan/plan_csv.h"
#include "programmer/windows/recent_plans.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QPlainTextEdit>
#include <QTableWidget>

namespace {

const QString kTableFilter = QStringLiteral("Таблица (*.csv)");
const QString kChirpFilter = QStringLiteral("CHIRP (*.csv)");

// The request carries only the pointer, so the string behind it must live until the dialog has
// returned; both callers keep it as a local. They compare it with kChirpFilter, so the filter
// offered and the one compared have to stay the same text.
FileDialogRequest csvRequest(QString* chosen) {
    FileDialogRequest request;
    request.folder = lastPlanFolder();
    request.filter = kTableFilter + QStringLiteral(";;") + kChirpFilter;
    request.defaultSuffix = QStringLiteral("csv");
    request.chosenFilter = chosen;
    return request;
}

// A list for a message box: the first lines, then how many more.
QString listed(const QStringList& lines) {
    constexpr int kShown = 25;
    QStringList shown = lines.mid(0, kShown);
    // With 30 lines the list shows 25 and then "и ещё 5"; with exactly 25 there is no tail.
    if (lines.size() > kShown) shown << QStringLiteral("… и ещё %1").arg(lines.size() - kShown);
    return shown.join(QLatin1Char('\n'));
}

}  // namespace

void TFormMain::importCsvClick() {
    QString filter;
    FileDialogRequest request = csvRequest(&filter);
    request.title = QStringLiteral("Импорт таблицы каналов из CSV");
    // Asked before the file dialog, so a refusal ends the import without a file being chosen.
    if (!mayReplacePlan()) return;
    const std::optional<QString> path = dialogs_.chooseOpenFile(request);
    if (!path) return;
    (void)rememberFolder(QFileInfo(*path).absolutePath());
    const Result<QByteArray> read = readCsvFile(*path);
    if (!read) {
        dialogs_.showMessage(read.error());
        return;
    }
    const QByteArray& bytes = *read;
    // The CHIRP conversion reads the general settings from state_, so the view has to be taken in
    // before it.
    takeViewIntoState();
    // Only the CHIRP filter selects the CHIRP reader; another value, including a filter left
    // empty, means the plan's own table form.
    const Result<CsvImport> imported = filter == kChirpFilter
                                           ? chirpTableFromCsv(bytes, state_.profile, state_.generalSettings)
                                           : planTableFromCsv(bytes);
    if (!imported) {
        dialogs_.showMessage(QStringLiteral("Файл \"%1\": %2").arg(*path, imported.error()));
        return;
    }
    const CsvImport& result = imported.value();
    // A file can be read without error and still give no rows; the notes then tell the user why,
    // and the present table stays.
    if (result.table.rows.empty()) {
        dialogs_.showMessage(QStringLiteral("В файле \"%1\" нет ни одного канала, который можно взять.\n%2")
                                 .arg(*path, listed(result.notes)));
        return;
    }
    // Without notes the table is replaced with no further question. Up to this point the table in
    // state_ is untouched, so answering no costs nothing.
    if (!result.notes.isEmpty() &&
        !dialogs_.askYesNo(
            QStringLiteral("Не всё из файла подошло станции:\n%1\n\nЗаменить таблицу каналов (%2)?")
                .arg(listed(result.notes), QString::number(result.table.rows.size()))))
        return;
    state_.table = result.table;
    // An earlier check was made on the old rows and does not cover the imported ones.
    state_.DataChecked = false;
    // These three are built hidden, and an import may be the first thing that gives them something
    // to show.
    Panel1->show();
    Memo1->show();
    StringGrid1->show();
    showTableFromState();
    // Recorded last, when state and view both hold the new table.
    recordPlanChange(QStringLiteral("импорт CSV"));
}

void TFormMain::exportCsvClick() {
    QString filter;
    FileDialogRequest request = csvRequest(&filter);
    request.title = QStringLiteral("Экспорт таблицы каналов в CSV");
    request.proposedName = QStringLiteral("T17K_10.csv");
    request.confirmOverwrite = true;
    const std::optional<QString> path = dialogs_.chooseSaveFile(request);
    if (!path) return;
    (void)rememberFolder(QFileInfo(*path).absolutePath());
    takeViewIntoState();
    QStringList notes;
    // Only the CHIRP form is given the notes list, so after the plan's own form it stays empty and
    // no message follows.
    const QByteArray bytes = filter == kChirpFilter
                                 ? chirpCsvBytes(state_.table, state_.generalSettings, &notes)
                                 : planCsvBytes(state_.table);
    // A failed save must return here, since the message below begins by saying that the file was
    // written.
    if (const Result<> saved = saveFileAtomically(*path, bytes); !saved) {
        dialogs_.showMessage(saved.error());
        return;
    }
    if (!notes.isEmpty())
        dialogs_.showMessage(QStringLiteral("Файл записан; CHIRP не может принять всего:\n") + listed(notes));
}
