#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <QByteArray>

// A fresh key and a self-signed certificate for 127.0.0.1, made per test run
// so that no key material is kept in the repository.
class SelfSignedCert {
public:
    SelfSignedCert();
    ~SelfSignedCert();
    SelfSignedCert(const SelfSignedCert &) = delete;
    SelfSignedCert &operator=(const SelfSignedCert &) = delete;

    QByteArray certificatePem() const;

    X509 *cert = nullptr;
    EVP_PKEY *key = nullptr;

private:
    void addExtension(int nid, const char *value);
};
