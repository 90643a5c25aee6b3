# The tutorial, second half: recipes for ticks, sprites, labels, sounds,
# game state and performance. Simulation thread.
module Velk
  module ReadMeDocs
    def docs_ticks_and_frames
      <<~'DOC'
        * DOCS: ~Velk::ReadMe.docs_ticks_and_frames~
        The runtime calls ~tick~ 60 times a second; ~Kernel.tick_count~ (also
        ~args.tick_count~) counts the calls from 0. Count time in ticks: 60
        ticks are one second, and ~5.seconds~ is 300.
        #+begin_src
          def tick args
            if Kernel.tick_count.zmod?(60)
              args.state.seconds ||= 0
              args.state.seconds += 1
            end
            args.state.spawned_at ||= Kernel.tick_count
            args.state.spawned_at = Kernel.tick_count if args.state.spawned_at.elapsed?(2.seconds)
          end
        #+end_src
        Keep ~tick~ short: do a tick's work, then return. A loop that waits
        for something freezes the window.
      DOC
    end

    def docs_sprites
      <<~'DOC'
        * DOCS: ~Velk::ReadMe.docs_sprites~
        A sprite draws a PNG file from the game's folder. ~x~, ~y~ is its
        bottom left corner, ~w~, ~h~ its size on the screen.
        #+begin_src
          def tick args
            args.outputs.sprites << { x: 100, y: 100, w: 64, h: 64, path: "sprites/player.png" }
          end
        #+end_src
        ** More keys
        - ~angle~: rotation in degrees, around ~angle_anchor_x~, ~angle_anchor_y~
          (0.5, 0.5 is the centre).
        - ~a~: opacity, 0 to 255; ~r~, ~g~, ~b~ tint the picture.
        - ~flip_horizontally~, ~flip_vertically~: mirror it.
        - ~tile_x~, ~tile_y~, ~tile_w~, ~tile_h~: draw only part of the file
          (a sprite sheet).

        A missing file is drawn as a placeholder, so a typo shows at once.
        ** Animation
        #+begin_src
          def tick args
            frame = 0.frame_index(count: 6, hold_for: 4, repeat: true) || 0
            args.outputs.sprites << { x: 100, y: 100, w: 32, h: 32, path: "sprites/run.png",
                                      tile_x: frame * 32, tile_y: 0, tile_w: 32, tile_h: 32 }
          end
        #+end_src
        ** Scaling around the centre
        #+begin_src
          def tick args
            size = 64 + 16 * Math.sin(Kernel.tick_count.fdiv(10))
            args.outputs.sprites << { x: 640 - size / 2, y: 360 - size / 2, w: size, h: size,
                                      path: "sprites/star.png" }
          end
        #+end_src
      DOC
    end

    def docs_labels
      <<~'DOC'
        * DOCS: ~Velk::ReadMe.docs_labels~
        A label draws text. ~x~, ~y~ is its top left corner (with
        ~alignment_enum~ 1 the top centre, 2 the top right). ~size_enum~ makes
        it bigger (positive) or smaller (negative); ~font~ names a .ttf file.
        #+begin_src
          def tick args
            args.outputs.labels << { x: 640, y: 700, text: "Title", size_enum: 10, alignment_enum: 1 }
            args.outputs.labels << { x: 10, y: 30, text: "tick #{Kernel.tick_count}", r: 255, g: 255, b: 0 }
          end
        #+end_src
        ~$velk.calcstringbox~ measures a text before you place it.
      DOC
    end

    def docs_sounds
      <<~'DOC'
        * DOCS: ~Velk::ReadMe.docs_sounds~
        Put an entry into ~args.audio~ to play a .wav or .ogg file; delete it
        to stop. See ~Velk::Args.docs_audio~ for every key.
        #+begin_src
          def tick args
            args.audio[:music] ||= { input: "sounds/theme.ogg", looping: true }
            args.audio[:coin] = { input: "sounds/coin.wav" } if args.inputs.keyboard.key_down.c
          end
        #+end_src
      DOC
    end

    def docs_game_state
      <<~'DOC'
        * DOCS: ~Velk::ReadMe.docs_game_state~
        Keep everything that must last into ~args.state~. Give values their
        start with ~||=~, so they are set on the first tick only.
        #+begin_src
          def tick args
            args.state.player ||= { x: 640, y: 360, w: 32, h: 32 }
            args.state.enemies ||= []
            args.state.enemies << { x: rand(1280), y: 720, w: 20, h: 20 } if Kernel.tick_count.zmod?(30)
            args.state.enemies.each { |e| e[:y] -= 3 }
            args.state.enemies.reject! { |e| e[:y] < -20 }
            args.outputs.solids << args.state.enemies
            args.outputs.solids << args.state.player
          end
        #+end_src
        ** Saving
        ~$velk.save_state~ writes ~args.state~ to game_state.txt and
        ~$velk.load_state~ reads it back. To save one value, write a file:
        #+begin_src
          $velk.write_file "data/best.txt", "42"
          best = ($velk.read_file("data/best.txt") || "0").to_i
        #+end_src
      DOC
    end

    def docs_troubleshooting_performance
      <<~'DOC'
        * DOCS: ~Velk::ReadMe.docs_troubleshooting_performance~
        A tick has 16 milliseconds. When the game slows down:
        1. Count what you push: thousands of primitives a tick are fine, but
           a million are not. Draw only what is on the screen.
        2. Push things that never change once into ~static_sprites~ (or the
           other ~static_~ collections) instead of every tick.
        3. Compute once, not every tick: keep results in ~args.state~.
        4. Collisions: compare against the objects near the player, not all
           of them with all of them.
        5. Avoid ~puts~ on every tick: writing the log costs time.
        #+begin_src
          def tick args
            if Kernel.tick_count == 0
              args.outputs.static_solids << (0..99).map { |i| { x: i * 12, y: 0, w: 10, h: 10 } }
            end
          end
        #+end_src
      DOC
    end

    # Recipes the sprite entry shows; not entries of their own.
    def animate_a_sprite
      "0.frame_index(count: 6, hold_for: 4, repeat: true)"
    end

    def scale_sprites
      "{ x: 640 - size / 2, y: 360 - size / 2, w: size, h: size }"
    end
  end
end
