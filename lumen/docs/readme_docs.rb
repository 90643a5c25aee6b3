# The tutorial, first half: reading the docs, a first game, shipping it,
# the ideas behind the toolkit and common questions. The recipes are in
# lumen/docs/readme_recipes_docs.rb. Simulation thread.
module Velk
  module ReadMeDocs
    def docs_method_sort_order
      [:docs_usage, :docs_hello_world, :docs_deployment, :docs_deployment_mobile, :docs_lumenforge_philosophy,
       :docs_faq, :docs_ticks_and_frames, :docs_sprites, :docs_labels, :docs_sounds, :docs_game_state,
       :docs_troubleshooting_performance]
    end

    def docs_usage
      <<~'DOC'
        * DOCS: ~Velk::ReadMe.docs_usage~
        The documentation lives inside the runtime: read it while your game
        runs. Open the console with the key left of 1 on your keyboard (the
        backtick key on most of them) and type one of these:
        - ~docs~ lists the entries of the documentation's start page.
        - ~docs_classes~ lists every documented class.
        - ~Array.docs~ lists the entries of one class; ~Array.docs_map~ shows
          one entry.
        - ~docs_search "sprite"~ shows every entry that mentions a word; the
          results are also written to docs/search_results.txt.
        - ~export_docs!~ writes everything to docs/docs.txt and one page,
          docs/docs.html, in the game's base directory.

        [[docs_search.gif]]

        Every object answers ~help~ with the methods you can call on it, and
        ~docs~ with its documentation where it has some.
        #+begin_src
          puts Kernel.docs_classes
          puts Array.docs
          puts args.inputs.mouse.help
        #+end_src
      DOC
    end

    def docs_hello_world
      <<~'DOC'
        * DOCS: ~Velk::ReadMe.docs_hello_world~
        A game is a folder with a file app/main.rb that defines ~tick~. The
        runtime calls ~tick~ 60 times a second with ~args~, which holds
        everything the game needs.
        ** Start
        Make a folder mygame/app, and in it main.rb:
        #+begin_src
          def tick args
            args.outputs.labels << { x: 640, y: 400, text: "Hello World!", size_enum: 6, alignment_enum: 1 }
          end
        #+end_src
        Run it with ~lumenforge mygame~. Keep the game running while you
        edit: every time you save app/main.rb the runtime loads it again.
        ** Move something
        ~args.state~ keeps values from tick to tick; ~||=~ gives a value its
        start once.
        #+begin_src
          def tick args
            args.state.x ||= 100
            args.state.x += args.inputs.left_right * 5
            args.outputs.solids << { x: args.state.x, y: 300, w: 50, h: 50, r: 200, g: 40, b: 40 }
          end
        #+end_src
        ** Score on a click
        #+begin_src
          def tick args
            args.state.score ||= 0
            args.state.target ||= { x: 600, y: 300, w: 80, h: 80 }
            mouse = args.inputs.mouse
            if mouse.click && mouse.intersect_rect?(args.state.target)
              args.state.score += 1
              args.state.target = { x: rand(1200), y: rand(640), w: 80, h: 80 }
            end
            args.outputs.solids << args.state.target.merge(r: 40, g: 160, b: 40)
            args.outputs.labels << { x: 20, y: 700, text: "Score: #{args.state.score}" }
          end
        #+end_src
      DOC
    end

    def docs_deployment
      <<~'DOC'
        * DOCS: ~Velk::ReadMe.docs_deployment~
        A shipped game is the runtime's installation folder (the executable,
        font.ttf and what lies beside them) with your game inside.
        ** A folder beside the executable
        Started without a game folder, the executable runs the folder mygame
        beside it. Copy the installation folder, put your game in it as
        mygame, and ship the whole folder.
        ** One file
        A zip archive of the game appended to the executable is found first.
        From your game's folder:
        #+begin_src sh
          zip -r game.zip app sprites sounds metadata
          cat game.zip >> path/to/installation/lumenforge
        #+end_src
        ** Production mode
        With the file metadata/LUMENFORGE_PRODUCTION_BUILD in the game (or
        the option ~--production~) the runtime runs in production mode:
        no log files are written, and saves go to a folder of the player's
        own, named by metadata/game_metadata.txt:
        #+begin_src sh
          devid=mystudio
          devtitle=My Studio
          gameid=mygame
          gametitle=My Game
          version=1.0
          icon=metadata/icon.png
        #+end_src
        ~gametitle~ is also the window's title.
      DOC
    end

    def docs_deployment_mobile
      <<~'DOC'
        * DOCS: ~Velk::ReadMe.docs_deployment_mobile~
        This build of the runtime runs on desktop Linux. Packaging for phones
        and tablets is not part of it: ship the desktop folder described in
        ~Velk::ReadMe.docs_deployment~. Keep a mobile port in mind by using
        ~args.inputs.mouse~ for pointing (a touch arrives as a mouse click)
        and by laying the screen out in the 1280 by 720 grid, which is scaled
        to any window.
      DOC
    end

    def docs_lumenforge_philosophy
      <<~'DOC'
        * DOCS: ~Velk::ReadMe.docs_lumenforge_philosophy~
        ** One function, sixty times a second
        A game is ~tick~. Everything on the screen is what this tick pushed;
        nothing hides in a scene graph. Reading a game is reading one
        function from the top.
        ** Data first
        Primitives are plain Hashes and Arrays, state is ~args.state~. Start
        with Hashes; make classes when the game asks for them.
        ** Change it while it runs
        Save a file and the game picks it up; keep the console open to try
        things. Your mistakes show as messages, the game goes on.
        ** Small and fast
        The runtime starts at once and stays out of your way: draw ten
        thousand sprites a tick before you worry about speed.
      DOC
    end

    def docs_faq
      <<~'DOC'
        * DOCS: ~Velk::ReadMe.docs_faq~
        ** Why is nothing drawn?
        The collections of ~args.outputs~ are emptied after every tick: push
        your picture every tick. Check that ~w~ and ~h~ are set and that the
        position is inside 0 to 1280 and 0 to 720.
        ** Where did my error go?
        An error in your tick pauses the game and shows the message in the
        console. The message and a dump of your game's data are written to
        exceptions/current.txt. Fix the code and save the file.
        ** How do I start over?
        ~$velk.reset~ empties ~args.state~ and starts from tick 0.
        ** Which Ruby is this?
        An embedded Ruby with the core classes and no standard library of
        files or gems. Whole numbers divide to whole numbers: use ~fdiv~ for
        a Float.
        #+begin_src
          5 / 2        # => 2
          5.fdiv(2)    # => 2.5
        #+end_src
        ** How do I try code without saving main.rb?
        Put a ~repl~ block into app/repl.rb and save: it runs once, at once,
        with ~args~ at hand, and the console opens to show what it printed.
        Rename it to ~xrepl~ to switch it off.
        #+begin_src
          repl do
            puts args.state.as_hash
          end
        #+end_src
      DOC
    end
  end

  module ReadMe
    extend Docs
    extend ReadMeDocs
  end
end
