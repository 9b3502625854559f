/*
 * Runs pos-host for the tests, records a failure when the run did not finish, and puts the fake
 * plugin ahead of other arguments.
 */
#include "hostrun.h"

#include <gtest/gtest.h>

PosHostRun runToEnd(const QStringList &arguments, const QByteArray &input) {
    const PosHostRun run = e2e::runPosHost(arguments, input);
    EXPECT_TRUE(run.finished) << "pos-host did not run to its end: "
                              << arguments.join(' ').toStdString();
    return run;
}

QStringList withFake(QStringList arguments) {
    return QStringList{"--plugin", POSHOST_FAKE_PLUGIN} + arguments;
}
