# Markers every framework file can rely on, and Object-wide helpers.
# Runs on the simulation thread (and again on reload).

# Marker of plain values: serialisation and the output collections tell a
# value from an object with is_a?(ValueType).
module ValueType
end

# Stand-in receiver for calls on nil once the nil coercion is disarmed, so the
# method-missing error names NilClass.
class NIL
end

class Object
  # Without an argument the copy is just to_hash: merging nil would raise.
  def associate(hash = nil)
    to_hash.merge(hash || {})
  end
end
