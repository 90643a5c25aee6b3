# The console's renamed methods. Simulation thread.
module ConsoleDeprecated
  def addtext(*args)
    raise "* ERROR: ~Console#addtext~ has been renamed to Console#add_text.\n"
  end

  def addsprite(*args)
    raise "* ERROR: ~Console#addsprite~ has been renamed to Console#add_sprite.\n"
  end
end
