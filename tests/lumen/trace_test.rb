# Method tracing into "logs/trace.txt": nesting, failures, blocks, keyword
# arguments, statistics, and the untraced methods afterwards.

class TraceSubject
  def outer(x)
    inner(x) + 1
  end

  def inner(x)
    x * 2
  end

  def each_twice
    yield 1
    yield 2
  end

  def with_keywords(a, b: 2)
    a + b
  end

  def breaks
    raise "traced failure"
  end
end

def trace_file
  $velk.ffi_file.read("logs/trace.txt") || ""
end

def test_trace_records_calls_and_passes_everything_on args, assert
  Velk::Trace.untrace_classes!
  subject = TraceSubject.new
  Velk::Trace.trace!(subject)
  assert.equal! subject.outer(3), 7
  seen = []
  subject.each_twice { |v| seen << v }
  assert.equal! seen, [1, 2]
  assert.equal! subject.with_keywords(1, b: 5), 6
  assert.equal! subject.with_keywords(1), 3
  error = begin
    subject.breaks
    nil
  rescue => e
    e
  end
  assert.equal! error.message, "traced failure"
  text = trace_file
  [
    "Tracing outer on TraceSubject.",
    "\n  outer(3)",
    "\n          inner(3)",
    "ms success: inner",
    "ms success: outer",
    "\n  each_twice()",
    "\n  with_keywords(1, {:b=>5})",
    "\n  breaks()",
    " failed: breaks",
    "\n          traced failure\n",
  ].each { |part| assert.true! text.include?(part), part }
  # The failure's chunk starts on a line of its own.
  assert.true! text.include?("(Trace info flushed!)\nTracing breaks on TraceSubject."), text
  assert.equal! Velk::Trace.traced_classes, [TraceSubject]
ensure
  Velk::Trace.untrace_classes!
end

def test_trace_again_writes_out_the_statistics_first args, assert
  Velk::Trace.untrace_classes!
  subject = TraceSubject.new
  Velk::Trace.trace!(subject)
  subject.outer(2)
  Velk::Trace.trace!(subject)
  text = trace_file
  assert.true! text.include?("TraceSubject#outer: "), text
  assert.true! text.include?("ms avg, "), text
  assert.equal! $trace_performance.length, 0
ensure
  Velk::Trace.untrace_classes!
end

def test_untrace_restores_the_methods_and_resets_the_file args, assert
  subject = TraceSubject.new
  Velk::Trace.trace!(subject)
  Velk::Trace.untrace_classes!
  assert.equal! trace_file, Velk::Trace::RESET_TEXT
  before = $trace_puts.length
  assert.equal! subject.outer(1), 3
  assert.equal! $trace_puts.length, before
  assert.false! $trace_enabled
  assert.nil! $last_method_traced
  assert.false! subject.respond_to?(:__trace_call_depth__)
end

def test_trace_names args, assert
  assert.equal! Velk::Trace.trace_method_name_for(:foo), :__trace_original_foo__
  assert.equal! Velk::Trace.original_method_name_for(:__trace_original_foo__), "foo"
  assert.equal! Velk::Trace.original_method_name_for(:foo), :foo
  assert.equal! Velk::Trace.filter_methods_to_trace([:tick, :__trace_x__, :move, :puts]), [:move]
  assert.equal! Velk::Trace::IGNORED_METHODS.length, 132
end
