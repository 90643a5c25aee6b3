// Two installations on loopback: the first runs its development server and
// edits a source; the second's remote hotload client finds the change in
// the first's source backup, downloads it and its hot reload loads it.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "e2e/game_runner.h"

namespace {

TEST(RemoteHotload, AChangeOnTheServerReachesTheClientsGame) {
  int server_port = free_loopback_port();
  int client_port = free_loopback_port();
  std::string port = std::to_string(server_port);

  // The server's game edits its shared file once its boot second is over,
  // and runs until the test says the client is done.
  std::string server_game = make_game(R"RB(require 'app/shared.rb'
def tick args
  $velk.start_server! port: )RB" + port + R"RB( if Kernel.tick_count == 0
  if Kernel.tick_count == 90
    $velk.write_file 'app/shared.rb', "$shared = 2\nputs 'shared 2 loaded'\n"
  end
  $velk.request_quit if Kernel.tick_count % 30 == 0 && $velk.read_file('done.txt')
  $velk.request_quit if Kernel.tick_count == 1800
end
)RB");
  write_text_file(server_game + "/app/shared.rb", "$shared = 1\n");

  // The client runs on any platform when started by hand; the server's port
  // is the test's, not the fixed one.
  std::string client_game = make_game(R"RB(require 'app/shared.rb'
class Velk::RemoteHotloadClient
  def __server_url__
    'http://127.0.0.1:)RB" + port + R"RB('
  end
end
def tick args
  if Kernel.tick_count == 0
    $velk.start_server! port: )RB" + std::to_string(client_port) + R"RB(
    $remote_hotload_client.start
  end
  if $shared == 2
    puts "client has shared 2 at #{Kernel.tick_count}"
    $velk.request_quit
  end
  $velk.request_quit if Kernel.tick_count == 6000
end
)RB");
  write_text_file(client_game + "/app/shared.rb", "$shared = 1\n");
  write_text_file(client_game + "/app/server_ip_address.txt", "127.0.0.1\n");

  game_run server_run;
  std::thread server([&] {
    game_run_options options;
    options.args = {server_game};
    options.timeout_seconds = 45;
    server_run = run_game(options);
  });
  // Four engine steps to a host step: the client polls only after the
  // game's sixth second.
  game_run_options options;
  options.args = {client_game, "--speed", "4"};
  options.timeout_seconds = 40;
  game_run client_run = run_game(options);
  write_text_file(server_game + "/done.txt", "done\n");
  server.join();
  std::string written = read_text_file(client_game + "/app/shared.rb");
  remove_tree(server_game);
  remove_tree(client_game);

  EXPECT_EQ(server_run.exit_code, 0) << server_run.err;
  EXPECT_EQ(client_run.exit_code, 0) << client_run.err;
  EXPECT_TRUE(contains(server_run.out, "shared 2 loaded\n")) << server_run.out;
  EXPECT_TRUE(contains(client_run.out, "* REMOTE CLIENT INFO: Queueing file src_backup_app_shared.rb for update."))
      << client_run.out;
  EXPECT_TRUE(contains(client_run.out, "shared 2 loaded\n")) << client_run.out;
  EXPECT_TRUE(contains(client_run.out, "client has shared 2 at ")) << client_run.out;
  EXPECT_EQ(written, "$shared = 2\nputs 'shared 2 loaded'\n");
}

}  // namespace
