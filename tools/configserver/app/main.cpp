// config-server: serves the configuration tree of "packer site" until SIGINT or SIGTERM.
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "configserver/config_server.h"

int main(int argc, char** argv) {
  configserver::ConfigServer::Options options;
  options.port = configserver::ConfigServer::kDefaultPort;
  std::string portFile;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (i + 1 >= argc) {
      std::cerr << "usage: config-server --root DIR [--port N (default 8870, 0: any)] [--port-file F]\n";
      return 2;
    }
    if (a == "--root") options.root = argv[++i];
    else if (a == "--port") {
      try {
        options.port = std::stoi(argv[++i]);
      } catch (...) {
        std::cerr << "config-server: --port needs a number\n";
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
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  configserver::ConfigServer server(options);
  if (!server.Start()) {
    std::cerr << "config-server: cannot listen on " << options.host << ":" << options.port << "\n";
    return 1;
  }
  if (!portFile.empty()) std::ofstream(portFile) << server.Port() << "\n";
  std::cout << "config-server: serving " << options.root << " on " << server.BaseUrl() << std::endl;
  int sig = 0;
  sigwait(&set, &sig);
  server.Stop();
  return 0;
}
