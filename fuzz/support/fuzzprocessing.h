#pragma once

#include "clickpass.h"
#include "fuzzclient.h"

#include "utils/formock.h"

#include <QSharedPointer>

// The processing object the host gets, talking through a FuzzClient.
struct FuzzProcessing {
    explicit FuzzProcessing(bool confirmationOn)
        : client(QSharedPointer<FuzzClient>::create(confirmationOn)) {
        processing.setClient(client);
    }

    QSharedPointer<FuzzClient> client;
    clickpass::ClickPass processing{utils::ForMock()};
};
