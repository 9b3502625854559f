/*
 * Checks which certificates RestClient accepts over https, against a local server whose
 * certificate is self-signed. The fixture starts the server and writes that certificate to a PEM
 * file; each test then sets SSL_CERT_FILE or leaves it unset before it creates its client and
 * fetches /token. A refusal is confirmed from both ends, by the client's error id and by the
 * server's empty request list.
 */
#include "generouslimits.h"
#include "localhttpserver.h"
#include "qtprinters.h"
#include "restclient.h"
#include "selfsignedcert.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// Serves https with a certificate that no system store knows.
class RestClientTls : public ::testing::Test {
protected:
    void SetUp() override {
        ::unsetenv("SSL_CERT_FILE");
        server = std::make_unique<LocalHttpServer>(
            std::make_unique<httplib::SSLServer>(cert.cert, cert.key));
        server->respondWith(200, "{\"otp\":\"1234\"}");
        bundlePath = dir.path() + QStringLiteral("/bundle.pem");
        QFile bundle(bundlePath);
        ASSERT_TRUE(bundle.open(QIODevice::WriteOnly));
        bundle.write(cert.certificatePem());
    }
    void TearDown() override { ::unsetenv("SSL_CERT_FILE"); }

    // The tests read the client's result right after this returns, so they count on get() not
    // returning before the exchange has ended.
    void fetch(RestClient &client) {
        client.setTimeout(generous::seconds);
        client.get(QUrl(QString::fromStdString(server->url("https", "/token"))), QJsonDocument(),
                   {});
    }

    SelfSignedCert cert;
    QTemporaryDir dir;
    QString bundlePath;
    std::unique_ptr<LocalHttpServer> server;
};

TEST_F(RestClientTls, UnknownCertificateIsRefused) {
    RestClient client;
    fetch(client);
    EXPECT_NE(client.getErrorStatus(), 0);
    EXPECT_EQ(client.getErrorText().id(), QStringLiteral("restClientTlsError"));
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(RestClientTls, BundleNamedBySslCertFileIsTrusted) {
    ::setenv("SSL_CERT_FILE", bundlePath.toLocal8Bit().constData(), 1);
    RestClient client;
    fetch(client);
    EXPECT_EQ(client.getErrorStatus(), 0) << client.getErrorText().ru().toStdString();
    EXPECT_EQ(client.getReply().object().value(QStringLiteral("otp")),
              QJsonValue(QStringLiteral("1234")));
    EXPECT_EQ(server->requests().size(), 1u);
}

// The variable names a file that was never created in dir, so the outcome must be the same refusal
// as with the variable unset.
TEST_F(RestClientTls, MissingBundleFileFallsBackToTheSystemStore) {
    ::setenv("SSL_CERT_FILE",
             (dir.path() + QStringLiteral("/absent.pem")).toLocal8Bit().constData(), 1);
    RestClient client;
    fetch(client);
    EXPECT_EQ(client.getErrorText().id(), QStringLiteral("restClientTlsError"));
    EXPECT_TRUE(server->requests().empty());
}

} // namespace
