// Which requests may reach the development server's routes: the Host must
// name this server, and a POST must not come from another site's page.
#include "devserver/http_request_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devserver/http_request_parser.h"

namespace {

const char *const OWN_ADDRESSES[] = {"127.0.0.1", "192.168.1.20"};

// Builds an already parsed request straight from header lines: the header pointers aim into
// `header_lines`' own strings, which live for the whole call because the vector is taken by value.
// Defaults are a loopback-only server on port 9001.
http_request_verdict check(const char *method, std::vector<std::string> header_lines, bool wide = false,
                           uint16_t port = 9001) {
  std::vector<char *> headers;
  // &line[0] gives the writable char* the request struct holds; `header_lines` is not changed
  // after this, so the pointers stay valid.
  for (std::string &line : header_lines) headers.push_back(&line[0]);
  http_server_request request = {};
  request.method = const_cast<char *>(method);
  request.path = const_cast<char *>("/");
  request.headers = headers.data();
  request.header_count = (uint32_t)headers.size();
  // In order: the server's port, whether it listens beyond loopback, its machine name, its own
  // addresses and their count.
  http_server_identity identity = {port, wide, "devbox", OWN_ADDRESSES, 2};
  return http_check_request(&request, identity);
}

TEST(HttpRequestChecks, HostMustNameThisServer) {
  struct {
    const char *host;
    bool wide;
    http_request_verdict verdict;
  } cases[] = {
      {"Host: 127.0.0.1:9001", false, HTTP_REQUEST_ALLOWED},
      {"Host: localhost:9001", false, HTTP_REQUEST_ALLOWED},
      {"host:LOCALHOST:9001", false, HTTP_REQUEST_ALLOWED},
      {"Host: [::1]:9001", false, HTTP_REQUEST_ALLOWED},
      {"Host: 192.168.1.20:9001", true, HTTP_REQUEST_ALLOWED},
      {"Host: devbox:9001", true, HTTP_REQUEST_ALLOWED},
      {"Host: devbox.local:9001", true, HTTP_REQUEST_ALLOWED},
      {"Host: devbox:9001", false, HTTP_REQUEST_FOREIGN_HOST},
      {"Host: attacker.example:9001", false, HTTP_REQUEST_FOREIGN_HOST},
      {"Host: attacker.example:9001", true, HTTP_REQUEST_FOREIGN_HOST},
      {"Host: localhost.attacker.example:9001", false, HTTP_REQUEST_FOREIGN_HOST},
      {"Host: devboxes:9001", true, HTTP_REQUEST_FOREIGN_HOST},
      {"Host: 127.0.0.1:9002", false, HTTP_REQUEST_FOREIGN_HOST},
      {"Host: 127.0.0.1", false, HTTP_REQUEST_FOREIGN_HOST},
      {"Host: 127.0.0.1:", false, HTTP_REQUEST_FOREIGN_HOST},
      {"Host: 127.0.0.1:09001x", false, HTTP_REQUEST_FOREIGN_HOST},
      {"Host: 1.2.3:9001", false, HTTP_REQUEST_FOREIGN_HOST},
      {"Host: 1.2.3.4.5:9001", false, HTTP_REQUEST_FOREIGN_HOST},
      {"Host: 256.1.1.1:9001", false, HTTP_REQUEST_FOREIGN_HOST},
      {"Host: [::1", false, HTTP_REQUEST_FOREIGN_HOST},
      {"Host: [evil.example]:9001", false, HTTP_REQUEST_FOREIGN_HOST},
      {"Host: ", false, HTTP_REQUEST_FOREIGN_HOST},
  };
  // From the cases: header name and host compare without case, a space after the colon is
  // optional, and the port must be there and be exactly 9001, so a missing, empty or "09001x" port
  // fails; an IPv4 literal needs four parts each at most 255; a bracket must close and hold an
  // IPv6 address; the machine name and its ".local" form pass only when wide; a name that merely
  // begins with an own name, such as "devboxes", fails.
  for (const auto &c : cases) EXPECT_EQ(check("GET", {c.host}, c.wide), c.verdict) << c.host;
}

TEST(HttpRequestChecks, RequestsWithoutHostPassButTwoHostsDoNot) {
  // No Host at all passes, and a header whose name only begins with "Host" is not read as Host.
  EXPECT_EQ(check("GET", {}), HTTP_REQUEST_ALLOWED);
  EXPECT_EQ(check("GET", {"Hostname: evil"}), HTTP_REQUEST_ALLOWED);
  // Two Host headers are refused even when both carry the same accepted value.
  EXPECT_EQ(check("GET", {"Host: localhost:9001", "Host: localhost:9001"}), HTTP_REQUEST_FOREIGN_HOST);
}

TEST(HttpRequestChecks, PostsFromAnotherSiteAreRefused) {
  const std::string host = "Host: 127.0.0.1:9001";
  // A POST with no Origin and nothing marking it as a browser form passes.
  EXPECT_EQ(check("POST", {host}), HTTP_REQUEST_ALLOWED);
  EXPECT_EQ(check("POST", {host, "Origin: http://127.0.0.1:9001"}), HTTP_REQUEST_ALLOWED);
  EXPECT_EQ(check("POST", {host, "Origin: http://localhost:9001"}), HTTP_REQUEST_ALLOWED);
  // The method is compared without case, so "post" is still checked as a POST.
  EXPECT_EQ(check("post", {host, "Origin: https://evil.example"}), HTTP_REQUEST_FOREIGN_ORIGIN);
  EXPECT_EQ(check("POST", {host, "Origin: http://evil.example:9001"}), HTTP_REQUEST_FOREIGN_ORIGIN);
  // The literal origin "null" counts as foreign.
  EXPECT_EQ(check("POST", {host, "Origin: null"}), HTTP_REQUEST_FOREIGN_ORIGIN);
  // Two Origin headers are refused even when both name this server.
  EXPECT_EQ(check("POST", {host, "Origin: http://127.0.0.1:9001", "Origin: http://127.0.0.1:9001"}),
            HTTP_REQUEST_FOREIGN_ORIGIN);
  // Reading a page from another site's link is allowed; only POSTs change things.
  EXPECT_EQ(check("GET", {host, "Origin: https://evil.example"}), HTTP_REQUEST_ALLOWED);
}

// A page on any other origin, IP literals included, cannot change
// anything: only this server's own pages may send a request that acts.
TEST(HttpRequestChecks, OnlyThisServersOwnOriginsMaySendRequestsThatAct) {
  const std::string host = "Host: 127.0.0.1:9001";
  struct {
    const char *origin;
    bool wide;
    http_request_verdict verdict;
  } cases[] = {
      {"Origin: http://127.0.0.1:9001", false, HTTP_REQUEST_ALLOWED},
      {"Origin: HTTP://LocalHost:9001", false, HTTP_REQUEST_ALLOWED},
      {"Origin: http://192.168.1.20:9001", true, HTTP_REQUEST_ALLOWED},
      {"Origin: http://devbox:9001", true, HTTP_REQUEST_ALLOWED},
      {"Origin: http://devbox.local:9001", true, HTTP_REQUEST_ALLOWED},
      {"Origin: http://203.0.113.7:9001", false, HTTP_REQUEST_FOREIGN_ORIGIN},
      {"Origin: http://203.0.113.7:9001", true, HTTP_REQUEST_FOREIGN_ORIGIN},
      {"Origin: http://203.0.113.7:8080", false, HTTP_REQUEST_FOREIGN_ORIGIN},
      {"Origin: http://[2001:db8::7]:9001", true, HTTP_REQUEST_FOREIGN_ORIGIN},
      {"Origin: http://[::1]:9001", false, HTTP_REQUEST_FOREIGN_ORIGIN},
      {"Origin: http://127.0.0.2:9001", false, HTTP_REQUEST_FOREIGN_ORIGIN},
      {"Origin: http://192.168.1.20:9001", false, HTTP_REQUEST_FOREIGN_ORIGIN},
      {"Origin: http://devbox:9001", false, HTTP_REQUEST_FOREIGN_ORIGIN},
      {"Origin: https://127.0.0.1:9001", false, HTTP_REQUEST_FOREIGN_ORIGIN},
      {"Origin: http://127.0.0.1:9001/", false, HTTP_REQUEST_FOREIGN_ORIGIN},
  };
  for (const auto &c : cases) {
    for (const char *method : {"POST", "PUT", "DELETE", "PATCH"}) {
      EXPECT_EQ(check(method, {host, c.origin}, c.wide), c.verdict) << method << " " << c.origin << " " << c.wide;
    }
  }
  // Without a port the Origin names port 80.
  EXPECT_EQ(check("POST", {"Host: 127.0.0.1", "Origin: http://[2001:db8::7]"}, true, 80),
            HTTP_REQUEST_FOREIGN_ORIGIN);
  // An Origin with no port is read as port 80, so it matches only a server on port 80.
  EXPECT_EQ(check("POST", {"Host: 127.0.0.1", "Origin: http://127.0.0.1"}, false, 80), HTTP_REQUEST_ALLOWED);
  // Reading never acts, whatever page asks.
  EXPECT_EQ(check("GET", {host, "Origin: http://203.0.113.7:9001"}), HTTP_REQUEST_ALLOWED);
  // HEAD, like GET, only reads and passes whatever the Origin.
  EXPECT_EQ(check("HEAD", {host, "Origin: http://203.0.113.7:9001"}), HTTP_REQUEST_ALLOWED);
}

// Without an Origin, a browser's form submission must come from one of
// this server's pages by its Referer; other clients (curl, scripts) pass.
TEST(HttpRequestChecks, AFormFromABrowserWithoutOriginNeedsAnOwnReferer) {
  const std::string host = "Host: 127.0.0.1:9001";
  const std::string form = "Content-Type: application/x-www-form-urlencoded";
  const std::string browser = "User-Agent: Mozilla/5.0 (X11; Linux x86_64)";
  struct {
    std::vector<std::string> headers;
    http_request_verdict verdict;
  } cases[] = {
      {{host, form, "User-Agent: curl/7.88.1"}, HTTP_REQUEST_ALLOWED},
      {{host, form}, HTTP_REQUEST_ALLOWED},
      {{host, browser, "Content-Type: application/json"}, HTTP_REQUEST_ALLOWED},
      {{host, browser, form, "Referer: http://127.0.0.1:9001/lumen/eval/"}, HTTP_REQUEST_ALLOWED},
      {{host, browser, form, "Referer: http://localhost:9001"}, HTTP_REQUEST_ALLOWED},
      {{host, browser, form}, HTTP_REQUEST_FOREIGN_ORIGIN},
      {{host, browser, "content-type: Multipart/Form-Data; boundary=x"}, HTTP_REQUEST_FOREIGN_ORIGIN},
      {{host, browser, "Content-Type: text/plain;charset=UTF-8"}, HTTP_REQUEST_FOREIGN_ORIGIN},
      {{host, browser, form, "Referer: http://203.0.113.7:9001/page"}, HTTP_REQUEST_FOREIGN_ORIGIN},
      {{host, browser, form, "Referer: http://127.0.0.1:9001.evil.example/"}, HTTP_REQUEST_FOREIGN_ORIGIN},
      {{host, form, "Referer: http://203.0.113.7/page"}, HTTP_REQUEST_FOREIGN_ORIGIN},
      {{host, form, "Sec-Fetch-Site: cross-site"}, HTTP_REQUEST_FOREIGN_ORIGIN},
  };
  for (const auto &c : cases) {
    // Joins the headers with " | " so a failing case prints all of its lines.
    std::string shown;
    for (const std::string &line : c.headers) shown += line + " | ";
    EXPECT_EQ(check("POST", c.headers), c.verdict) << shown;
  }
}

}  // namespace
