/*
 * Turns a finished settings check into aligned text for a person or a JSON object for a program.
 * Both forms read the same SettingsCheck without changing it and share the helpers for the mode
 * and the source of a value. A secret setting arrives as a length, and that length is what both
 * forms show. Control characters are escaped in the text form as its last step; the JSON form
 * passes strings on as they are.
 */
#include "settingsreport.h"

#include "config.h"
#include "controltext.h"

#include <QJsonArray>
#include <QStringList>

namespace poshost {

namespace {

// Four octal digits, padded with zeros: the decimal value 384 is shown as "0600".
QString modeText(int mode) {
    return QString("%1").arg(mode, 4, 8, QChar('0'));
}

// Otherwise the default mode 0 would be reported as the real permissions "0000".
bool modeKnown(const SettingsFile &file) {
    return file.exists && file.lookupError.isEmpty();
}

QString fileState(const SettingsFile &file) {
    // Tested before exists, because a link that cannot be followed may exist and still have a
    // lookup error.
    if (!file.lookupError.isEmpty())
        return "cannot be reached: " + file.lookupError;
    if (!file.exists)
        return "does not exist";
    QString state = file.regularFile ? "regular file" : "not a regular file";
    state += ", mode " + modeText(file.mode);
    if (file.regularFile && file.tooLarge)
        state += QString(", larger than %1 bytes: not read").arg(Config::maxFileBytes);
    // Limited to regular files, since readable stays false for the others without an attempt to
    // open them. A file that is too large can get both remarks.
    if (file.regularFile && !file.readable)
        state += ", not readable by this user";
    return state;
}

QString valueText(const CheckedSetting &setting) {
    if (setting.secret) {
        const int length = setting.value.toInt();
        return length == 0 ? "empty" : QString("set, %1 characters").arg(length);
    }
    const QJsonValue &value = setting.value;
    if (value.isBool())
        return value.toBool() ? "true" : "false";
    if (value.isDouble())
        return QString::number(value.toInt());
    // The placeholder keeps an empty value from looking like a missing column.
    return value.toString().isEmpty() ? "(empty)" : value.toString();
}

QString sourceText(const CheckedSetting &setting) {
    return setting.fromFile ? "file" : "default";
}

// A secret gets "set" and "length" in place of "value", so a reader of the JSON must not expect
// "value" in every entry. Other values keep their JSON type, such as true rather than "true".
QJsonObject settingJson(const CheckedSetting &setting) {
    QJsonObject object{{"key", setting.key}, {"source", sourceText(setting)}};
    if (setting.secret) {
        object.insert("set", setting.value.toInt() > 0);
        object.insert("length", setting.value.toInt());
    } else {
        object.insert("value", setting.value);
    }
    return object;
}

} // namespace

QString settingsText(const SettingsCheck &check) {
    QStringList lines{"Settings file: " + check.file.path, "  " + fileState(check.file), ""};
    // A negative width pads on the right, giving columns of 17 and 9 characters; a longer key is
    // not cut but shifts its row. The value is filled in last, so a "%1" inside it is not mistaken
    // for a place to fill.
    for (const CheckedSetting &setting : check.settings)
        lines << QString("  %1%2%3")
                     .arg(setting.key, -17)
                     .arg(sourceText(setting), -9)
                     .arg(valueText(setting));
    lines << ""
          << "Payment journal: " + check.journal.path
          << "  " + (check.journal.problem.isEmpty() ? QString("usable")
                                                     : "not usable: " + check.journal.problem)
          << "";
    if (check.warnings.isEmpty()) {
        lines << "No warnings.";
    } else {
        lines << QString("Warnings (%1):").arg(check.warnings.size());
        for (const SettingsWarning &warning : check.warnings)
            lines << "  - " + warning.text;
    }
    // Paths, keys and values come from the file and the file system: an ESC
    // could hide the rest of the screen, a CR paint a row over another.
    QString text;
    // Lines are escaped one by one, before the line break is added, so the report's own breaks are
    // not escaped.
    for (const QString &line : lines)
        text += controltext::escapeControls(line) + '\n';
    return text;
}

QJsonObject settingsJson(const SettingsCheck &check) {
    const SettingsFile &file = check.file;
    // A missing lookup error or an unknown mode becomes null, so a program need not tell empty
    // text from a real value.
    QJsonObject fileObject{
        {"path", file.path},
        {"lookupError", file.lookupError.isEmpty() ? QJsonValue() : QJsonValue(file.lookupError)},
        {"exists", file.exists},
        {"regularFile", file.regularFile},
        {"readable", file.readable},
        {"tooLarge", file.tooLarge},
        {"mode", modeKnown(file) ? QJsonValue(modeText(file.mode)) : QJsonValue()}};
    QJsonArray settings;
    for (const CheckedSetting &setting : check.settings)
        settings.append(settingJson(setting));
    QJsonArray warnings;
    for (const SettingsWarning &warning : check.warnings)
        warnings.append(QJsonObject{{"kind", warning.kind}, {"text", warning.text}});
    const JournalFolder &journal = check.journal;
    const QJsonObject journalObject{
        {"path", journal.path},
        {"usable", journal.problem.isEmpty()},
        {"problem", journal.problem.isEmpty() ? QJsonValue() : QJsonValue(journal.problem)}};
    // ok means that there are no warnings at all. A missing file makes it false too, since that
    // gives a warning even though the defaults apply.
    return QJsonObject{{"file", fileObject},
                       {"settings", settings},
                       {"journal", journalObject},
                       {"warnings", warnings},
                       {"ok", check.warnings.isEmpty()}};
}

} // namespace poshost
