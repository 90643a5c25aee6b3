# Extends Object: log and its levels and colours, for every object,
# written through Velk::Log. Simulation thread (and again on reload).

class Object
  def log(*args)
    Velk::Log.puts(*args)
  end

  def log_info(*args)
    Velk::Log.puts_info(*args)
  end

  def log_error(*args)
    Velk::Log.puts_error(*args)
  end

  def log_important(*args)
    Velk::Log.puts_important(*args)
  end

  def log_once(*ids, message)
    Velk::Log.puts_once(*ids, message)
  end

  def log_once_info(*ids, message)
    Velk::Log.puts_once_info(*ids, message)
  end

  def log_print(*args)
    Velk::Log.print(*args)
  end

  def log_with_color(xterm_escape_code, *args)
    log_print xterm_escape_code
    log(*args)
  ensure
    log_reset_color
  end

  def log_reset_color
    log_print XTERM_COLOR[:reset]
  end

  [:black, :red, :green, :yellow, :blue, :magenta, :cyan, :white].each do |color|
    [color, :"bright_#{color}"].each do |key|
      define_method(:"log_#{key}") { |*args| log_with_color(XTERM_COLOR[key], *args) }
    end
  end
end
