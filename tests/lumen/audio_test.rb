# Velk::Sound and the runtime's older sound queue: parsing, the queue
# helpers, and their conversion into args.audio entries under the legacy
# keys. A small stand-in runtime keeps the real one's audio untouched.

class AudioTestPass
  attr_accessor :sounds

  def initialize(sounds)
    @sounds = sounds
  end
end

class AudioTestArgs
  attr_accessor :audio, :passes
end

class AudioTestRuntime
  include Velk::Runtime::Audio
  attr_accessor :args, :sound_queue, :legacy_sound_index, :current_music

  def initialize(passes = [])
    @args = AudioTestArgs.new
    @args.audio = {}
    @args.passes = passes
    @sound_queue = []
    @legacy_sound_index = 0
  end
end

def audio_test_error
  yield
  nil
rescue => e
  e
end

def test_sound_parse args, assert
  assert.nil!(Velk::Sound.parse(nil))
  assert.nil!(Velk::Sound.parse(false))
  sound = Velk::Sound.parse("sounds/a.wav")
  assert.equal!(sound.class, Velk::Sound)
  assert.equal!(sound.path, "sounds/a.wav")
  assert.true!(Velk::Sound.parse(sound).equal?(sound), "a Sound parses to itself")
  [5, :a, ["a.wav"]].each do |value|
    error = audio_test_error { Velk::Sound.parse(value) }
    assert.equal!(error && error.message, "* ERROR: I don't know how to parse #{value} into a Velk::Sound.")
  end
  assert.nil!(Velk::Sound.new.path)
  assert.equal!(Velk::Sound.new(path: "b.ogg").path, "b.ogg")
  assert.equal!(Velk::Sound.new(path: "b.ogg").serialize, { path: "b.ogg" })
end

def test_queue_music_queues_a_path_once args, assert
  runtime = AudioTestRuntime.new
  runtime.queue_music("m.ogg", true)
  assert.nil!(runtime.queue_music("m.ogg", false))
  runtime.queue_music("n.ogg", false)
  runtime.stop_music
  assert.nil!(runtime.current_music)
  runtime.queue_music("n.ogg", nil)
  runtime.queue_sound("s.wav")
  assert.equal!(runtime.sound_queue,
                [["m.ogg", 1, 1], ["n.ogg", 1, 0], ["", 2, 0], ["n.ogg", 1, 0], ["s.wav", 0, 0]])
  assert.equal!(runtime.current_music, "n.ogg")
end

def test_dequeue_sounds_sorts_by_extension args, assert
  sounds = ["a.wav", "b.ogg", "c.WAV", "d.mp3", "e.wav.txt"].map { |path| Velk::Sound.parse(path) }
  pass = AudioTestPass.new(sounds + [Velk::Sound.new])
  runtime = AudioTestRuntime.new
  runtime.dequeue_sounds(pass)
  assert.equal!(runtime.sound_queue, [["a.wav", 0, 0], ["b.ogg", 1, 1]])
  assert.equal!(pass.sounds, [])
end

def test_migrate_legacy_sounds_makes_entries args, assert
  pass = AudioTestPass.new([])
  target = AudioTestPass.new([])
  runtime = AudioTestRuntime.new([pass, target])
  audio = runtime.args.audio

  pass.sounds = [Velk::Sound.parse("a.wav")]
  target.sounds = [Velk::Sound.parse("t.wav"), Velk::Sound.parse("m.ogg")]
  runtime.migrate_legacy_sounds
  assert.equal!(audio, { VELK_LEGACY_AUDIO_API_SOUND_1: { input: "a.wav" },
                         VELK_LEGACY_AUDIO_API_SOUND_2: { input: "t.wav" },
                         VELK_LEGACY_AUDIO_API_MUSIC: { input: "m.ogg", looping: true } })
  assert.equal!(runtime.sound_queue, [])

  # The same music on the next tick leaves the playing entry alone.
  music = audio[:VELK_LEGACY_AUDIO_API_MUSIC]
  target.sounds = [Velk::Sound.parse("m.ogg")]
  runtime.migrate_legacy_sounds
  assert.true!(audio[:VELK_LEGACY_AUDIO_API_MUSIC].equal?(music), "music entry kept")

  # Stopped, then queued again: a new entry starts it again.
  runtime.stop_music
  runtime.queue_music("m.ogg", false)
  runtime.migrate_legacy_sounds
  assert.equal!(audio[:VELK_LEGACY_AUDIO_API_MUSIC], { input: "m.ogg", looping: false })
  assert.false!(audio[:VELK_LEGACY_AUDIO_API_MUSIC].equal?(music), "new music entry")

  runtime.stop_music
  runtime.queue_sound("b.wav")
  runtime.migrate_legacy_sounds
  assert.equal!(audio.keys, [:VELK_LEGACY_AUDIO_API_SOUND_1, :VELK_LEGACY_AUDIO_API_SOUND_2,
                             :VELK_LEGACY_AUDIO_API_SOUND_3])
end

def test_runtime_answers_args_audio args, assert
  assert.true!($velk.audio.equal?($velk.args.audio), "runtime's audio is args.audio")
end
