# Velk::Runtime::DevServer, included by Velk::Runtime: the runtime's side of
# the development server. Pending requests, answers through FFI::Misc, the API
# step after the game's tick and the one start of the server. Simulation
# thread; quit! answers on the main thread.
module Velk
  class Runtime
    module DevServer
      def http_requests
        @http_requests
      end

      def api
        @api
      end

      def server_started
        @server_started
      end

      # Called by the host for every request it completed, oldest first.
      def new_http_request method, uri, headers, body, reqcptr
        peer = @ffi_misc.http_request_peer(reqcptr)
        @http_requests << HTTPRequest.new(self, method, uri, headers, body, reqcptr, peer)
        nil
      end

      def http_respond req, reqcptr, httpcode, body, headers_hash
        @http_requests.delete req
        return nil if reqcptr.nil?
        lines = (headers_hash || {}).map { |key, value| "#{key}: #{value}" }
        @ffi_misc.http_respond reqcptr, httpcode, body, lines
        nil
      end

      def tick_api
        @api.tick @args if @api && @args
      end

      # Once the game is loaded, at most once per run, never in production
      # unless asked for. The server listens on 127.0.0.1 only, unless the
      # command line says --server_all_interfaces.
      def start_server! opts = {}
        return nil unless @load_status == :ready
        return nil if @server_started
        port = opts[:port] || 9001
        return nil if @production && !opts[:enable_in_prod]
        @server_started = true
        @ffi_misc.httpserver_init port.to_i, cli_arguments.key?(:server_all_interfaces)
        nil
      end
    end
  end
end
