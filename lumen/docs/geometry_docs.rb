# Documentation of the geometry functions, kept on the top-level module
# Geometry. Simulation thread.
module GeometryDocs
  def docs_method_sort_order
    [:docs_class, :docs_scale_rect]
  end

  def docs_class
    <<~'DOC'
      * DOCS: ~Geometry~
      The geometry functions work on rectangles (anything with ~x~, ~y~, ~w~
      and ~h~: a Hash, an Array ~[x, y, w, h]~ or an object) and points. They
      are functions of ~Velk::Geometry~ and, for a Hash, methods of the
      rectangle itself.
      #+begin_src
        player = { x: 10, y: 10, w: 20, h: 20 }
        wall = { x: 25, y: 0, w: 10, h: 100 }
        player.intersect_rect?(wall)                # => true
        Velk::Geometry.intersect_rect?(player, wall) # => true
      #+end_src
    DOC
  end

  def docs_scale_rect
    <<~'DOC'
      * DOCS: ~Geometry::scale_rect~
      Returns the rectangle scaled by a factor. The optional anchors (0 to 1
      for x and y) say which point stays in place: 0 keeps the left or bottom
      edge, 0.5 the centre, 1 the right or top edge. A Hash gives a new Hash,
      an Array a new Array.
      #+begin_src
        box = { x: 100, y: 100, w: 50, h: 50 }
        Velk::Geometry.scale_rect(box, 2)           # => { x: 100, y: 100, w: 100, h: 100 }
        Velk::Geometry.scale_rect(box, 2, 0.5, 0.5) # grows around its centre
        box.scale_rect(0.5, 0.5)                     # half the size, around its centre
      #+end_src
    DOC
  end
end

module Geometry
  extend Docs
  extend GeometryDocs
end
