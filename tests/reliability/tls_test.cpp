// The plugin over HTTPS: a loopback TLS front with a certificate made for this
// run, passing every request on to a sandbox.

#include "e2e.h"
#include "localhttpserver.h"
#include "rowname.h"
#include "selfsignedcert.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace e2e;

namespace {

// Forwards each request, with its headers and body, to the sandbox.
void forwardTo(quint16 sandboxPort, const httplib::Request &request, httplib::Response &response) {
    httplib::Client sandbox("127.0.0.1", sandboxPort);
    sandbox.set_read_timeout(300, 0); // only against a sandbox gone away
    httplib::Headers headers;
    // Only these two are copied. The content type goes separately as an argument of the calls
    // below, and the client writes its own connection headers.
    for (const char *name : {"Accept", "Auth"}) {
        if (request.has_header(name))
            headers.emplace(name, request.get_header_value(name));
    }
    const std::string type = request.get_header_value("Content-Type");
    // The lambda picks the call by method and hands back its result at once; anything other than
    // POST, PUT or DELETE goes out as GET, without a body.
    httplib::Result result = [&] {
        if (request.method == "POST")
            return sandbox.Post(request.path.c_str(), headers, request.body, type.c_str());
        if (request.method == "PUT")
            return sandbox.Put(request.path.c_str(), headers, request.body, type.c_str());
        if (request.method == "DELETE")
            return sandbox.Delete(request.path.c_str(), headers, request.body, type.c_str());
        return sandbox.Get(request.path.c_str(), headers);
    }();
    // An empty result means the sandbox gave no HTTP answer at all. The front then reports 502
    // itself, as there is no status to pass on.
    if (!result) {
        response.status = 502;
        return;
    }
    response.status = result->status;
    response.set_content(result->body, result->get_header_value("Content-Type").c_str());
}

// Puts a TLS server between the plugin and a plain HTTP sandbox. The tests vary only
// SSL_CERT_FILE, so whether a payment gets through depends on which certificates the pos-host
// process is told to trust.
class Https : public ::testing::Test {
protected:
    // The order matters: the sandbox must run before its port is known, and the front must listen
    // before its port can go into the settings.
    void SetUp() override {
        ASSERT_TRUE(sandbox.start()) << qPrintable(sandbox.error());
        front = std::make_unique<LocalHttpServer>(
            std::make_unique<httplib::SSLServer>(trusted.cert, trusted.key));
        // Captured by value, so the handler needs nothing from the fixture.
        const quint16 sandboxPort = sandbox.port();
        front->respondWith(
            [sandboxPort](const httplib::Request &request, httplib::Response &response) {
                forwardTo(sandboxPort, request, response);
            });
        PluginSettings settings = sandbox.pluginSettings(true);
        // Replaces the sandbox's own address, so the plugin's traffic passes through the front;
        // the other settings still come from the sandbox, apart from the timeout.
        settings.url = QString("https://127.0.0.1:%1/v2/merchant/").arg(front->port);
        settings.timeout = 5;
        ASSERT_TRUE(root.writeSettings(settings));
        ASSERT_TRUE(writePem(trustedBundle, trusted.certificatePem()));
        ASSERT_TRUE(writePem(otherBundle, other.certificatePem()));
    }
    // The variable belongs to the whole test process, so without this the next test would inherit
    // the last bundle.
    void TearDown() override { ::unsetenv("SSL_CERT_FILE"); }

    // A short write counts as failure, since a truncated bundle could make a refusal pass for the
    // wrong reason.
    bool writePem(const QString &path, const QByteArray &pem) const {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(pem) == pem.size();
    }

    // A one-shot pay in a pos-host that inherits SSL_CERT_FILE as set now.
    PosHostRun pay() const {
        return runPosHostWithPlugin(
            root.path(), {"pay", "--sum", "1250", "--token", freshToken(), "--cashbox", "CB-1"});
    }

