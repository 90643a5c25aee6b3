# The framework's central object: one instance, made by the host at start-up
# through TopLevelView, called by the host by method name every tick.
module Velk
  class Runtime
    attr_reader :platform, :production, :logical_width, :logical_height, :binary_path

    class << self
      def argv_window_width(argv)
        (parse_cli_argument(argv, :window_width) || "1280").to_i
      end

      def argv_window_height(argv)
        (parse_cli_argument(argv, :window_height) || "720").to_i
      end

      def argv_window_scale(argv)
        (parse_cli_argument(argv, :window_scale) || "1.0").to_f
      end

      def argv_window_position_x(argv)
        (parse_cli_argument(argv, :window_position_x) || "-1").to_i
      end

      def argv_window_position_y(argv)
        (parse_cli_argument(argv, :window_position_y) || "-1").to_i
      end

      def parse_cli_argument(argv, name, default = nil)
        value = parse_cli_arguments(argv)[name]
        value.nil? ? default : value
      end

      def parse_cli_argument_i(argv, name, default = 0)
        (parse_cli_argument(argv, name) || default).to_i
      end

      # "path game --speed 2 --record" => { lumenforge: "game", speed: "2", record: nil }
      def parse_cli_arguments(argv)
        pairs = argv.to_s.strip.split(" --").map do |piece|
          words = piece.split(" ")
          next nil if words.empty?
          rest = words[1..-1].join(" ").strip
          rest = nil if rest.empty?
          if words[0].include?("lumenforge")
            value = rest || "mygame"
            value = "" if value == "./"
            [:lumenforge, value]
          else
            [words[0].to_sym, rest]
          end
        end
        pairs.compact.to_h
      end
    end

    def initialize(platform, production, logical_width, logical_height, argv, binary_path)
      $velk = self if $velk.nil?
      $runtime = self if $runtime.nil?
      @binary_path = binary_path.strip
      @platform = platform
      @production = production
      @argv = argv.strip
      @logical_width = logical_width
      @logical_height = logical_height
      @quit_requested = false
    end

    def quit_requested?
      @quit_requested
    end
  end
end
