# Velk::Runtime::Audio, included by Velk::Runtime: the runtime's audio role.
# Answers the host's per-tick question for the `args.audio` Hash, and turns
# the older sound and music queues into entries of that Hash under their
# legacy keys. Simulation thread.
module Velk
  class Runtime
    module Audio
      LEGACY_MUSIC_KEY = :VELK_LEGACY_AUDIO_API_MUSIC

      def audio
        @args.audio
      end

      def queue_sound(path)
        @sound_queue << [path, 0, 0]
      end

      def queue_music(path, repeat)
        return nil if path == @current_music
        @sound_queue << [path, 1, repeat ? 1 : 0]
        @current_music = path
      end

      def stop_music
        @sound_queue << ["", 2, 0]
        @current_music = nil
      end

      # A ".wav" is a one-shot sound, an ".ogg" looping music; anything else
      # is dropped.
      def dequeue_sounds(pass)
        sounds = pass.sounds
        return unless sounds.is_a?(Array)
        return if sounds.empty?
        sounds.each do |s|
          path = s.is_a?(Velk::Sound) ? s.path : nil
          next unless path.is_a?(String)
          if path.end_with?(".wav")
            queue_sound(path)
          elsif path.end_with?(".ogg")
            queue_music(path, true)
          end
        end
        # A fresh Array: clearing a long-lived one keeps its old elements alive.
        pass.sounds = []
      end

      def migrate_legacy_sounds
        passes = @args.passes
        i = 0
        while i < passes.length
          dequeue_sounds(passes[i])
          i += 1
        end
        return nil if @sound_queue.empty?
        queue = @sound_queue
        @sound_queue = []
        queue.each do |path, kind, repeat|
          case kind
          when 0
            @legacy_sound_index += 1
            @args.audio[:"VELK_LEGACY_AUDIO_API_SOUND_#{@legacy_sound_index}"] = { input: path }
          when 1
            @args.audio[LEGACY_MUSIC_KEY] = { input: path, looping: repeat != 0 }
          when 2
            @args.audio.delete(LEGACY_MUSIC_KEY)
          end
        end
        nil
      end
    end
  end
end