    // The front presents this certificate. The other one is equally well formed but never served,
    // which makes its bundle valid and yet useless for this connection.
    SelfSignedCert trusted;
    SelfSignedCert other;
    QTemporaryDir dir;
    // Initialised from the directory, so these paths must stay declared after it.
    const QString trustedBundle = dir.filePath("trusted.pem");
    const QString otherBundle = dir.filePath("other.pem");
    SandboxProcess sandbox;
    // Declared after the sandbox and therefore destroyed before it, so the front does not outlive
    // the server it forwards to.
    std::unique_ptr<LocalHttpServer> front;
    TillRoot root;
};

struct TrustCase {
    const char *name;
    const char *bundle; // "" leaves SSL_CERT_FILE unset
};

class HttpsUntrusted : public Https, public ::testing::WithParamInterface<TrustCase> {};

TEST_P(HttpsUntrusted, UnknownCertificateIsRefusedWithATlsMessageAndNothingIsPaid) {
    const QString bundle = GetParam().bundle;
    // With an empty name the variable has to be removed, because joining it to the directory would
    // give a path to the directory itself.
    if (bundle.isEmpty())
        ::unsetenv("SSL_CERT_FILE");
    else
        ::setenv("SSL_CERT_FILE", dir.filePath(bundle).toLocal8Bit().constData(), 1);

    // Starts only after the variable is set, since the child takes its environment at launch.
    const PosHostRun run = pay();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 1) << run.standardError.constData();
    ASSERT_TRUE(run.json().has_value()) << run.standardOutput.constData();
    EXPECT_FALSE(run.json()->value("success").toBool());
    const QJsonObject message = run.json()->value("message").toObject();
    // The id ties the failure to TLS; a plain connection error or a 502 from the front should not
    // satisfy this.
    EXPECT_EQ(message.value("id").toString(), "restClientTlsError");
    EXPECT_EQ(message.value("ru").toString(),
              "Не удалось установить защищённое соединение с сервером");
    // The front logs HTTP requests, which can exist only after a completed handshake. The
    // sandbox's empty ledger below confirms the same from the other end.
    EXPECT_TRUE(front->requests().empty()) << "a request went over an untrusted connection";
    const auto payments = sandbox.payments();
    ASSERT_TRUE(payments) << qPrintable(sandbox.readFailure());
    EXPECT_TRUE(payments->isEmpty());
}

// Covers three ways to lack trust: no variable, a path to a file that SetUp never creates, and a
// readable bundle holding the wrong certificate.
INSTANTIATE_TEST_SUITE_P(Bundles, HttpsUntrusted,
                         ::testing::Values(TrustCase{"NoBundle", ""},
                                           TrustCase{"MissingBundleFile", "absent.pem"},
                                           TrustCase{"BundleOfAnotherCertificate", "other.pem"}),
                         RowName());

// The counterpart of the refusals: the same front and settings, with the served certificate's own
// bundle, must carry the payment through.
TEST_F(Https, CertificateTrustedThroughSslCertFileCarriesAFullPayment) {
    ::setenv("SSL_CERT_FILE", trustedBundle.toLocal8Bit().constData(), 1);

    const PosHostRun run = pay();
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.standardError.constData();
    ASSERT_TRUE(run.json().has_value()) << run.standardOutput.constData();
    // Stops here on failure, because the RRN read next is the key for the ledger lookup.
    ASSERT_TRUE(run.json()->value("success").toBool()) << run.standardOutput.constData();
    const QString rrn = run.json()->value("rrn").toString();
    const auto payment = sandbox.payment(rrn);
    ASSERT_TRUE(payment.has_value()) << qPrintable(sandbox.readFailure());
    EXPECT_EQ(payment->value("state").toString(), "confirmed");
    // The command line gives the sum in hundredths, so 1250 is stored as "12.50".
    EXPECT_EQ(payment->value("amount").toString(), "12.50");
    // Mode switch, payment and confirmation, all through the TLS front.
    EXPECT_EQ(front->requests().size(), 3u);
}

} // namespace
