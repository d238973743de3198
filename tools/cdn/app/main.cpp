// cdn-server: serves a directory as a local CDN until SIGINT or SIGTERM.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "cdn/cdn_peer.h"
#include "peer_util/peer_util.h"

namespace {

// Goes to stderr even for --help, so main leaves stdout to its "serving" and "stopped" lines.
void Usage() {
  std::cerr << "usage: cdn-server --root DIR [options]\n"
               "  serves the files under DIR over HTTP as a local CDN (ranges, ETags, mirrors under\n"
               "  /mirror/K/), with faults to inject for tests, until SIGINT or SIGTERM\n"
               "  --host H             address to listen on (default 127.0.0.1)\n"
               "  --port N             port (default 0: any free port)\n"
               "  --port-file F        write the chosen port to F once listening\n"
               "  --cut-after N        cut file bodies after N bytes and drop the connection\n"
               "  --cut-count K        only the next K answers are cut (default: all)\n"
               "  --ignore-range       answer Range requests with the whole file (200)\n"
               "  --delay-ms N         wait N ms before every answer\n"
               "  --throttle BPS       send file bodies at about BPS bytes per second\n"
               "  --corrupt-mirror K   flip the first byte of bodies served under /mirror/K/\n"
               "  --no-etag            send no ETag and never answer 304\n"
               "  --tls-self-signed    serve HTTPS with a fresh self-signed certificate for\n"
               "                       127.0.0.1 and localhost (written to --cert-out)\n"
               "  --cert-out F         where the certificate goes (PEM)\n";
}

}  // namespace

// Exit codes: 2 for a bad command line, 1 when the peer cannot start or the port file cannot be
// written, 0 after a stop signal or --help. The defaults below leave every fault off: -1 where 0
// would be a real setting, 0 for delay and throttle.
int main(int argc, char** argv) {
  cdn::CdnPeer::Options options;
  std::string portFile;
  std::string certOut;
  long long cutAfter = -1;
  long long cutCount = -1;
  bool ignoreRange = false;
  long long delayMs = 0;
  long long throttle = 0;
  long long corruptMirror = -1;
  bool etags = true;
  bool tls = false;

  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    // Captures `i` by reference, so taking the value also moves the loop past it. Exits at once on
    // a bad number, hence no result for the option chain to check.
    auto value = [&](long long& out) {
      if (i + 1 >= argc || !peer_util::ParseInt(argv[i + 1], out)) {
        std::cerr << "cdn-server: " << a << " needs a number\n";
        std::exit(2);
      }
      ++i;
    };
    auto text = [&](std::string& out) {
      if (i + 1 >= argc) {
        std::cerr << "cdn-server: " << a << " needs a value\n";
        std::exit(2);
      }
      // The next argument is taken as it stands, even when it starts with dashes.
      out = argv[++i];
    };
    long long n = 0;
    std::string s;
    if (a == "--root") text(s), options.root = s;
    else if (a == "--host") text(options.host);
    else if (a == "--port") value(n), options.port = n < 0 || n > 65535 ? -1 : static_cast<int>(n);
    else if (a == "--port-file") text(portFile);
    else if (a == "--cut-after") value(cutAfter);
    else if (a == "--cut-count") value(cutCount);
    else if (a == "--ignore-range") ignoreRange = true;
    else if (a == "--delay-ms") value(delayMs);
    else if (a == "--throttle") value(throttle);
    else if (a == "--corrupt-mirror") value(corruptMirror);
    else if (a == "--no-etag") etags = false;
    else if (a == "--tls-self-signed") tls = true;
    else if (a == "--cert-out") text(certOut);
    else if (a == "--help" || a == "-h") {
      Usage();
      return 0;
    } else {
      std::cerr << "cdn-server: unknown option " << a << "\n";
      Usage();
      return 2;
    }
  }
  if (options.root.empty()) {
    std::cerr << "cdn-server: the root is missing (--root DIR)\n";
    Usage();
    return 2;
  }
  // With an error_code the test gives false for a path that cannot be read instead of throwing.
  if (std::error_code ec; !std::filesystem::is_directory(options.root, ec)) {
    std::cerr << "cdn-server: the root " << options.root.string() << " is missing (not a directory)\n";
    return 2;
  }
  if (options.port < 0 || options.port > 65535) {
    std::cerr << "cdn-server: --port takes 0 to 65535\n";
    return 2;
  }
  if (tls) {
    // Has to happen before the peer is built, which takes its options at construction. A client
    // that checks names accepts just these two, whatever --host says.
    options.tls = cdn::MakeSelfSignedCertificate({"IP:127.0.0.1", "DNS:localhost"});
    if (!certOut.empty()) std::ofstream(certOut, std::ios::binary) << options.tls->certPem;
  }

  peer_util::BlockStopSignals();  // before the server threads start

  cdn::CdnPeer peer(options);
  // Without --cut-after, --cut-count has no effect. With --cut-after 1000 --cut-count 2, two
  // answers stop at 1000 body bytes and the third is whole.
  if (cutAfter >= 0) peer.CutBodies(cutAfter, static_cast<int32_t>(cutCount));
  peer.SetIgnoreRange(ignoreRange);
  peer.SetDelay(std::chrono::milliseconds(delayMs));
  peer.SetThrottle(throttle);
  peer.SetCorruptMirror(static_cast<int>(corruptMirror));
  peer.SetEtags(etags);
  // The switches are set before this call so that the first request already meets them.
  if (!peer.Start()) {
    std::cerr << "cdn-server: " << peer.StartError() << "\n";
    return 1;
  }
  // With --port 0 the number exists only after the bind, so the file cannot be written earlier.
  // Its appearance also tells a waiting script that the server is up.
  if (!portFile.empty() && !peer_util::WritePortFile(portFile, peer.Port())) {
    std::cerr << "cdn-server: cannot write " << portFile << "\n";
    return 1;
  }
  // std::endl flushes, so a parent process reading through a pipe sees the address at once.
  std::cout << "cdn-server: serving " << options.root.string() << " at " << peer.BaseUrl() << std::endl;

  peer_util::WaitForStopSignal();
  // Stopped by hand rather than left to the destructor: the workers are done by then and the count
  // printed next is final.
  peer.Stop();
  std::cout << "cdn-server: stopped after " << peer.RequestCount() << " requests" << std::endl;
  return 0;
}
