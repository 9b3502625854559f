/*
 * Feeds scripted replies to the code under test by replacing the factory that creates its REST
 * clients, for as long as the script object lives.
 */
#include "scriptedexchanges.h"

#include "mockfactory.h"
#include "scriptedrestclient.h"

#include <cstdio>
#include <cstdlib>

namespace {
const QByteArray transportFailure("\x01", 1);
} // namespace

ScriptedExchanges::ScriptedExchanges(const QList<QByteArray> &replies)
    : replies(replies) {
    // The lambda keeps a pointer to this object, so the object must stay where it is.
    MockFactory<RestClient>::creator = [this] {
        return QSharedPointer<RestClient>(new ScriptedRestClient(*this));
    };
}

ScriptedExchanges::~ScriptedExchanges() {
    // A request after this input must not reach a dangling script.
    MockFactory<RestClient>::creator = nullptr;
}

bool ScriptedExchanges::takeReply(QByteArray *body) {
    const QByteArray next = replies.isEmpty() ? transportFailure : replies.takeFirst();
    // On failure the caller's body is left as it was.
    if (next == transportFailure) {
        ++transportFailures;
        return false;
    }
    *body = next;
    return true;
}

QList<QByteArray> splitReplies(const QByteArray &bytes) {
    return bytes.split('\0');
}

void violated(const char *rule) {
    std::fprintf(stderr, "fuzz rule violated: %s\n", rule);
    std::abort();
}
