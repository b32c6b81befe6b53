/*
 * Sends one HTTP POST over a blocking socket and reads the answer by hand. The TLS and the plain
 * connection end in the same socket pointer, so that request and answer share one path, and a
 * single deadline runs from connecting to the last read. Failures to connect or to get a complete
 * head come back in `problem`; an error status from the server does not, so the caller has to look
 * at `status` too. serverRefusal() then makes a text of such an answer.
 */
#include "serial/ServerRequest.h"

#include "serial/TlsSetup.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslSocket>

#include <memory>

namespace mivo {
namespace {

// Shared by all steps: a connection that took 4000 ms leaves 6000 ms for the answer.
constexpr int kAnswerLimitMs = 10000;
// Tested before each read, so the last read may go past it.
constexpr std::size_t kAnswerBytes = 256 * 1024;

std::string lowerAscii(std::string text) {
    for (char& c : text) {
        // std::tolower is undefined for negative values, which a plain char above 127 can be.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Qt's waits take a negative time as no limit at all, hence the floor of 0.
int remaining(const QDeadlineTimer& deadline) {
    return static_cast<int>(std::max<qint64>(0, deadline.remainingTime()));
}

} // namespace

ServerAnswer postToServer(const RelayPortName& server, const std::string& path,
                          const std::string& body, const std::string& token,
                          const TlsFiles& files) {
    ServerAnswer answer;
    const std::string name = relayServerName(server);
    const QDeadlineTimer deadline(kAnswerLimitMs);
    std::unique_ptr<QTcpSocket> socket;
    if (server.tls) {
        std::string problem;
        const auto configuration = tlsConfiguration(files, problem);
        if (!configuration) {
            answer.problem = problem;
            return answer;
        }
        auto ssl = std::make_unique<QSslSocket>();
        ssl->setSslConfiguration(*configuration);
        ssl->connectToHostEncrypted(QString::fromStdString(server.host), server.port);
        if (!ssl->waitForEncrypted(remaining(deadline))) {
            // Certificate errors say more than the socket's own text; the list is empty when the
            // failure lay elsewhere, such as a refused connection.
            const auto errors = ssl->sslHandshakeErrors();
            answer.problem =
                !errors.isEmpty()
                    ? name + ": " + describeCertificateErrors(errors, server.host, files)
                    : name + ": " + ssl->errorString().toStdString();
            return answer;
        }
        socket = std::move(ssl);
    } else {
        socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QString::fromStdString(server.host), server.port);
        if (!socket->waitForConnected(remaining(deadline))) {
            answer.problem = name + ": " + socket->errorString().toStdString();
            return answer;
        }
    }
    // An IPv6 address needs brackets to keep its colons apart from the port's: "::1" becomes
    // "[::1]".
    const std::string host =
        server.host.find(':') != std::string::npos ? "[" + server.host + "]" : server.host;
    // "Connection: close" lets the end of the connection mark the end of an answer that gives no
    // length.
    std::string request = "POST " + path + " HTTP/1.1\r\nHost: " + host + ":" +
                          std::to_string(server.port) +
                          "\r\nContent-Type: application/json\r\nConnection: close\r\n"
                          "Content-Length: " +
                          std::to_string(body.size()) + "\r\n";
    if (!token.empty()) {
        request += "Authorization: Bearer " + token + "\r\n";
    }
    request += "\r\n" + body;
    socket->write(request.data(), static_cast<qint64>(request.size()));
    std::string received;
    while (received.size() < kAnswerBytes) {
        // Waits only when nothing is buffered, so bytes that came just before the far end closed
        // are still read.
        if (socket->bytesAvailable() == 0 && (socket->state() != QAbstractSocket::ConnectedState ||
                                              !socket->waitForReadyRead(remaining(deadline)))) {
            break;
        }
        received += socket->readAll().toStdString();
        const auto headEnd = received.find("\r\n\r\n");
        if (headEnd == std::string::npos) {
            continue;
        }
        // Header names may come in any case. The + 2 keeps the line end of the last header.
        const std::string head = lowerAscii(received.substr(0, headEnd + 2));
        const auto length = head.find("\r\ncontent-length:");
        // The 17 skips "\r\ncontent-length:" to reach the number. With the head ending at 100 and
        // 160 bytes received, 160 - 100 - 4 = 56 body bytes are in, which completes a length of
        // 56.
        if (length != std::string::npos &&
            received.size() - headEnd - 4 >=
                static_cast<std::size_t>(std::atoll(head.c_str() + length + 17))) {
            break;
        }
    }
    socket->abort();
    const auto headEnd = received.find("\r\n\r\n");
    const auto space = received.find(' ');
    // The first space has to lie in the head, as the status follows it: in "HTTP/1.1 401 ..." it
    // is at 8, and the number is read from 9.
    if (headEnd == std::string::npos || space == std::string::npos || space > headEnd) {
        answer.problem = name + ": no answer from the server";
        return answer;
    }
    answer.status = std::atoi(received.c_str() + space + 1);
    answer.body = received.substr(headEnd + 4);
    return answer;
}

std::string serverRefusal(const ServerAnswer& answer) {
    // A body that is not a JSON object gives an empty one, and the text is then the bare status,
    // such as "503".
    const QJsonObject error =
        QJsonDocument::fromJson(QByteArray::fromStdString(answer.body)).object();
    std::string text = std::to_string(answer.status);
    if (const QString word = error.value("error").toString(); !word.isEmpty()) {
        text += " " + word.toStdString();
    }
    if (const QString detail = error.value("detail").toString(); !detail.isEmpty()) {
        text += ": " + detail.toStdString();
    }
    return text;
}

} // namespace mivo
