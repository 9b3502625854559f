/*
 * Fills the caller's variables from a JSON body; the pointer type of each place selects the
 * overload that demands the matching JSON kind.
 */
#include "requestbody.h"

#include "jsonbody.h"

namespace sandbox {

namespace {

// Without a value the place keeps what it held.
template <typename Value> bool store(const std::optional<Value> &value, Value *place) {
    if (!value)
        return false;
    *place = *value;
    return true;
}

bool readInto(const QJsonObject &object, const QString &key, QString *place) {
    return store(stringMember(object, key), place);
}

bool readInto(const QJsonObject &object, const QString &key, std::int64_t *place) {
    return store(integerMember(object, key), place);
}

} // namespace

std::optional<BodyRefusal> readBody(const std::string &body,
                                    std::initializer_list<BodyMember> members) {
    const auto object = parseObjectBody(body);
    if (!object)
        return BodyRefusal{Refusal::MalformedBody, {}};
    for (const BodyMember &member : members) {
        const QString key = QLatin1String(member.key);
        // visit passes the pointer the variant holds, so overload resolution chooses between text
        // and number.
        const bool read =
            std::visit([&](auto *place) { return readInto(*object, key, place); }, member.place);
        // If the second of three members fails, the first place is already written and the third
        // is untouched.
        if (!read)
            return BodyRefusal{Refusal::WrongMember, key};
    }
    return std::nullopt;
}

} // namespace sandbox
