# Extends Object: repl and xrepl, the blocks of "app/repl.rb".
# Simulation thread (and again on reload).

class Object
  def repl(&block)
    BareDefinitionsContainer.new.instance_eval(&block) if block
    console = $velk && $velk.console
    console.set_command "$velk.console.close", :repl_rb if console
    nil
  end

  def xrepl(&block)
    nil
  end
end
