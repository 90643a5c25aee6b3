# Velk::Runtime::HTTPClient, included by Velk::Runtime (and its helper
# Velk::Runtime::HTTPCallbacks): the runtime's HTTP client. http_get,
# http_head, http_post and http_put start a request and answer its progress
# Hash, which fills in over the next ticks (:complete, :http_response_code,
# :response_headers, :response_data, ...). Setting its :cancel to true ends
# the request at its next header or data. Simulation thread.
module Velk
  class Runtime
    # Receives a request's header, data and done calls from the host and keeps
    # itself (and so its Hash) from the collector until the request ends.
    class HTTPCallbacks
      attr_accessor :state

      def initialize protect_from_gc
        @protect_from_gc = protect_from_gc
      end

      def ready newstate
        @state = newstate
        return nil if newstate.nil?
        @state[:cancel] = false
        @state[:response_headers] = {}
        @state[:response_data] = ""
        @protect_from_gc << self
        @state
      end

      def http_response_header
        @state[:response_headers][@state[:key]] = @state[:value]
        !@state[:cancel]
      end

      def http_response_data
        @state[:response_data] << @state[:value]
        !@state[:cancel]
      end

      def http_done
        @protect_from_gc.delete self
        @state = nil
        @protect_from_gc = nil
      end
    end

    module HTTPClient
      def http_get url, extra_headers = nil
        callbacks = HTTPCallbacks.new(@protect_from_gc)
        callbacks.ready(@ffi_misc.http_get(callbacks, url, extra_headers))
      end

      def http_head url, extra_headers = nil
        callbacks = HTTPCallbacks.new(@protect_from_gc)
        callbacks.ready(@ffi_misc.http_head(callbacks, url, extra_headers))
      end

      # form_fields: a Hash (or pairs) of names and values, sent as
      # "name=value&..." with both sides percent-encoded.
      def http_post url, form_fields = nil, extra_headers = nil
        fields = nil
        unless form_fields.nil?
          fields = []
          form_fields.each { |name, value| fields << name.to_s << value.to_s }
        end
        callbacks = HTTPCallbacks.new(@protect_from_gc)
        callbacks.ready(@ffi_misc.http_post(callbacks, url, extra_headers, fields))
      end

      # Sends the file fname of the game's file system as the body.
      def http_put url, fname, extra_headers = nil
        callbacks = HTTPCallbacks.new(@protect_from_gc)
        callbacks.ready(@ffi_misc.http_put(callbacks, url, extra_headers, fname))
      end
    end
  end
end
