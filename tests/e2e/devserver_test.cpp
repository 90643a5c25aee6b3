// The development server end to end: the real executable runs a small game
// whose tick starts the server on a free port, and curl talks to it over
// 127.0.0.1 while the game runs.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "e2e/game_runner.h"

namespace {

// The game answers "/quit" itself and quits, answers "/missing" with the
// API's not-found page, and breaks one API handler on purpose.
std::string server_game(int port) {
  return R"RB(def tick args
  $velk.start_server! port: )RB" + std::to_string(port) + R"RB(
  args.inputs.http_requests.each do |req|
    if req.uri == '/quit'
      req.respond 200, 'bye', { 'Content-Type' => 'text/plain' }
      $velk.request_quit
    elsif req.uri == '/missing'
      $api.get_not_found args, req
    end
  end
end
class Velk::Api
  def get_api_boot args, req
    raise 'boot broke'
  end
end
)RB";
}

// A running game with its server; the destructor asks it to quit.
class served_game {
 public:
  explicit served_game(std::vector<std::string> extra_args = {}, const std::string &main_rb = "")
      : port(free_loopback_port()) {
    game = make_game(main_rb.empty() ? server_game(port) : main_rb);
    base = "http://127.0.0.1:" + std::to_string(port);
    options.args = {game};
    for (const std::string &arg : extra_args) options.args.push_back(arg);
    options.timeout_seconds = 60;
    runner = std::thread([this] { run = run_game(options); });
    for (int i = 0; i < 200 && curl(base + "/lumen/log/").status != 200; i++) usleep(50000);
  }
  ~served_game() {
    finish();
    remove_tree(game);
  }
  void finish() {
    if (!runner.joinable()) return;
    curl(base + "/quit");
    runner.join();
  }

  int port;
  std::string game, base;
  game_run_options options;
  game_run run;
  std::thread runner;
};

