#include "mockclient.h"

namespace tests::doubles {

// Out of line, so that the mock's machinery is built once, not in every test.
MockClient::MockClient(const QString &service) {
    serviceId = service;
}

MockClient::~MockClient() = default;

} // namespace tests::doubles
