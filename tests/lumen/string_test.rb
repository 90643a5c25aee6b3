def test_string_wrapped_lines args, assert
  [
    ["aaa bbb ccc", 7, ["aaa bbb\n", "ccc\n"]],
    ["short", 10, ["short\n"]],
    ["trailing   \n", 20, ["trailing\n"]],
    ["a verylongword b", 5, ["a\n", "verylongword\n", "b\n"]],
    ["one\ntwo three", 5, ["one\n", "two\n", "three\n"]],
    ["  lead   blank", 6, ["lead\n", "blank\n"]],
    ["exactly", 7, ["exactly\n"]],
    ["", 5, []],
  ].each do |text, length, expected|
    assert.equal!(text.wrapped_lines(length), expected, "#{text.inspect} at #{length}")
  end
end

def test_string_wrapped_lines_long_paragraph args, assert
  lines = ("word " * 5000).wrapped_lines(20)
  assert.equal!(lines.length, 1250)
  assert.equal!(lines[0], "word word word word\n")
end

def test_string_wrap args, assert
  assert.equal!("aaa bbb ccc".wrap(7), "aaa bbb\nccc")
end

def test_string_helpers args, assert
  [
    ["hello!".without_ending_bang, "hello"],
    ["hello".without_ending_bang, "hello"],
    ["hello!".end_with_bang?, true],
    ["".end_with_bang?, false],
    ["a\nb".multiline?, true],
    ["ab".multiline?, false],
    ["a\nb\nc".indent_lines(2), "a\n  b\n  c"],
    ["a\nb\n".indent_lines(1, "-"), "a\n-b\n"],
    ["one".indent_lines(4), "one"],
    ["hi".quote, "\"hi\""],
    ["  x  ".trim, "x"],
    ["  x  ".ltrim, "x  "],
    ["  x  ".rtrim, "  x"],
    ["text".serialize, "text"],
  ].each_with_index do |(actual, expected), i|
    assert.equal!(actual, expected, "case #{i}")
  end
  s = "  y "
  s.trim!
  assert.equal!(s, "y")
  assert.true!("".is_a?(ValueType))
end

def test_symbol_helpers args, assert
  [
    [:go!.without_ending_bang, :go],
    [:go.without_ending_bang, :go],
    [:go!.end_with_bang?, true],
    [:abc.start_with?("ab"), true],
    [:abc.start_with?("bc"), false],
    [:abc.include?("bc"), true],
    [:a_b_c.gsub("_", "-"), "a-b-c"],
  ].each_with_index do |(actual, expected), i|
    assert.equal!(actual, expected, "case #{i}")
  end
  assert.true!(:a.is_a?(ValueType))
end
