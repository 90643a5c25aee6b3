# The framework's two clocks, kept on Kernel so every script can read them.
module Kernel
  # The game's tick: -1 until the main file has loaded, advanced before each
  # game tick that runs.
  def self.tick_count
    @tick_count = -1 if @tick_count.nil?
    @tick_count
  end

  def self.tick_count=(value)
    @tick_count = value
  end

  # The engine's tick: advanced on every engine step once loaded, also while
  # the game is paused.
  def self.global_tick_count
    @global_tick_count = -1 if @global_tick_count.nil?
    @global_tick_count
  end

  def self.global_tick_count=(value)
    @global_tick_count = value
  end
end
