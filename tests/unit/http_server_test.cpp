// The development server over real sockets on 127.0.0.1: exact answers,
// requests in pieces, limits, refusals, the connection cap and the stop.
// The server only moves when polled, so the test polls while it waits.
#include "devserver/http_server.h"

#include <SDL.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

namespace {

// The 37 in Content-Length is the length of the body line, newline included.
const char SHUTDOWN_ANSWER[] =
    "HTTP/1.0 503 :(\r\nContent-Length: 37\r\nConnection: close\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
    "This server is shutting down, sorry.\n";

// Every client socket is recorded in `clients` and closed only after the server stops. `requests`
// collects every record the polls returned, answered or not, in the order they arrived.
class HttpServerTest : public ::testing::Test {
 protected:
  void SetUp() override { start(http_server_limits{}); }
  void TearDown() override {
    http_server_stop();
    for (int fd : clients) close(fd);
  }

  // Restarts the global server with new limits on a system-chosen port. `host_line` names the
  // server's own address and port, so requests that carry it pass the Host check that the 403 test
  // exercises.
  void start(const http_server_limits &limits) {
    http_server_stop();
    http_server_set_limits(limits);
    ASSERT_EQ(http_server_start(0, false), 1);
    port = http_server_port();
    ASSERT_NE(port, 0);
    host_line = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  }

  // The connect blocks. The socket is then made non-blocking so that read_answer can keep polling
  // the server between empty reads.
  int connect_client() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(connect(fd, (sockaddr *)&address, sizeof(address)), 0);
    fcntl(fd, F_SETFL, O_NONBLOCK);
    clients.push_back(fd);
    return fd;
  }

  // Loops over partial sends. It stops quietly on an error or a zero return, for example once the
  // server has closed. It is static so the thread in the stop test can call it without the
  // fixture.
  static void send_text(int fd, const std::string &text) {
    size_t at = 0;
    while (at < text.size()) {
      ssize_t sent = send(fd, text.data() + at, text.size() - at, MSG_NOSIGNAL);
      if (sent <= 0) return;
      at += (size_t)sent;
    }
  }

  // One poll; the requests it completed are kept in `requests`.
  void poll_once() {
    // A poll returns the requests it completed as a list linked through `next`; the ordering test
    // shows the oldest connection comes first.
    for (http_server_request *r = http_server_poll(); r; r = r->next) requests.push_back(r);
  }

  void poll_for(int milliseconds) {
    uint64_t end = SDL_GetTicks64() + milliseconds;
    while (SDL_GetTicks64() < end) {
      poll_once();
      SDL_Delay(1);
    }
  }

  // Polls for up to 3 seconds and reports whether `count` requests were collected in that time.
  bool poll_until_requests(size_t count) {
    uint64_t end = SDL_GetTicks64() + 3000;
    while (requests.size() < count && SDL_GetTicks64() < end) {
      poll_once();
      SDL_Delay(1);
    }
    return requests.size() >= count;
  }

  // Everything the server sends until it closes the connection.
  std::string read_answer(int fd) {
    std::string answer;
    uint64_t end = SDL_GetTicks64() + 3000;
    // Each round polls first, because the server writes only while polled. A zero read means the
    // server closed. An error other than EAGAIN ends the read too. An empty result therefore means
    // the connection closed without a byte.
    while (SDL_GetTicks64() < end) {
      poll_once();
      char chunk[4096];
      ssize_t received = recv(fd, chunk, sizeof(chunk), 0);
      if (received > 0) {
        answer.append(chunk, (size_t)received);
      } else if (received == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
        return answer;
      } else {
        SDL_Delay(1);
      }
    }
    ADD_FAILURE() << "the connection stayed open";
    return answer;
  }

  // Sends one Content-Type header. The result is false when the server does not hold the request.
  bool respond_text(http_server_request *request, int status, const std::string &body) {
    const char *headers[] = {"Content-Type: text/plain"};
    return http_server_respond_and_free(request, status, headers, 1, body.data(), (uint32_t)body.size());
  }

  // A request is served from start to end: the server still works.
  void expect_served(const std::string &path) {
    size_t before = requests.size();
    int fd = connect_client();
    send_text(fd, "GET " + path + " HTTP/1.0\r\n" + host_line + "\r\n");
    ASSERT_TRUE(poll_until_requests(before + 1));
    EXPECT_EQ(std::string(requests.back()->path), path);
    ASSERT_TRUE(respond_text(requests.back(), 200, "ok"));
    // The exact bytes prove the earlier trouble left the server fully working, not just accepting
    // connections.
    EXPECT_EQ(read_answer(fd),
              "HTTP/1.0 200 :)\r\nContent-Length: 2\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\nok");
  }

