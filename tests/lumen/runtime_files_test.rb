# The runtime's path helpers around FFI::File (nothing here writes: the game
# directory of these tests is the source tree).
class FakeFileBindings
  def initialize game_dir, base_dir
    @game_dir = game_dir
    @base_dir = base_dir
  end

  def get_game_dir
    @game_dir
  end

  def get_base_dir
    @base_dir
  end
end

def with_runtime_fields fields
  saved = fields.keys.map { |name| [name, $velk.instance_variable_get(name)] }
  fields.each { |name, value| $velk.instance_variable_set(name, value) }
  yield
ensure
  saved.each { |name, value| $velk.instance_variable_set(name, value) }
end

def test_get_game_dir_and_get_base_dir args, assert
  with_runtime_fields(:@ffi_file => FakeFileBindings.new(" C:/games//mygame\n", " /opt/lumenforge/ \n")) do
    assert.equal!($velk.get_game_dir, "C:/games/mygame")
    assert.equal!($velk.get_base_dir, "/opt/lumenforge/")
  end
  with_runtime_fields(:@ffi_file => FakeFileBindings.new(nil, nil)) do
    assert.equal!($velk.get_game_dir, "")
    assert.equal!($velk.get_base_dir, "")
  end
end

def test_game_directory args, assert
  with_runtime_fields(:@cli_arguments => {}, :@production => false) do
    assert.equal!($velk.game_directory("app/main.rb"), "mygame/app/main.rb")
    assert.equal!($velk.game_directory("/app/main.rb"), "mygame/app/main.rb")
  end
  with_runtime_fields(:@cli_arguments => { lumenforge: "games/hero" }, :@production => false) do
    assert.equal!($velk.game_directory("app/main.rb"), "games/hero/app/main.rb")
  end
  with_runtime_fields(:@cli_arguments => { lumenforge: "games/hero" }, :@production => true) do
    assert.equal!($velk.game_directory("app/main.rb"), "app/main.rb")
    assert.equal!($velk.game_directory("/app/main.rb"), "app/main.rb")
  end
end
