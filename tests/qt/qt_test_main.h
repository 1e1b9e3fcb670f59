#pragma once

// main() for the window tests: the offscreen platform unless the caller
// picked another, so the tests run without a display.

#include <QApplication>
#include <QTest>

#define DROMLET_QT_TEST_MAIN(TestClass)                                          \
    int main(int argc, char** argv)                                               \
    {                                                                             \
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))                        \
            qputenv("QT_QPA_PLATFORM", "offscreen");                              \
        QApplication application(argc, argv);                                     \
        QApplication::setApplicationName(QStringLiteral("Dromlet"));              \
        TestClass test;                                                           \
        return QTest::qExec(&test, argc, argv);                                   \
    }
