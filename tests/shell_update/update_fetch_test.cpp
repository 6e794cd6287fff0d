/*
 * Checks how signed update information is verified and how it is fetched. Some tests hand a body
 * straight to the verifier, while others send it through a TLS loopback server, so the same
 * tampered bodies must give the same errors both ways. The server also offers redirects, error
 * statuses and a path that never answers, which exercise the limits and cancellation of a fetch.
 * The fixture's signer makes both the signatures and the source that names the accepted key, so
 * the two always belong together.
 */
#include "shell/update/update_fetch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <mutex>

#include "signing.h"
#include "test_server.h"

namespace shell::update {
namespace {

using namespace std::chrono_literals;
using test_update::answer;
using test_update::base64;
using test_update::Connection;
using test_update::manifest_json;
using test_update::Request;
using test_update::TestServer;
using test_update::TestSigner;

std::string describe(const UpdateCheckOutcome& o) {
    if (std::holds_alternative<UpToDate>(o)) return "UpToDate";
    if (auto* a = std::get_if<Available>(&o)) return "Available " + a->offer.url;
    // An outcome that is neither of the two above has to be Failed, since std::get throws for a
    // different alternative.
    return "Failed " + std::string(kind_name(std::get<Failed>(o).error.kind())) + ": " +
           std::get<Failed>(o).error.display();
}

// A wrong kind of outcome is recorded as a test failure first. The cancelled error then only gives
// the caller a value to compare, so the test goes on instead of ending in an exception. A test
// that expects cancelled() still fails through the expectation here.
UpdateError error_of(const UpdateCheckOutcome& o) {
    EXPECT_TRUE(std::holds_alternative<Failed>(o)) << describe(o);
    return std::holds_alternative<Failed>(o) ? std::get<Failed>(o).error : UpdateError::cancelled();
}

class UpdateFetchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* n :
             {"ALL_PROXY", "all_proxy", "HTTPS_PROXY", "https_proxy", "HTTP_PROXY", "http_proxy"})
            ::unsetenv(n);
    }
    static FetchOptions options() {
        FetchOptions o;
        o.http.ca_file = test_update::test_ca().ca_pem;
        // Short limits keep the stalling tests quick, and a loopback server has ample time to
        // answer within them.
        o.http.limits.connect = 800ms;
        o.http.limits.read_silence = 800ms;
        return o;
    }
    TestSigner signer;
};

// The running version is 1.2.1, and an equal or older one is no update. Parts compare as numbers:
// 1.10.0 is newer although it sorts before 1.2.1 as text. A newer version without a file for this
// platform counts as up to date, not as a failure.
TEST_F(UpdateFetchTest, OfferDecisionTable) {
    struct Case {
        const char* version;
        std::vector<std::string> platforms;
        bool available;
    } cases[] = {
        {"1.2.1", {"linux-x64"}, false},
        {"1.1.9", {"linux-x64"}, false},
        {"1.2.2", {"linux-x64"}, true},
        {"1.3.0", {"linux-x64"}, true},
        {"2.0.0", {"linux-x64"}, true},
        {"1.10.0", {"linux-x64"}, true},
        {"2.0.0", {"windows-x64", "macos-arm64"}, false},
        {"2.0.0", {}, false},
    };
    for (const Case& c : cases) {
        const auto o = verify_update_information(
            signer.envelope(manifest_json(c.version, c.platforms)), signer.source("https://x"));
        EXPECT_EQ(std::holds_alternative<Available>(o), c.available)
            << c.version << ": " << describe(o);
        if (!c.available) {
            EXPECT_TRUE(std::holds_alternative<UpToDate>(o)) << describe(o);
        }
    }
    // With two platforms in the manifest, the offer must carry the address listed for this one.
    const auto o = verify_update_information(
        signer.envelope(
            manifest_json("1.3.0", {"linux-x64", "windows-x64"}, ",\"notes\":\"Faster\"")),
        signer.source("https://x"));
    ASSERT_TRUE(std::holds_alternative<Available>(o)) << describe(o);
    const UpdateOffer& offer = std::get<Available>(o).offer;
    EXPECT_EQ(offer.version, (UpdateVersion{1, 3, 0}));
    EXPECT_EQ(offer.url, "https://example.invalid/linux-x64.tar");
    EXPECT_EQ(offer.sha256, std::string(64, 'a'));
    EXPECT_EQ(offer.size, 1234u);
    EXPECT_EQ(offer.notes, "Faster");
}

// One tampering each: the error the check must report.
struct Tamper {
    const char* name;
    std::string body;
    UpdateError expected;
};

