// The report controls: open a report workbook, take a typed numeric series,
// write the series below "Конец теста". Opening and writing run off the window
// thread (a .xls conversion takes seconds), the report controls disabled.

#include "tuner/report/report_session.h"
#include "tuner/windows/tuning_window.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <memory>
#include <utility>
#include <vector>

namespace tuner {

namespace {

// The window goes on drawing and answering while `work` runs on a thread of
// its own; the given controls are disabled meanwhile and then restored.
void runOffTheWindowThread(const std::function<void()>& work, std::initializer_list<QWidget*> controls) {
    std::vector<std::pair<QWidget*, bool>> states;
    for (QWidget* control : controls) {
        states.emplace_back(control, control->isEnabled());
        control->setEnabled(false);
    }
    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create(work));
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    thread->start();
    loop.exec();
    thread->wait();
    for (const auto& [control, enabled] : states) control->setEnabled(enabled);
}

}  // namespace

void TForm1::connectReportHandlers() {
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(BitBtn23, &QPushButton::clicked, this, [this] { BitBtn23Click(); });
    connect(BitBtn24, &QPushButton::clicked, this, [this] { BitBtn24Click(); });
    report_->setLongWorkRunner([this](const std::function<void()>& work) {
        runOffTheWindowThread(work, {SpeedButton1, BitBtn23, BitBtn24, Edit20});
    });
}

void TForm1::SpeedButton1Click() {
    if (!report_->chooseAndOpen()) return;
    BitBtn24->setEnabled(true);
    Edit20->setText(QString::fromUtf8(kReportOpenedText));
}

void TForm1::BitBtn23Click() {
    if (report_->takeSeries(Edit20->text(), block_)) showBlock();
}

void TForm1::BitBtn24Click() {
    if (report_->writeSeries(block_)) addMemoLine(report_->lastWriteNote());
}

}  // namespace tuner
