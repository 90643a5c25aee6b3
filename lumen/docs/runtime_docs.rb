# Documentation of the runtime ($velk) and the outline of the script API;
# Velk::Runtime is extended with Docs and RuntimeDocs here.
# Simulation thread.
module RuntimeDocs
  def docs_method_sort_order
    [:docs_api_summary, :docs_reset, :docs_calcstringbox, :docs_write_file]
  end

  def docs_class
    <<~'DOC'
      * DOCS: ~Velk::Runtime~
      The runtime runs your game: it calls ~tick~ 60 times a second, draws
      what it pushed into ~args.outputs~ and holds the services below. Your
      scripts reach it as ~$velk~ (and as ~args.velk~).
      #+begin_src
        $velk.production       # => false while you develop
        $velk.logical_width    # => 1280
        $velk.logical_height   # => 720
      #+end_src
    DOC
  end

  def docs_api_summary
    <<~'DOC'
      * SUMMARY: ~def tick args; end;~
      Everything a game uses comes through ~args~.
      ** ~args.state~
      Your game's data, kept from tick to tick. See ~Velk::OpenEntity.docs~.
      *** ~args.state.new_entity(name, values)~
      An entity with an ~entity_id~ and a ~created_at~ tick.
      ** ~args.inputs~
      *** ~args.inputs.keyboard~
      **** ~key_down~, ~key_held~, ~key_up~
      Keys that went down this tick, are held, or came up:
      ~args.inputs.keyboard.key_down.space~, ~key_held.a~, ~key_up.escape~.
      **** ~left_right~, ~up_down~
      -1, 0 or 1 from the arrow keys and WASD.
      *** ~args.inputs.mouse~
      **** ~x~, ~y~, ~click~, ~up~, ~wheel~, ~button_left~, ~button_right~
      See ~Velk::Mouse.docs~.
      *** ~args.inputs.controller_one~, ~args.inputs.controller_two~
      **** ~key_down~, ~key_held~, ~key_up~
      Buttons ~a~, ~b~, ~x~, ~y~, ~start~, ~select~, ~l1~, ~r1~ and the
      directions ~up~, ~down~, ~left~, ~right~.
      **** ~left_analog_x_perc~, ~left_analog_y_perc~
      The left stick, -1.0 to 1.0.
      *** ~args.inputs.left_right~, ~args.inputs.up_down~
      Keyboard and first controller together.
      *** ~args.inputs.text~
      The characters typed this tick.
      ** ~args.outputs~
      *** ~solids~, ~sprites~, ~labels~, ~lines~, ~borders~, ~primitives~
      What to draw this tick. See ~Velk::Outputs.docs~.
      *** ~static_solids~, ~static_sprites~ ...
      Kept until cleared.
      *** ~background_color~
      *** ~sounds~
      *** ~screenshots~
      ** ~args.audio~
      Playing sounds by name. See ~Velk::Args.docs_audio~.
      ** ~args.grid~
      *** ~w~, ~h~, ~left~, ~right~, ~top~, ~bottom~, ~center_x~, ~center_y~
      The game's coordinates: 1280 by 720, 0, 0 at the bottom left.
      ** ~args.tick_count~
      The game's tick; see ~Kernel.docs_tick_count~.
      ** ~args.render_target(name)~
      An ~args.outputs~ of its own, drawn into a picture that sprites use
      with ~path: name~.
      ** ~args.velk~ and ~$velk~
      The runtime. See ~Velk::Runtime.docs~.
    DOC
  end

  def docs_reset
    <<~'DOC'
      * DOCS: ~Velk::Runtime#reset~
      Starts the game over: ~args.state~ is emptied, the tick count goes back
      to 0 and the random numbers start again from the seed. Pass ~seed:~ to
      choose a new seed. A reset is done before the next tick.
      #+begin_src
        def tick args
          args.state.score ||= 0
          $velk.reset if args.inputs.keyboard.key_down.r
        end
      #+end_src
    DOC
  end

  def docs_calcstringbox
    <<~'DOC'
      * DOCS: ~Velk::Runtime#calcstringbox~
      Measures a text: answers its width and height in the game's pixels,
      for the ~size_enum~ and font given (the default font when none).
      #+begin_src
        w, h = $velk.calcstringbox("Game Over", 4)
        args.outputs.labels << { x: 640 - w / 2, y: 360 + h / 2, text: "Game Over", size_enum: 4 }
      #+end_src
    DOC
  end

  def docs_write_file
    <<~'DOC'
      * DOCS: ~Velk::Runtime#write_file~
      Writes a text file into the game's directory, replacing it whole.
      ~$velk.read_file~ reads it back (nil when it does not exist). Use them
      for high scores and settings.
      #+begin_src
        $velk.write_file "data/high_score.txt", "1200"
        high_score = ($velk.read_file("data/high_score.txt") || "0").to_i
      #+end_src
    DOC
  end
end

module Velk
  class Runtime
    extend Docs
    extend RuntimeDocs
  end
end
