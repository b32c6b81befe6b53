/*
 * A small blocking HTTP/1.1 client over TLS that keeps one connection open between requests.
 * send() reconnects if the server has closed the connection, then writes the request; receive()
 * gathers bytes in buffer_ until a whole answer is there and cuts it off the front. Each send()
 * needs its own receive() before the next, or answers no longer match their requests.
 */
#include "HttpsClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSslConfiguration>

namespace mivo::bench {

HttpsClient::HttpsClient(quint16 port, const QSslCertificate& authority)
    : port_(port), authority_(authority) {
    connect();
}

void HttpsClient::connect() {
    socket_ = std::make_unique<QSslSocket>();
    // Part of an answer from the old connection would otherwise be read as the start of the next
    // one.
    buffer_.clear();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // The server's certificate is self-signed, so it has to be its own authority here.
    configuration.setCaCertificates({authority_});
    socket_->setSslConfiguration(configuration);
    socket_->setPeerVerifyName("127.0.0.1");
    socket_->connectToHostEncrypted("127.0.0.1", port_);
    connected_ = socket_->waitForEncrypted(10000);
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
}

void HttpsClient::send(const std::string& method, const std::string& target,
                       const std::string& body, const std::string& token) {
    std::string text = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!token.empty()) {
        text += "Authorization: Bearer " + token + "\r\n";
    }
    if (method == "POST") {
        text += "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\n";
    }
    text += "\r\n" + body;
    socket_->waitForReadyRead(0); // takes in a close the server sent meanwhile
    if (socket_->state() != QAbstractSocket::ConnectedState) {
        connect();
    }
    socket_->write(text.data(), static_cast<qint64>(text.size()));
    // Pushes the request out now: a caller may go on to wait for something else without running
    // this socket's event loop.
    socket_->flush();
}

HttpsClient::Answer HttpsClient::receive() {
    for (int waits = 0; waits < 100; ++waits) {
        buffer_ += socket_->readAll().toStdString();
        const std::size_t headEnd = buffer_.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            std::string head = buffer_.substr(0, headEnd);
            for (char& c : head) {
                // Header names may come in any case. Lowering keeps every offset, so positions in
                // head also hold in buffer_.
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
            const std::size_t at = head.find("content-length: ");
            const std::size_t length =
                at == std::string::npos ? 0 : std::stoul(head.substr(at + 16));
            if (buffer_.size() >= headEnd + 4 + length) {
                // The status code follows the nine characters of "HTTP/1.1 ".
                Answer answer{std::stoi(buffer_.substr(9, 3)), buffer_.substr(headEnd + 4, length)};
                buffer_.erase(0, headEnd + 4 + length);
                return answer;
            }
        }
        // A quiet 100 ms is fatal only once the connection is gone.
        if (!socket_->waitForReadyRead(100) &&
            socket_->state() != QAbstractSocket::ConnectedState) {
            break;
        }
    }
    return {};
}

std::string loginToken(HttpsClient& client, const std::string& user, const std::string& secret) {
    const QJsonObject body{{"user", QString::fromStdString(user)},
                           {"pin", QString::fromStdString(secret)}};
    const HttpsClient::Answer answer = client.request(
        "POST", "/api/login", QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString());
    // A failed login or an empty answer parses to an empty object, which ends as an empty token.
    return QJsonDocument::fromJson(QByteArray::fromStdString(answer.body))
        .object()
        .value("token")
        .toString()
        .toStdString();
}

} // namespace mivo::bench
