# The development API and the runtime's pending requests, with the host's
# answer binding replaced by one that records what it was asked to send.
class RecordingMisc
  attr_reader :answers

  def initialize
    @answers = []
  end

  def http_respond reqcptr, status, body, headers
    @answers << { cptr: reqcptr, status: status, body: body, headers: headers }
    nil
  end

  def httpserver_init port, wide = false
    @answers << { started: port, wide: wide }
    nil
  end
end

def with_recording_misc
  saved = $velk.instance_variable_get(:@ffi_misc)
  misc = RecordingMisc.new
  $velk.instance_variable_set(:@ffi_misc, misc)
  yield misc
ensure
  $velk.instance_variable_set(:@ffi_misc, saved)
  $velk.http_requests.replace([])
end

def new_request method, uri, body = "", peer = "127.0.0.1"
  request = Velk::Runtime::HTTPRequest.new($velk, method, uri, {}, body, :cptr, peer)
  $velk.http_requests << request
  request
end

# Runs the API over the given requests as the runtime's after phase would.
def api_answers *requests
  with_recording_misc do |misc|
    requests.each { |method, uri, body, peer| new_request method, uri, body || "", peer }
    $args.inputs.http_requests = $velk.http_requests.dup
    $api.tick $args
    return misc.answers
  end
end

def answer_of method, uri, body = "", peer = "127.0.0.1"
  api_answers([method, uri, body, peer])[0]
end

def test_routes_match_by_method_and_normalised_uri args, assert
  assert.equal! answer_of("GET", "/lumen/eval")[:status], 200
  assert.true! answer_of("GET", "/lumen/eval/")[:body].include?("<title>Eval</title>")
  assert.true! answer_of("get", "/lumen/control_panel")[:body].include?("<title>console</title>")
  # docs.css compares the URI without its query; docs.html does not.
  assert.equal! answer_of("GET", "/docs.css?v=2")[:headers], ["Content-Type: text/css"]
  assert.equal! answer_of("GET", "/docs.html?v=2"), nil
  assert.equal! answer_of("PUT", "/lumen/eval/"), nil
  assert.equal! answer_of("GET", "/lumen/app/main.rb")[:headers], ["Content-Type: text/plain"]
  assert.equal! answer_of("GET", "/favicon.ico")[:headers], ["Content-Type: image/x-icon"]
end

def test_unknown_requests_stay_pending args, assert
  with_recording_misc do |misc|
    request = new_request "GET", "/nobody/knows"
    $args.inputs.http_requests = $velk.http_requests.dup
    $api.tick $args
    assert.equal! misc.answers, []
    assert.equal! $velk.http_requests, [request]
    assert.equal! request.ignore_tick_count, Kernel.tick_count + 1800
  end
end

def test_eval_answers_the_result_text args, assert
  cases = [
    ["code=%24result+%3D+1+%2B+2", "3"],
    ["code=1+%2B+1", "nil"],
    ["code=%24result+%3D+%22a+b%22", "a b"],
    ["code=%24result+%3D+%22a%2Bb%22", "a+b"],
    ["code=raise+%22eval+broke%22", "eval broke"],
    ["code=%24result+%3D+false", "false"],
    ["", "nil"],
    ["%24result+%3D+7", "7"]
  ]
  cases.each do |body, expected|
    answer = answer_of("POST", "/lumen/eval/", body)
    assert.equal! [body, answer[:status], answer[:body]], [body, 200, expected]
    assert.equal! answer[:headers], ["Content-Type: text/plain"]
  end
  assert.equal! $eval_result, nil
end

def test_console_page_shows_code_and_result_escaped args, assert
  answer = answer_of("POST", "/lumen/console/", "code=%24result+%3D+%22%3Cb%3E%22")
  assert.true! answer[:body].include?("$result = &quot;&lt;b&gt;&quot;</textarea>")
  assert.true! answer[:body].include?("<pre>&lt;b&gt;</pre>")
end

# The command-line example posts to the eval route on both pages: the
# console route answers a whole page, not the result.
def test_eval_and_console_pages_show_the_eval_example args, assert
  example = "<pre>curl -X POST --data-urlencode 'code=$result = 1 + 2' http://localhost:9001/lumen/eval/</pre>"
  [["GET", "/lumen/eval/"], ["GET", "/lumen/console/"], ["POST", "/lumen/console/", "code=1"]].each do |method, uri, body|
    page = answer_of(method, uri, body || "")[:body]
    assert.true! page.include?(example), "#{method} #{uri} should show the eval example:\n#{page}"
  end
end

def test_url_decode_decodes_every_escape args, assert
  cases = {
    "a+b%2Bc" => "a b+c", "%2541" => "%41", "%3d%3D" => "==", "line%0D%0Anext" => "line\nnext",
    "%C3%A9%E2%82%AC" => "é€", "tab%09" => "tab\t", "%zz" => "%zz", "end%" => "end%", "%4" => "%4",
    "%3C%2Ftextarea%3E%26amp%3B" => "</textarea>&amp;"
  }
  cases.each { |encoded, decoded| assert.equal! [encoded, $api.url_decode($args, encoded)], [encoded, decoded] }
end

def test_a_failing_handler_answers_500_with_its_backtrace args, assert
  Velk::Api.class_eval do
    alias_method :__tested_get_api_trace__, :get_api_trace
    def get_api_trace args, req
      raise "trace broke"
    end
  end
  answer = answer_of("GET", "/lumen/trace/")
  assert.equal! answer[:status], 500
  assert.true! answer[:body].start_with?("trace broke\n** Backtrace:\n*** ")
  assert.equal! answer[:headers], ["Content-Type: text/plain"]
ensure
  Velk::Api.class_eval { alias_method :get_api_trace, :__tested_get_api_trace__ }
end

