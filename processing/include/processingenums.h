#pragma once

#include <QFlags>
#include <QtGlobal>

// Host enumerations; the plugin uses only the values it names.

namespace EPaymentProcessingOption {
enum Option : qint32 {
    NoOption = 0x0,
    ShowsOwnDialog = 0x10,
    WithoutTerminal = 0x4000,
};
Q_DECLARE_FLAGS(Options, Option)
} // namespace EPaymentProcessingOption
Q_DECLARE_OPERATORS_FOR_FLAGS(EPaymentProcessingOption::Options)

namespace processing {
enum Option : qint32 {
    ScanTokenDialog = 5,
};
} // namespace processing

enum EPaymentMethod : qint32 {
    PaymentMethodUndefined = 0,
    PaymentMethodCard = 1,
    PaymentMethodElectronic = 2,
};

enum CardMark : qint32 {
    CardMarkNone = 0,
};

namespace EPaymentProcessingInfo {
enum MessageType : qint32 {
    Title = 0,
    Message = 1,
    Error = 2,
};
} // namespace EPaymentProcessingInfo
