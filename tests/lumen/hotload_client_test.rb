# The remote hotload client against a stand-in runtime whose HTTP requests
# are answered by the test: when it asks, what it queues, what it writes.

class HotloadClientTestRuntime
  attr_accessor :platform, :files, :requests, :posts, :written

  def initialize files
    @platform = "iOS"
    @files = files
    @requests = []
    @posts = []
    @written = {}
  end

  def read_file(name) = @files[name]
  def write_file(name, text) = @written[name] = text

  def http_get url
    request = { complete: false, http_response_code: 0, response_data: "", url: url }
    @requests << request
    request
  end

  def http_post url, form, headers
    @posts << form["message"]
    {}
  end
end

class HotloadClientTestArgs
  attr_reader :velk, :state

  def initialize velk
    @velk = velk
    @state = Velk::OpenEntity.new
    @state.tick_count = 0
  end
end

def hotload_client_for files, local_address = "10.0.0.2"
  runtime = HotloadClientTestRuntime.new(files)
  client = Velk::RemoteHotloadClient.new(local_address)
  client.args = HotloadClientTestArgs.new(runtime)
  [client, runtime]
end

def answer request, code, data = ""
  request[:http_response_code] = code
  request[:response_data] = data
  request[:complete] = true
end

# Runs the client's ticks with the game's tick count going along.
def client_ticks client, count
  count.times do
    client.args.state.tick_count += 1
    client.tick
  end
end

def test_the_client_stays_idle_without_a_server_of_its_own args, assert
  [[{}, "10.0.0.2", "iOS"], [{ "app/server_ip_address.txt" => " \n" }, "10.0.0.2", "iOS"],
   [{ "app/server_ip_address.txt" => "10.0.0.2\n" }, "10.0.0.2", "iOS"],
   [{ "app/server_ip_address.txt" => "10.0.0.1" }, "10.0.0.2", "Emscripten"]].each do |files, local, platform|
    client, runtime = hotload_client_for(files, local)
    runtime.platform = platform
    client_ticks client, 400
    assert.equal!([runtime.requests, runtime.posts], [[], []], files.inspect)
  end
end

def test_a_failed_boot_request_waits_longer_each_time args, assert
  client, runtime = hotload_client_for({ "app/server_ip_address.txt" => "10.0.0.1\n" })
  client_ticks client, 1
  assert.equal!(runtime.requests.map { |r| r[:url] }, ["http://10.0.0.1:9001/lumen/boot/"])
  asked_at = []
  300.times do |tick|
    request = runtime.requests.last
    answer request, -1 unless request[:complete]
    count = runtime.requests.length
    client_ticks client, 1
    asked_at << tick if runtime.requests.length > count
  end
  assert.equal!(asked_at, [60, 181], "after 60 ticks, then after 120")
  assert.true!(runtime.posts.include?("=======\n* REMOTE CLIENT INFO: HTTP GET for boot.txt failed. Retrying.\n=======\n"))
end

def test_changes_after_boot_are_queued_whatever_their_order_and_written args, assert
  client, runtime = hotload_client_for({ "app/server_ip_address.txt" => "10.0.0.1" })
  client_ticks client, 1
  answer runtime.requests.last, 200, "1000\n"
  client_ticks client, 359
  changes = runtime.requests.last
  assert.equal!(changes[:url], "http://10.0.0.1:9001/lumen/changes/")
  answer changes, 200, "tmp/src_backup/src_backup_app_b.rb, 1005, app/b.rb\n" \
                       "tmp/src_backup/src_backup_app_a.rb, 1003, app/a.rb\n" \
                       "tmp/src_backup/src_backup_app_old.rb, 999, app/old.rb\n" \
                       "tmp/src_backup/src_backup_x.rb, 1007, /etc/profile.rb\n" \
                       "tmp/src_backup/src_backup_y.rb, 1007, app/../../y.rb\n" \
                       "tmp/src_backup/src_backup_z.rb, 1007, app/z.txt\n" \
                       "tmp/src_backup/../../secret.rb, 1007, app/w.rb\n\n"
  # Read on the next poll; the first download starts on the tick after.
  client_ticks client, 61
  assert.equal!(client.state.changes_queue.map { |e| e[:key] }, ["app/a.rb"], "app/b.rb is being fetched")
  assert.equal!(client.state.greatest_tick, 1005)
  download = runtime.requests.last
  assert.equal!(download[:url], "http://10.0.0.1:9001/lumen/src_backup_app_b.rb")
  answer download, 200, "B = 2\n"
  client_ticks client, 2
  assert.equal!(runtime.requests.last[:url], "http://10.0.0.1:9001/lumen/src_backup_app_a.rb")
  answer runtime.requests.last, -1
  client_ticks client, 1
  assert.equal!(client.state.changes_queue.map { |e| e[:key] }, ["app/a.rb"], "a failed download waits its turn")
  client_ticks client, 61
  answer runtime.requests.last, 200, "A = 1\n"
  client_ticks client, 1
  assert.equal!(runtime.written, { "app/b.rb" => "B = 2\n", "app/a.rb" => "A = 1\n" })
end