def test_code_running_routes_answer_only_this_machine args, assert
  [["POST", "/lumen/eval/", "code=%24result+%3D+1"], ["POST", "/lumen/console/", "code=1"],
   ["POST", "/lumen/reset/", ""], ["POST", "/lumen/record_stop/", ""], ["POST", "/lumen/code/update/?file=app/main.rb", "code=x"],
   ["POST", "/lumen/record/", ""], ["POST", "/lumen/replay/", ""], ["POST", "/lumen/show_console/", ""]].each do |method, uri, body|
    answer = answer_of(method, uri, body, "192.168.1.20")
    assert.equal! [uri, answer[:status]], [uri, 403]
  end
  assert.equal! answer_of("GET", "/lumen/eval/", "", "192.168.1.20")[:status], 200
  assert.equal! answer_of("POST", "/lumen/eval/", "code=%24result+%3D+1", nil)[:status], 403
end

def test_code_editor_refuses_files_it_does_not_list args, assert
  ["../x.rb", "/app/main.rb", "app\\main.rb", "app/main.txt", "", "app/unlisted.rb"].each do |file|
    answer = answer_of("GET", "/lumen/code/edit/?file=#{file}")
    assert.equal! [file, answer[:status]], [file, 403]
  end
end

def test_control_panel_offers_only_the_routes_it_serves args, assert
  page = $api.control_panel_view
  assert.true! page.include?("<form method=\"POST\" action=\"/lumen/reset/\">")
  $api.routes.each { |route| assert.true! $api.respond_to?(route[:handler]) }
end

def test_respond_reaches_the_host_once args, assert
  with_recording_misc do |misc|
    request = new_request "GET", "/x"
    request.respond 200
    request.respond 500, "again"
    assert.equal! misc.answers, [{ cptr: :cptr, status: 200, body: nil, headers: [] }]
    assert.equal! $velk.http_requests, []
    other = new_request "GET", "/y"
    other.reject
    assert.equal! misc.answers[1], { cptr: :cptr, status: 400, body: "This request was rejected, sorry.\n",
                                     headers: ["Content-Type: text/plain; charset=utf-8"] }
  end
end

def test_request_text_forms args, assert
  request = Velk::Runtime::HTTPRequest.new($velk, "POST", "/u", { "Host" => "h", "X" => "" }, "b", nil)
  parts = request.id.split("-")
  assert.equal! parts.length, 4
  assert.true! parts[1..3].all? { |part| part.length == 6 && part.to_i >= 100000 }
  assert.equal! request.serialize, { id: request.id, uri: "/u", method: "POST", headers: { "Host" => "h", "X" => "" },
                                     body: "b" }
  assert.equal! request.to_s, "* HTTPRequest\n** id\n#{request.id}\n** uri\n/u\n** method\nPOST\n" \
                              "** headers\n*** Host\nh\n*** X\n\n** body\nb\n"
end

def test_request_ids_leave_the_games_random_sequence_alone args, assert
  srand 42
  expected = [rand(1000), rand(1000)]
  srand 42
  first = rand(1000)
  3.times { Velk::Runtime::HTTPRequest.new($velk, "GET", "/", {}, "", nil) }
  assert.equal! [first, rand(1000)], expected
end

def test_start_server_once_when_ready_and_never_in_production args, assert
  saved = [:@load_status, :@server_started, :@production].map { |name| [name, $velk.instance_variable_get(name)] }
  with_recording_misc do |misc|
    $velk.instance_variable_set(:@load_status, :main_rb_first_time_load)
    $velk.instance_variable_set(:@server_started, nil)
    $velk.instance_variable_set(:@production, false)
    $velk.start_server! port: 9001
    assert.equal! misc.answers, []
    $velk.instance_variable_set(:@load_status, :ready)
    $velk.instance_variable_set(:@production, true)
    $velk.start_server! port: 9001, enable_in_prod: false
    assert.equal! misc.answers, []
    $velk.start_server! port: 9123, enable_in_prod: true
    $velk.start_server! port: 9001
    assert.equal! misc.answers, [{ started: 9123, wide: false }]
    assert.equal! $velk.server_started, true
  end
ensure
  saved.each { |name, value| $velk.instance_variable_set(name, value) }
end

class RecordingCalls
  attr_reader :calls

  def initialize
    @calls = []
  end

  def start value
    @calls << [:start, value]
  end

  def stop file
    @calls << [:stop, file]
  end
end

def test_control_panel_drives_recording_and_replay args, assert
  saved = [$recording, $replay]
  $recording = RecordingCalls.new
  $replay = RecordingCalls.new
  answers = api_answers(["POST", "/lumen/record/", "", "127.0.0.1"], ["POST", "/lumen/record_stop/", "", "127.0.0.1"],
                        ["POST", "/lumen/replay/", "", "127.0.0.1"])
  assert.equal! answers.map { |answer| answer[:status] }, [200, 200, 200]
  assert.true! answers[0][:body].include?("<form method=\"POST\" action=\"/lumen/record/\">")
  assert.equal! $recording.calls, [[:start, 100], [:stop, "replay.txt"]]
  assert.equal! $replay.calls, [[:start, "replay.txt"]]
ensure
  $recording, $replay = saved
end

def test_control_panel_shows_the_console args, assert
  $velk.console.hide
  answer = answer_of("POST", "/lumen/show_console/", "", "127.0.0.1")
  assert.equal! answer[:status], 200
  ["/lumen/show_console/", "/lumen/reset/", "/lumen/record/", "/lumen/record_stop/", "/lumen/replay/"].each do |path|
    assert.true! answer[:body].include?("<form method=\"POST\" action=\"#{path}\">"), path
  end
  assert.true! $velk.console.visible?, "the console is shown"
ensure
  $velk.console.hide
end
