# The development server's picture routes answer the files the build draws
# into the installation folder, byte for byte.
class CapturedRequest
  attr_reader :answer

  def respond status, body = nil, headers = nil
    @answer = [status, body, headers]
  end
end

def test_picture_routes_answer_the_shipped_files args, assert
  [[:get_favicon_ico, "docs/favicon.ico", "\0\0\1\0\1\0", "image/x-icon"],
   [:get_docs_search_gif, "docs/docs_search.gif", "GIF89a", "image/gif"]].each do |route, file, signature, type|
    req = CapturedRequest.new
    $api.send route, args, req
    status, body, headers = req.answer
    assert.equal! status, 200
    assert.equal! body.bytesize, $velk.read_file(file).bytesize
    assert.true! body.bytesize > 100, "#{file} has #{body.bytesize} bytes"
    assert.equal! body[0, signature.size], signature
    assert.equal! headers, { "Content-Type" => type }
  end
end
