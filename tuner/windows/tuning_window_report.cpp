// The report controls: open a report workbook, take a typed numeric series,
// write the series below "Конец теста".

#include "tuner/report/report_session.h"
#include "tuner/windows/tuning_window.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace tuner {

void TForm1::connectReportHandlers() {
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(BitBtn23, &QPushButton::clicked, this, [this] { BitBtn23Click(); });
    connect(BitBtn24, &QPushButton::clicked, this, [this] { BitBtn24Click(); });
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
    report_->writeSeries(block_);
}

}  // namespace tuner
