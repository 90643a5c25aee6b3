# Where the documentation methods answer, as the README tells: bare at the
# console, on Kernel from game code and "app/repl.rb".
GAME_TOP_LEVEL = self

def test_game_code_calls_the_docs_on_kernel args, assert
  assert.true! Kernel.docs_search("sprite").include?("* DOCS:")
  assert.true! Kernel.docs_classes.include?("** Array.docs")
  assert.true! Array.docs.include?("* DOCS: Array")
  bare = begin
    GAME_TOP_LEVEL.instance_eval { docs_search "sprite" }
    "no error"
  rescue => e
    e.message
  end
  assert.true! bare.include?("Undefined method docs_search for main"), bare
end

def test_repl_blocks_call_the_docs_on_kernel args, assert
  $repl_answers = nil
  repl do
    bare = begin
      docs_search "sprite"
    rescue => e
      e.message
    end
    $repl_answers = [Kernel.docs_search("sprite"), bare]
  end
  assert.true! $repl_answers[0].include?("* DOCS:")
  assert.true! $repl_answers[1].include?("method_missing with name :docs_search"), $repl_answers[1]
end

# Through the console's own evaluation of its prompt.
def test_the_console_takes_them_bare args, assert
  console = $velk.console
  [["docs_search 'sprite'", Kernel.docs_search("sprite")],
   ["docs_classes", Kernel.docs_classes],
   ["docs", Kernel.docs]].each do |command, expected|
    console.set_command_extended command: command, force: true
    console.eval_the_set_command
    assert.equal! $results, expected, command
  end
end
