# Completion lists and the source searches behind did-you-mean hints.

class SolidsOnly
  def solids
  end
end

def test_suggest_autocompletion_table args, assert
  state = $velk.args.state
  saved = state.as_hash.dup
  state.as_hash[:player] = Velk::OpenEntity.new.tap { |p| p.x = 1; p.hp = 3 }
  [
    ["args.", 5, ->(r) { r.first(4) == ["inputs", "outputs", "velk", "state"] }],
    ["x = 1\n  args.state.player.", nil, ->(r) { r == ["x", "hp"] }],
    ["def foo\n  bar 12 baz\nend", 3, ->(r) { r == ["foo", "bar", "baz"] }],
    ["# args.", 7, ->(r) { r == [] }],
    ["args.inputs.mouse.click.", nil, ->(r) { r == ["x", "y", "point"] }],
    ["args.", 99, ->(r) { r == [] }],
  ].each do |text, index, check|
    result = $velk.suggest_autocompletion(text: text.dup, index: index || text.length)
    assert.true! check.call(result), "#{text.inspect}: #{result.inspect}"
  end
ensure
  state.as_hash.clear
  saved.each { |key, value| state.as_hash[key] = value }
end

def test_autocomplete_methods_leave_out_the_noise args, assert
  names = SolidsOnly.new.autocomplete_methods
  assert.equal! names, [:solids]
  assert.equal! $velk.args.autocomplete_methods.first, :inputs
  assert.false! $velk.autocomplete_methods.include?(:inspect)
  assert.equal! Object.new.__object_methods__.length, 214
end

def test_did_you_mean args, assert
  assert.equal! $velk.grep_did_you_mean_recommendations(SolidsOnly.new, :sol), []
  assert.equal! $velk.grep_did_you_mean_recommendations(SolidsOnly.new, :solids_x), [:solids]
  assert.equal! $velk.grep_did_you_mean(SolidsOnly.new, :solids_x),
                "Here's a list of methods that kind of look like :solids_x.\n:solids"
  assert.equal! $velk.grep_did_you_mean(SolidsOnly.new, :zzzz), ""
  assert.true! $velk.ignore_search_term?("ab")
  assert.true! $velk.ignore_search_term?("st.ate")
  assert.false! $velk.ignore_search_term?("tick")
end

def test_grep_source_searches_the_game_files args, assert
  $velk.ffi_file.write_root("app/grep_probe.rb", "def tick args\n  x  = 1\nend\n")
  lines = $velk.grep_source_file("app/grep_probe.rb", ["x = 1", "use y"], "ab")
  assert.equal! lines, ["app/grep_probe.rb, line 2: x  = 1", "  recommendation: use y (x = 1, 2)"]
  assert.equal! $velk.grep_source_file("app/grep_probe.txt", "tick"), []
  assert.equal! $velk.grep_source, "No search parameters were provided. The request to search came from " \
                                   "#{$velk.class.to_s} with value #{$velk}."
  assert.equal! $velk.grep_source("zzzz_not_there"),
                "No recommendations available. Searching the code yielded no results."
end
