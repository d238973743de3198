// config-server: serves the configuration tree of "packer site" until SIGINT or SIGTERM.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "configserver/config_server.h"
#include "peer_util/peer_util.h"

int main(int argc, char** argv) {
  configserver::ConfigServer::Options options;
  std::string portFile;
  const auto usage = [](std::ostream& to) {
    to << "usage: config-server --root DIR [--port N (default 0: any free port)] [--port-file F]\n"
          "  serves the configuration tree that \"packer site\" wrote under DIR over HTTP, until\n"
          "  SIGINT or SIGTERM\n";
  };
  // Apart from help, each option takes a value, so one check below serves them all. Bad command
  // lines exit with 2, failures to start or to write the port file with 1.
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      usage(std::cout);
      return 0;
    }
    // Names are checked before values, so an unknown option in last place is reported as unknown
    // and not as lacking a value.
    if (a != "--root" && a != "--port" && a != "--port-file") {
      std::cerr << "config-server: unknown option " << a << "\n";
      usage(std::cerr);
      return 2;
    }
    if (i + 1 >= argc) {
      std::cerr << "config-server: " << a << " needs a value\n";
      usage(std::cerr);
      return 2;
    }
    if (a == "--root") options.root = argv[++i];
    else if (a == "--port") {
      // std::stoi throws both for text without a leading number and for numbers beyond int; both
      // end in the same message.
      try {
        options.port = std::stoi(argv[++i]);
      } catch (...) {
        std::cerr << "config-server: --port needs a number\n";
        return 2;
      }
      if (options.port < 0 || options.port > 65535) {
        std::cerr << "config-server: --port takes 0 to 65535\n";
        return 2;
      }
    } else if (a == "--port-file") portFile = argv[++i];
    else {
      std::cerr << "config-server: unknown option " << a << "\n";
      return 2;
    }
  }
  if (options.root.empty()) {
    std::cerr << "config-server: --root is required\n";
    return 2;
  }
  // Must come before Start: threads inherit the signal mask, which leaves SIGINT and SIGTERM to
  // WaitForStopSignal.
  peer_util::BlockStopSignals();
  configserver::ConfigServer server(options);
  if (!server.Start()) {
    std::cerr << "config-server: " << server.StartError() << "\n";
    return 1;
  }
  // Written only after Start, since with port 0 the real port is not known earlier.
  if (!portFile.empty() && !peer_util::WritePortFile(portFile, server.Port())) {
    std::cerr << "config-server: cannot write " << portFile << "\n";
    return 1;
  }
  // std::endl flushes, so a parent process reading a pipe sees the address before the wait begins.
  std::cout << "config-server: serving " << options.root << " on " << server.BaseUrl() << std::endl;
  peer_util::WaitForStopSignal();
  server.Stop();
  return 0;
}
