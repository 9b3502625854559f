#pragma once

#include "paymentprocessinganswer.h"
#include "tr.h"

#include <QJsonObject>

namespace poshost {

QJsonObject trToJson(const tr::Tr &text);

// Every field of the answer, so that scripts can read whatever the plugin set.
QJsonObject answerToJson(const PaymentProcessingAnswer &answer);

} // namespace poshost
