/*
 * Runs one JSON line as an operation on the payment plugin and turns the result into one JSON
 * output line. answerLine parses the text and echoes the id, runOperation chooses the plugin call
 * by the "op" member, and LineReader converts the members of a payment or a cancellation. A
 * problem found on the way becomes an object with an "error" member, and the plugin's operation is
 * then not called. Nothing is kept from one line to the next.
 */
#include "sessionline.h"

#include "answerjson.h"
#include "jsonoutput.h"
#include "plugininfo.h"
#include "requestfields.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>
#include <limits>

namespace poshost {

namespace {

// Reads the members of one line; keeps the first problem found. Problem
// texts name members but never repeat their values.
class LineReader {
public:
    explicit LineReader(const QJsonObject &line)
        : line(line) {}

    // The same members are read for payment and cancellation, so one of the wrong type is refused
    // even if the operation does not require it. Absent valut and type keep the defaults of
    // RequestFields.
    RequestFields fields() {
        RequestFields fields;
        fields.sum = optionalNumber("sum");
        fields.token = optionalText("token");
        fields.cashbox = optionalText("cashbox");
        fields.rrn = optionalText("rrn");
        fields.valut = optionalNumber("valut").value_or(fields.valut);
        fields.type = optionalNumber("type").value_or(fields.type);
        return fields;
    }

    // Call this after fields(), so that a wrong type is reported ahead of a missing member. With
    // "sum":"5" the reader first notes that sum must be a whole number and leaves it unset; a
    // later report that it is missing is dropped by fail.
    void require(const QString &op, const QString &missing) {
        if (!missing.isEmpty())
            fail(QString("\"%1\" needs \"%2\"").arg(op, missing));
    }

    void fail(const QString &text) {
        if (problem.isEmpty())
            problem = text;
    }

    QString error() const { return problem; }

private:
    // An absent member is no problem, but a null one is, since it is present and not a number. 5.0
    // is taken as 5, while 5.5 and 2147483648 are refused. The range is checked before the cast
    // because converting a double that does not fit is undefined behaviour.
    std::optional<qint32> optionalNumber(const QString &name) {
        if (!line.contains(name))
            return std::nullopt;
        const QJsonValue value = line.value(name);
        const double number = value.toDouble();
        if (!value.isDouble() || !std::isfinite(number) || std::floor(number) != number ||
            number < std::numeric_limits<qint32>::min() ||
            number > std::numeric_limits<qint32>::max()) {
            fail(QString("\"%1\" must be a whole number").arg(name));
            return std::nullopt;
        }
        return static_cast<qint32>(number);
    }

    // An empty string counts as present here; whether it is enough for the operation is left to
    // the missing-field checks.
    std::optional<QString> optionalText(const QString &name) {
        if (!line.contains(name))
            return std::nullopt;
        const QJsonValue value = line.value(name);
        if (!value.isString()) {
            fail(QString("\"%1\" must be a string").arg(name));
            return std::nullopt;
        }
        return value.toString();
    }

    // A reference, not a copy: the object must outlive the reader.
    const QJsonObject &line;
    QString problem;
};

QJsonObject errorObject(const QString &text) {
    return QJsonObject{{"error", text}};
}

const QString kExpectedOps = "\"pay\", \"cancel\", \"message\" or \"info\"";

QJsonObject runOperation(AbstractPaymentProcessing &processing, const QJsonObject &line,
                         const QJsonObject &pluginMetaData) {
    const QJsonValue op = line.value("op");
    if (!op.isString())
        return errorObject("the line needs \"op\": " + kExpectedOps);

    const QString name = op.toString();
    LineReader reader(line);
    if (name == "pay" || name == "cancel") {
        const RequestFields fields = reader.fields();
        const bool pay = name == "pay";
        // The problem is looked at before the plugin is called, so a payment or cancellation with
        // a faulty member is not started.
        reader.require(name, pay ? missingPaymentField(fields) : missingCancelField(fields));
        if (!reader.error().isEmpty())
            return errorObject(reader.error());
        return answerToJson(pay ? processing.payment(makePaymentRequest(fields))
                                : processing.cancel(makeCancelRequest(fields)));
    }
    if (name == "message") {
        const QJsonValue message = line.value("message");
        if (!message.isObject())
            return errorObject("\"message\" needs a \"message\" object");
        return QJsonObject{
            {"delivered", processing.sendEnqueuedMessage(message.toObject().toVariantMap())}};
    }
    if (name == "info")
        return pluginInfo(pluginMetaData, processing);
    return errorObject("unknown \"op\": expected " + kExpectedOps);
}

QJsonObject answerLine(AbstractPaymentProcessing &processing, const QByteArray &line,
                       const QJsonObject &pluginMetaData) {
    // Trimming removes the line break, and a line of nothing but white space counts as empty.
    // Offsets in parse errors therefore count from the first byte that is not white space.
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return errorObject("empty line");

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(trimmed, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return errorObject(QString("not valid JSON: %1 at offset %2")
                               .arg(parseError.errorString())
                               .arg(parseError.offset));
    // A JSON array is a valid document too, but has no members to read.
    if (!document.isObject())
        return errorObject("the line must be a JSON object");

    const QJsonObject input = document.object();
    QJsonObject output = runOperation(processing, input, pluginMetaData);
    // The id is copied with whatever JSON type it has, null included. Errors from runOperation
    // carry it too; the errors returned above do not, because no object has been read by then.
    if (input.contains("id"))
        output.insert("id", input.value("id"));
    return output;
}

} // namespace

// The line's content is not available here, so this answer carries no id.
QByteArray tooLongSessionLineAnswer() {
    return toJsonLine(errorObject(
        QString("the line is longer than %1 bytes, the most a session line may hold: not read")
            .arg(kMaxSessionLineBytes)));
}

QByteArray handleSessionLine(AbstractPaymentProcessing &processing, const QByteArray &line,
                             const QJsonObject &pluginMetaData) {
    return toJsonLine(answerLine(processing, line, pluginMetaData));
}

} // namespace poshost