  uint16_t port = 0;
  std::string host_line;
  std::vector<int> clients;
  std::vector<http_server_request *> requests;
};

TEST_F(HttpServerTest, AnswersAGetWithExactBytes) {
  int fd = connect_client();
  send_text(fd, "GET /lumen/eval/?x=1 HTTP/1.0\r\n" + host_line + "Accept: */*\r\n\r\n");
  ASSERT_TRUE(poll_until_requests(1));
  http_server_request *request = requests[0];
  EXPECT_STREQ(request->method, "GET");
  EXPECT_STREQ(request->path, "/lumen/eval/?x=1");
  // The two headers are the Host line and the Accept line, in the order they were sent.
  ASSERT_EQ(request->header_count, 2u);
  EXPECT_STREQ(request->headers[1], "Accept: */*");
  EXPECT_EQ(request->body_length, 0u);
  char peer[64];
  ASSERT_TRUE(http_server_peer_text(request, peer, sizeof(peer)));
  EXPECT_STREQ(peer, "127.0.0.1");
  ASSERT_TRUE(respond_text(request, 200, "ok"));
  EXPECT_EQ(read_answer(fd),
            "HTTP/1.0 200 :)\r\nContent-Length: 2\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\nok");
}

TEST_F(HttpServerTest, HeadIsAnsweredWithoutABody) {
  int fd = connect_client();
  send_text(fd, "HEAD / HTTP/1.0\r\n\r\n");
  ASSERT_TRUE(poll_until_requests(1));
  ASSERT_TRUE(respond_text(requests[0], 200, "a body"));
  EXPECT_EQ(read_answer(fd),
            "HTTP/1.0 200 :)\r\nContent-Length: 0\r\nConnection: close\r\nContent-Type: text/plain\r\n\r\n");
}

TEST_F(HttpServerTest, ARequestSplitAtEveryByteParsesTheSame) {
  // Both line-end styles are tried at every split point from 1 to size - 1. The first part alone
  // must not produce a request within about 3 ms of polling. The second colon in "X: a:b" stays in
  // the header, and the 5-byte body matches the lower-case Content-Length.
  for (const char *line_end : {"\r\n", "\n"}) {
    std::string eol = line_end;
    std::string request_text =
        "POST /lumen/eval/ HTTP/1.0" + eol + "content-length: 5" + eol + "X: a:b" + eol + eol + "1+1\n!";
    for (size_t split = 1; split < request_text.size(); split++) {
      size_t before = requests.size();
      int fd = connect_client();
      send_text(fd, request_text.substr(0, split));
      poll_for(3);
      ASSERT_EQ(requests.size(), before) << "split " << split;
      send_text(fd, request_text.substr(split));
      ASSERT_TRUE(poll_until_requests(before + 1)) << "split " << split;
      http_server_request *request = requests.back();
      EXPECT_STREQ(request->method, "POST");
      EXPECT_STREQ(request->path, "/lumen/eval/");
      ASSERT_EQ(request->header_count, 2u);
      EXPECT_STREQ(request->headers[1], "X: a:b");
      EXPECT_EQ(std::string(request->body, request->body_length), "1+1\n!") << "split " << split;
      ASSERT_TRUE(respond_text(request, 200, "2"));
      EXPECT_NE(read_answer(fd).find("\r\n\r\n2"), std::string::npos);
    }
  }
}

// Each bad request must close with no bytes and hand nothing to the caller, and the next good
// request must still be served. With the limit at 4096, the fifth case has a 41-byte head, and 41
// + 4090 = 4131 passes the limit. The last case is a header line of 5000 bytes that never ends.
TEST_F(HttpServerTest, MalformedAndOversizedRequestsAreClosedWithoutAnAnswer) {
  http_server_limits limits;
  limits.max_request_bytes = 4096;
  start(limits);
  const std::string cases[] = {
      "POST / HTTP/1.0\r\nContent-Length: -1\r\n\r\n",
      "POST / HTTP/1.0\r\nContent-Length: 18446744073709551615\r\n\r\n",
      "POST / HTTP/1.0\r\nContent-Length: 1\r\nContent-Length: 1\r\n\r\nx",
      "POST / HTTP/1.0\r\nContent-Length: \r\n\r\n",
      "POST / HTTP/1.0\r\nContent-Length: 4090\r\n\r\n",
      "NOSPACE\r\n\r\n",
      "GET / HTTP/1.0\r\nX: " + std::string(5000, 'a'),
  };
  for (const std::string &bytes : cases) {
    size_t before = requests.size();
    int fd = connect_client();
    send_text(fd, bytes);
    EXPECT_EQ(read_answer(fd), "") << bytes.substr(0, 60);
    EXPECT_EQ(requests.size(), before);
    expect_served("/after");
  }
}

