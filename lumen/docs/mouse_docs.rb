# Documentation of the mouse. Simulation thread.
module MouseDocs
  def docs_class
    <<~'DOC'
      * DOCS: ~Velk::Mouse~
      ~args.inputs.mouse~ is the mouse in the game's coordinates (0, 0 is
      the bottom left corner).
      - ~x~, ~y~: the position.
      - ~click~: set on the tick a button went down (it has ~x~ and ~y~),
        nil otherwise.
      - ~up~: set on the tick a button was released.
      - ~button_left~, ~button_middle~, ~button_right~: held buttons.
      - ~wheel~: the wheel's movement of this tick (~x~ and ~y~), or nil.
      - ~moved~: true on a tick the mouse moved.
      #+begin_src
        def tick args
          mouse = args.inputs.mouse
          args.state.dots ||= []
          args.state.dots << { x: mouse.click.x, y: mouse.click.y, w: 6, h: 6 } if mouse.click
          args.outputs.solids << args.state.dots
          args.outputs.labels << { x: 10, y: 30, text: "mouse at #{mouse.x}, #{mouse.y}" }
        end
      #+end_src
    DOC
  end
end

module Velk
  class Mouse
    extend Docs
    extend MouseDocs
  end
end
