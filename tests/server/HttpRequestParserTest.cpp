/*
 * Pins down how HttpRequestParser cuts a byte stream into requests, which input it refuses, and
 * how percentDecode treats escapes. A parser is fed until it reports Complete, then take() hands
 * over the request and readies it for the next one. A refusal is final for its parser, so each
 * refused case gets a fresh one.
 */
#include "server/HttpRequest.h"

#include <gtest/gtest.h>

#include <string>

namespace mivo {
namespace {

TEST(HttpRequestParser, ReadsPipelinedRequestsFedOneByteAtATime) {
    const std::string bytes = "POST /api/login HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n"
                              "X-Two: a\r\nx-two: b\r\n\r\nhelloGET /metrics HTTP/1.0\r\n\r\n";
    HttpRequestParser parser;
    HttpRequestParser::State state = HttpRequestParser::State::NeedMore;
    std::size_t at = 0;
    // Stops on the byte that completes the first request: its head is 76 bytes and its body 5, so
    // `at` ends at 81, the G of the second request.
    while (state == HttpRequestParser::State::NeedMore && at < bytes.size()) {
        state = parser.feed(bytes.substr(at++, 1));
    }
    ASSERT_EQ(state, HttpRequestParser::State::Complete);
    const HttpRequest first = parser.take();
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.target, "/api/login");
    EXPECT_EQ(first.body, "hello");
    // Names match whatever their case, and the values of a repeated field are joined in order of
    // arrival.
    EXPECT_EQ(first.header("x-two"), "a, b");
    EXPECT_TRUE(first.keepAlive());
    EXPECT_EQ(first.raw, bytes.substr(0, bytes.find("GET")));

    // No byte of the second request has been fed yet, so nothing is pending after take().
    EXPECT_EQ(parser.state(), HttpRequestParser::State::NeedMore);
    ASSERT_EQ(parser.feed(bytes.substr(at)), HttpRequestParser::State::Complete);
    const HttpRequest second = parser.take();
    EXPECT_EQ(second.target, "/metrics");
    EXPECT_TRUE(second.http10);
    // HTTP/1.0 without a Connection header does not keep the connection, where the 1.1 request
    // above does.
    EXPECT_FALSE(second.keepAlive());
    EXPECT_FALSE(parser.midRequest());
}

TEST(HttpRequestParser, RefusesWhatWellBehavedClientsNeverSend) {
    // One byte past the header limit. The case using it has no closing blank line, so the refusal
    // must come before the header ends.
    const std::string big(HttpRequestParser::kMaxHeaderBytes + 1, 'a');
    // A repeated Content-Length is refused even when both values agree. 65537 counts as a body too
    // large and gets 413, while the far longer number gets 400 like a malformed one.
    const struct {
        std::string bytes;
        int status;
    } cases[] = {
        {"GET /\r\n\r\n", 400},
        {"GET / HTTP/2.0\r\nHost: x\r\n\r\n", 400},
        {"GET  HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"GET http://x/ HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"GET /\x01 HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"G(T / HTTP/1.1\r\nHost: x\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\n\r\n", 400}, // no Host
        {"GET / HTTP/1.1\r\nHost: x\r\n folded\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost : x\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: x\r\nX: a\x7f\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\na", 400},
        {"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: -1\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1 2\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 400},
        {"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 65537\r\n\r\n", 413},
        {"POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: x\r\nX: " + big, 431},
    };
    for (const auto& c : cases) {
        HttpRequestParser parser;
        EXPECT_EQ(parser.feed(c.bytes), HttpRequestParser::State::Refused) << c.bytes.substr(0, 80);
        EXPECT_EQ(parser.refusalStatus(), c.status) << c.bytes.substr(0, 80);
        EXPECT_FALSE(parser.refusalDetail().empty());
        // Once refused, nothing more is read.
        EXPECT_EQ(parser.feed("GET / HTTP/1.1\r\nHost: x\r\n\r\n"),
                  HttpRequestParser::State::Refused);
    }
}

// The limit itself is still allowed; head and body arrive in a single feed.
TEST(HttpRequestParser, TakesABodyOfExactlyTheLimit) {
    HttpRequestParser parser;
    const std::string body(HttpRequestParser::kMaxBodyBytes, 'x');
    EXPECT_EQ(parser.feed("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body),
              HttpRequestParser::State::Complete);
    EXPECT_EQ(parser.take().body.size(), body.size());
}

TEST(PercentDecode, DecodesEscapesAndRefusesBrokenOnes) {
    std::string out;
    // %2F gives a slash, %20 a space, and the three lower-case escapes the bytes of one UTF-8
    // character.
    EXPECT_TRUE(percentDecode("VIP%2F1%20%e5%8c%85", out));
    EXPECT_EQ(out, "VIP/1 \xe5\x8c\x85");
    // The first two end before their two digits are there; the others hold a character that is no
    // hex digit.
    for (const char* bad : {"%", "%2", "a%zz", "%2g"}) {
        EXPECT_FALSE(percentDecode(bad, out)) << bad;
    }
}

} // namespace
} // namespace mivo