TEST_F(HttpServerTest, AClientThatClosesEarlyIsForgotten) {
  int fd = connect_client();
  send_text(fd, "GET / HTTP/1.0\r\n");
  poll_for(5);
  close(fd);
  // Removed from `clients` so TearDown does not close the number again; by then the system may
  // have given it to another socket.
  clients.pop_back();
  poll_for(10);
  expect_served("/next");
}

// A Host header naming another name, even with the right port, is refused. So is a POST whose
// Origin is another site, although its Host line is the server's own. Both are answered with 403
// and a plain-text reason, and neither reaches `requests`.
TEST_F(HttpServerTest, ForeignHostAndCrossSitePostAreRefusedWith403) {
  struct {
    std::string request;
    std::string text;
  } cases[] = {
      {"GET / HTTP/1.0\r\nHost: rebound.example:" + std::to_string(port) + "\r\n\r\n",
       "This request names another server in its Host header, refused.\n"},
      {"POST /lumen/eval/ HTTP/1.0\r\n" + host_line + "Origin: https://evil.example\r\nContent-Length: 1\r\n\r\n1",
       "This request comes from a page of another site, refused.\n"},
  };
  for (const auto &c : cases) {
    int fd = connect_client();
    send_text(fd, c.request);
    EXPECT_EQ(read_answer(fd), "HTTP/1.0 403 :(\r\nContent-Length: " + std::to_string(c.text.size()) +
                                   "\r\nConnection: close\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" + c.text);
    EXPECT_TRUE(requests.empty());
  }
}

TEST_F(HttpServerTest, OnlyHeldRequestsAreAnsweredAndOnlyOnce) {
  // A zero-filled record the server never returned is neither held nor answerable, and null is
  // refused the same way.
  http_server_request stranger = {};
  EXPECT_FALSE(respond_text(&stranger, 200, "no"));
  EXPECT_FALSE(respond_text(NULL, 200, "no"));
  EXPECT_FALSE(http_server_holds(&stranger));
  int fd = connect_client();
  send_text(fd, "GET / HTTP/1.0\r\n\r\n");
  ASSERT_TRUE(poll_until_requests(1));
  http_server_request *request = requests[0];
  EXPECT_TRUE(http_server_holds(request));
  ASSERT_TRUE(respond_text(request, 200, "first"));
  // The pointer is compared, never read: the record is gone.
  EXPECT_FALSE(http_server_holds(request));
  EXPECT_FALSE(respond_text(request, 500, "second"));
  std::string answer = read_answer(fd);
  EXPECT_NE(answer.find("first"), std::string::npos);
  EXPECT_EQ(answer.find("second"), std::string::npos);
}

// `first` connects earlier, but `second` sends its bytes first. Both heads complete before the
// single poll, and the order follows when each connection was made.
TEST_F(HttpServerTest, TwoRequestsCompletingInOnePollComeOldestFirst) {
  int first = connect_client();
  poll_for(3);
  int second = connect_client();
  poll_for(3);
  send_text(second, "GET /second HTTP/1.0\r\n\r\n");
  send_text(first, "GET /first HTTP/1.0\r\n\r\n");
  SDL_Delay(20);
  poll_once();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_STREQ(requests[0]->path, "/first");
  EXPECT_STREQ(requests[1]->path, "/second");
}

