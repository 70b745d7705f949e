#pragma once

// The tests' own https. One self-signed certificate for 127.0.0.1, 127.0.0.2 and localhost, made
// once with openssl and kept in tests/data/tls (valid for a hundred years): a test's server
// presents it, and only the programs a test starts trust it, the download worker through
// VELTRANA_TRUST_CA_FILE and the web engine by ignoring certificate errors.

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QString>
#include <QTcpServer>

namespace testtls {

inline QString CertificateFile()
{
    return QStringLiteral(VELTRANA_SOURCE_DIR "/tests/data/tls/cert.pem");
}

// What a test server needs to speak TLS with the certificate.
inline QSslConfiguration ServerConfiguration()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate::fromPath(CertificateFile()).value(0));
    QFile key(QStringLiteral(VELTRANA_SOURCE_DIR "/tests/data/tls/key.pem"));
    if (key.open(QIODevice::ReadOnly))
        tls.setPrivateKey(QSslKey(&key, QSsl::Rsa));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

// The test process's own clients trust the certificate from now on.
inline void TrustInThisProcess()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificates(CertificateFile());
    QSslConfiguration::setDefaultConfiguration(tls);
}

} // namespace testtls
