# args.state once the game has turned the nil coercion off (for the rest of
# the process, hence a file of its own).

def test_missing_properties_are_plain_nil args, assert
  $velk.disable_nil_coersion!
  state = args.state
  assert.nil!(state[:missing])
  assert.nil!(state.missing)
  assert.false!(state.as_hash.key?(:__thrash_count__))
  error = begin
    state.player.x = 1
    nil
  rescue Exception => e
    e
  end
  # The chain no longer starts from nothing: the call on nil fails.
  assert.true!(error && error.message.include?("x="), error.inspect)
  state.player = state.new_entity(:player)
  state.player.x = 1
  assert.equal!(state.player.x, 1)
end
