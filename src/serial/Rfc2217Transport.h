#pragma once

#include "link/TelnetComPort.h"
#include "serial/PortTransport.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <memory>

namespace mivo {

// Telnet with the COM-PORT-OPTION over another transport: the far end's line is set to the
// console's settings before the open is reported, the line's bytes go escaped, and what the
// far end asks or answers is taken out of them.
class Rfc2217Transport final : public PortTransport, private TransportListener {
public:
    Rfc2217Transport(std::string device, std::unique_ptr<PortTransport> stream);
    ~Rfc2217Transport() override;

    Opening open(const PortSettings& settings, std::optional<OpenProblem>& problem) override;
    bool waitForOpen() override;
    void write(std::string_view bytes) override;
    qint64 bytesToWrite() const override { return stream_->bytesToWrite(); }
    bool waitForWritten(int timeoutMs) override { return stream_->waitForWritten(timeoutMs); }
    bool waitForInput(int timeoutMs) override { return stream_->waitForInput(timeoutMs); }
    bool hasInput() const override { return stream_->hasInput(); }
    std::string takeInput() override;
    void purgeInput() override;
    bool usable() override;
    bool network() const override { return stream_->network(); }
    bool close() override;
    void abort() override;
    void finishClose() override { stream_->finishClose(); }
    void noteLeftovers() override;
    std::string whyEnded() const override { return stream_->whyEnded(); }

private:
    // Connecting: the stream opens. Offered: the option is offered and its answer awaited.
    // Framing: the line's settings are asked for and their acknowledgements awaited.
    enum class Phase { Idle, Connecting, Offered, Framing, Open, Closed };

    // TransportListener, for the stream
    void transportOpened() override;
    void transportFailed(const std::optional<OpenProblem>& problem) override;
    void transportReadable() override;
    void transportWritten() override;
    void transportLost(const char* operation, const std::string& text) override;
    void transportDropped(const std::string& text) override;
    void transportError(const char* operation, const std::string& text) override;
    void transportNote(const std::string& text) override;
    void transportClosed() override;

    bool negotiating() const { return phase_ == Phase::Offered || phase_ == Phase::Framing; }
    bool connected();
    void enterPhase(Phase phase, int limitMs);
    void advance();
    void phaseOver();
    void askForTheLine();
    void endNegotiation();
    void noteAnswers();

    std::unique_ptr<PortTransport> stream_;
    TelnetComPort telnet_;
    PortSettings settings_;
    Phase phase_ = Phase::Idle;
    QDeadlineTimer connectDeadline_;
    QDeadlineTimer phaseDeadline_;
    QTimer phaseLimit_;
    bool broken_ = false; // a protocol error ended the open line
};

} // namespace mivo
