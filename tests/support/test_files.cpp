/*
 * Reads files back for checking, the .docx through an outside Python script that prints JSON.
 */
#include "test_files.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QProcess>

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The expectations record a failure without ending the test, so the caller goes on and gets an
// empty object when the output is not valid JSON.
QJsonObject readDocx(const QString& path) {
    QProcess p;
    p.start(kDocxPython, {QStringLiteral(T17K_TESTS_DIR "/programmer/protocol_read_docx.py"), path});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput(), &err);
    EXPECT_EQ(err.error, QJsonParseError::NoError) << err.errorString().toStdString();
    return doc.object();
}
