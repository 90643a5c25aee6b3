# Interns BENCH_N new Symbols (to_sym of Strings made beforehand), then
# times to_sym of about 1,000 Symbols that exist already, spread over the
# ones just made. Run by bench/symbols.sh; prints one BENCH line.
def bench_ms
  started = Time.now
  yield
  (Time.now - started) * 1000
end

def bench_to_sym(names)
  i = 0
  n = names.length
  while i < n
    names[i].to_sym
    i += 1
  end
end

def tick args
  return unless Kernel.tick_count == 2
  names = Array.new(BENCH_N) { |i| "bench_symbol_#{i}" }
  new_ms = bench_ms { bench_to_sym(names) }
  step = [BENCH_N / 1000, 1].max
  existing = []
  i = 0
  while i < BENCH_N
    existing << names[i].dup
    i += step
  end
  rounds = Array.new(9) { bench_ms { bench_to_sym(existing) } / existing.length }
  puts "BENCH new=#{BENCH_N} new_ms=#{new_ms.round(1)} per_new_us=#{(new_ms * 1000 / BENCH_N).round(3)} " \
       "existing_us=#{(rounds.sort[4] * 1000).round(3)}"
  $velk.request_quit
end
