/*
 * Finds JSON texts that may set off the parser's leak by counting members twice, once in the text
 * and once in the parsed document. A repeated name leaves fewer members in the document than
 * colons in the text.
 */
#include "qtjsonleak.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <sanitizer/lsan_interface.h>

namespace {

// In valid JSON every ':' outside a string separates one member.
int colonsOutsideStrings(const QByteArray &json) {
    int colons = 0;
    bool inString = false;
    for (int i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == ':') {
            ++colons;
        }
    }
    return colons;
}

// Counts members at every depth, since a repeated name may sit in a nested object.
int countMembers(const QJsonValue &value) {
    int members = 0;
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        members += object.size();
        for (const QJsonValue &member : object)
            members += countMembers(member);
    } else if (value.isArray()) {
        for (const QJsonValue &element : value.toArray())
            members += countMembers(element);
    }
    return members;
}

} // namespace

QJsonDocument parseJsonUnchecked(const QByteArray &json) {
    __lsan::ScopedDisabler qtParserLeaks;
    return QJsonDocument::fromJson(json);
}

bool mayLeakInQtParser(const QByteArray &json) {
    const QJsonDocument document = parseJsonUnchecked(json);
    if (document.isNull())
        return true;
    const QJsonValue root =
        document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    // {"a":{},"a":1} has two colons but keeps one member, so the counts differ.
    return countMembers(root) != colonsOutsideStrings(json);
}