// Each body departs from a good one in a single respect, so its error points to one check. The
// list is built from the given signer, and the same signer must supply the source that checks it.
std::vector<Tamper> tamperings(const TestSigner& s) {
    const std::string good = manifest_json("2.0.0");
    const std::string good_sig = base64(s.sign(good));
    auto sig_bytes = s.sign(good);
    auto flipped = sig_bytes;
    // The length stays correct, so this case can fail only in the signature check itself and not
    // in the length check.
    flipped[10] ^= 1;
    std::string upper_id = s.id;
    for (char& c : upper_id) c = char(std::toupper((unsigned char)c));
    // Ends the sha256 string and adds a valid size, so that the address or the hash stays the only
    // wrong part of an entry.
    const std::string asset_tail = "\",\"size\":5}";
    // The entry for this platform is always valid and the given one belongs to another platform.
    // An error therefore shows that every listed file is checked, not just the one that would be
    // downloaded.
    auto manifest_with_other = [&](std::string other_asset) {
        return "{\"format\":1,\"product\":\"orvane-corvel\",\"version\":\"2.0.0\",\"files\":{"
               "\"linux-x64\":{\"url\":"
               "\"https://ok\",\"sha256\":\"" +
               std::string(64, 'c') + "\",\"size\":5},\"other\":" + other_asset + "}}";
    };
    // The bodies made with envelope() carry a proper signature over their faulty manifest, so
    // their errors come from the content checks. Those made with envelope_with() pair a manifest,
    // key id and signature that don't belong together or have the wrong form.
    return {
        {"unknown key", TestSigner::envelope_with(good, "someone-else", good_sig),
         UpdateError::unknown_key()},
        {"key id with changed case", TestSigner::envelope_with(good, upper_id, good_sig),
         UpdateError::unknown_key()},
        {"63-byte signature",
         TestSigner::envelope_with(
             good, s.id, base64(std::vector<std::uint8_t>(sig_bytes.begin(), sig_bytes.end() - 1))),
         UpdateError::bad_signature()},
        {"65-byte signature",
         [&] {
             // One zero byte after a valid signature must be refused and not ignored as padding.
             auto longer = sig_bytes;
             longer.push_back(0);
             return TestSigner::envelope_with(good, s.id, base64(longer));
         }(),
         UpdateError::bad_signature()},
        {"signature not Base64", TestSigner::envelope_with(good, s.id, "!!"),
         UpdateError::bad_signature()},
        {"one bit flipped", TestSigner::envelope_with(good, s.id, base64(flipped)),
         UpdateError::bad_signature()},
        {"signature without the context prefix",
         TestSigner::envelope_with(good, s.id, base64(s.sign(good, false))),
         UpdateError::bad_signature()},
        {"manifest changed after signing",
         TestSigner::envelope_with(manifest_json("9.0.0"), s.id, good_sig),
         UpdateError::bad_signature()},
        {"manifest not Base64",
         "{\"manifest\":\"***\",\"key\":\"" + s.id + "\",\"signature\":\"" + good_sig + "\"}",
         UpdateError::unreadable("manifest is not base64")},
        {"format 2", s.envelope(manifest_json("2.0.0", {"linux-x64"}, "", "orvane-corvel", "2")),
         UpdateError::unreadable("format 2")},
        {"version 1.2", s.envelope(manifest_json("1.2")), UpdateError::unreadable("version 1.2")},
        {"version 01.2.3", s.envelope(manifest_json("01.2.3")),
         UpdateError::unreadable("version 01.2.3")},
        {"another product", s.envelope(manifest_json("2.0.0", {"linux-x64"}, "", "orvane-other")),
         UpdateError::other_product()},
        {"plain HTTP asset for another platform",
         s.envelope(manifest_with_other("{\"url\":\"http://x\",\"sha256\":\"" +
                                        std::string(64, 'c') + asset_tail)),
         UpdateError::not_https()},
        {"upper-case sha256 for another platform",
         s.envelope(manifest_with_other("{\"url\":\"https://x\",\"sha256\":\"" +
                                        std::string(64, 'C') + asset_tail)),
         UpdateError::unreadable("sha256")},
        {"63-digit sha256",
         s.envelope(manifest_with_other("{\"url\":\"https://x\",\"sha256\":\"" +
                                        std::string(63, 'c') + asset_tail)),
         UpdateError::unreadable("sha256")},
        {"size 0 for another platform",
         s.envelope(manifest_with_other("{\"url\":\"https://x\",\"sha256\":\"" +
                                        std::string(64, 'c') + "\",\"size\":0}")),
         UpdateError::unreadable("size")},
        {"size 2^31 + 1",
         s.envelope(manifest_with_other("{\"url\":\"https://x\",\"sha256\":\"" +
                                        std::string(64, 'c') + "\",\"size\":2147483649}")),
         UpdateError::unreadable("size")},
        {"envelope with a fourth member",
         "{\"manifest\":\"\",\"key\":\"\",\"signature\":\"\",\"x\":\"\"}",
         UpdateError::unreadable("unknown field `x`")},
    };
}

