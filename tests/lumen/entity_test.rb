# args.state and the other entities: open properties, strict entities, and
# their text form read back into entities.

def entity_test_error_message
  yield
  nil
rescue Exception => e
  e
end

def entity_test_reload(entity)
  Velk::Entity.parse_serialization_data(Kernel.eval(entity.to_s))
end

def test_open_entity_properties args, assert
  state = args.state
  assert.nil!(state.score)
  state.score = 5
  assert.equal!([state.score, state.as_hash[:score]], [5, 5])
  state.__touched__ = false
  state.score
  assert.true!(state.__touched__, "a read touches")
  state.__touched__ = false
  state.lives = 3
  assert.true!(state.__touched__, "a write touches")
  # Readers and writers become the object's own methods.
  assert.true!(state.respond_to?(:score) && state.respond_to?(:lives=))
  assert.false!(args.state.new_entity(:other).respond_to?(:score))
  assert.nil!(state.foo(1, 2))
  error = entity_test_error_message { state.foo { 1 } }
  assert.true!(error.is_a?(NoMethodError), error.inspect)
end

def test_open_entity_chain_from_a_missing_property args, assert
  args.state.player.x = 10
  assert.true!(args.state.player.is_a?(Velk::OpenEntity))
  assert.equal!(args.state.player.x, 10)
end

def test_open_entity_index_access args, assert
  state = args.state
  state[:name] = "velk"
  assert.false!(state.__contains_array_indexers__)
  assert.equal!([state[:name], state.name], ["velk", "velk"])
  state[3] = :x
  assert.true!(state.__contains_array_indexers__)
  assert.equal!(state[3], :x)
  assert.equal!(state.as_hash[3], :x)
end

def test_open_entity_identity args, assert
  a = args.state.new_entity(:thing)
  b = args.state.new_entity(:thing)
  assert.true!(a == a)
  assert.false!(a == b)
  assert.true!(a == a.entity_id)
  assert.false!(a == b.entity_id)
  assert.nil!(a == "thing")
  assert.true!(b.entity_id > a.entity_id)
  id = Velk::Entity.id!
  assert.equal!(Velk::Entity.id!, id + 1)
end

def test_new_entity args, assert
  seen = nil
  e = Velk::Entity.new_entity(:bullet, { speed: 4 }, lambda { |b| seen = b; b.damage = 2 })
  assert.true!(seen.equal?(e))
  assert.equal!([e.entity_type, e.entity_name, e.speed, e.damage], [:bullet, :bullet, 4, 2])
  assert.equal!([e.created_at, e.global_created_at], [Kernel.tick_count, Kernel.global_tick_count])
  assert.equal!(e.created_at_elapsed, 0)
  assert.equal!(e.attributes, { entity_keys_by_ref: {}, speed: 4, damage: 2 })
  assert.equal!(e.set!([:a, "b"], 7), 7)
  assert.equal!([e.as_hash[:a], e.as_hash[:b]], [7, 7])
  assert.false!(e.old?)
  e.lifetime = -1
  assert.true!(e.old?)
  error = entity_test_error_message { e.attributes = 1 }
  assert.true!(error.message.include?("You cannot use the property ~attributes~"), error.inspect)
  e.clear!
  assert.equal!(e.as_hash, {})
  block_made = args.state.new_entity(:block_made) { |b| b.hp = 9 }
  assert.equal!(block_made.hp, 9)
end

def test_strict_entity args, assert
  Velk::Entity.strict_entities.clear
  enemy = args.state.new_entity_strict(:enemy, { hp: 10 }) { |e| e.mana = 3 }
  assert.equal!([enemy.hp, enemy.mana, enemy.entity_name, enemy.entity_type], [10, 3, :enemy, :enemy])
  assert.equal!([enemy[:hp], enemy.entity_strict], [10, true])
  enemy[:hp] = 8
  enemy.set!(:mana, 1)
  assert.equal!([enemy.hp, enemy.mana], [8, 1])
  assert.true!(enemy.as_hash.equal?(enemy))
  error = entity_test_error_message { enemy.speed }
  expected = "* ERROR:\nThe *strict* entity with name :enemy doesn't have the property speed. When converting\n" \
             "an entity to a strict entity (going from \"args.state.new_entity\" to \"args.state.new_entity_strict\")\n" \
             "all possible properties must be defined when the entity was originially created. Make sure\n" \
             "speed is defined within args.state.new_entity_strict(:enemy) do ... end.\n\n"
  assert.equal!(error.message, expected)
  second = args.state.new_entity_strict(:enemy)
  assert.true!(second.class.equal?(enemy.class), "the class is reused")
  assert.equal!([second.hp, second.mana], [nil, nil], "no init hash and no block: nothing set")
  assert.true!(enemy.entity_id != second.entity_id)
  error = entity_test_error_message { enemy.attributes = 1 }
  assert.true!(error.message.include?("You cannot use the property ~attributes~"), error.inspect)
  enemy.clear!
  assert.nil!(enemy.hp)
end

