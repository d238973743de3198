// game-server: a local game server on 127.0.0.1 until SIGINT or SIGTERM.

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "gameserver/game_server.h"
#include "peer_util/peer_util.h"

namespace {

void Usage() {
  std::cerr << "usage: game-server [options]\n"
               "  a local game server: answers the client's login and game messages with the standard\n"
               "  flow or a scripted scenario, until SIGINT or SIGTERM\n"
               "  --host H           address to listen on (default 127.0.0.1)\n"
               "  --port N           port (default 0: any free port)\n"
               "  --port-file F      write the chosen port to F once listening\n"
               "  --scenario F       run the JSON scenario in F (default: the standard flow)\n"
               "  --check            read the scenario, report what is wrong with it and exit\n"
               "  --verbosity N      0 errors only, 1 connections and messages (default), 2 messages in full\n"
               "  -v, -q             verbosity 2, verbosity 0\n"
               "  --max-frame N      largest frame length accepted from a client (default 1048576)\n";
}

}  // namespace

int main(int argc, char** argv) {
  gameserver::GameServer::Options options;
  options.verbosity = 1;
  std::string portFile;
  std::string scenarioFile;
  bool checkOnly = false;

  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // Looks ahead at the next argument and steps over it only once it has parsed. It ends the
    // process itself, because a return here would leave only the lambda.
    auto value = [&](long long& out) {
      if (i + 1 >= argc || !peer_util::ParseInt(argv[i + 1], out)) {
        std::cerr << "game-server: " << a << " needs a number\n";
        std::exit(2);
      }
      ++i;
    };
    auto text = [&](std::string& out) {
      if (i + 1 >= argc) {
        std::cerr << "game-server: " << a << " needs a value\n";
        std::exit(2);
      }
      out = argv[++i];
    };
    long long n = 0;
    // In the port branch an out-of-range number becomes -1 before it is narrowed to int. Otherwise
    // 4294967376 could turn into 80 and pass the range check after the loop.
    if (a == "--host") text(options.host);
    else if (a == "--port") value(n), options.port = n < 0 || n > 65535 ? -1 : static_cast<int>(n);
    else if (a == "--port-file") text(portFile);
    else if (a == "--scenario") text(scenarioFile);
    else if (a == "--check") checkOnly = true;
    else if (a == "--verbosity") value(n), options.verbosity = static_cast<int>(n);
    else if (a == "-v") options.verbosity = 2;
    else if (a == "-q") options.verbosity = 0;
    else if (a == "--max-frame") {
      value(n);
      // Checked while still signed, because a negative number cast to size_t would become a huge
      // limit.
      if (n < 1) {
        std::cerr << "game-server: --max-frame needs a positive number\n";
        return 2;
      }
      options.maxFrameLength = static_cast<size_t>(n);
    } else if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else {
      std::cerr << "game-server: unknown option " << a << "\n";
      Usage();
      return 2;
    }
  }
  // Runs after the loop, so a --help later on the command line still prints the usage and exits
  // with 0.
  if (options.port < 0 || options.port > 65535) {
    std::cerr << "game-server: --port takes 0 to 65535\n";
    return 2;
  }
  if (!scenarioFile.empty()) {
    std::string error;
    // Loaded before the --check test, so a scenario that cannot be loaded exits with 2 in both
    // modes and error holds the reason.
    auto scenario = gameserver::Scenario::Load(scenarioFile, &error);
    if (!scenario) {
      std::cerr << "game-server: " << error << "\n";
      return 2;
    }
    options.scenario = std::move(*scenario);
  }
  // Leaves before signals are blocked or a server is made, so a check takes no port. Without
  // --scenario it reports on the default scenario in the options.
  if (checkOnly) {
    std::cout << "game-server: " << (scenarioFile.empty() ? "the standard flow" : scenarioFile) << " is fine ("
              << options.scenario.ScriptCount() << " script" << (options.scenario.ScriptCount() == 1 ? "" : "s") << ")\n";
    return 0;
  }

  // Block the stop signals before the server thread starts, so only sigwait below sees them.
  peer_util::BlockStopSignals();

  gameserver::GameServer server(options);
  if (!server.Start()) return 1;
  // Comes after Start because with port 0 the number is chosen only then; whoever waits for this
  // file can take its presence as a sign that the server is listening.
  if (!portFile.empty() && !peer_util::WritePortFile(portFile, server.Port())) {
    std::cerr << "game-server: cannot write " << portFile << "\n";
    return 1;
  }
  // std::endl flushes the line before the wait, so it shows at once even through a pipe.
  std::cout << "game-server: listening on " << options.host << ":" << server.Port()
            << (scenarioFile.empty() ? " with the standard flow" : " with " + scenarioFile) << std::endl;

  peer_util::WaitForStopSignal();
  // Stopping comes first so that the failures and totals below are read after the run has ended.
  server.Stop();
  const auto failures = server.Failures();
  std::cout << "game-server: stopped after " << server.Connections().size() << " connections, "
            << server.ReceivedCount() << " client messages, " << failures.size() << " script failures" << std::endl;
  // Status 3 means the server ran but a script failed, which sets it apart from 1 for a failed
  // start or port file and 2 for bad options or a bad scenario.
  return failures.empty() ? 0 : 3;
}
