# "app/repl.rb" support: a `repl do ... end` block runs at once, when hot
# reload evaluates the file, inside a fresh BareDefinitionsContainer (so
# `args` and `assert` are at hand); the console then opens with a command
# that closes it. `xrepl` switches a block off. Object#repl and #xrepl are in
# lumen/core/object/repl.rb. Simulation thread.
class BareDefinitionsContainer
  attr_accessor :assert

  def initialize
    @assert = Velk::Assert.new
  end

  def args
    $velk.args
  end
end
