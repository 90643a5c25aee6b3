# Velk::Runtime::Readers, included by Velk::Runtime: the runtime's XML and
# JSON readers, thin wrappers over FFI::Misc that turn text or a file into
# plain Hashes, Arrays and Strings. Simulation thread.
module Velk
  class Runtime
    module Readers
      # The document Hash ({ type: :element, name: nil, children: [...] }) or
      # nil; with stripcontent, whitespace between elements makes no node.
      def parse_xml xmlstr, stripcontent = true
        @ffi_misc.parse_xml xmlstr, stripcontent
      end

      def parse_xml_file fname, stripcontent = true
        @ffi_misc.parse_xml_file fname, stripcontent
      end

      # The value, or nil when the text is not valid JSON.
      def parse_json jsonstr
        @ffi_misc.parse_json jsonstr
      end

      def parse_json_file fname
        @ffi_misc.parse_json_file fname
      end
    end
  end
end