std::string shell_quoted(const std::string &text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

TEST(DevServer, EvalRoundTripAndPages) {
  served_game g;
  curl_answer eval = curl("--data-urlencode " + shell_quoted("code=$result = \"#{1 + 2} \xC3\xA9 a+b\"") + " " +
                          g.base + "/lumen/eval/");
  EXPECT_EQ(eval.status, 200);
  EXPECT_EQ(eval.body, "3 \xC3\xA9 a+b");
  // Characters beyond ASCII count as characters in the game; the answer's
  // Content-Length counts its bytes (curl reads the body by it).
  const std::string text = "\xC3\xB1\xE2\x82\xAC";  // "ñ€"
  curl_answer sized = curl("--data-urlencode " +
                           shell_quoted("code=$result = \"#{'" + text + "'.size} \" + '" + text + "' * 2") + " " +
                           g.base + "/lumen/eval/");
  EXPECT_EQ(sized.status, 200);
  EXPECT_EQ(sized.body, "2 " + text + text);
  // Code that only computes a value answers nil; failing code its message.
  EXPECT_EQ(curl("--data-urlencode 'code=1 + 1' " + g.base + "/lumen/eval/").body, "nil");
  EXPECT_EQ(curl("--data-urlencode 'code=raise \"eval broke\"' " + g.base + "/lumen/eval/").body, "eval broke");
  // Without the trailing slash the page is the same.
  curl_answer page = curl(g.base + "/lumen/eval");
  EXPECT_EQ(page.status, 200);
  EXPECT_TRUE(contains(page.body, "<title>Eval</title>")) << page.body;
  EXPECT_TRUE(contains(page.body, "$result = $velk.args.state</textarea>")) << page.body;
  curl_answer index = curl(g.base + "/");
  EXPECT_TRUE(contains(index.body, "<li><a href=\"/lumen/control_panel/\">Control Panel</a></li>")) << index.body;
  g.finish();
  EXPECT_EQ(g.run.exit_code, 0) << g.run.out;
}

TEST(DevServer, NotFoundAndAFailingHandler) {
  served_game g;
  curl_answer missing = curl(g.base + "/missing");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(missing.body, "not found: /missing");
  curl_answer broken = curl(g.base + "/lumen/boot/");
  EXPECT_EQ(broken.status, 500);
  EXPECT_TRUE(contains(broken.body, "boot broke\n** Backtrace:\n*** ")) << broken.body;
  g.finish();
  EXPECT_TRUE(contains(g.run.out, "URI: /missing")) << g.run.out;
}

TEST(DevServer, CodeEditRoundTripKeepsEveryCharacter) {
  served_game g;
  std::string original = read_text_file(g.game + "/app/main.rb");
  std::string edited = original + "# tab:\there, UTF-8: \xC3\xA9\xE2\x82\xAC, </textarea> &amp; %41 + done\n";
  std::string posted = g.game + "/posted.txt";
  write_text_file(posted, edited);
  curl_answer update =
      curl("--data-urlencode code@" + shell_quoted(posted) + " '" + g.base + "/lumen/code/update/?file=app/main.rb'");
  EXPECT_EQ(update.status, 200);
  EXPECT_EQ(read_text_file(g.game + "/app/main.rb"), edited);
  curl_answer page = curl("'" + g.base + "/lumen/code/edit/?file=app/main.rb'");
  EXPECT_EQ(page.status, 200);
  EXPECT_TRUE(contains(page.body, "# tab:\there, UTF-8: \xC3\xA9\xE2\x82\xAC, &lt;/textarea&gt; &amp;amp; %41 + done\n"
                                  "</textarea>"))
      << page.body;
  EXPECT_TRUE(contains(page.body, "action=\"/lumen/code/update/?file=app/main.rb\"")) << page.body;
  // Nothing outside the listed files.
  for (const char *file : {"../escape.rb", "/etc/passwd.rb", "app/other.rb", "app\\\\main.rb", "app/main.txt"}) {
    curl_answer refused =
        curl("--data-urlencode code=x '" + g.base + "/lumen/code/update/?file=" + std::string(file) + "'");
    EXPECT_EQ(refused.status, 403) << file;
  }
  EXPECT_FALSE(file_exists_at(g.game + "/app/other.rb"));
}

TEST(DevServer, ForeignHostAndCrossSitePostAreRefused) {
  served_game g;
  curl_answer rebound = curl("-H 'Host: rebound.example:" + std::to_string(g.port) + "' " + g.base + "/lumen/eval/");
  EXPECT_EQ(rebound.status, 403);
  curl_answer cross_site =
      curl("-H 'Origin: https://evil.example' --data-urlencode 'code=$result = 1' " + g.base + "/lumen/eval/");
  EXPECT_EQ(cross_site.status, 403);
  curl_answer same_site = curl("-H 'Origin: " + g.base + "' --data-urlencode 'code=$result = 1' " + g.base +
                               "/lumen/eval/");
  EXPECT_EQ(same_site.body, "1");
}

// A page on an IP address, or a browser's form without Origin, neither runs
// code nor rewrites the game's files.
TEST(DevServer, PagesOfOtherOriginsCannotRunCodeOrEditFiles) {
  served_game g;
  std::string original = read_text_file(g.game + "/app/main.rb");
  const std::string senders[] = {
      "-H 'Origin: http://203.0.113.7:" + std::to_string(g.port) + "'",
      "-H 'Origin: http://203.0.113.7:8080'",
      "-H 'Origin: http://[2001:db8::7]'",
      "-A 'Mozilla/5.0 (X11; Linux x86_64)'",
  };
  for (const std::string &sender : senders) {
    curl_answer eval = curl(sender + " --data-urlencode 'code=$planted = 1' " + g.base + "/lumen/eval/");
    EXPECT_EQ(eval.status, 403) << sender;
    curl_answer update =
        curl(sender + " --data-urlencode 'code=# planted' '" + g.base + "/lumen/code/update/?file=app/main.rb'");
    EXPECT_EQ(update.status, 403) << sender;
  }
  EXPECT_EQ(curl("--data-urlencode 'code=$result = $planted.inspect' " + g.base + "/lumen/eval/").body, "nil");
  EXPECT_EQ(read_text_file(g.game + "/app/main.rb"), original);
}

TEST(DevServer, PendingRequestsAreRejectedWhenTheGameQuits) {
  served_game g;
  curl_answer pending;
  std::thread waiting([&] { pending = curl(g.base + "/nobody/answers/this"); });
  usleep(200000);
  // Answered in a later tick than the one that took the pending request.
  EXPECT_EQ(curl(g.base + "/lumen/log/").status, 200);
  g.finish();
  waiting.join();
  EXPECT_EQ(pending.status, 400);
  EXPECT_EQ(pending.body, "This request was rejected, sorry.\n");
}

// A non-loopback address of this machine, or "" when it has none.
std::string outside_address() {
  ifaddrs *list = nullptr;
  if (getifaddrs(&list) != 0) return "";
  std::string found;
  for (ifaddrs *entry = list; entry && found.empty(); entry = entry->ifa_next) {
    if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_LOOPBACK)) continue;
    char text[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &((sockaddr_in *)entry->ifa_addr)->sin_addr, text, sizeof(text));
    found = text;
  }
  freeifaddrs(list);
  return found;
}

