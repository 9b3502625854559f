#pragma once

#include "requestkind.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

namespace sandbox {

enum class FaultKind { Hang, Drop, Garbage, Empty, Http500, Refuse, RepeatId, Delay };

// Before: the request is not carried out. After: it is, and its reply is replaced.
enum class FaultTime { Before, After };

// The refusal that a fault answers with.
struct PlannedRefusal {
    int status = 200;
    // As it goes into "error_code": a number, or a text or boolean the client must cope with.
    QJsonValue code;
    QString note;
};

// The refusal of the refusal table's "refuse" row: code -90 under HTTP 200.
PlannedRefusal defaultRefusal();

struct FaultOrder {
    // Nothing means any service request.
    std::optional<RequestKind> request;
    FaultKind fault = FaultKind::Drop;
    int count = 1;
    FaultTime when = FaultTime::Before;
    // For "refuse", and for "repeat_id" when it answers a refusal.
    std::optional<PlannedRefusal> refusal;
    // For "refuse" after: the refusal carries the payment id of the reply it replaces.
    bool withId = false;
    // For "repeat_id": the latest payment when the order was given, which stays
    // the latest, as the order catches the next payment request.
    std::uint64_t repeatedId = 0;
    // For "delay": how long the request (before) or its reply (after) is held.
    std::chrono::milliseconds delay{1000};
};

// Reads {"request":…,"fault":…,"count":N,"when":…} and the members that shape a
// refusal ("status", "code", "note", "with_id"), a repeated id ("reply") or a
// delay ("ms").
// Count defaults to 1, when to "before"; a member unknown or given to a fault
// that does not take it is an error.
std::optional<FaultOrder> parseFaultOrder(const QJsonObject &object, QString &error);

// The order as the sandbox took it, defaults filled in.
QJsonObject faultOrderJson(const FaultOrder &order);

} // namespace sandbox
