// Figures for `mivo-cli read` and `set` on a processor behind ser2net (tcp:// and rfc2217://,
// and both inside TLS through its ssl accepter) against the same over the simulator's
// pseudo-terminal, in one run. A TLS figure less its plain one is what TLS costs: the
// handshake, with the certificate checked, and the records. Each figure is the whole
// command less the protocol's fixed waits on that link; on a network link every wait after the
// greeting is lengthened by the greeting's time, at least one 20 ms look, which counts as waits
// here. What the network costs beyond the waits is the difference of the two shares.
#include "CliBench.h"
#include "Ser2netBridge.h"
#include "TestCertificates.h"
#include "link/LinkSequencer.h"
#include "sim/PtySimulator.h"

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using mivo::test::Ser2netBridge;
using mivo::test::Ser2netTls;
namespace lt = mivo::linktimer;

enum Link { kPty, kTcp, kRfc2217, kTls, kRfc2217Tls };
enum Command { kRead, kSet };

int fixedWaitsMs(Link link, Command command) {
    const int delay = link == kPty ? 0 : lt::kNetworkGreetingPoll.ms;
    const int greeting = link == kPty ? lt::kGreeting.ms : delay;
    const int read = greeting + lt::kReadMain.ms + delay + lt::kReadExtension.ms + delay;
    const int bye = lt::kDisconnect.ms + delay;
    // A verified set reads, sends the frame, reads again and says goodbye.
    return (command == kRead ? read : 2 * read) + bye;
}

void NetworkCommand(benchmark::State& state) {
    const auto link = static_cast<Link>(state.range(0));
    const auto command = static_cast<Command>(state.range(1));
    mivo::PtySimulator sim;
    std::string error;
    if (!sim.start(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const auto dir =
        std::filesystem::temp_directory_path() / ("mivo-bench-net-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Ser2netBridge bridge;
    std::string port = sim.devicePath();
    std::vector<std::string> tlsOptions;
    if (link != kPty) {
        const auto accepter = link == kTcp || link == kTls ? Ser2netBridge::Accepter::Tcp
                                                           : Ser2netBridge::Accepter::Rfc2217;
        std::optional<Ser2netTls> tls;
        if (link == kTls || link == kRfc2217Tls) {
            mivo::test::TestCertificates certificates;
            if (!certificates.make(dir / "tls")) {
                state.SkipWithError("openssl req failed");
                return;
            }
            tls = Ser2netTls{certificates.bridgeCertificate, certificates.bridgeKey, {}};
            tlsOptions = {"--ca", certificates.ca.string()};
        }
        if (!Ser2netBridge::available() ||
            !bridge.start(dir, sim.devicePath(), accepter, 38400, tls)) {
            state.SkipWithError("ser2net does not run (scripts/deps installs it)");
            return;
        }
        port = bridge.url(accepter);
    }
    const std::string file = (dir / "read.cfg").string();
    std::vector<double> totals;
    int value = 30;
    for (auto _ : state) {
        std::vector<std::string> words =
            command == kRead ? std::vector<std::string>{"read", "--port", port, "-o", file}
                             : std::vector<std::string>{"set", "--port", port, "micMainLevel",
                                                        std::to_string(value)};
        value = value == 30 ? 31 : 30;
        words.insert(words.end(), tlsOptions.begin(), tlsOptions.end());
        if (!mivo::bench::timeCommand(state, words, totals)) {
            break;
        }
    }
    bridge.stop();
    std::filesystem::remove_all(dir);
    mivo::bench::countBeyondWaits(state, totals, fixedWaitsMs(link, command), "beyond_waits");
}
BENCHMARK(NetworkCommand)
    ->ArgNames({"link", "cmd"})
    ->ArgsProduct({{kPty, kTcp, kRfc2217, kTls, kRfc2217Tls}, {kRead, kSet}})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
