/*
 * Turns a JSON object into a fault order, or into an error text for whoever sent it, and writes a
 * taken order back as JSON. Parsing starts from an order holding its defaults and passes it
 * through small readers, which fill in their part or set the error and answer false, and the first
 * failure ends the parse. The readers lean on one another: the fault and its time must be known
 * before members are checked against them, and a refusal must be in place before its status, code
 * and note can be reshaped. Storing the order is left to the caller.
 */
#include "faultorder.h"

#include "faultplan.h"
#include "jsonbody.h"
#include "refusal.h"

#include <QStringList>

namespace sandbox {

namespace {

// The bound lies well inside int, so a count that passed the check can be narrowed without loss.
constexpr int maxCount = 1000000;
// The hang limit: no request is held longer than a hung one.
constexpr int maxDelayMs = 120000;
// A 1xx status is interim in HTTP and cannot stand as the final reply, so the range starts at 200.
constexpr int lowestRefusalStatus = 200;
constexpr int highestRefusalStatus = 599;

const QStringList &knownMembers() {
    // The error for an unknown member lists the names in this order.
    static const QStringList members{"request", "fault", "count",   "when",  "status",
                                     "code",    "note",  "with_id", "reply", "ms"};
    return members;
}

// 0 and "0" say that nothing went wrong: no refusal.
bool isRefusalCode(const QJsonValue &code) {
    // Catches 0.0 and -0 as well, since both compare equal to 0.
    if (code.isDouble())
        return code.toDouble() != 0.0;
    if (code.isString())
        return code.toString() != QLatin1String("0");
    // Both true and false pass as codes; null, arrays and objects do not.
    return code.isBool();
}

bool readRequest(const QJsonObject &object, FaultOrder &order, QString &error) {
    const auto request = stringMember(object, QStringLiteral("request"));
    if (!request) {
        error = QStringLiteral("\"request\" must be a string");
        return false;
    }
    // "any" is stored as an empty order.request, which FaultPlan::take lets match whatever kind it
    // is asked for.
    if (*request == QLatin1String("any"))
        return true;
    order.request = requestKindFromName(*request);
    if (!order.request) {
        error = QStringLiteral("unknown request: ") + *request;
        return false;
    }
    return true;
}

bool readCountAndTime(const QJsonObject &object, FaultOrder &order, QString &error) {
    // The contains() test tells a missing member, which keeps the default of 1, from one with a
    // bad value, which is an error.
    if (object.contains(QStringLiteral("count"))) {
        const auto count = integerMember(object, QStringLiteral("count"));
        // A count of 0 would never be used up: FaultPlan::take would lower it to -1 and miss its
        // test for 0.
        if (!count || *count < 1 || *count > maxCount) {
            error = QStringLiteral("\"count\" must be a whole number from 1 to %1").arg(maxCount);
            return false;
        }
        order.count = static_cast<int>(*count);
    }
    if (object.contains(QStringLiteral("when"))) {
        const auto when = stringMember(object, QStringLiteral("when"));
        if (when && *when == QLatin1String("before")) {
            order.when = FaultTime::Before;
        } else if (when && *when == QLatin1String("after")) {
            order.when = FaultTime::After;
        } else {
            error = QStringLiteral("\"when\" must be \"before\" or \"after\"");
            return false;
        }
    }
    return true;
}

// "repeat_id" answers a success unless "reply" asks for a refusal.
bool readRepeatReply(const QJsonObject &object, FaultOrder &order, QString &error) {
    if (!object.contains(QStringLiteral("reply")))
        return true;
    // The fault is checked before the value, so even "reply":"success" is an error for another
    // fault.
    if (order.fault != FaultKind::RepeatId) {
        error = QStringLiteral("\"reply\" is for \"repeat_id\" only");
        return false;
    }
    const auto reply = stringMember(object, QStringLiteral("reply"));
    if (reply && *reply == QLatin1String("refusal")) {
        // The presence of a refusal is what later marks the reply as one, and it is also what lets
        // readRefusal accept "status", "code" and "note" for a repeated id.
        order.refusal = defaultRefusal();
    } else if (!reply || *reply != QLatin1String("success")) {
        error = QStringLiteral("\"reply\" must be \"success\" or \"refusal\"");
        return false;
    }
    return true;
}

bool readRefusal(const QJsonObject &object, FaultOrder &order, QString &error) {
    const bool shaped = object.contains(QStringLiteral("status")) ||
                        object.contains(QStringLiteral("code")) ||
                        object.contains(QStringLiteral("note"));
    if (!shaped)
        return true;
    // By now a refusal is present for "refuse", or for "repeat_id" with "reply":"refusal", so its
    // absence means that the fault has nothing to shape.
    if (!order.refusal) {
        error = QStringLiteral("\"status\", \"code\" and \"note\" shape a refusal: they are for "
                               "\"refuse\", and for \"repeat_id\" with \"reply\":\"refusal\"");
        return false;
    }
    if (object.contains(QStringLiteral("status"))) {
        const auto status = integerMember(object, QStringLiteral("status"));
        if (!status || *status < lowestRefusalStatus || *status > highestRefusalStatus) {
            error = QStringLiteral("\"status\" must be a whole number from %1 to %2")
                        .arg(lowestRefusalStatus)
                        .arg(highestRefusalStatus);
            return false;
        }
        // Members given replace their own field and leave the others: {"status":503} alone keeps
        // the default code and note.
        order.refusal->status = static_cast<int>(*status);
    }
    if (object.contains(QStringLiteral("code"))) {
        const QJsonValue code = object.value(QStringLiteral("code"));
        if (!isRefusalCode(code)) {
            error = QStringLiteral("\"code\" must be a number, a string or a boolean, and not 0 "
                                   "or \"0\", which mean no refusal");
            return false;
        }
        // Kept as the JSON value it came as, so "-5" goes out as text and -5 as a number.
        order.refusal->code = code;
    }
    if (object.contains(QStringLiteral("note"))) {
        const auto note = stringMember(object, QStringLiteral("note"));
        if (!note) {
            error = QStringLiteral("\"note\" must be a string");
            return false;
        }
        order.refusal->note = *note;
    }
    return true;
}

bool readDelay(const QJsonObject &object, FaultOrder &order, QString &error) {
    if (!object.contains(QStringLiteral("ms")))
        return true;
    if (order.fault != FaultKind::Delay) {
        error = QStringLiteral("\"ms\" is for \"delay\" only");
        return false;
    }
    const auto ms = integerMember(object, QStringLiteral("ms"));
    if (!ms || *ms < 1 || *ms > maxDelayMs) {
        error = QStringLiteral("\"ms\" must be a whole number from 1 to %1").arg(maxDelayMs);
        return false;
    }
    // An absent "ms" never gets here, and the order keeps its default of 1000 ms.
    order.delay = std::chrono::milliseconds(*ms);
    return true;
}

QString paymentRequestNames() {
    QStringList names;
    for (const auto &kind : allRequestKinds()) {
        if (kind.aboutPayment)
            names << QLatin1String(kind.name);
    }
    return names.join(QStringLiteral(", "));
}

bool readWithId(const QJsonObject &object, FaultOrder &order, QString &error) {
    if (!object.contains(QStringLiteral("with_id")))
        return true;
    const QJsonValue withId = object.value(QStringLiteral("with_id"));
    // Tested before the value, so "with_id":false is refused for other faults too.
    if (order.fault != FaultKind::Refuse) {
        error = QStringLiteral("\"with_id\" is for \"refuse\" only");
        return false;
    }
    if (!withId.isBool()) {
        error = QStringLiteral("\"with_id\" must be true or false");
        return false;
    }
    order.withId = withId.toBool();
    // False asks for nothing special, so it may stand beside "when":"before"; the checks below are
    // for true.
    if (!order.withId)
        return true;
    if (order.when != FaultTime::After) {
        error = QStringLiteral("\"with_id\" needs \"when\":\"after\": before the service acts "
                               "there is no payment id");
        return false;
    }
    // "any" passes although it may catch a request without a payment; faultAfter then finds no id
    // in the reply and sends the refusal without one.
    if (order.request && !requestKindDescription(*order.request).aboutPayment) {
        error = QStringLiteral("\"with_id\" is for a request about a payment: %1 or any")
                    .arg(paymentRequestNames());
        return false;
    }
    return true;
}

// The result points into the static table of allFaults, so it stays valid after the call; nullptr
// means that the error text is set.
const FaultDescription *readFault(const QJsonObject &object, QString &error) {
    const auto fault = stringMember(object, QStringLiteral("fault"));
    const FaultDescription *described = fault ? findFault(*fault) : nullptr;
    if (described == nullptr) {
        QStringList names;
        for (const auto &description : allFaults())
            names << QLatin1String(description.name);
        error = QStringLiteral("\"fault\" must be one of ") + names.join(QStringLiteral(", "));
    }
    return described;
}

// The fault list says whether a fault may come after the service acted, and for which requests.
bool isAllowed(const FaultDescription &fault, const FaultOrder &order, QString &error) {
    const QString name = QLatin1String(fault.name);
    if (order.when == FaultTime::After && !fault.allowedAfter) {
        error = QStringLiteral("\"%1\" cannot come after the service acted").arg(name);
        return false;
    }
    // An order for "any" holds no kind and so equals none: {"request":"any","fault":"repeat_id"}
    // fails here just as a wrong kind does.
    if (fault.onlyRequest && order.request != fault.onlyRequest) {
        error = QStringLiteral("\"%1\" is for \"request\":\"%2\" only")
                    .arg(name, QLatin1String(requestKindName(*fault.onlyRequest)));
        return false;
    }
    return true;
}

} // namespace

PlannedRefusal defaultRefusal() {
    const RefusalInfo &planned = refusalInfo(Refusal::PlannedRefusal);
    return {planned.httpStatus, planned.errorCode, QString::fromUtf8(planned.note)};
}

std::optional<FaultOrder> parseFaultOrder(const QJsonObject &object, QString &error) {
    // Checked before anything is read, so a misspelt "cuont" is reported instead of quietly
    // leaving the count at 1.
    for (const QString &member : object.keys()) {
        if (!knownMembers().contains(member)) {
            error = QStringLiteral("unknown member \"%1\"; an order has %2")
                        .arg(member, knownMembers().join(QStringLiteral(", ")));
            return std::nullopt;
        }
    }
    FaultOrder order;
    if (!readRequest(object, order, error))
        return std::nullopt;
    const FaultDescription *described = readFault(object, error);
    if (described == nullptr)
        return std::nullopt;
    order.fault = described->fault;
    // Has to come before readRefusal, which takes a missing refusal as a sign that the fault
    // cannot be shaped.
    if (order.fault == FaultKind::Refuse)
        order.refusal = defaultRefusal();
    // readCountAndTime goes first because isAllowed judges order.when, which would otherwise still
    // be Before.
    if (!readCountAndTime(object, order, error) || !isAllowed(*described, order, error))
        return std::nullopt;
    // readRepeatReply must precede readRefusal, since it may create the refusal that the latter
    // changes. readWithId relies on order.when, read above.
    if (!readRepeatReply(object, order, error) || !readRefusal(object, order, error) ||
        !readWithId(object, order, error) || !readDelay(object, order, error))
        return std::nullopt;
    return order;
}

// parseFaultOrder leaves repeatedId at 0, so for "repeat_id" the caller has to set it before this
// for "payment_id" to name a payment.
QJsonObject faultOrderJson(const FaultOrder &order) {
    QJsonObject taken{
        {QStringLiteral("request"),
         order.request ? QLatin1String(requestKindName(*order.request)) : QLatin1String("any")},
        {QStringLiteral("fault"), QLatin1String(faultName(order.fault))},
        {QStringLiteral("count"), order.count},
        {QStringLiteral("when"), QLatin1String(faultTimeName(order.when))}};
    if (order.refusal) {
        taken.insert(QStringLiteral("status"), order.refusal->status);
        taken.insert(QStringLiteral("code"), order.refusal->code);
        taken.insert(QStringLiteral("note"), order.refusal->note);
    }
    if (order.fault == FaultKind::Refuse)
        taken.insert(QStringLiteral("with_id"), order.withId);
    if (order.fault == FaultKind::RepeatId) {
        taken.insert(QStringLiteral("reply"),
                     order.refusal ? QStringLiteral("refusal") : QStringLiteral("success"));
        // Written as text because many JSON readers hold numbers as doubles, which are exact only
        // up to 2^53, while the id has 64 bits.
        taken.insert(QStringLiteral("payment_id"), QString::number(order.repeatedId));
    }
    // The cast picks one QJsonValue constructor; the duration's own integer type may match none of
    // them exactly and leave the call ambiguous.
    if (order.fault == FaultKind::Delay)
        taken.insert(QStringLiteral("ms"), static_cast<qint64>(order.delay.count()));
    return taken;
}

} // namespace sandbox
