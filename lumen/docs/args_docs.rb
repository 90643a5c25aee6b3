# Documentation of args, the object every tick receives. Simulation thread.
module ArgsDocs
  def docs_method_sort_order
    [:docs_api_summary, :docs_audio]
  end

  def docs_audio
    <<~'DOC'
      * DOCS: ~Velk::Args#audio~
      ~args.audio~ is a Hash of what plays now. Put an entry under a name of
      your choice to start a sound; change the entry to change it; delete it
      to stop it. An entry that has finished playing (and does not loop)
      leaves the Hash by itself.
      - ~input~: the file (".wav" or ".ogg"), required.
      - ~gain~: the volume, 1.0 by default.
      - ~pitch~: 1.0 by default; 2.0 is an octave higher.
      - ~looping~: true to repeat.
      - ~paused~: true to hold the sound; false to go on.
      - ~x~, ~y~: the position of the sound, 0 by default.
      #+begin_src
        def tick args
          args.audio[:music] ||= { input: "sounds/music.ogg", looping: true, gain: 0.5 }
          if args.inputs.keyboard.key_down.space
            args.audio[:jump] = { input: "sounds/jump.wav" }
          end
          args.audio[:music][:paused] = args.inputs.keyboard.key_held.p ? true : false
          args.audio.delete(:music) if args.inputs.keyboard.key_down.m
        end
      #+end_src
      For a one-shot sound there is also ~args.outputs.sounds << "sounds/jump.wav"~.
    DOC
  end
end

module Velk
  class Args
    extend Docs
    extend ArgsDocs
  end
end
