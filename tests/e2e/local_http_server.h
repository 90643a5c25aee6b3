// A small HTTP server on 127.0.0.1 for tests of the game's HTTP client: it
// answers a few fixed paths (/hello, /form, /upload, /redirect, /to-ftp,
// /chunked; 404 for others), one connection at a time, and records each
// request. Its own thread.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One request as the worker thread parsed it; the method and target are cut from the first line of
// head.
struct recorded_request {
  std::string method;
  std::string target;
  std::string head;  // the request line and headers as sent
  std::string body;
};

// Answers one request per connection, one connection at a time.
class local_http_server {
 public:
  // Binding port zero on loopback lets the kernel pick a free port, which getsockname then reads
  // into port; if bind or listen fails, the constructor returns with port still 0 and no worker
  // started.
  local_http_server() {
    listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (bind(listener, (sockaddr *)&address, size) != 0 || listen(listener, 128) != 0) return;
    getsockname(listener, (sockaddr *)&address, &size);
    port = ntohs(address.sin_port);
    worker = std::thread([this] { serve(); });
  }
  // The worker sees stopping within one 50 ms poll and leaves its loop, so join returns; the
  // listener is closed only after that, while nothing polls it any more.
  ~local_http_server() {
    stopping = true;
    if (worker.joinable()) worker.join();
    close(listener);
  }

  // Returns a copy taken under the lock, so tests can read it while the worker keeps appending.
  std::vector<recorded_request> requests() {
    std::lock_guard<std::mutex> lock(mutex);
    return recorded;
  }

  int port = 0;

 private:
  // The short poll timeout is what lets the loop notice stopping while no client connects; the 5
  // second receive timeout keeps a silent client from holding the worker for longer than that per
  // read.
  void serve() {
    while (!stopping) {
      pollfd waiting = {listener, POLLIN, 0};
      if (poll(&waiting, 1, 50) <= 0) continue;
      int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) continue;
      timeval timeout = {5, 0};
      setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
      answer(connection);
      close(connection);
    }
  }

  static size_t content_length(const std::string &head) {
    std::string lower;
    for (char c : head) lower += (char)tolower((unsigned char)c);
    size_t at = lower.find("\r\ncontent-length:");
    // The offset 17 is the length of the CRLF plus "content-length:", so stoul starts right after
    // the colon and skips the spaces before the digits.
    return at == std::string::npos ? 0 : std::stoul(head.substr(at + 17));
  }

  void answer(int connection) {
    std::string data;
    char chunk[65536];
    size_t head_end;
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos) {
      ssize_t n = recv(connection, chunk, sizeof(chunk), 0);
      if (n <= 0) return;
      data.append(chunk, (size_t)n);
    }
    recorded_request request;
    // Keeps the last header line's CRLF but not the blank line.
    request.head = data.substr(0, head_end + 2);
    size_t wanted = content_length(request.head);
    // Reads until the body is complete: with head_end 100 and Content-Length 5, data must reach
    // 109 bytes.
    while (data.size() < head_end + 4 + wanted) {
      ssize_t n = recv(connection, chunk, sizeof(chunk), 0);
      if (n <= 0) break;
      data.append(chunk, (size_t)n);
    }
    request.body = data.substr(head_end + 4);
    request.method = request.head.substr(0, request.head.find(' '));
    size_t target_start = request.method.size() + 1;
    // The target is the text between the first two spaces: "GET /hello?x=1 HTTP/1.1" gives
    // "/hello?x=1".
    request.target = request.head.substr(target_start, request.head.find(' ', target_start) - target_start);
    {
      std::lock_guard<std::mutex> lock(mutex);
      recorded.push_back(request);
    }
    // Dropping the query lets "/hello?from=redirect", the redirect's own target, match /hello.
    std::string path = request.target.substr(0, request.target.find('?'));
    std::string reply = response_for(path, request.method == "HEAD");
    for (size_t sent = 0; sent < reply.size();) {
      ssize_t n = send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += (size_t)n;
    }
  }

  static std::string simple(const std::string &status, const std::string &body, bool head_only,
                            const std::string &extra = "") {
    // A HEAD reply keeps the Content-Length of the body it leaves out.
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extra +
           "Connection: close\r\n\r\n" + (head_only ? "" : body);
  }

  static std::string response_for(const std::string &path, bool head_only) {
    if (path == "/hello") return simple("200 OK", "hello", head_only, "X-Server: test\r\n");
    if (path == "/form") return simple("200 OK", "posted", head_only);
    if (path == "/upload") return simple("200 OK", "stored", head_only);
    if (path == "/redirect") {
      return simple("302 Found", "", head_only, "Location: /hello?from=redirect\r\nX-Redirect-Only: yes\r\n");
    }
    if (path == "/to-ftp") return simple("302 Found", "", head_only, "Location: ftp://127.0.0.1:1/file\r\n");
    if (path == "/chunked") {
      char size[16];
      // The chunk size line is in hex, so 20000 is sent as 4e20.
      snprintf(size, sizeof(size), "%x", 20000);
      return "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n" + std::string(size) +
             "\r\n" + std::string(20000, 'z') + "\r\n0\r\n\r\n";
    }
    return simple("404 Not Found", "", head_only);
  }

  int listener = -1;
  std::atomic<bool> stopping{false};
  std::thread worker;
  std::mutex mutex;
  std::vector<recorded_request> recorded;
};
