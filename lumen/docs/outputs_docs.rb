# Documentation of args.outputs. Simulation thread.
module OutputsDocs
  def docs_method_sort_order
    [:docs_class, :docs_solids, :docs_borders]
  end

  def docs_class
    <<~'DOC'
      * DOCS: ~Velk::Outputs~
      ~args.outputs~ collects what the window shows this tick. Push
      primitives into its collections; they are drawn in this order, each
      over the ones before: ~solids~, ~sprites~, ~primitives~, ~labels~,
      ~lines~, ~borders~. The collections empty themselves after every tick,
      so a game pushes its whole picture each tick.
      A primitive is a Hash (or an Array, or an object of your own) with at
      least its position and size. Colours are ~r~, ~g~, ~b~ (0 to 255) and
      ~a~ for opacity.
      #+begin_src
        def tick args
          args.outputs.background_color = [30, 30, 60]
          args.outputs.solids << { x: 100, y: 100, w: 200, h: 50, r: 200, g: 60, b: 60 }
          args.outputs.sprites << { x: 400, y: 100, w: 64, h: 64, path: "sprites/player.png" }
          args.outputs.labels << { x: 640, y: 700, text: "Score: 0", alignment_enum: 1 }
          args.outputs.lines << { x: 0, y: 0, x2: 1280, y2: 720, r: 255, g: 255, b: 255 }
          args.outputs.borders << { x: 10, y: 10, w: 1260, h: 700 }
        end
      #+end_src
      The ~static_~ collections (~static_solids~, ~static_sprites~ and so on)
      keep what was pushed until they are cleared: push once, drawn every
      tick.
    DOC
  end

  def docs_solids
    <<~'DOC'
      * DOCS: ~Velk::Outputs#solids~
      Filled rectangles: ~x~, ~y~, ~w~, ~h~, and ~r~, ~g~, ~b~, ~a~ (black
      and opaque when left out). An Array ~[x, y, w, h, r, g, b, a]~ works
      too.
      #+begin_src
        args.outputs.solids << { x: 0, y: 0, w: 100, h: 100, r: 0, g: 128, b: 0 }
        args.outputs.solids << [200, 0, 100, 100, 0, 0, 255]
      #+end_src
    DOC
  end

  def docs_borders
    <<~'DOC'
      * DOCS: ~Velk::Outputs#borders~
      Outlines of rectangles, one pixel wide, with the same keys as solids.
      Borders are drawn over everything else.
      #+begin_src
        args.outputs.borders << { x: 50, y: 50, w: 300, h: 200, r: 255, g: 255, b: 0 }
      #+end_src
    DOC
  end

  def docs_screenshots
    <<~'DOC'
      * DOCS: ~Velk::Outputs#screenshots~
      Saves part of the window, as drawn at the end of the tick, to a PNG
      file in the game's directory. ~x~, ~y~, ~w~, ~h~ is the area, ~path~
      the file. Pixels of the colour ~r~, ~g~, ~b~ get the opacity ~a~ in
      the file (0, fully transparent, when ~a~ is left out): a colour key.
      #+begin_src
        if args.inputs.keyboard.key_down.p
          args.outputs.screenshots << { x: 0, y: 0, w: 1280, h: 720, path: "screenshot.png",
                                        r: 255, g: 255, b: 255, a: 255 }
        end
      #+end_src
    DOC
  end
end

module Velk
  class Outputs
    extend Docs
    extend OutputsDocs
  end
end
