/*
 * Starts the RestClient factory on its default creator, which makes a new client per call.
 */
#include "mockfactory.h"

#include "restclient.h"

template <>
std::function<QSharedPointer<RestClient>()> MockFactory<RestClient>::creator =
    &MockFactory<RestClient>::defaultCreator;

template <> QSharedPointer<RestClient> MockFactory<RestClient>::defaultCreator() {
    return QSharedPointer<RestClient>(new RestClient());
}
