# "app/repl.rb" support: a `repl do ... end` block runs at once, when hot
# reload evaluates the file, inside a fresh BareDefinitionsContainer (so
# `args` and `assert` are at hand); the console then opens with a command
# that closes it. `xrepl` switches a block off. Simulation thread.
class BareDefinitionsContainer
  attr_accessor :assert

  def initialize
    @assert = Velk::Assert.new
  end

  def args
    $velk.args
  end
end

class Object
  def repl(&block)
    BareDefinitionsContainer.new.instance_eval(&block) if block
    console = $velk && $velk.console
    console.set_command "$velk.console.close", :repl_rb if console && console.respond_to?(:set_command)
    nil
  end

  def xrepl(&block)
    nil
  end
end
