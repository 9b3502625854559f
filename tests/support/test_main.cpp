#include <QtGlobal>
#ifdef CLICKPASS_TEST_WIDGETS
#include <QApplication>
#else
#include <QCoreApplication>
#endif

#include <gtest/gtest.h>

// QProcess wants an application object in the test process, and the dialog
// tests a widget one; no display is used.
int main(int argc, char **argv) {
#ifdef CLICKPASS_TEST_WIDGETS
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
#else
    QCoreApplication application(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
