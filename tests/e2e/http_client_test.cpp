// The HTTP client as a game uses it, against a small server on 127.0.0.1
// that the test itself runs: GET with a query, POST form encoding, PUT
// upload, HEAD, a refused connection, cancelling, a chunked answer,
// redirects (followed, and refused to another scheme), the order of the
// callbacks, and a hundred requests at once.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "e2e/game_runner.h"
#include "e2e/local_http_server.h"

namespace {

// A port nothing listens on.
int closed_port() {
  int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  bind(probe, (sockaddr *)&address, size);
  getsockname(probe, (sockaddr *)&address, &size);
  close(probe);
  return ntohs(address.sin_port);
}

const char *const HTTP_GAME = R"RB(
$pending = {}
$many_ok = 0
$recorders_done = 0

def start name, state
  if state.nil?
    puts "#{name}: nil"
  else
    $pending[name] = state
  end
end

def summary s
  headers = s[:response_headers].map { |k, v| "#{k}=#{v}" }.join(",")
  data = s[:response_data].size > 20 ? s[:response_data].size : s[:response_data].inspect
  progress = "w#{s[:request_written]}/#{s[:request_total]} r#{s[:response_read]}/#{s[:response_total]}"
  "#{s[:complete]} #{s[:http_response_code]} #{progress} [#{headers}] #{data}"
end

# Called by the host directly, without the runtime's wrapper; nothing but
# the host keeps it alive once started.
class Recorder
  attr_accessor :state

  def initialize name
    @name = name
    @events = []
    @sizes = []
  end

  def http_response_header
    @events << "header #{@state[:key]}=#{@state[:value]}"
    true
  end

  def http_response_data
    @events << "data #{@state[:value].size}"
    @sizes << @state[:value].size
    true
  end

  def http_done
    puts "#{@name}: #{@events.join(', ')}, done #{@state[:complete]} #{@state[:http_response_code]}"
    puts "#{@name} blocks: #{@sizes.all? { |n| n <= 8192 }} #{@sizes.inject(0) { |a, b| a + b }}"
    $recorders_done += 1
  end
end

def tick args
  if Kernel.tick_count == 1
    start "get", $velk.http_get("#{BASE}/hello?x=1&y=two#frag", ["X-Test: yes"])
    start "post", $velk.http_post("#{BASE}/form", { a: "x y", b: "\u00e9" })
    start "put", $velk.http_put("#{BASE}/upload", "app/upload.bin")
    start "head", $velk.http_head("#{BASE}/hello")
    start "typed", $velk.http_get("#{BASE}/hello", ["content-TYPE: text/plain"])
    start "refused", $velk.http_get("http://127.0.0.1:#{CLOSED_PORT}/")
    cancelled = $velk.http_get("#{BASE}/hello?cancel")
    cancelled[:cancel] = true
    start "cancelled", cancelled
    start "chunked", $velk.http_get("#{BASE}/chunked")
    start "ftp redirect", $velk.http_get("#{BASE}/to-ftp")
    start "redirect", $velk.http_get("#{BASE}/redirect")
    start "ftp", $velk.http_get("ftp://127.0.0.1/x")
    start "missing put", $velk.http_put("#{BASE}/upload", "app/missing.bin")
    start "header break", $velk.http_get("#{BASE}/hello", ["X-A: 1\r\nX-B: 2"])
    start "auth", $velk.http_get(BASE.sub("//", "//player:s3cret@") + "/hello?auth")
    ["order", "chunks"].each do |name|
      recorder = Recorder.new(name)
      recorder.state = $velk.ffi_misc.http_get(recorder, "#{BASE}/#{name == 'order' ? 'hello' : 'chunked'}", nil)
    end
    100.times { |i| start "many#{i}", $velk.http_get("#{BASE}/hello?n=#{i}") }
  end
  GC.start
  $pending.keys.each do |name|
    s = $pending[name]
    next unless s[:complete]
    $pending.delete(name)
    if name.start_with?("many")
      $many_ok += 1 if s[:http_response_code] == 200 && s[:response_data] == "hello"
    elsif name == "cancelled"
      puts "cancelled: #{s[:complete]} #{s[:http_response_code]}"
    else
      puts "#{name}: #{summary(s)}"
    end
  end
  if Kernel.tick_count > 1 && $pending.empty? && $recorders_done == 2
    puts "many: #{$many_ok}"
    puts "protected: #{$velk.instance_variable_get(:@protect_from_gc).size}"
    $velk.request_quit
  elsif Kernel.tick_count > 1200
    puts "timed out: #{$pending.keys.inspect}"
    $velk.request_quit
  end
end
)RB";

const recorded_request *find_request(const std::vector<recorded_request> &requests, const std::string &target) {
  for (const recorded_request &r : requests) {
    if (r.target == target) return &r;
  }
  return nullptr;
}

}  // namespace