TEST(DevServer, ListeningWideStillRunsCodeOnlyForThisMachine) {
  std::string address = outside_address();
  if (address.empty()) GTEST_SKIP() << "no network interface besides loopback";
  served_game g({"--server_all_interfaces"});
  std::string outside = "http://" + address + ":" + std::to_string(g.port);
  EXPECT_EQ(curl(outside + "/lumen/eval/").status, 200);
  curl_answer eval = curl("--data-urlencode 'code=$result = 6 * 7' " + outside + "/lumen/eval/");
  EXPECT_EQ(eval.status, 403);
  EXPECT_EQ(eval.body, "This route answers only requests from this machine.\n");
  EXPECT_EQ(curl("--data-urlencode 'code=$result = 6 * 7' " + g.base + "/lumen/eval/").body, "42");
}

// Listening wide, another machine may read pages and post to the log (the
// remote hotload client does), but every route that changes the running
// game answers only this machine; from here the same posts work.
TEST(DevServer, ListeningWideOnlyThisMachineChangesTheGame) {
  std::string address = outside_address();
  if (address.empty()) GTEST_SKIP() << "no network interface besides loopback";
  served_game g({"--server_all_interfaces"});
  std::string outside = "http://" + address + ":" + std::to_string(g.port);
  const char *const changing[] = {"/lumen/eval/",   "/lumen/console/", "/lumen/show_console/",
                                  "/lumen/reset/",  "/lumen/record/",  "/lumen/record_stop/",
                                  "/lumen/replay/", "/lumen/code/update/?file=app/main.rb"};
  for (const char *route : changing) {
    curl_answer answer = curl("-X POST --data 'code=1' '" + outside + route + "'");
    EXPECT_EQ(answer.status, 403) << route;
    EXPECT_EQ(answer.body, "This route answers only requests from this machine.\n") << route;
  }
  const std::string probe = "--data-urlencode 'code=$result = [$recording.is_recording?, $velk.console.visible?]' ";
  EXPECT_EQ(curl(probe + g.base + "/lumen/eval/").body, "[false, false]");
  EXPECT_EQ(curl("--data 'from afar' " + outside + "/lumen/log/").status, 200);
  EXPECT_EQ(curl(outside + "/lumen/control_panel/").status, 200);
  EXPECT_EQ(curl("-X POST " + g.base + "/lumen/record/").status, 200);
  EXPECT_EQ(curl("-X POST " + g.base + "/lumen/show_console/").status, 200);
  EXPECT_EQ(curl(probe + g.base + "/lumen/eval/").body, "[true, true]");
}

// A post to the log is one request, held to the server's request limit
// (head and body, 512 KB): a larger one is closed unanswered and logs
// nothing; one within it is logged whole.
TEST(DevServer, APostToTheLogIsHeldToTheRequestLimit) {
  served_game g;
  std::string body_file = make_temp_dir("log_post") + "/body.txt";
  write_text_file(body_file, std::string(600000, 'x'));
  curl_answer refused = curl("--data-binary @" + body_file + " " + g.base + "/lumen/log/");
  EXPECT_EQ(refused.status, 0);
  write_text_file(body_file, std::string(500000, 'y') + "end of the post");
  EXPECT_EQ(curl("--data-binary @" + body_file + " " + g.base + "/lumen/log/").body, "ok");
  std::string log = curl(g.base + "/lumen/log/").body;
  EXPECT_EQ(log.find("xxxxxxxxxx"), std::string::npos);
  EXPECT_NE(log.find(std::string(1000, 'y')), std::string::npos);
  EXPECT_NE(log.find("end of the post"), std::string::npos);
  remove_tree(body_file.substr(0, body_file.rfind('/')));
}

TEST(DevServer, ByDefaultOnlyLoopbackListens) {
  std::string address = outside_address();
  if (address.empty()) GTEST_SKIP() << "no network interface besides loopback";
  served_game g;
  EXPECT_EQ(curl("http://" + address + ":" + std::to_string(g.port) + "/lumen/eval/").status, 0);
}

TEST(DevServer, ProductionRunsStartNoServer) {
  int port = free_loopback_port();
  std::string game = make_game(R"RB(def tick args
  $velk.start_server! port: )RB" + std::to_string(port) + R"RB(
  $velk.request_quit if Kernel.tick_count == 120
end
)RB");
  game_run_options options;
  options.args = {game, "--production"};
  options.timeout_seconds = 30;
  game_run run;
  std::thread runner([&] { run = run_game(options); });
  // While the game runs, nothing answers on its port.
  usleep(800000);
  curl_answer answer = curl("http://127.0.0.1:" + std::to_string(port) + "/lumen/log/");
  runner.join();
  remove_tree(game);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_GT(run.seconds, 1.0);
  EXPECT_EQ(answer.status, 0);
}

}  // namespace
