#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcessEnvironment>
#include <QStringList>

// One run of the pos-host program to its end.
struct HostRun {
    int exitCode = -1; // -1 when it did not end by itself
    QByteArray out;
    QByteArray err;

    QJsonObject json() const;
    QList<QByteArray> lines() const;
};

// The environment of the tests without any display.
QProcessEnvironment environmentWithoutDisplay();

HostRun runPosHost(const QStringList &arguments, const QByteArray &input = QByteArray(),
                   const QProcessEnvironment &environment = environmentWithoutDisplay());

// The arguments with the fake payment plugin named first.
QStringList withFake(QStringList arguments);
