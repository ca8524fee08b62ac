#pragma once
// A throw-away certificate authority and a server certificate for
// "localhost" and 127.0.0.1, made with the openssl command in a temporary
// folder for the TLS tests. ok() is false (and why() says so) where the
// command is missing.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace ewt::test {

class TestCertificates {
 public:
  // san: the names and addresses the server certificate is good for.
  explicit TestCertificates(const std::string& san = "DNS:localhost,IP:127.0.0.1") {
    namespace fs = std::filesystem;
    dir_ = fs::temp_directory_path() / ("ewt_test_certs_" + std::to_string(getpid()) + "_" +
                                        std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    fs::create_directories(dir_);
    const std::string d = dir_.string();
    const std::string quiet = " >/dev/null 2>&1";
    std::string cmds[] = {
        "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=EwtTestCA -keyout '" + d + "/ca.key' -out '" + d +
            "/ca.pem'" + quiet,
        "openssl req -newkey rsa:2048 -nodes -subj /CN=localhost -keyout '" + d + "/server.key' -out '" + d +
            "/server.csr'" + quiet,
        "printf 'subjectAltName=" + san + "\\n' > '" + d + "/san.ext'",
        "openssl x509 -req -in '" + d + "/server.csr' -CA '" + d + "/ca.pem' -CAkey '" + d +
            "/ca.key' -CAcreateserial -days 2 -extfile '" + d + "/san.ext' -out '" + d + "/server.pem'" + quiet,
    };
    for (const std::string& c : cmds) {
      if (std::system(c.c_str()) != 0) {
        why_ = "the openssl command is not available to make test certificates";
        return;
      }
    }
    ok_ = true;
  }
  ~TestCertificates() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool ok() const { return ok_; }
  const std::string& why() const { return why_; }
  std::string ca() const { return (dir_ / "ca.pem").string(); }
  std::string cert() const { return (dir_ / "server.pem").string(); }
  std::string key() const { return (dir_ / "server.key").string(); }

 private:
  std::filesystem::path dir_;
  bool ok_ = false;
  std::string why_;
};

}  // namespace ewt::test
