# Extends Object: require, for a game's files.
# Simulation thread (and again on reload).

# A game's `require` queues the file; it runs at the start of the next tick,
# or later in the same pass when required from a file being loaded.
class Object
  def require file
    $velk.require file
  end
end