TEST_F(UpdateFetchTest, EveryTamperingGivesItsError) {
    for (const Tamper& t : tamperings(signer)) {
        const auto o = verify_update_information(t.body, signer.source("https://x"));
        EXPECT_EQ(error_of(o), t.expected) << t.name << ": " << describe(o);
    }
}

// 2147483648 is 2^31 and still accepted, while the table of tamperings refuses 2147483649.
TEST_F(UpdateFetchTest, SizeLimitOfAnAssetIsInclusive) {
    const std::string m =
        "{\"format\":1,\"product\":\"orvane-corvel\",\"version\":\"2.0.0\",\"files\":{\"linux-"
        "x64\":"
        "{\"url\":\"https://ok\",\"sha256\":\"" +
        std::string(64, 'd') + "\",\"size\":2147483648}}}";
    const auto o = verify_update_information(signer.envelope(m), signer.source("https://x"));
    ASSERT_TRUE(std::holds_alternative<Available>(o)) << describe(o);
    EXPECT_EQ(std::get<Available>(o).offer.size, 2147483648ull);
}

TEST_F(UpdateFetchTest, FirstKeyWithTheIdIsUsed) {
    TestSigner other;
    other.id = signer.id;
    UpdateSource source = signer.source("https://x");
    // Another key with the same id is placed in front of the right one. The signature would verify
    // with the second key, so the error shows that only the first match is tried.
    source.keys.insert(source.keys.begin(), {other.id, other.public_key});
    EXPECT_EQ(error_of(verify_update_information(signer.envelope(manifest_json("2.0.0")), source)),
              UpdateError::bad_signature());
}

// Serves each path's body with status 200 and the redirect chains /r<n>.
class UpdateServer {
  public:
    // Connection threads read this map without the lock, so a test has to fill it before its first
    // fetch.
    std::map<std::string, std::string> bodies;
    std::atomic<int> requests{0};
    // Written by the server's thread; the socket orders it, the lock tells thread checkers so.
    std::mutex mutex;
    std::string last_user_agent, last_accept, last_cache_control;
    // Declared last because its thread starts during construction and its handler uses the members
    // above. It is also destroyed first and joins its threads while those members still exist.
    TestServer server{TestServer::Mode::tls,
                      [this](const Request& r, Connection& c) { serve(r, c); }};

  private:
    void serve(const Request& r, Connection& c) {
        ++requests;
        std::unique_lock lock(mutex);
        last_user_agent = r.header("User-Agent");
        last_accept = r.header("Accept");
        last_cache_control = r.header("Cache-Control");
        // Released before the answer is sent, so a stalled connection doesn't block the others or
        // a test that reads the recorded headers.
        lock.unlock();
        if (r.path.starts_with("/r")) {
            // "/r5" leads to "/r4" and so on down to "/r1", which leads to "/good": five redirects
            // in all. This branch comes before the lookup, so a body stored under a path starting
            // with "/r" would never be served.
            const int n = std::atoi(r.path.c_str() + 2);
            c.send(answer(
                302, "",
                "Location: " + (n > 1 ? "/r" + std::to_string(n - 1) : std::string("/good")) +
                    "\r\n"));
        } else if (r.path == "/to-plain") {
            c.send(answer(302, "", "Location: http://127.0.0.1:1/good\r\n"));
        } else if (r.path == "/stall") {
            // Nothing is sent. The connection closes without an answer after 10 s, or sooner when
            // the server stops.
            c.pause(10s);
        } else if (auto it = bodies.find(r.path); it != bodies.end()) {
            c.send(answer(200, it->second));
        } else {
            c.send(answer(r.path == "/boom" ? 500 : 404, "no"));
        }
    }
};

