# A sound of the older `outputs.sounds` list: a path that the runtime turns
# into an `args.audio` entry after the game's tick. Simulation thread.
module Velk
  class Sound
    include Velk::Serialize

    attr_accessor :path

    def self.parse(v)
      return nil if v.nil? || v == false
      return Velk::Sound.new(path: v) if v.is_a?(String)
      return v if v.is_a?(Velk::Sound)
      raise "* ERROR: I don't know how to parse #{v} into a Velk::Sound."
    end

    def initialize(opts = {})
      @path = opts[:path] if opts[:path]
    end
  end
end
