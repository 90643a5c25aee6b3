# The logger: the bytes each level appends to "logs/log.txt", silence in
# production, once-only ids, and logging that never raises.

def log_file_text
  $velk.ffi_file.read("logs/log.txt") || ""
end

# What the block appended to the log file.
def appended_to_log
  before = log_file_text
  yield
  after = log_file_text
  raise "logs/log.txt shrank" unless after.start_with?(before)
  after[before.length..-1]
end

class RaisingText
  def to_s
    raise "no text for you"
  end
end

class RaisingInspect
  def to_s
    "#<RaisingInspect>"
  end

  def inspect
    raise "no inspect for you"
  end
end

def test_log_levels_append_exact_bytes args, assert
  [
    [-> { log "plain" }, "plain\n"],
    [-> { log :some_id, "only the message" }, "only the message\n"],
    [-> { log_info "Ready" }, "* INFO: Ready\n"],
    [-> { log_error "Broken" }, "* ERROR: Broken\n"],
    [-> { log_info "t", :x }, "* INFO: t [:x]\n"],
    [-> { log_info "a\nb" }, "* INFO: \n  #+BEGIN:\n  a\n  b\n  #+END:\n  \n\n"],
    [-> { log_error "t", "a", "b" }, "* ERROR: t\n  #+BEGIN:\n  a\n  b\n  #+END:\n  \n\n"],
    [-> { log_important "a", "b" }, "a\nb"],
    [-> { log_print "a", "b" }, "a\nb"],
    [-> { log_red "x" }, "\e[31mx\n\e[0m"],
    [-> { log_bright_cyan "y" }, "\e[36;1my\n\e[0m"],
  ].each do |call, expected|
    assert.equal! appended_to_log { call.call }, expected, expected.inspect
  end
end

def test_xterm_color_table args, assert
  assert.equal! XTERM_COLOR.keys,
                [:black, :red, :green, :yellow, :blue, :magenta, :cyan, :white, :bright_black, :bright_red,
                 :bright_green, :bright_yellow, :bright_blue, :bright_magenta, :bright_cyan, :bright_white, :reset]
  assert.equal! XTERM_COLOR[:bright_white], "\e[37;1m"
  assert.equal! XTERM_COLOR[:reset], "\e[0m"
end

def test_log_once_logs_each_id_once args, assert
  first = appended_to_log { log_once :log_test_w, "  m1  " }
  assert.equal! first, "\nm1\n\n[Message ID: [:log_test_w]]\n\n"
  assert.equal! appended_to_log { log_once :log_test_w, "m2" }, ""
  both = appended_to_log { log_once :log_test_w, :log_test_x, "m3" }
  assert.equal! both, "\nm3\n\n[Message ID: [:log_test_w, :log_test_x]]\n\n"
  assert.equal! appended_to_log { log_once_info :log_test_info, "hello" }, "* INFO: hello\n"
  assert.equal! appended_to_log { log_once_info :log_test_info, "hello" }, ""
end

def test_production_writes_nothing_but_remembers_once_ids args, assert
  $velk.instance_variable_set(:@production, true)
  results = nil
  appended = appended_to_log do
    results = [log("a"), log_info("b"), log_error("c"), log_important("d"), log_print("e"), log_red("f"),
               log_once(:log_test_production, "g")]
  end
  $velk.instance_variable_set(:@production, false)
  assert.equal! appended, ""
  assert.equal! results, [nil, nil, nil, nil, nil, nil, nil]
  assert.equal! appended_to_log { log_once :log_test_production, "again" }, ""
ensure
  $velk.instance_variable_set(:@production, false)
end

def test_logging_never_raises args, assert
  assert.equal! appended_to_log { log_info RaisingText.new }, "* INFO: #<RaisingText>\n"
  assert.equal! appended_to_log { log_error nil }, "* ERROR:\n"
  assert.equal! appended_to_log { log_info 42, 7 }, "* INFO: 42 [7]\n"
  assert.equal! appended_to_log { log RaisingText.new }, "#<RaisingText>\n"
  assert.equal! appended_to_log { log_once RaisingText.new, "x" }.include?("[Message ID: "), true
  assert.equal! appended_to_log { log_info "t", RaisingInspect.new }, "* INFO: t [#<RaisingInspect>]\n"
end

def test_log_with_color_resets_even_when_logging_raises args, assert
  broken = Object.new
  def broken.log(*args)
    raise "logging broke"
  end
  text = appended_to_log do
    begin
      broken.log_with_color XTERM_COLOR[:green], "z"
    rescue RuntimeError
      nil
    end
  end
  assert.equal! text, "\e[32m\e[0m"
end

def test_multiline_and_blocks args, assert
  assert.true! Velk::Log.multiline?("a", "b")
  assert.true! Velk::Log.multiline?("a\nb")
  assert.false! Velk::Log.multiline?("ab")
  assert.equal! Velk::Log.join_lines([]), ""
  assert.equal! Velk::Log.join_lines(["one"]), "one"
  assert.equal! Velk::Log.join_lines([1, 2]), "1\n2"
  assert.equal! Velk::Log.headline("T") { ["a", "b"] }, "* T\n  a\n  b"
  assert.equal! Velk::Log.dynamic_block { "x" }, "#+BEGIN:\nx\n#+END:\n\n"
end

def test_puts_appends_to_puts_txt args, assert
  before = $velk.ffi_file.read("logs/puts.txt") || ""
  puts "a", "b"
  after = $velk.ffi_file.read("logs/puts.txt") || ""
  assert.equal! after[before.length..-1], "a\nb\n"
end

def test_puts_every_n_ticks args, assert
  saved = Kernel.tick_count
  outcomes = [0, 6, 7, 60, 61, 600].map do |tick|
    Kernel.tick_count = tick
    before = $velk.ffi_file.read("logs/puts.txt") || ""
    puts6 "p6"
    puts60 "p60"
    puts600 "p600"
    ($velk.ffi_file.read("logs/puts.txt") || "")[before.length..-1]
  end
  assert.equal! outcomes, ["p6\np60\np600\n", "p6\n", "", "p6\np60\n", "", "p6\np60\np600\n"]
ensure
  Kernel.tick_count = saved
end