TEST_F(UpdateFetchTest, OverHttpsFromALoopbackServer) {
    UpdateServer s;
    s.bodies["/good"] = signer.envelope(manifest_json("2.0.0"));
    s.bodies["/same"] = signer.envelope(manifest_json("1.2.1"));
    std::string exact = signer.envelope(manifest_json("2.0.0"));
    // Spaces after the JSON don't change its meaning, so the body can be padded to exactly the
    // largest accepted size. One more space makes the version that is too large.
    exact.append(max_update_information_bytes - exact.size(), ' ');
    s.bodies["/exact"] = exact;
    s.bodies["/over"] = exact + " ";
    int i = 0;
    // Bodies are stored as /t0, /t1 and so on. The loop at the end builds the list again and
    // relies on the same order to match each path with its expected error.
    for (const Tamper& t : tamperings(signer)) s.bodies["/t" + std::to_string(i++)] = t.body;

    auto fetch = [&](const std::string& path) {
        return fetch_update_manifest(signer.source(s.server.url(path)), options());
    };

    auto good = fetch("/good");
    ASSERT_TRUE(std::holds_alternative<Available>(good)) << describe(good);
    {
        // The server's thread wrote these strings, so they are read under the same lock.
        std::lock_guard lock(s.mutex);
        EXPECT_EQ(s.last_user_agent, "orvane-corvel/1.2.1 (linux-x64)");
        EXPECT_EQ(s.last_accept, "application/json");
        EXPECT_EQ(s.last_cache_control, "no-cache");
    }
    EXPECT_TRUE(std::holds_alternative<UpToDate>(fetch("/same")));
    EXPECT_TRUE(std::holds_alternative<Available>(fetch("/exact")));
    EXPECT_EQ(error_of(fetch("/over")), UpdateError::unreadable("too large"));
    EXPECT_EQ(error_of(fetch("/nothing-here")), UpdateError::http_status(404));
    EXPECT_EQ(error_of(fetch("/boom")), UpdateError::http_status(500));
    EXPECT_TRUE(std::holds_alternative<Available>(fetch("/r5"))) << "five redirects are followed";
    // A sixth redirect is reported as a network error, and so is a redirect that leaves HTTPS.
    EXPECT_EQ(error_of(fetch("/r6")).kind(), UpdateErrorKind::Network);
    EXPECT_EQ(error_of(fetch("/to-plain")).kind(), UpdateErrorKind::Network);
    i = 0;
    for (const Tamper& t : tamperings(signer))
        EXPECT_EQ(error_of(fetch("/t" + std::to_string(i++))), t.expected) << t.name;
}

TEST_F(UpdateFetchTest, AddressesThatAreNotHttpsAreRefusedBeforeAnyConnection) {
    UpdateServer s;
    const std::string plain = "http://127.0.0.1:" + std::to_string(s.server.port()) + "/good";
    // The plain address points at this very server, so an attempted request would show up in its
    // counter. The other two have no host or an upper-case scheme, and both give the same error.
    for (const std::string& address :
         {plain, std::string("https://"), std::string("HTTPS://127.0.0.1/")})
        EXPECT_EQ(error_of(fetch_update_manifest(signer.source(address), options())),
                  UpdateError::not_https())
            << address;
    EXPECT_EQ(s.server.connections(), 0);
}

TEST_F(UpdateFetchTest, StallsHitTheTimeLimits) {
    UpdateServer s;
    const auto start = std::chrono::steady_clock::now();
    const UpdateError e =
        error_of(fetch_update_manifest(signer.source(s.server.url("/stall")), options()));
    EXPECT_EQ(e.kind(), UpdateErrorKind::Network);
    // Well below the 10 s for which the server stalls, so the fetch must have ended through its
    // own 800 ms limit and not because the server closed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);
    // The deadline of the whole fetch holds even when the read limit would not end it.
    FetchOptions o = options();
    // With 60 s of silence allowed, only the 1 s total limit can end this fetch within the 3 s
    // checked below.
    o.http.limits.read_silence = 60s;
    o.http.limits.total = 1s;
    const auto start2 = std::chrono::steady_clock::now();
    EXPECT_EQ(error_of(fetch_update_manifest(signer.source(s.server.url("/stall")), o)).kind(),
              UpdateErrorKind::Network);
    EXPECT_LT(std::chrono::steady_clock::now() - start2, 3s);
    EXPECT_EQ(FetchOptions{}.http.limits.total, update_fetch_deadline);
}

TEST_F(UpdateFetchTest, CancelEndsAFetch) {
    UpdateServer s;
    FetchOptions o = options();
    o.http.limits.read_silence = 60s;
    // Turns true 200 ms after it is created, so the request is already waiting for an answer when
    // the cancellation comes.
    o.cancelled = [start = std::chrono::steady_clock::now()] {
        return std::chrono::steady_clock::now() - start > 200ms;
    };
    const auto start = std::chrono::steady_clock::now();
    // The result must be cancelled and not a network error, so a caller can tell a stopped fetch
    // from a failed one. The 2 s bound shows that the waiting fetch asks the callback again and
    // again.
    EXPECT_EQ(error_of(fetch_update_manifest(signer.source(s.server.url("/stall")), o)),
              UpdateError::cancelled());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

}  // namespace
}  // namespace shell::update
