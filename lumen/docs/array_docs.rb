# Extends Array with Docs and ArrayDocs, its documentation: the framework's
# Array helpers and how arrays serve as primitives and collections. Simulation
# thread.
module ArrayDocs
  def docs_method_sort_order
    [:docs_class, :docs_map, :docs_each, :docs_reject_nil, :docs_reject_false, :docs_product, :docs_map_2d,
     :docs_include_any?, :docs_any_intersect_rect?]
  end

  def docs_class
    <<~'DOC'
      * DOCS: ~Array~
      Arrays hold the game's collections (enemies, bullets, tiles) and are
      what ~args.outputs~ collects. The framework adds a few helpers to
      Ruby's Array; each has an entry below.
      #+begin_src
        args.state.bullets ||= []
        args.state.bullets << { x: 10, y: 10, w: 4, h: 4 }
        args.state.bullets.each { |b| b[:x] += 5 }
        args.state.bullets.reject! { |b| b[:x] > 1280 }
      #+end_src
    DOC
  end

  def docs_map
    <<~'DOC'
      * DOCS: ~Array#map~
      Returns a new Array holding the block's answer for each element. It is
      the usual way to turn game objects into primitives:
      #+begin_src
        stars = [[100, 200], [300, 400], [640, 360]]
        args.outputs.solids << stars.map { |x, y| { x: x, y: y, w: 4, h: 4, r: 255, g: 255, b: 255 } }
      #+end_src
    DOC
  end

  def docs_each
    <<~'DOC'
      * DOCS: ~Array#each~
      Calls the block once for each element and returns the Array. Use it to
      move or update objects in place:
      #+begin_src
        balls = [{ x: 0, dx: 2 }, { x: 50, dx: -1 }]
        balls.each { |ball| ball[:x] += ball[:dx] }
      #+end_src
    DOC
  end

  def docs_reject_nil
    <<~'DOC'
      * DOCS: ~Array#reject_nil~
      Returns a new Array without the nil elements (false stays).
      #+begin_src
        [1, nil, false, 2].reject_nil # => [1, false, 2]
      #+end_src
    DOC
  end

  def docs_reject_false
    <<~'DOC'
      * DOCS: ~Array#reject_false~
      Returns a new Array without the elements that are nil or false.
      #+begin_src
        [1, nil, false, 2].reject_false # => [1, 2]
      #+end_src
    DOC
  end

  def docs_product
    <<~'DOC'
      * DOCS: ~Array#product~
      Pairs every element with every element of another Array (or of itself
      when none is given). Handy for building grids:
      #+begin_src
        [0, 1].product([:a, :b]) # => [[0, :a], [0, :b], [1, :a], [1, :b]]
        cells = (0..3).to_a.product((0..2).to_a).map do |col, row|
          { x: col * 40, y: row * 40, w: 38, h: 38, r: 80, g: 80, b: 200 }
        end
        args.outputs.solids << cells
      #+end_src
    DOC
  end

  def docs_map_2d
    <<~'DOC'
      * DOCS: ~Array#map_2d~
      For an Array of rows, calls the block with the row index, the column
      index and the value of every cell, and returns the answers in one flat
      Array.
      #+begin_src
        level = [[1, 0, 1],
                 [0, 1, 0]]
        walls = level.map_2d do |row, col, cell|
          cell == 1 ? { x: col * 32, y: row * 32, w: 32, h: 32 } : nil
        end
        args.outputs.solids << walls.reject_nil
      #+end_src
    DOC
  end

  def docs_include_any?
    <<~'DOC'
      * DOCS: ~Array#include_any?~
      True when the Array holds at least one of the values given.
      #+begin_src
        [:up, :left].include_any?(:left, :right) # => true
        [:up].include_any?(:left, :right)        # => false
      #+end_src
    DOC
  end

  def docs_any_intersect_rect?
    <<~'DOC'
      * DOCS: ~Array#any_intersect_rect?~
      True when any rectangle of the Array overlaps the rectangle given. A
      rectangle is anything with ~x~, ~y~, ~w~ and ~h~ (a Hash works).
      #+begin_src
        walls = [{ x: 0, y: 0, w: 10, h: 10 }, { x: 50, y: 50, w: 10, h: 10 }]
        player = { x: 5, y: 5, w: 4, h: 4 }
        walls.any_intersect_rect?(player) # => true
      #+end_src
    DOC
  end
end

class Array
  extend Docs
  extend ArrayDocs
end
