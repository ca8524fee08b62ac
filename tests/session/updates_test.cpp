/*
 * Checks the update lookup from two sides: first with scripted transfers that touch no network,
 * then with real requests to a test HTTPS server. In the first part Fetches supplies the fetch
 * function that fake_options puts into the options, Updates::frame starts and polls the transfer,
 * and the tests read latest, min_online, download and the changed signal afterwards. In the second
 * part a transfer is polled either by Updates or directly by finish, which gives up after a
 * bounded wait. A Fetches object has to outlive the Updates built on it, since the fetch function
 * and its transfers point back into it.
 */
#include "session/updates.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "https_server.h"

namespace ewt {
namespace {

using testing_https::HttpsServer;
using testing_https::TestCerts;

// A transfer that ends after `polls` polls with the given reply.
struct FakeTransfer : HttpTransfer {
  // Handed out unchanged by the completing poll, so a failed transfer can be scripted as well as a
  // good one.
  HttpReply reply;
  // How many polls still answer false. With 3, the first three polls return false and the fourth
  // delivers the reply; with 0 the first poll delivers it.
  int polls = 0;
  // Counter owned by the caller, which must outlive the transfer; null switches the counting off.
  int* seen = nullptr;
  bool poll(HttpReply& out) override {
    // Counted before the early return below, so that unfinished polls are included.
    if (seen != nullptr) *seen += 1;
    if (polls-- > 0) return false;
    out = reply;
    return true;
  }
};

// Scripts and records the requests of one Updates. Set reply and polls before the first frame:
// both are copied into the transfer when it starts, so a later change does not reach one that is
// under way.
struct Fetches {
  int started = 0;
  int polled = 0;
  HttpOptions asked;
  HttpReply reply;
  int polls = 0;
  Updates::Fetch fetch() {
    // Captures the address of this object, so it must neither move nor end while a copy of the
    // function is in use.
    return [this](const HttpOptions& o) {
      started += 1;
      asked = o;
      auto t = std::make_unique<FakeTransfer>();
      t->reply = reply;
      t->polls = polls;
      t->seen = &polled;
      return t;
    };
  }
};

// The ok flag stands for a transfer that ran to its end, whatever the server answered. That is why
// a 404 is built here with ok still true.
HttpReply ok_reply(const std::string& body, long status = 200) {
  HttpReply r;
  r.ok = true;
  r.status = status;
  r.body = body;
  return r;
}

// The site is the link that download is expected to hold until a reply brings a usable one. The
// opener only answers true; tests that care about the opened link replace it.
Updates::Options fake_options(Fetches& f, const std::string& os = "desktop") {
  Updates::Options o;
  o.url = "https://updates.example.invalid/version.json";
  o.site = "https://updates.example.invalid/";
  o.os = os;
  o.fetch = f.fetch();
  o.open_link = [](const std::string&) { return true; };
  return o;
}

// The comparison is strict, so equal versions must give false in both directions. Parts compare as
// numbers: 1.2 is older than 1.10 because 2 < 10, although the text sorts the other way. A missing
// or empty part counts as zero, which makes 1.2 equal to 1.2.0 and 1..2 equal to 1.0.2. A part
// that begins with a letter also weighs as zero, so v2 is older than 1.
TEST(UpdatesOlder, ComparesVersionsPartByPart) {
  struct Case {
    const char* a;
    const char* b;
    bool older;
  };
  const Case cases[] = {
      {"1.2", "1.10", true},  {"1.10", "1.2", false}, {"1.2", "1.2.0", false}, {"1.2.0", "1.2", false},
      {"2", "1.9.9", false},  {"1.9.9", "2", true},   {"", "1.0", true},       {"1.0", "", false},
      {"", "", false},        {"1..2", "1.0.2", false}, {"1.0.2", "1..2", false}, {"1..2", "1.0.3", true},
      {"1.x", "1.0", false},  {"1.0", "1.a", false},  {"1.0-beta", "1.0", false}, {"v2", "1", true},
      // Thirty digits: saturates instead of overflowing or throwing.
      {"1.0", "123456789012345678901234567890", true},
      {"123456789012345678901234567890", "1.0", false},
      {"123456789012345678901234567890", "123456789012345678901234567891", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Updates::older(c.a, c.b), c.older) << c.a << " < " << c.b;
}

// The switch silences the check wherever it stands in the list, and a bare double dash is enough.
// The web flag does the same without arguments, while a single dash or a plain word lets the
// request go out.
TEST(Updates, NoRequestInWebBuildsOrWithAnyDashDashSwitch) {
  const std::vector<std::vector<std::string>> quiet = {{"--autotest"}, {"x", "--shots", "/tmp/a"}, {"--"}};
  for (const auto& args : quiet) {
    Fetches f;
    Updates u(args, fake_options(f));
    // Several frames, so that a request started later than the first one would be noticed too.
    for (int i = 0; i < 3; ++i) u.frame(0.016);
    EXPECT_EQ(f.started, 0) << args[0];
    EXPECT_FALSE(u.requested());
  }
  Fetches web;
  Updates::Options o = fake_options(web);
  o.web = true;
  Updates w({}, o);
  w.frame(0.016);
  EXPECT_EQ(web.started, 0);

  Fetches f;
  f.reply = ok_reply("{}");
  Updates u({"-x", "plain"}, fake_options(f));
  // The transfer needs no waiting poll, so the first frame starts and finishes it. The other four
  // must not start a second one.
  for (int i = 0; i < 5; ++i) u.frame(0.016);
  EXPECT_EQ(f.started, 1);  // once per run, however it ended
  EXPECT_EQ(f.asked.url, "https://updates.example.invalid/version.json");
  // No timeout was set in the options, so this is the limit that Updates asks for by itself.
  EXPECT_EQ(f.asked.timeout_s, 8.0);
}

TEST(Updates, TheReplyIsReadOnlyWhenItCompletesAndNothingWaits) {
  Fetches f;
  f.reply = ok_reply("{\"latest\": \"99.0\"}");
  // The first frame starts the request and polls it in the same call. Three frames therefore leave
  // it pending, and the fourth reads the reply.
  f.polls = 3;
  Updates u({}, fake_options(f));
  int changed = 0;
  Connection c = u.changed.connect([&] { changed += 1; });
  for (int i = 0; i < 3; ++i) {
    u.frame(0.016);
    EXPECT_TRUE(u.pending());
    EXPECT_EQ(u.latest, "");
  }
  u.frame(0.016);
  EXPECT_FALSE(u.pending());
  EXPECT_EQ(u.latest, "99.0");
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(f.polled, 4);  // one poll per frame
}

// A reply must pass three gates before it counts: the transfer succeeded, the status is a success,
// and the body parses to a JSON object. The 404 and 500 cases carry a valid body, so only the
// status can turn them down. Nothing may change then, not even the signal, whereas an empty JSON
// object does fire it in the next test.
TEST(Updates, RepliesThatAreNotAVersionFileChangeNothing) {
  HttpReply failed;
  failed.error = "no reply in time";
  const std::pair<const char*, HttpReply> cases[] = {
      {"404", ok_reply("{\"latest\": \"99.0\"}", 404)},
      {"500", ok_reply("{\"latest\": \"99.0\"}", 500)},
      {"transfer failed", failed},
      {"a list", ok_reply("[\"99.0\"]")},
      {"a bare text", ok_reply("\"99.0\"")},
      {"broken JSON", ok_reply("{\"latest\": \"99.0\"")},
      {"empty body", ok_reply("")},
      {"HTML", ok_reply("<html>99.0</html>")},
  };
  for (const auto& [what, reply] : cases) {
    Fetches f;
    f.reply = reply;
    Updates u({}, fake_options(f));
    int changed = 0;
    Connection c = u.changed.connect([&] { changed += 1; });
    u.frame(0.016);
    EXPECT_EQ(u.latest, "") << what;
    EXPECT_EQ(u.min_online, "") << what;
    EXPECT_EQ(u.download, "https://updates.example.invalid/") << what;
    EXPECT_EQ(changed, 0) << what;
  }
}

// The bodies are built from our own version, and appending .1 gives a newer one without naming a
// number. A min_online equal to ours still lets us play; only a greater one makes the update
// required. The 0.1 case relies on our version not being below 0.1.
TEST(Updates, ReadyAndRequiredCompareWithOurVersion) {
  const std::string mine = Updates::mine();
  struct Case {
    std::string body;
    bool ready;
    bool required;
  };
  const Case cases[] = {
      {"{\"latest\": \"" + mine + ".1\"}", true, false},
      {"{\"latest\": \"" + mine + ".1\", \"min_online\": \"" + mine + "\"}", true, false},
      {"{\"latest\": \"" + mine + ".1\", \"min_online\": \"" + mine + ".1\"}", true, true},
      {"{\"latest\": \"" + mine + "\"}", false, false},
      {"{\"latest\": \"0.1\", \"min_online\": \"0.1\"}", false, false},
      {"{}", false, false},
      // Values that are not texts count as missing.
      {"{\"latest\": 99, \"min_online\": [\"99\"], \"url\": 5}", false, false},
  };
  for (const Case& c : cases) {
    Fetches f;
    f.reply = ok_reply(c.body);
    Updates u({}, fake_options(f));
    int changed = 0;
    Connection conn = u.changed.connect([&] { changed += 1; });
    u.frame(0.016);
    EXPECT_EQ(u.update_ready(), c.ready) << c.body;
    EXPECT_EQ(u.update_required(), c.required) << c.body;
    // Expected even for the empty object and for values of the wrong type: the file was readable,
    // it just told nothing new.
    EXPECT_EQ(changed, 1) << c.body;
  }
}

// On its own system android_url or ios_url wins over url. If that key is missing or is not a text,
// url comes next, and the site is the last resort. A link also falls back to the site when it has
// another scheme, contains a space or a line break, or names no host.
TEST(Updates, TheDownloadLinkFollowsTheSystemAndTakesOnlyHttps) {
  struct Case {
    const char* os;
    const char* body;
    const char* link;
  };
  const char* site = "https://updates.example.invalid/";
  const Case cases[] = {
      {"desktop", "{\"url\": \"https://a.example/dl\", \"android_url\": \"https://play.example/x\"}",
       "https://a.example/dl"},
      {"android", "{\"url\": \"https://a.example/dl\", \"android_url\": \"https://play.example/x\"}",
       "https://play.example/x"},
      {"android", "{\"url\": \"https://a.example/dl\"}", "https://a.example/dl"},
      {"ios", "{\"url\": \"https://a.example/dl\", \"ios_url\": \"https://apps.example/y\"}",
       "https://apps.example/y"},
      {"ios", "{\"ios_url\": 3, \"url\": \"https://a.example/dl\"}", "https://a.example/dl"},
      {"desktop", "{}", site},
      {"desktop", "{\"url\": \"http://a.example/dl\"}", site},
      {"desktop", "{\"url\": \"https://a.example/a b\"}", site},
      {"desktop", "{\"url\": \"https://a.example/\\n--flag\"}", site},
      {"desktop", "{\"url\": \"file:///etc/passwd\"}", site},
      {"desktop", "{\"url\": \"javascript:alert(1)\"}", site},
      {"desktop", "{\"url\": \"https://\"}", site},
  };
  for (const Case& c : cases) {
    Fetches f;
    f.reply = ok_reply(c.body);
    std::vector<std::string> opened;
    Updates::Options o = fake_options(f, c.os);
    // The list is captured by reference and declared before u, so it is still there whenever the
    // opener runs.
    o.open_link = [&opened](const std::string& url) {
      opened.push_back(url);
      return true;
    };
    Updates u({}, o);
    u.frame(0.016);
    EXPECT_EQ(u.download, c.link) << c.os << " " << c.body;
    EXPECT_TRUE(u.open_download());
    // Comparing the whole list also proves that one call opens exactly one link.
    EXPECT_EQ(opened, std::vector<std::string>{c.link});
  }
  // A link that is not https never reaches the opener.
  Fetches f;
  std::vector<std::string> opened;
  Updates::Options o = fake_options(f);
  o.open_link = [&opened](const std::string& url) {
    opened.push_back(url);
    return true;
  };
  Updates u({}, o);
  // Written straight into the field, past the filter that replies go through, so open_download has
  // to check the scheme itself.
  u.download = "http://evil.example/";
  EXPECT_FALSE(u.open_download());
  EXPECT_TRUE(opened.empty());
}

// A minimum noted by the relay may be raised by the file but not lowered. With 1.5 noted, a file
// that says 1.2, an empty text or nothing leaves 1.5 in place, while 1.6 replaces it.
TEST(Updates, AVersionTheRelayReportedIsKeptAgainstAStaleFile) {
  struct Case {
    const char* file_min;  // nullptr: the key is missing
    const char* want;
  };
  const Case cases[] = {{nullptr, "1.5"}, {"", "1.5"}, {"1.2", "1.5"}, {"1.5", "1.5"}, {"1.6", "1.6"}};
  for (const Case& c : cases) {
    Fetches f;
    f.reply = ok_reply(c.file_min == nullptr ? "{\"latest\": \"1.7\"}"
                                             : std::string("{\"min_online\": \"") + c.file_min + "\"}");
    // One waiting poll keeps the request open across the first frame, which makes room for the
    // relay's report before the reply is read.
    f.polls = 1;
    Updates u({}, fake_options(f));
    int changed = 0;
    Connection conn = u.changed.connect([&] { changed += 1; });
    u.frame(0.016);         // the request is under way ...
    u.note_min_online("1.5");  // ... when the relay refuses our version
    EXPECT_EQ(changed, 1);
    u.frame(0.016);
    EXPECT_EQ(u.min_online, c.want) << (c.file_min ? c.file_min : "missing");
    // One signal for the relay's note and one for the reply, which fires even where min_online
    // stays as it was.
    EXPECT_EQ(changed, 2);
  }
  // Nor does a later reply forget the newest version seen.
  Fetches f;
  f.reply = ok_reply("{\"latest\": \"\"}");
  Updates u({}, fake_options(f));
  // Stands for a version learned earlier; the empty text in the reply must not replace it.
  u.latest = "3.0";
  u.frame(0.016);
  EXPECT_EQ(u.latest, "3.0");
}

// ---------------------------------------------------------------- over HTTPS

class UpdatesHttps : public ::testing::Test {
 protected:
  void SetUp() override {
    ::signal(SIGPIPE, SIG_IGN);  // a client that hangs up must not end the test
    // A fatal failure in SetUp makes gtest skip the test body, so no server is started without
    // certificate files.
    if (TestCerts::get().dir.empty()) GTEST_FAIL() << "the openssl tool could not make test certificates";
  }
  const TestCerts& certs() const { return TestCerts::get(); }

  // Polls like the frame loop until the transfer ends (bounded, so a hang
  // fails instead of stalling the suite).
  static HttpReply finish(HttpTransfer& t, int* polls = nullptr) {
    HttpReply r;
    // 4000 rounds of at least 2 ms last 8 seconds or more, in line with the default limit in
    // options(). A test with a longer limit would need more rounds here.
    for (int i = 0; i < 4000; ++i) {
      if (polls != nullptr) *polls += 1;
      if (t.poll(r)) return r;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // This macro does not return, so the caller goes on with r as the last poll left it.
    ADD_FAILURE() << "the transfer never ended";
    return r;
  }
  HttpOptions options(const HttpsServer& server, double timeout = 8.0) const {
    HttpOptions o;
    o.url = server.url();
    // Names the test authority to the client, which otherwise would have no reason to accept the
    // server's certificate.
    o.ca_file = certs().ca();
    o.timeout_s = timeout;
    return o;
  }
};

TEST_F(UpdatesHttps, AGoodReplySetsLatest) {
  HttpsServer server(certs().cert("good"), certs().key("good"), [](const std::string& line) {
    // Other request lines get a 404, so latest can only be set when Updates asks for the right
    // path.
    if (line.rfind("GET /version.json ", 0) != 0) return HttpsServer::reply(404, "");
    return HttpsServer::reply(200, "{\"latest\": \"42.0\", \"url\": \"https://example.org/get\"}");
  });
  ASSERT_TRUE(server.ok());
  // No fetch is set here, in contrast to fake_options, so Updates makes its own transfer and the
  // whole path is tested.
  Updates::Options o;
  o.url = server.url();
  o.ca_file = certs().ca();
  o.open_link = [](const std::string&) { return true; };
  Updates u({}, o);
  int changed = 0;
  Connection c = u.changed.connect([&] { changed += 1; });
  // The first frame has to run unconditionally because it is the one that starts the request; only
  // after it does pending() tell whether to go on.
  for (int i = 0; i < 4000 && (i == 0 || u.pending()); ++i) {
    u.frame(0.016);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(u.latest, "42.0");
  EXPECT_TRUE(u.update_ready());
  EXPECT_EQ(u.download, "https://example.org/get");
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(server.requests(), 1);
}

TEST_F(UpdatesHttps, CertificatesThatDoNotProveTheHostAreRefused) {
  for (const char* which : {"self", "wrong"}) {
    HttpsServer server(certs().cert(which), certs().key(which),
                       [](const std::string&) { return HttpsServer::reply(200, "{\"latest\": \"42.0\"}"); });
    ASSERT_TRUE(server.ok());
    auto t = HttpGet::start(options(server));
    const HttpReply r = finish(*t);
    EXPECT_FALSE(r.ok) << which;
    EXPECT_FALSE(r.error.empty()) << which;
    // A count of zero ties the refusal to the handshake: a client that checked the certificate
    // later would already have sent its request.
    EXPECT_EQ(server.requests(), 0) << which;  // nothing was asked of it
  }
}

TEST_F(UpdatesHttps, ASlowServerTimesOutWithoutHoldingAFrame) {
  HttpsServer server(certs().cert("good"), certs().key("good"), [](const std::string&) { return std::string(); });
  ASSERT_TRUE(server.ok());
  auto t = HttpGet::start(options(server, 0.6));
  // Every poll returns at once while the server sits on the request; a
  // blocking one would only come back after the time limit, finished.
  HttpReply r;
  int early = 0;
  // Twenty rounds with 1 ms pauses normally end long before the 0.6 s limit, so each poll must
  // still report an unfinished transfer.
  for (int i = 0; i < 20; ++i) {
    if (!t->poll(r)) early += 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(early, 20);
  r = finish(*t);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.error, "no reply in time");
}

TEST_F(UpdatesHttps, AnOversizedBodyIsCutOff) {
  // Both ways are needed: a limit that looks only at an announced length would let a body without
  // one through.
  for (bool with_length : {true, false}) {
    HttpsServer server(certs().cert("good"), certs().key("good"), [with_length](const std::string&) {
      return HttpsServer::reply(200, "{\"latest\": \"" + std::string(200000, '9') + "\"}", with_length);
    });
    ASSERT_TRUE(server.ok());
    HttpOptions o = options(server);
    o.max_body = 4096;
    auto t = HttpGet::start(o);
    const HttpReply r = finish(*t);
    EXPECT_FALSE(r.ok) << with_length;
    EXPECT_NE(r.error.find("larger than 4096"), std::string::npos) << r.error;
    // No cut-off piece may be left behind, since a caller could take it for the whole body.
    EXPECT_TRUE(r.body.empty());
  }
}

TEST_F(UpdatesHttps, OnlyHttpsIsFetchedRedirectsIncluded) {
  // Despite its name this server speaks TLS. It is the target of both redirects, once through a
  // plain http address on its port and once through its own https address.
  HttpsServer plain_target(certs().cert("good"), certs().key("good"),
                           [](const std::string&) { return HttpsServer::reply(200, "{\"latest\": \"42.0\"}"); });
  ASSERT_TRUE(plain_target.ok());
  const std::string http_url = "http://127.0.0.1:" + std::to_string(plain_target.port()) + "/version.json";
  // The path picks the redirect: /to-https leads to the https address, anything else to the http
  // one. The handler refers to plain_target and http_url, which are declared earlier and so
  // outlive this server.
  HttpsServer server(certs().cert("good"), certs().key("good"), [&](const std::string& line) {
    if (line.rfind("GET /to-https ", 0) == 0) {
      return std::string("HTTP/1.1 302 X\r\nLocation: ") + plain_target.url() +
             "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }
    return "HTTP/1.1 302 X\r\nLocation: " + http_url + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  });
  ASSERT_TRUE(server.ok());

  HttpOptions o = options(server);
  o.url = http_url;
  // The temporary transfer lives until the end of the full expression, long enough for finish to
  // poll it by reference.
  HttpReply r = finish(*HttpGet::start(o));
  EXPECT_FALSE(r.ok);

  o.url = server.url("/to-http");
  r = finish(*HttpGet::start(o));
  EXPECT_FALSE(r.ok);
  // Covers both refused fetches, and has to come before the last one, which does reach this
  // server.
  EXPECT_EQ(plain_target.requests(), 0);

  o.url = server.url("/to-https");
  r = finish(*HttpGet::start(o));
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "{\"latest\": \"42.0\"}");
}

TEST_F(UpdatesHttps, A404IsAReplyButNotAVersionFile) {
  HttpsServer server(certs().cert("good"), certs().key("good"),
                     [](const std::string&) { return HttpsServer::reply(404, "{\"latest\": \"42.0\"}"); });
  ASSERT_TRUE(server.ok());
  const HttpReply r = finish(*HttpGet::start(options(server)));
  EXPECT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.status, 404);
  Updates u({}, Updates::Options());
  // Passed in by hand, without a request, to show that the 404 is turned down by Updates and not
  // by the transfer, which reports success.
  u.take_reply(r);
  EXPECT_EQ(u.latest, "");
}

}  // namespace
}  // namespace ewt
