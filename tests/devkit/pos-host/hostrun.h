#pragma once

#include "poshostrun.h"

#include <QByteArray>
#include <QStringList>

using e2e::PosHostRun;

// pos-host run with these arguments; a run that does not start, crashes or
// runs past its time fails the test.
PosHostRun runToEnd(const QStringList &arguments, const QByteArray &input = QByteArray());

// The arguments with the fake payment plugin named first.
QStringList withFake(QStringList arguments);
