#pragma once
// Takes the file URLs a program hands to the desktop (QDesktopServices), for
// the tests of what opens a document.

#include <QList>
#include <QObject>
#include <QUrl>

class DesktopUrls : public QObject {
    Q_OBJECT
public:
    DesktopUrls();
    ~DesktopUrls() override;
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url);
};
