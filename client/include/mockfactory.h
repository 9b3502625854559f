#pragma once

#include <QSharedPointer>

#include <functional>

// Replaceable factory: every request obtains its object from `creator`, which
// a test or a host may point at a substitute.
template <typename T> class MockFactory {
public:
    static std::function<QSharedPointer<T>()> creator;
    static QSharedPointer<T> defaultCreator();
};

class RestClient;
template <> std::function<QSharedPointer<RestClient>()> MockFactory<RestClient>::creator;
template <> QSharedPointer<RestClient> MockFactory<RestClient>::defaultCreator();
