# Extends Kernel: the framework's two clocks, kept on Kernel so every script
# can read them.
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

# Printing for developers: puts reaches the console and "logs/puts.txt" as
# well as standard output.
module Kernel
  # Reloading this file must keep the first alias: a second one would point
  # original_puts at the framework's own puts.
  alias_method :original_puts, :puts unless Kernel.instance_methods.include?(:original_puts)

  # The interpreter's puts, for code that must bypass the framework's (the
  # logger, whose own class answers puts).
  def self.__stdout_puts__(*args)
    original_puts(*args)
  end

  def puts(*args)
    runtime = $velk
    if runtime
      unless runtime.production
        text = args.map { |arg| Velk::Log.__text__(arg) }.join("\n") + "\n"
        Velk::Log.__append__ text, "logs/puts.txt"
      end
      args = [""] if args.empty?
      args.each { |arg| Velk::Log.__show__ arg, Velk::Log.__text__(arg), nil }
    else
      original_puts(*args)
    end
    if $trace_enabled && $trace_puts
      indent = " " * (8 * ($trace_call_depth || 0))
      $trace_puts << "\n"
      $trace_puts << args.map { |arg| "#{indent}#{arg}" }.join("\n")
    end
    nil
  end

  def puts6(*args)
    Kernel.tick_count.zmod?(6) ? puts(*args) : nil
  end

  def puts60(*args)
    Kernel.tick_count.zmod?(60) ? puts(*args) : nil
  end

  def puts600(*args)
    Kernel.tick_count.zmod?(600) ? puts(*args) : nil
  end

  def self.const_defined?(value, *rest)
    answer = super
    if !answer && Module.const_defined?(value)
      log_once :did_you_mean_module_const_defined?,
               "* INFO: Did you mean to call ~Module::const_defined?~\n" \
               "~Kernel::const_defined?~ was invoked with value ~#{value}~ and\n" \
               "returned ~false~, but ~Module::const_defined?~ returned ~true~.\n\n" \
               "Did you mean to call ~Module::const_defined?~ instead of instead of\n" \
               "~Kernel::const_defined?~.\n"
    end
    answer
  end
end