// Requests the framework holds (a paused game holds unknown ones) cannot
// shut the server out: at the cap the longest-waiting one is answered 503.
TEST_F(HttpServerTest, AtTheConnectionCapTheOldestHeldRequestMakesRoom) {
  // Three held requests fill the cap of three. The newcomer is accepted and the first held
  // connection gets a 503 saying "too many open requests".
  http_server_limits limits;
  limits.max_connections = 3;
  start(limits);
  std::vector<int> fds;
  for (int i = 0; i < 3; i++) {
    fds.push_back(connect_client());
    send_text(fds.back(), "GET /held" + std::to_string(i) + " HTTP/1.0\r\n\r\n");
    ASSERT_TRUE(poll_until_requests((size_t)i + 1));
  }
  int newcomer = connect_client();
  send_text(newcomer, "GET /new HTTP/1.0\r\n\r\n");
  ASSERT_TRUE(poll_until_requests(4));
  EXPECT_STREQ(requests[3]->path, "/new");
  std::string evicted = read_answer(fds[0]);
  // An rfind at position 0 checks that the answer starts with the 503 status line.
  EXPECT_EQ(evicted.rfind("HTTP/1.0 503 :(\r\n", 0), 0u) << evicted;
  EXPECT_NE(evicted.find("too many open requests"), std::string::npos);
  // The framework's late answer frees the record and sends nothing.
  EXPECT_TRUE(respond_text(requests[0], 200, "late"));
  ASSERT_TRUE(respond_text(requests[3], 200, "ok"));
  EXPECT_NE(read_answer(newcomer).find("\r\n\r\nok"), std::string::npos);
}

// The 39-byte head arrives at about one byte per 10 ms, roughly 390 ms in all, which passes the
// 150 ms limit. The server closes the connection silently and keeps serving.
TEST_F(HttpServerTest, AHeadThatTricklesInPastItsDeadlineIsClosed) {
  http_server_limits limits;
  limits.request_ms = 150;
  start(limits);
  int fd = connect_client();
  // A byte every 10 ms keeps the connection busy, never complete.
  std::string head = "GET / HTTP/1.0\r\nX: " + std::string(20, 'a');
  for (char c : head) {
    send_text(fd, std::string(1, c));
    poll_for(10);
  }
  EXPECT_EQ(read_answer(fd), "");
  EXPECT_TRUE(requests.empty());
  expect_served("/still-here");
}

// The deadline covers the body too: a whole head followed by a trickle of
// body bytes cannot hold a connection past it.
TEST_F(HttpServerTest, ABodyThatTricklesInPastTheRequestDeadlineIsClosed) {
  // Only 30 of the 40 declared body bytes arrive, over about 300 ms against a 150 ms limit.
  http_server_limits limits;
  limits.request_ms = 150;
  start(limits);
  int fd = connect_client();
  send_text(fd, "POST /lumen/eval/ HTTP/1.0\r\n" + host_line + "Content-Length: 40\r\n\r\n");
  for (int i = 0; i < 30; i++) {
    send_text(fd, "x");
    poll_for(10);
  }
  EXPECT_EQ(read_answer(fd), "");
  EXPECT_TRUE(requests.empty());
  expect_served("/still-here");
}

// Slow senders cannot fill every slot: at the cap the connection that has
// gone longest without sending a byte is dropped for the newcomer.
TEST_F(HttpServerTest, AtTheConnectionCapTheSlowestSenderIsDropped) {
  // Each of the three connections sends a whole head and holds back its 10-byte body. The single
  // "x" sent to slow[1] and slow[2] leaves slow[0] silent the longest. slow[1] later finishes with
  // 1 + 9 = 10 bytes.
  http_server_limits limits;
  limits.max_connections = 3;
  start(limits);
  std::vector<int> slow;
  for (int i = 0; i < 3; i++) {
    slow.push_back(connect_client());
    send_text(slow.back(), "POST /slow HTTP/1.0\r\nContent-Length: 10\r\n\r\n");
    poll_for(20);
  }
  // The first one has been silent longest.
  send_text(slow[1], "x");
  send_text(slow[2], "x");
  poll_for(20);
  expect_served("/newcomer");
  EXPECT_EQ(read_answer(slow[0]), "");
  // The others are still open and can finish.
  send_text(slow[1], "123456789");
  ASSERT_TRUE(poll_until_requests(2));
  EXPECT_STREQ(requests.back()->path, "/slow");
}

