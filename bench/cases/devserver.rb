# The development server's cost: with SERVER_PORT 0 the server never
# starts; otherwise it listens on that port and the game runs until the
# client asks it to quit (or BENCH_TICKS passes).
unless SERVER_PORT > 0
  $velk.define_singleton_method(:start_server!) { |*_| nil }
end

def tick args
  $velk.start_server! port: SERVER_PORT if SERVER_PORT > 0
  quit = args.inputs.http_requests.any? { |request| request.uri == "/quit" }
  args.runtime.request_quit if quit || Kernel.tick_count == BENCH_TICKS
end
