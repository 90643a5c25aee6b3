# Velk::Runtime::HTTPRequest: one pending request of the development server,
# as the game (through args.inputs.http_requests) and the development API see
# it. Made by the runtime when the host hands a request over; answered at most
# once. Simulation thread; quit! rejects what is left on the main thread.
module Velk
  class Runtime
    class HTTPRequest
      attr_reader :id, :method, :uri, :headers, :body, :ignore_tick_count, :peer_address

      # Ids come from a generator of their own: server traffic never moves
      # the game's random sequence.
      def self.id_random
        @id_random ||= Random.new(Time.now.to_i ^ (Time.now.usec * 7919))
      end

      def self.id_part
        id_random.rand(100000) + 100000
      end

      # `peer_address` is the client's IPv4 address as text, when the host
      # knows it.
      def initialize runtime, method, uri, headers, body, reqcptr, peer_address = nil
        @runtime = runtime
        @id = "#{Time.now.to_i}-#{HTTPRequest.id_part}-#{HTTPRequest.id_part}-#{HTTPRequest.id_part}"
        @method = method
        @uri = uri
        @headers = headers
        @body = body
        @reqcptr = reqcptr
        @peer_address = peer_address
        @ignore_tick_count = Kernel.tick_count + 1800
      end

      # Sent from this machine: the routes that change the running game
      # (run code, edit files, reset, record, replay, show the console)
      # answer only these.
      def loopback?
        @peer_address.is_a?(String) && @peer_address.start_with?("127.")
      end

      def serialize
        { id: @id, uri: @uri, method: @method, headers: @headers, body: @body }
      end

      def inspect
        serialize.to_s
      end

      def to_s
        header_entries = (@headers || {}).map { |name, value| "*** #{name}\n#{value}" }.join("\n")
        "* HTTPRequest\n" \
          "** id\n#{@id}\n" \
          "** uri\n#{@uri}\n" \
          "** method\n#{@method}\n" \
          "** headers\n#{header_entries}\n" \
          "** body\n#{@body}\n"
      end

      # A second call only takes the request off the pending list: the host
      # record is answered once.
      def respond httpcode, body = nil, headers = nil
        @runtime.http_respond self, @reqcptr, httpcode, body, headers
        @reqcptr = nil
      end

      def reject
        respond 400, "This request was rejected, sorry.\n", { "Content-Type" => "text/plain; charset=utf-8" }
      end
    end
  end
end
