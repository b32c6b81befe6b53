#pragma once

#include <QSslCertificate>
#include <QSslSocket>

#include <memory>
#include <string>

namespace mivo::bench {

// One kept-alive HTTPS connection, used blocking from the thread that made it.
class HttpsClient {
public:
    struct Answer {
        int status = 0; // 0: no answer
        std::string body;
    };

    // Connects at once, and again before a request whenever the server has closed the
    // connection (it closes one idle for 10 s).
    HttpsClient(quint16 port, const QSslCertificate& authority);
    bool connected() const { return connected_; }

    // Sends a request and waits (at most 10 s) for its whole answer.
    void send(const std::string& method, const std::string& target, const std::string& body = "",
              const std::string& token = "");
    Answer receive();
    Answer request(const std::string& method, const std::string& target,
                   const std::string& body = "", const std::string& token = "") {
        send(method, target, body, token);
        return receive();
    }

private:
    void connect();

    quint16 port_;
    QSslCertificate authority_;
    std::unique_ptr<QSslSocket> socket_;
    std::string buffer_;
    bool connected_ = false;
};

// The token of a login, or empty.
std::string loginToken(HttpsClient& client, const std::string& user, const std::string& secret);

} // namespace mivo::bench
