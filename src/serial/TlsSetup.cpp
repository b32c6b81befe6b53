/*
 * Turns the CA, certificate and key files of a connection into one QSslConfiguration, and puts
 * into words why a handshake was refused or why a secured connection ended at once.
 * tlsConfiguration gives up at the first file it cannot use and leaves the reason in `problem`, so
 * a caller gets a complete configuration or none. The two functions that word failures only build
 * text from their arguments and change nothing about the connection.
 */
#include "serial/TlsSetup.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

#include <set>

namespace mivo {
namespace {

// A file that does not open gives nullopt, with its name and Qt's reason in `problem`. An empty
// file opens well and gives an empty array, which the PEM checks of the caller then turn down.
std::optional<QByteArray> readWhole(const std::string& file, std::string& problem) {
    QFile f(QString::fromStdString(file));
    if (!f.open(QIODevice::ReadOnly)) {
        problem = file + ": " + f.errorString().toStdString();
        return std::nullopt;
    }
    return f.readAll();
}

// Fills the gap in "no CA of ... signed it", so the empty case has to read as an owner too.
std::string who(const TlsFiles& files) {
    return files.ca.empty() ? "the system's" : files.ca;
}

std::string namesOf(const QSslCertificate& certificate) {
    std::string names;
    const auto add = [&names](const QString& name) {
        if (!name.isEmpty() && names.find(name.toStdString()) == std::string::npos) {
            names += (names.empty() ? "" : ", ") + name.toStdString();
        }
    };
    const auto alternatives = certificate.subjectAlternativeNames();
    for (auto it = alternatives.cbegin(); it != alternatives.cend(); ++it) {
        add(it.value());
    }
    // The common name is a fallback, used only when the alternative names gave nothing to show.
    if (names.empty()) {
        for (const QString& name : certificate.subjectInfo(QSslCertificate::CommonName)) {
            add(name);
        }
    }
    return names.empty() ? "no name" : names;
}

} // namespace

std::optional<QSslConfiguration> tlsConfiguration(const TlsFiles& files, std::string& problem) {
    // The assignment also clears what an earlier call left in `problem`, so an empty text here
    // means that the check passed.
    if (problem = tlsFilesProblem(files); !problem.empty()) {
        return std::nullopt;
    }
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    // Set outright, since the default configuration is shared by the whole process and can be
    // changed elsewhere.
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!files.ca.empty()) {
        const auto pem = readWhole(files.ca, problem);
        if (!pem) {
            return std::nullopt;
        }
        const QList<QSslCertificate> authorities = QSslCertificate::fromData(*pem, QSsl::Pem);
        // fromData reports unreadable PEM as an empty list, not as an error. Without this check
        // the bridge would be measured against no CA at all and the message would blame its
        // certificate instead of the file.
        if (authorities.isEmpty()) {
            problem = files.ca + ": no PEM certificate in it";
            return std::nullopt;
        }
        // The file alone vouches for the bridge, not the system's CAs beside it.
        configuration.setCaCertificates(authorities);
    }
    if (!files.cert.empty()) {
        const auto certificatePem = readWhole(files.cert, problem);
        // The key is read only after the certificate, so `problem` names the first file that
        // failed and one test of keyPem covers both.
        const auto keyPem = certificatePem ? readWhole(files.key, problem) : std::nullopt;
        if (!keyPem) {
            return std::nullopt;
        }
        const QList<QSslCertificate> chain = QSslCertificate::fromData(*certificatePem, QSsl::Pem);
        if (chain.isEmpty()) {
            problem = files.cert + ": no PEM certificate in it";
            return std::nullopt;
        }
        QSslKey key;
        // QSslKey has to be told the algorithm and comes out null when the PEM does not match it.
        // An RSA key is therefore null on the first pass and found on the second; an encrypted
        // key, read without a passphrase, stays null on both.
        for (const QSsl::KeyAlgorithm algorithm : {QSsl::Ec, QSsl::Rsa}) {
            key = QSslKey(*keyPem, algorithm, QSsl::Pem);
            if (!key.isNull()) {
                break;
            }
        }
        if (key.isNull()) {
            problem = files.key + ": not an unencrypted PEM EC or RSA key";
            return std::nullopt;
        }
        // The file's first certificate is the console's own, which the private key must match;
        // those after it are the intermediates sent along.
        configuration.setLocalCertificateChain(chain);
        configuration.setPrivateKey(key);
    }
    return configuration;
}

// One bad certificate often raises several errors. Equal phrases merge in the set: an unknown
// issuer reported both as UnableToGetLocalIssuerCertificate and as UnableToVerifyFirstCertificate
// gives a single "not trusted".
std::string describeCertificateErrors(const QList<QSslError>& errors, const std::string& host,
                                      const TlsFiles& files) {
    std::set<std::string> reasons; // one of each, in a steady order
    for (const QSslError& error : errors) {
        switch (error.error()) {
        case QSslError::HostNameMismatch:
            reasons.insert("it is for " + namesOf(error.certificate()) + ", not for " + host);
            break;
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::CertificateUntrusted:
            reasons.insert("it is not trusted: no CA of " + who(files) + " signed it");
            break;
        case QSslError::CertificateExpired:
            reasons.insert("it expired on " +
                           error.certificate().expiryDate().toString(Qt::ISODate).toStdString());
            break;
        case QSslError::CertificateNotYetValid:
            reasons.insert("it is not valid before " +
                           error.certificate().effectiveDate().toString(Qt::ISODate).toStdString());
            break;
        default:
            reasons.insert(error.errorString().toStdString());
            break;
        }
    }
    std::string text = "the bridge's certificate is refused";
    // A colon precedes the first reason and semicolons the rest: "... is refused: it expired on D;
    // it is for A, not for B". Without errors the sentence stands alone.
    const char* separator = ": ";
    for (const std::string& reason : reasons) {
        text += separator + reason;
        separator = "; ";
    }
    return text;
}

// Both texts say "may", because the closed connection itself gives no cause; whether a client
// certificate was configured decides which guess is offered.
std::string endedAfterHandshake(const TlsFiles& files) {
    return files.cert.empty()
               ? "the bridge ended the connection straight after the TLS handshake: it may "
                 "require a client certificate (--cert FILE --key FILE)"
               : "the bridge ended the connection straight after the TLS handshake: it may not "
                 "accept the client certificate " +
                     files.cert;
}

} // namespace mivo
