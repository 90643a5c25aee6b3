# Extends Object: the nil answer every object that is not a primitive gives
# the draw walk's question of kind (Object#id, the other question, is in
# lumen/core/object.rb). Simulation thread (and again on reload).
class Object
  def primitive_marker
    nil
  end
end
