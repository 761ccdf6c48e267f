/*
 * Registers itself as the handler of file URLs for its lifetime and collects them.
 */
#include "desktop_urls.h"

#include <QDesktopServices>

DesktopUrls::DesktopUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
DesktopUrls::~DesktopUrls() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
void DesktopUrls::open(const QUrl& url) { urls << url; }
