# The runtime's HTTP wrappers and Velk::Runtime::HTTPCallbacks without a
# network: what reaches FFI::Misc, and how the callbacks fill the state Hash
# and let go of themselves.

# Records the calls the wrappers make and answers a fresh progress Hash.
class FakeHttpBindings
  attr_reader :calls

  def initialize answer = {}
    @answer = answer
    @calls = []
  end

  [:http_get, :http_head, :http_post, :http_put].each do |name|
    define_method(name) do |*args|
      @calls << [name, *args[1..-1]]
      @answer
    end
  end
end

def with_fake_http answer = {}
  fake = FakeHttpBindings.new(answer)
  saved = $velk.instance_variable_get(:@ffi_misc)
  saved_protect = $velk.instance_variable_get(:@protect_from_gc)
  $velk.instance_variable_set(:@ffi_misc, fake)
  $velk.instance_variable_set(:@protect_from_gc, [])
  yield fake
ensure
  $velk.instance_variable_set(:@ffi_misc, saved)
  $velk.instance_variable_set(:@protect_from_gc, saved_protect)
end

def test_http_wrappers_pass_their_arguments args, assert
  with_fake_http do |fake|
    $velk.http_get("http://a/", ["X: 1"])
    $velk.http_head("http://a/")
    $velk.http_post("http://a/", { a: "x y", b: 2 }, ["Y: 2"])
    $velk.http_post("http://a/")
    $velk.http_put("http://a/", "data.bin")
    assert.equal! fake.calls, [[:http_get, "http://a/", ["X: 1"]],
                               [:http_head, "http://a/", nil],
                               [:http_post, "http://a/", ["Y: 2"], ["a", "x y", "b", "2"]],
                               [:http_post, "http://a/", nil, nil],
                               [:http_put, "http://a/", nil, "data.bin"]]
  end
end

def test_http_state_is_ready_and_protected_until_done args, assert
  with_fake_http({ complete: false }) do
    state = $velk.http_get("http://a/")
    assert.equal! state[:cancel], false
    assert.equal! state[:response_headers], {}
    assert.equal! state[:response_data], ""
    protect = $velk.instance_variable_get(:@protect_from_gc)
    assert.equal! protect.size, 1
    callbacks = protect[0]
    state[:key] = "Content-Type"
    state[:value] = "text/plain"
    assert.equal! callbacks.http_response_header, true
    state[:value] = "abc"
    assert.equal! callbacks.http_response_data, true
    state[:value] = "def"
    state[:cancel] = true
    assert.equal! callbacks.http_response_data, false
    assert.equal! state[:response_headers], { "Content-Type" => "text/plain" }
    assert.equal! state[:response_data], "abcdef"
    callbacks.http_done
    assert.equal! protect.size, 0
    assert.equal! callbacks.state, nil
  end
end

def test_http_request_that_cannot_start_is_nil args, assert
  with_fake_http(nil) do
    assert.equal! $velk.http_get("ftp://a/"), nil
    assert.equal! $velk.instance_variable_get(:@protect_from_gc), []
  end
end