def test_strict_entity_is_a args, assert
  Velk::Entity.strict_entities.clear
  enemy = args.state.new_entity_strict(:enemy, { hp: 10 })
  tree = args.state.new_entity_strict(:tree, { height: 2 })
  assert.true!(enemy.is_a?(:enemy))
  assert.true!(enemy.is_a?(:enemy).equal?(enemy.class))
  # Another registered name is another kind of entity.
  assert.false!(enemy.is_a?(:tree))
  assert.false!(tree.is_a?(:enemy))
  assert.true!(enemy.is_a?(Velk::StrictEntity))
  assert.false!(enemy.is_a?(Velk::OpenEntity))
end

def test_strict_entity_text_order args, assert
  Velk::Entity.strict_entities.clear
  enemy = args.state.new_entity_strict(:enemy, { zeta: 1, alpha: 2 }) { |e| e.mid = 3 }
  assert.equal!(enemy.to_hash.keys,
                [:entity_id, :entity_name, :entity_strict, :created_at, :global_created_at_elapsed,
                 :entity_type, :entity_keys_by_ref, :zeta, :alpha, :mid])
  assert.equal!(enemy.to_s, enemy.to_hash.to_s)
  assert.equal!(enemy.inspect, enemy.to_s)
end

def test_shared_values_survive_the_text_form args, assert
  state = args.state
  list = [1, 2, { k: "v" }]
  state.a = list
  state.b = list
  text = state.to_s
  assert.equal!(state.as_hash[:entity_keys_by_ref][:b], :a)
  assert.false!(text.include?("..."), text)
  loaded = entity_test_reload(state)
  assert.equal!(loaded.a, list)
  assert.true!(loaded.a.equal?(loaded.b), "shared again after the load")
  # An entity inside another brings its own references up to date too.
  inner = state.new_entity(:inner)
  inner.title = "text"
  inner.caption = inner.title
  state.inner = inner
  loaded = entity_test_reload(state)
  assert.equal!(loaded.inner.title, "text")
  assert.true!(loaded.inner.title.equal?(loaded.inner.caption))
  # A value inside itself cannot be written out: it is cut, and the text
  # still reads back.
  ring = [1]
  ring << ring
  state.ring = ring
  assert.equal!(entity_test_reload(state).ring, [1, nil])
end

def test_state_round_trip args, assert
  Velk::Entity.strict_entities.clear
  state = args.state
  state.tick_count = 42
  state.name = "quote \" and\nline"
  state.kind = :"odd symbol"
  state.ratio = 0.25
  state.flags = [true, false, nil]
  state.player = state.new_entity(:player, { x: 1, y: 2 })
  state.enemies = [state.new_entity_strict(:enemy, { hp: 10 }), state.new_entity_strict(:enemy, { hp: 5 })]
  state.plain = { a: 1, "b" => [2] }
  loaded = entity_test_reload(state)
  assert.true!(loaded.is_a?(Velk::OpenEntity))
  assert.equal!([loaded.entity_id, loaded.tick_count, loaded.name, loaded.kind, loaded.ratio, loaded.flags],
                [state.entity_id, 42, "quote \" and\nline", :"odd symbol", 0.25, [true, false, nil]])
  assert.true!(loaded.player.is_a?(Velk::OpenEntity))
  assert.equal!([loaded.player.x, loaded.player.y, loaded.player.entity_id], [1, 2, state.player.entity_id])
  assert.equal!(loaded.enemies.map { |e| [e.class, e.hp, e.entity_id] },
                state.enemies.map { |e| [e.class, e.hp, e.entity_id] })
  assert.equal!(loaded.plain, { a: 1, "b" => [2] })
end

def test_strict_entity_loads_without_its_class args, assert
  Velk::Entity.strict_entities.clear
  text = args.state.new_entity_strict(:crate, { w: 3 }).to_s
  Velk::Entity.strict_entities.clear
  loaded = Velk::Entity.parse_serialization_data(Kernel.eval(text))
  assert.true!(loaded.is_a?(Velk::StrictEntity))
  assert.true!(loaded.is_a?(:crate))
  assert.equal!(loaded.w, 3)
end

def test_parse_serialization_data args, assert
  plain = { a: 1 }
  assert.true!(Velk::Entity.parse_serialization_data(plain).equal?(plain))
  assert.true!(Velk::OpenEntity.parse_serialization_data(5) == 5)
  list = Velk::StrictEntity.parse_serialization_data([{ entity_id: 7, score: 1 }, { entity_id: 8, score: 2 }, 3])
  assert.equal!(list.map { |e| e.is_a?(Velk::OpenEntity) }, [true, true, false])
  assert.equal!([list[0].entity_id, list[0].score, list[1].score, list[2]], [7, 1, 2, 3])
end

def test_corrupt_entity_data args, assert
  error = entity_test_error_message do
    Velk::Entity.parse_serialization_data({ entity_id: 1, score: 2, entity_keys_by_ref: :not_a_hash })
  end
  assert.true!(error.is_a?(RuntimeError), error.inspect)
  assert.true!(error.message.start_with?("* ERROR:\nFailed to load entity data from:\n\n#+begin_src\n"), error.message)
  assert.true!(error.message.include?("The save data looks to be corrupt.\n\n** INNER EXCEPTION:\n"), error.message)
end
