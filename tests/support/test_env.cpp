/*
 * Creates the one application object on first use and redirects the configuration folders through
 * environment variables.
 */
#include "test_env.h"

#include "common/config_folder.h"

#include <cstdlib>

#ifdef T17K_TEST_WIDGETS
using TestApplication = QApplication;
#else
using TestApplication = QCoreApplication;
#endif

TestApplication& testApplication() {
    // Static because Qt keeps referring to argc and argv for as long as the application object
    // lives.
    static int argc = 1;
    static char name[] = "t17k-test";
    static char* argv[] = {name, nullptr};
    static TestApplication* app = [] {
        // Must be set before the application is constructed; a platform chosen outside is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return new TestApplication(argc, argv);
    }();
    return *app;
}

// qgetenv gives an empty value both for an unset and for an empty variable, so hadPrevious_ tells
// the destructor which to restore.
ScopedConfigFolder::ScopedConfigFolder()
    : previous_(qgetenv("XDG_CONFIG_HOME")), hadPrevious_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
    qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (dir_.path() + QStringLiteral("/data")).toLocal8Bit());
}

ScopedConfigFolder::~ScopedConfigFolder() {
    if (hadPrevious_)
        qputenv("XDG_CONFIG_HOME", previous_);
    else
        qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
}

QString ScopedConfigFolder::file(const QString& name) const {
    return configFilePath(name);
}
