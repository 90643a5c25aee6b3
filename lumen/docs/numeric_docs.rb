# Extends Numeric with Docs and NumericDocs, the documentation of the
# helpers that count ticks. Simulation thread.
module NumericDocs
  def docs_method_sort_order
    [:docs_frame_index, :docs_elapsed_time, :docs_elapsed?, :docs_new?]
  end

  def docs_frame_index
    <<~'DOC'
      * DOCS: ~Numeric#frame_index~
      Called on the tick an animation started, answers which frame to show
      now: ~count~ frames, each held for ~hold_for~ ticks, repeating when
      ~repeat~ is true. Answers nil before the start, and after the end of an
      animation that does not repeat.
      #+begin_src
        def tick args
          args.state.walk_started_at ||= Kernel.tick_count
          frame = args.state.walk_started_at.frame_index(count: 4, hold_for: 8, repeat: true) || 0
          args.outputs.sprites << { x: 100, y: 100, w: 32, h: 32, path: "sprites/walk-#{frame}.png" }
        end
      #+end_src
      The positional form is ~start.frame_index(4, 8, true)~.
    DOC
  end

  def docs_elapsed_time
    <<~'DOC'
      * DOCS: ~Numeric#elapsed_time~
      Called on a tick number, answers how many ticks have passed since then.
      #+begin_src
        args.state.round_started_at ||= Kernel.tick_count
        seconds = args.state.round_started_at.elapsed_time.fdiv(60)
      #+end_src
    DOC
  end

  def docs_elapsed?
    <<~'DOC'
      * DOCS: ~Numeric#elapsed?~
      Called on a tick number, true once the current tick is past it, plus
      the offset given. A cool-down in one line:
      #+begin_src
        args.state.last_shot_at ||= -100
        if args.inputs.keyboard.key_down.space && args.state.last_shot_at.elapsed?(30)
          args.state.last_shot_at = Kernel.tick_count
        end
      #+end_src
    DOC
  end

  def docs_new?
    <<~'DOC'
      * DOCS: ~Numeric#new?~
      Called on a tick number, true on that very tick: for example on the
      tick an entity was created.
      #+begin_src
        enemy = args.state.new_entity(:enemy, x: 0, y: 0)
        enemy.created_at.new? # => true on the tick it was made
      #+end_src
    DOC
  end
end

class Numeric
  extend Docs
  extend NumericDocs
end
