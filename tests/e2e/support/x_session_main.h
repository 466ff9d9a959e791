#pragma once
// The main of a test of widgets shown on a real X server: a private session (Xvfb and a window manager)
// for as long as the test runs, and the application on it.

#include "tests/e2e/support/x_session.h"

#include <QApplication>
#include <QTest>

namespace vx::test {

template <typename Test>
int runOnPrivateXServer(int argc, char** argv) {
    XSession session;
    if (!session.ok()) {
        qCritical("%s", qPrintable(session.error()));
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace vx::test
