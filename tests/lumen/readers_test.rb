# The runtime's XML and JSON readers as a game calls them: the strip flag's
# default, files of the game folder, and nil for what cannot be read.

def test_parse_xml_strips_by_default args, assert
  doc = $velk.parse_xml("<list>\n  <item id='1'>one</item>\n</list>")
  list = doc[:children][0]
  assert.equal! list[:name], "list"
  assert.equal! list[:children].size, 1
  assert.equal! list[:children][0][:attributes], { "id" => "1" }
  assert.equal! list[:children][0][:children], [{ type: :content, data: "one" }]
  kept = $velk.parse_xml("<list>\n  <item/>\n</list>", false)
  assert.equal! kept[:children][0][:children].map { |node| node[:type] }, [:content, :element, :content]
end

def test_parse_xml_gives_nil_for_broken_text args, assert
  assert.equal! $velk.parse_xml("<a>"), nil
  assert.equal! $velk.parse_xml("<a></b>"), nil
  assert.equal! $velk.parse_xml_file("app/missing.xml"), nil
end

def test_parse_json args, assert
  assert.equal! $velk.parse_json('[1, 2.5, "x", null, true, {"k": 3.0}]'), [1, 2.5, "x", nil, true, { "k" => 3 }]
  assert.equal! $velk.parse_json("{"), nil
  assert.equal! $velk.parse_json_file("app/missing.json"), nil
end

# Written below the base directory (a private copy per run), read through the
# search path.
def test_parse_files_of_the_game args, assert
  $velk.ffi_file.write_root("data/readers_test.json", '{"name": "file"}')
  $velk.ffi_file.write_root("data/readers_test.xml", "<a b='c'/>")
  assert.equal! $velk.parse_json_file("data/readers_test.json"), { "name" => "file" }
  assert.equal! $velk.parse_xml_file("data/readers_test.xml")[:children][0][:attributes], { "b" => "c" }
end

# Large documents read whole: 150,000 items made Arrays past the
# interpreter's old cap of 131,072 elements, and the readers raised.
def test_parse_large_documents args, assert
  count = 150_000
  list = $velk.parse_json("[#{(1..count).to_a.join(',')}]")
  assert.equal! [list.size, list.last], [count, count]
  object = $velk.parse_json("{\"items\": [#{Array.new(count, '{"v": 1}').join(',')}]}")
  assert.equal! object["items"].size, count
  doc = $velk.parse_xml("<list>#{'<i/>' * count}</list>")
  assert.equal! doc[:children][0][:children].size, count
end

# Text beyond ASCII passes the file services, JSON and XML whole: the bytes
# written come back, and their Strings count characters.
def test_text_beyond_ascii_reads_and_writes_whole args, assert
  text = "Zoë, ñandú, 日本, 😀\n"
  assert.true! $velk.ffi_file.write_root("data/readers_test.txt", text)
  read = $velk.read_file("data/readers_test.txt")
  assert.equal! [read, read.length, read.bytesize], [text, 18, 28]
  json = $velk.parse_json('{"名前": "Zoë", "list": ["ñ", "\u00e9\u20ac"]}')
  assert.equal! json, { "名前" => "Zoë", "list" => ["ñ", "é€"] }
  assert.equal! [json.keys[0].length, json["list"].map(&:length)], [2, [1, 2]]
  xml = $velk.parse_xml("<ñ título='Año'>día</ñ>")[:children][0]
  assert.equal! [xml[:name], xml[:attributes], xml[:children][0][:data]], ["ñ", { "título" => "Año" }, "día"]
  assert.equal! xml[:children][0][:data].length, 3
end
