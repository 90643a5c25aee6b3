// The development server seen from the script: the hand-over of requests
// to the runtime and FFI::Misc#http_respond, against a bare interpreter and
// a real socket on 127.0.0.1.
#include "devserver/http_server_bindings.h"

#include <SDL.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "ruby_test_support.h"
#include <mruby.h>
#include <mruby/compile.h>
#include <mruby/string.h>
#include <mruby/variable.h>
#include <physfs.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "devserver/http_server.h"
#include "host/ffi_module.h"

namespace {

// Each test gets a fresh PhysFS, a fresh mruby state with the FFI module bound through `state`,
// and a fake runtime. new_http_request on the fake runtime records its arguments in
// $runtime.requests. The server functions keep their state in the process rather than in a handle,
// so the fixture stops any running server before setting limits and starting.
class HttpServerBindingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(PHYSFS_init(nullptr), 0);
    mrb = mrb_open();
    state = host_state{};
    state.mrb = mrb;
    bind_ffi_module(&state);
    // A runtime that keeps what it is handed.
    ruby("class FakeRuntime\n"
         "  attr_reader :requests\n"
         "  def initialize; @requests = []; end\n"
         "  def new_http_request(*args); @requests << args; end\n"
         "end\n"
         "$runtime = FakeRuntime.new\n");
    http_server_stop();
    http_server_set_limits(http_server_limits{});
    // Port 0 lets the system choose a free port; http_server_port() reports it afterwards.
    ASSERT_EQ(http_server_start(0, false), 1);
  }
  void TearDown() override {
    // The server is stopped before the interpreter is closed, and the one client socket is closed
    // here.
    http_server_stop();
    if (client >= 0) close(client);
    mrb_close(mrb);
    PHYSFS_deinit();
  }

  // Returns the result as text, including raised errors such as "TypeError: expected String", as
  // the expectations below show.
  std::string ruby(const std::string &source) { return ruby_result(mrb, source); }

  // A blocking loopback client. The 3-second receive timeout keeps answer() from waiting forever
  // if the server never closes. MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE. Each test
  // sends at most one request, so `client` holds the last socket opened.
  void send_request(const std::string &bytes) {
    client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(http_server_port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(client, (sockaddr *)&address, sizeof(address)), 0);
    timeval timeout = {3, 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }

  // Tick steps until the runtime has been handed `count` requests.
  void hand_over_until(int count) {
    mrb_value runtime = mrb_gv_get(mrb, mrb_intern_lit(mrb, "$runtime"));
    // At most 3000 rounds of about 1 ms each. Every hand-over both drives the server and passes
    // completed requests to $runtime.
    for (int i = 0; i < 3000 && ruby("$runtime.requests.size") != std::to_string(count); i++) {
      hand_over_http_requests(mrb, runtime);
      SDL_Delay(1);
    }
    ASSERT_EQ(ruby("$runtime.requests.size"), std::to_string(count));
  }

  // Polls while the answer is sent, then reads it to the end.
  std::string answer() {
    // About 20 ms of polling lets the server write the answer. The blocking recv then runs until
    // the server closes (0) or the timeout ends it (-1).
    for (int i = 0; i < 20; i++) {
      http_server_poll();
      SDL_Delay(1);
    }
    std::string text;
    char chunk[1024];
    ssize_t n;
    while ((n = recv(client, chunk, sizeof(chunk), 0)) > 0) text.append(chunk, (size_t)n);
    return text;
  }

  mrb_state *mrb = nullptr;
  host_state state{};
  int client = -1;
};

