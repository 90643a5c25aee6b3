// Which requests may reach the development server's routes: the Host must
// name this server, and a POST must not come from another site's page.
#include "devserver/http_request_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devserver/http_request_parser.h"

namespace {

http_request_verdict check(const char *method, std::vector<std::string> header_lines, bool wide = false) {
  std::vector<char *> headers;
  for (std::string &line : header_lines) headers.push_back(&line[0]);
  http_server_request request = {};
  request.method = const_cast<char *>(method);
  request.path = const_cast<char *>("/");
  request.headers = headers.data();
  request.header_count = (uint32_t)headers.size();
  http_server_identity identity = {9001, wide, "devbox"};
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
  for (const auto &c : cases) EXPECT_EQ(check("GET", {c.host}, c.wide), c.verdict) << c.host;
}

TEST(HttpRequestChecks, RequestsWithoutHostPassButTwoHostsDoNot) {
  EXPECT_EQ(check("GET", {}), HTTP_REQUEST_ALLOWED);
  EXPECT_EQ(check("GET", {"Hostname: evil"}), HTTP_REQUEST_ALLOWED);
  EXPECT_EQ(check("GET", {"Host: localhost:9001", "Host: localhost:9001"}), HTTP_REQUEST_FOREIGN_HOST);
}

TEST(HttpRequestChecks, PostsFromAnotherSiteAreRefused) {
  const std::string host = "Host: 127.0.0.1:9001";
  EXPECT_EQ(check("POST", {host}), HTTP_REQUEST_ALLOWED);
  EXPECT_EQ(check("POST", {host, "Origin: http://127.0.0.1:9001"}), HTTP_REQUEST_ALLOWED);
  EXPECT_EQ(check("POST", {host, "Origin: http://localhost:9001"}), HTTP_REQUEST_ALLOWED);
  EXPECT_EQ(check("post", {host, "Origin: https://evil.example"}), HTTP_REQUEST_FOREIGN_ORIGIN);
  EXPECT_EQ(check("POST", {host, "Origin: http://evil.example:9001"}), HTTP_REQUEST_FOREIGN_ORIGIN);
  EXPECT_EQ(check("POST", {host, "Origin: null"}), HTTP_REQUEST_FOREIGN_ORIGIN);
  EXPECT_EQ(check("POST", {host, "Origin: http://127.0.0.1:9001", "Origin: http://127.0.0.1:9001"}),
            HTTP_REQUEST_FOREIGN_ORIGIN);
  // Reading a page from another site's link is allowed; only POSTs change things.
  EXPECT_EQ(check("GET", {host, "Origin: https://evil.example"}), HTTP_REQUEST_ALLOWED);
}

}  // namespace