// Clients that never read their answers cannot fill every slot either: at
// the cap the connection that has gone longest without moving a byte,
// reading or sending, is dropped for the newcomer.
TEST_F(HttpServerTest, AtTheConnectionCapAConnectionStuckSendingIsDropped) {
  http_server_limits limits;
  limits.max_connections = 3;
  start(limits);
  // Larger than the kernel's send buffer can grow to (4 MB here): a smaller
  // answer can leave the server whole while the machine is slow, and its
  // connection is then no longer stuck.
  const std::string big(16 * 1024 * 1024, 'x');
  std::vector<int> stuck;
  for (int i = 0; i < 2; i++) {
    // The small receive buffer is set before connecting, so the client advertises a small window
    // and the 16 MB answer cannot drain. Each of these two connections has its request answered
    // with `big` and then stays stuck sending.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int small = 1024;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, (sockaddr *)&address, sizeof(address)), 0);
    fcntl(fd, F_SETFL, O_NONBLOCK);
    clients.push_back(fd);
    stuck.push_back(fd);
    send_text(fd, "GET /lumen/log/ HTTP/1.0\r\n" + host_line + "\r\n");
    ASSERT_TRUE(poll_until_requests((size_t)i + 1));
    ASSERT_TRUE(respond_text(requests.back(), 200, big));
    poll_for(30);
  }
  // A slow sender of its request, which moved a byte after both got stuck.
  int slow = connect_client();
  send_text(slow, "POST /slow HTTP/1.0\r\n" + host_line + "Content-Length: 10\r\n\r\n");
  poll_for(30);
  send_text(slow, "x");
  poll_for(30);
  // Three slots taken: each newcomer, held by the framework meanwhile,
  // makes the stuck connection that has waited longest go.
  std::vector<int> newcomers;
  // The two newcomers are records 3 and 4 after the two stuck requests, so they are answered
  // through requests[2] and requests[3]. A stuck connection that was dropped reads back less than
  // the whole answer.
  for (int i = 0; i < 2; i++) {
    newcomers.push_back(connect_client());
    send_text(newcomers.back(), "GET /newcomer HTTP/1.0\r\n" + host_line + "\r\n");
    ASSERT_TRUE(poll_until_requests((size_t)i + 3));
  }
  EXPECT_LT(read_answer(stuck[0]).size(), big.size());
  EXPECT_LT(read_answer(stuck[1]).size(), big.size());
  for (int i = 0; i < 2; i++) {
    ASSERT_TRUE(respond_text(requests[(size_t)i + 2], 200, "ok"));
    EXPECT_NE(read_answer(newcomers[(size_t)i]).find("\r\n\r\nok"), std::string::npos);
  }
  // The slow sender is still there and finishes its request.
  send_text(slow, "123456789");
  // The slow request is the fifth record; it survives because it moved a byte after both stuck
  // connections stalled.
  ASSERT_TRUE(poll_until_requests(5));
  EXPECT_STREQ(requests.back()->path, "/slow");
}

// When stop is called, the held request is waiting for its answer. The late request still lacks
// its blank line, and the thread sends that line about 50 ms after it starts, alongside the stop
// call. Both connections must end with exactly the shutdown answer, and the port reads 0
// afterwards.
TEST_F(HttpServerTest, StopAnswersHeldRequestsAndLateOnesWith503) {
  int held = connect_client();
  send_text(held, "GET /held HTTP/1.0\r\n\r\n");
  ASSERT_TRUE(poll_until_requests(1));
  int late = connect_client();
  send_text(late, "GET /late HTTP/1.0\r\n");
  poll_for(5);
  std::thread finisher([late] {
    SDL_Delay(50);
    send_text(late, "\r\n");
  });
  http_server_stop();
  finisher.join();
  EXPECT_EQ(http_server_port(), 0);
  std::string answers[2];
  int fds[2] = {held, late};
  for (int i = 0; i < 2; i++) {
    // Made blocking again so each recv waits until the server closes the connection.
    fcntl(fds[i], F_SETFL, 0);
    char chunk[512];
    ssize_t n;
    while ((n = recv(fds[i], chunk, sizeof(chunk), 0)) > 0) answers[i].append(chunk, (size_t)n);
    EXPECT_EQ(answers[i], SHUTDOWN_ANSWER) << i;
  }
}

TEST(HttpServerStart, APortInUseLeavesTheServerOff) {
  // The blocker binds loopback port 0, so the system picks a port. getsockname then reads that
  // port back so the server can be started on a port already in use.
  int blocker = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(blocker, (sockaddr *)&address, sizeof(address)), 0);
  ASSERT_EQ(listen(blocker, 1), 0);
  socklen_t length = sizeof(address);
  getsockname(blocker, (sockaddr *)&address, &length);
  EXPECT_EQ(http_server_start(ntohs(address.sin_port), false), 0);
  EXPECT_EQ(http_server_port(), 0);
  EXPECT_EQ(http_server_poll(), nullptr);
  // Stop is still called after the failed start, and the failed start leaves polling with nothing
  // to return.
  http_server_stop();
  close(blocker);
}

// Relies on no server being left running, since server state is shared by every test in the
// process and the fixtures stop the server in TearDown.
TEST(HttpServerStart, PollingBeforeTheStartFindsNothing) { EXPECT_EQ(http_server_poll(), nullptr); }

}  // namespace