TEST_F(HttpServerBindingsTest, HeaderLinesBecomeAHashAsTheRuntimeSeesThem) {
  // The fake runtime receives method, path, a header hash, the body and an FFI::CPtr handle, in
  // that order.
  send_request("POST /lumen/eval/?q HTTP/1.0\r\nName: value\r\nX:\r\nY:a\r\nno colon\r\nName: later\r\n"
               "Content-Length: 4\r\n\r\n1+1\n");
  hand_over_until(1);
  EXPECT_EQ(ruby("m, uri, headers, body, cptr = $runtime.requests[0]; [m, uri, body, cptr.class]"),
            "[\"POST\", \"/lumen/eval/?q\", \"1+1\\n\", FFI::CPtr]");
  // A repeated name keeps its first position but takes the later value. A line without a colon
  // becomes a key with an empty value, and so do "X:" and "Y:a"; only "Name: value" and
  // "Content-Length: 4" keep their text after ": ".
  EXPECT_EQ(ruby("$runtime.requests[0][2]"),
            "{\"Name\"=>\"later\", \"X\"=>\"\", \"Y\"=>\"\", \"no colon\"=>\"\", \"Content-Length\"=>\"4\"}");
  EXPECT_EQ(ruby("FFI::Misc.new.http_request_peer($runtime.requests[0][4])"), "\"127.0.0.1\"");
}

// Once answered, the handle is dead. A second http_respond and http_request_peer both return nil,
// and only the first answer reaches the socket, with the caller's headers after the server's own.
TEST_F(HttpServerBindingsTest, RespondSendsOnceAndKillsTheHandle) {
  send_request("GET / HTTP/1.0\r\n\r\n");
  hand_over_until(1);
  EXPECT_EQ(ruby("$cptr = $runtime.requests[0][4]; "
                 "FFI::Misc.new.http_respond($cptr, 201, 'made', ['Content-Type: text/plain', 'X-Y: z'])"),
            "nil");
  // The handle is dead: a second answer does nothing.
  EXPECT_EQ(ruby("FFI::Misc.new.http_respond($cptr, 500, 'again', nil)"), "nil");
  EXPECT_EQ(ruby("FFI::Misc.new.http_request_peer($cptr)"), "nil");
  EXPECT_EQ(answer(),
            "HTTP/1.0 201 :)\r\nContent-Length: 4\r\nConnection: close\r\nContent-Type: text/plain\r\nX-Y: z\r\n\r\n"
            "made");
}

// The TypeError comes before anything is sent, so the request stays held. A nil body then gives
// length 0, and nil headers bring in the default Content-Type.
TEST_F(HttpServerBindingsTest, ANonStringHeaderRaisesBeforeAnythingIsSent) {
  send_request("GET / HTTP/1.0\r\n\r\n");
  hand_over_until(1);
  EXPECT_EQ(ruby("FFI::Misc.new.http_respond($runtime.requests[0][4], 200, 'x', ['A: b', 5])"),
            "TypeError: expected String");
  // Still held: the real answer goes out, with no body for nil.
  EXPECT_EQ(ruby("FFI::Misc.new.http_respond($runtime.requests[0][4], 204, nil, nil)"), "nil");
  EXPECT_EQ(answer(),
            "HTTP/1.0 204 :)\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: 0\r\n"
            "Connection: close\r\n\r\n");
}

// Anything that is not a handle to a held request returns nil without raising, whether it is an
// Integer, an empty CPtr or nil. The local address query also yields nil in this fixture.
TEST_F(HttpServerBindingsTest, AnythingButAHeldRequestIsIgnored) {
  EXPECT_EQ(ruby("FFI::Misc.new.http_respond(42, 200, 'x', nil)"), "nil");
  EXPECT_EQ(ruby("FFI::Misc.new.http_respond(FFI::CPtr.new, 200, 'x', nil)"), "nil");
  EXPECT_EQ(ruby("FFI::Misc.new.http_request_peer(nil)"), "nil");
  EXPECT_EQ(ruby("FFI::Misc.new.get_local_ip_address"), "nil");
}

TEST_F(HttpServerBindingsTest, HttpserverInitTakesAPortAndAnOptionalWideFlag) {
  // httpserver_init takes one or two arguments; none or three raise ArgumentError.
  EXPECT_EQ(ruby("begin; FFI::Misc.new.httpserver_init; rescue ArgumentError; :argument_error; end"),
            ":argument_error");
  EXPECT_EQ(ruby("begin; FFI::Misc.new.httpserver_init(1, false, 3); rescue ArgumentError; :argument_error; end"),
            ":argument_error");
  // The server runs already: a second start changes nothing.
  uint16_t port = http_server_port();
  EXPECT_EQ(ruby("FFI::Misc.new.httpserver_init(0)"), "nil");
  EXPECT_EQ(http_server_port(), port);
}

}  // namespace
