// ewt_relay: the online room relay, for tests and for anyone who hosts one.
//
//   ewt_relay [--address A] [--port P] [--tls CERT KEY] [--min-version V]
//
// Binds A (default 127.0.0.1) and port P (default 0: a free one), prints
// "port N" once it listens, and relays until it gets SIGINT or SIGTERM.
// With --tls every connection is TLS with that certificate chain and key
// (PEM files); WebSocket clients ask for "/ws" on either.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "net/online_relay.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void on_signal(int) { g_stop = 1; }

int usage(const char* why) {
  std::fprintf(stderr, "ewt_relay: %s\nusage: ewt_relay [--address A] [--port P] [--tls CERT KEY] [--min-version V]\n",
               why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  ewt::OnlineRelay::Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc || std::string(argv[i + 1]).rfind("--", 0) == 0) return nullptr;
      (void)what;
      return argv[++i];
    };
    if (a == "--address") {
      const char* v = value("address");
      if (v == nullptr) return usage("--address needs an address");
      o.address = v;
    } else if (a == "--port") {
      const char* v = value("port");
      char* end = nullptr;
      const long p = v != nullptr ? std::strtol(v, &end, 10) : -1;
      if (v == nullptr || *end != '\0' || p < 0 || p > 65535) return usage("--port needs a number 0..65535");
      o.port = static_cast<int>(p);
    } else if (a == "--tls") {
      const char* cert = value("certificate");
      const char* key = cert != nullptr ? value("key") : nullptr;
      if (key == nullptr) return usage("--tls needs a certificate file and a key file");
      o.cert_file = cert;
      o.key_file = key;
    } else if (a == "--min-version") {
      const char* v = value("version");
      if (v == nullptr) return usage("--min-version needs a version");
      o.min_version = v;
    } else {
      return usage(("unknown switch " + a).c_str());
    }
  }
  std::signal(SIGINT, on_signal);
  std::signal(SIGTERM, on_signal);
  ewt::OnlineRelay relay;
  std::string reason;
  if (!relay.start(o, reason)) {
    std::fprintf(stderr, "ewt_relay: cannot listen: %s\n", reason.c_str());
    return 1;
  }
  std::printf("port %d\n", relay.port());
  std::fflush(stdout);
  const auto t0 = std::chrono::steady_clock::now();
  while (g_stop == 0) {
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    relay.poll(static_cast<uint64_t>(now.count()) + 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return 0;
}
