#pragma once

#include "clickpass.h"
#include "fuzzclient.h"

#include "utils/formock.h"

#include <QSharedPointer>

// The processing object the host gets, talking through a client made from
// fuzzSettings.
struct FuzzProcessing {
    explicit FuzzProcessing(bool confirmationOn)
        : client(QSharedPointer<clickpass::Interface>::create(fuzzSettings(confirmationOn))) {
        processing.setClient(client);
    }

    QSharedPointer<clickpass::Interface> client;
    clickpass::ClickPass processing{utils::ForMock()};
};