TEST(HttpClient, RequestsAgainstALocalServer) {
  local_http_server server;
  ASSERT_NE(server.port, 0);
  std::string source = "BASE = 'http://127.0.0.1:" + std::to_string(server.port) + "'\nCLOSED_PORT = " +
                       std::to_string(closed_port()) + "\n" + HTTP_GAME;
  std::string game = make_game(source);
  std::string upload;
  for (int i = 0; i < 20000; i++) upload += (char)(i * 7 % 251);
  write_text_file(game + "/app/upload.bin", upload);

  game_run_options options;
  options.args = {game};
  options.timeout_seconds = 60;
  game_run run = run_game(options);
  EXPECT_EQ(run.exit_code, 0) << run.err << run.out;

  const std::string hello_headers = "[Content-Length=5,X-Server=test,Connection=close]";
  EXPECT_EQ(reported_line(run.out, "get"), "true 200 w0/0 r5/5 " + hello_headers + " \"hello\"") << run.out << run.err;
  EXPECT_EQ(reported_line(run.out, "post"), "true 200 w0/16 r6/6 [Content-Length=6,Connection=close] \"posted\"");
  EXPECT_EQ(reported_line(run.out, "put"), "true 200 w20000/20000 r6/6 [Content-Length=6,Connection=close] \"stored\"");
  EXPECT_EQ(reported_line(run.out, "head"), "true 200 w0/0 r0/5 " + hello_headers + " \"\"");
  EXPECT_EQ(reported_line(run.out, "typed"), "true 200 w0/0 r5/5 " + hello_headers + " \"hello\"");
  EXPECT_EQ(reported_line(run.out, "refused"), "true -1 w0/0 r0/0 [] \"\"");
  EXPECT_EQ(reported_line(run.out, "cancelled"), "true -1");
  EXPECT_EQ(reported_line(run.out, "chunked"), "true 200 w0/0 r20000/0 [Transfer-Encoding=chunked,Connection=close] 20000");
  EXPECT_EQ(reported_line(run.out, "ftp redirect"), "true -1 w0/0 r0/0 [] \"\"");
  // Only the final response's headers reach the script.
  EXPECT_EQ(reported_line(run.out, "redirect"), "true 200 w0/0 r5/5 " + hello_headers + " \"hello\"");
  EXPECT_EQ(reported_line(run.out, "ftp"), "nil");
  EXPECT_EQ(reported_line(run.out, "missing put"), "nil");
  EXPECT_EQ(reported_line(run.out, "header break"), "nil");
  EXPECT_EQ(reported_line(run.out, "auth"), "true 200 w0/0 r5/5 " + hello_headers + " \"hello\"");
  EXPECT_EQ(reported_line(run.out, "order"),
            "header Content-Length=5, header X-Server=test, header Connection=close, data 5, done true 200");
  EXPECT_EQ(reported_line(run.out, "chunks blocks"), "true 20000");
  EXPECT_EQ(reported_line(run.out, "many"), "100");
  // Every runtime request let go of its callbacks once done.
  EXPECT_EQ(reported_line(run.out, "protected"), "0");

  std::vector<recorded_request> requests = server.requests();
  const recorded_request *get = find_request(requests, "/hello?x=1&y=two");
  ASSERT_NE(get, nullptr) << "the path and query, without the fragment";
  EXPECT_EQ(get->method, "GET");
  EXPECT_TRUE(contains(get->head, "\r\nX-Test: yes\r\n")) << get->head;
  EXPECT_TRUE(contains(get->head, "\r\nContent-Type: application/octet-stream\r\n")) << get->head;
  EXPECT_TRUE(contains(get->head, "\r\nUser-Agent: Lumenforge-")) << get->head;
  EXPECT_TRUE(contains(get->head, " (Linux)\r\n")) << get->head;
  EXPECT_FALSE(contains(get->head, "\r\nAccept:")) << get->head;
  EXPECT_FALSE(contains(get->head, "\r\nExpect:")) << get->head;

  const recorded_request *post = find_request(requests, "/form");
  ASSERT_NE(post, nullptr);
  EXPECT_EQ(post->method, "POST");
  EXPECT_EQ(post->body, "a=x%20y&b=%C3%A9");
  EXPECT_TRUE(contains(post->head, "\r\nContent-Type: application/x-www-form-urlencoded\r\n")) << post->head;

  const recorded_request *put = find_request(requests, "/upload");
  ASSERT_NE(put, nullptr);
  EXPECT_EQ(put->method, "PUT");
  EXPECT_TRUE(put->body == upload) << put->body.size();

  size_t typed = 0;
  for (const recorded_request &r : requests) {
    if (r.target == "/hello" && r.method == "GET" && contains(r.head, "content-TYPE: text/plain")) {
      typed++;
      EXPECT_FALSE(contains(r.head, "application/octet-stream")) << r.head;
    }
  }
  EXPECT_EQ(typed, 1u);
  EXPECT_EQ(find_request(requests, "/hello?from=redirect") != nullptr, true);
  const recorded_request *auth = find_request(requests, "/hello?auth");
  ASSERT_NE(auth, nullptr);
  // "player:s3cret" as basic authentication.
  EXPECT_TRUE(contains(auth->head, "\r\nAuthorization: Basic cGxheWVyOnMzY3JldA==\r\n")) << auth->head;
  remove_tree(game);
}

// A request the server never answers is abandoned at shutdown: the worker
// is stopped and joined, and the program ends normally.
TEST(HttpClient, ShutdownAbandonsAPendingRequest) {
  int silent = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof(address);
  ASSERT_EQ(bind(silent, (sockaddr *)&address, size), 0);
  ASSERT_EQ(listen(silent, 8), 0);  // connections wait in the backlog, never answered
  getsockname(silent, (sockaddr *)&address, &size);
  std::string game = make_game(R"RB(def tick args
  $state = $velk.http_get('http://127.0.0.1:)RB" + std::to_string(ntohs(address.sin_port)) +
                               R"RB(/never') if Kernel.tick_count == 1
  if Kernel.tick_count == 30
    puts "pending: #{$state[:complete]}"
    $velk.request_quit
  end
end
)RB");
  game_run_options options;
  options.args = {game};
  options.timeout_seconds = 30;
  game_run run = run_game(options);
  EXPECT_EQ(run.exit_code, 0) << run.err << run.out;
  EXPECT_TRUE(contains(run.out, "pending: false")) << run.out;
  close(silent);
  remove_tree(game);
}
