// The HTTP client's flow control against servers on 127.0.0.1 that the test
// runs itself: an endless answer reaches the callbacks a bounded share per
// pump while the worker stops reading (so the server has to wait), a cancel
// ends it at once, and a server that accepts and never answers fails the
// request after the idle timeout.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "fs_test_support.h"
#include "base/message_buffer.h"
#include "network/http_client.h"
#include "network/http_worker.h"

namespace {

using clock_type = std::chrono::steady_clock;

int loopback_listener(int *port) {
  int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  if (bind(listener, (sockaddr *)&address, size) != 0 || listen(listener, 8) != 0) return -1;
  getsockname(listener, (sockaddr *)&address, &size);
  *port = ntohs(address.sin_port);
  return listener;
}

// Answers one request with a body that never ends. It stops when the client
// goes away, after CAP bytes or after 30 seconds; `stalled` tells that
// sending made no progress for half a second (the client stopped reading).
class endless_server {
 public:
  static constexpr uint64_t CAP = 64u << 20;

  endless_server() {
    listener = loopback_listener(&port);
    if (listener >= 0) thread = std::thread([this] { serve(); });
  }
  ~endless_server() {
    if (thread.joinable()) thread.join();
    if (listener >= 0) close(listener);
  }

  std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/endless"; }

  int port = 0;
  std::atomic<uint64_t> sent{0};
  std::atomic<bool> stalled{false};
  std::atomic<bool> finished{false};

 private:
  void serve() {
    auto deadline = clock_type::now() + std::chrono::seconds(30);
    pollfd waiting = {listener, POLLIN, 0};
    int connection = poll(&waiting, 1, 10000) == 1 ? accept4(listener, nullptr, nullptr, SOCK_CLOEXEC) : -1;
    if (connection >= 0) {
      char request[4096];
      recv(connection, request, sizeof(request), 0);
      std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
      send(connection, head.data(), head.size(), MSG_NOSIGNAL);
      std::string block(65536, 'e');
      while (sent < CAP && clock_type::now() < deadline) {
        pollfd writable = {connection, POLLOUT, 0};
        if (poll(&writable, 1, 500) == 0) {
          stalled = true;
          continue;
        }
        ssize_t n = send(connection, block.data(), block.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno != EAGAIN && errno != EINTR) break;  // the client closed
        if (n > 0) sent += (uint64_t)n;
      }
      close(connection);
    }
    finished = true;
  }

  int listener = -1;
  std::thread thread;
};

// What the callbacks saw of one request.
struct observed {
  uint64_t pump_bytes = 0;  // data delivered during the current pump
  uint64_t data_bytes = 0;
  int data_calls_after_cancel = 0;
  bool cancel = false;
  bool cancel_answered = false;
  bool done = false;
  int32_t response_code = 0;
};

bool count_data(http_client_request *request) {
  observed *seen = (observed *)request->context;
  if (seen->cancel_answered) seen->data_calls_after_cancel++;
  seen->pump_bytes += request->value_length;
  seen->data_bytes += request->value_length;
  if (seen->cancel) seen->cancel_answered = true;
  return !seen->cancel;
}

void note_done(http_client_request *request) {
  observed *seen = (observed *)request->context;
  seen->done = request->complete == 1;
  seen->response_code = request->response_code;
}

bool wait_until(const std::function<bool()> &condition, int seconds) {
  auto deadline = clock_type::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (clock_type::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Pumps like the tick until the condition holds; false after `seconds`.
bool pump_until(const std::function<bool()> &condition, int seconds, observed *seen = nullptr,
                uint64_t *largest_pump = nullptr) {
  return wait_until(
      [&] {
        if (seen) seen->pump_bytes = 0;
        http_client_pump();
        if (seen && largest_pump) *largest_pump = std::max(*largest_pump, seen->pump_bytes);
        return condition();
      },
      seconds);
}

// The file system is there for the user agent's game metadata.
class HttpFlowTest : public TempFileSystemTest {
 protected:
  void SetUp() override {
    TempFileSystemTest::SetUp();
    ASSERT_EQ(buffer_pool_init(), 1);
  }
  void TearDown() override {
    http_client_shutdown();
    http_worker_set_idle_timeout(HTTP_IDLE_TIMEOUT_SECONDS);
    buffer_pool_destroy();
    TempFileSystemTest::TearDown();
  }

  http_client_request *get(const std::string &url, observed *seen) {
    http_client_request *request = http_client_request_new(seen, nullptr, count_data, note_done);
    if (request && !http_request(HTTP_METHOD_GET, url.c_str(), nullptr, nullptr, nullptr, request)) {
      http_client_request_free(request);
      return nullptr;
    }
    return request;
  }
};

TEST_F(HttpFlowTest, AnEndlessAnswerIsReadOnlyAsFastAsThePumpDeliversIt) {
  endless_server server;
  ASSERT_GT(server.port, 0);
  observed seen;
  ASSERT_NE(get(server.url(), &seen), nullptr);

  // Nobody pumps: the worker must stop reading, so the server has to wait.
  ASSERT_TRUE(wait_until([&] { return server.stalled || server.sent >= endless_server::CAP; }, 20));
  EXPECT_TRUE(server.stalled);
  EXPECT_LT(server.sent.load(), endless_server::CAP);

  // Each pump delivers a bounded share, and reading resumes as room is made.
  uint64_t largest_pump = 0;
  EXPECT_TRUE(pump_until([&] { return seen.data_bytes >= (8u << 20); }, 20, &seen, &largest_pump))
      << seen.data_bytes;
  EXPECT_GT(largest_pump, 0u);
  EXPECT_LE(largest_pump, 1u << 20);

  // A data callback answering false ends the request: nothing more arrives.
  seen.cancel = true;
  EXPECT_TRUE(pump_until([&] { return seen.done; }, 10));
  EXPECT_EQ(seen.response_code, -1);
  EXPECT_EQ(seen.data_calls_after_cancel, 0);
  EXPECT_TRUE(wait_until([&] { return server.finished.load(); }, 10));
  EXPECT_LT(server.sent.load(), endless_server::CAP);
}

TEST_F(HttpFlowTest, AServerThatNeverAnswersFailsTheRequestAfterTheIdleTimeout) {
  int port = 0;
  int silent = loopback_listener(&port);  // connections wait in the backlog, never answered
  ASSERT_GE(silent, 0);
  http_worker_set_idle_timeout(1);
  observed seen;
  ASSERT_NE(get("http://127.0.0.1:" + std::to_string(port) + "/never", &seen), nullptr);
  EXPECT_TRUE(pump_until([&] { return seen.done; }, 10));
  EXPECT_EQ(seen.response_code, -1);
  close(silent);
}

}  // namespace
