# A module included into one of a kind's modules after start-up: arrays
# marked from then on answer with it too, whichever path marks them. (A file
# of its own: the include changes the framework for the rest of the run.)

module MarkedArrayIncludeExtra
  def extra
    :extra
  end
end

def test_a_module_included_later_reaches_newly_marked_arrays args, assert
  outputs = Velk::Outputs.new(width: 1280, height: 720)
  before = [1, 2, 3, 4]
  outputs.lines << before
  Velk::Primitive::Line.include(MarkedArrayIncludeExtra)
  after = [5, 6, 7, 8]
  outputs.lines << after
  assert.equal!(after.primitive_marker, :line)
  assert.equal!(after.extra, :extra)
  assert.true!(after.is_a?(MarkedArrayIncludeExtra))
  assert.equal!(before.extra, :extra, "mruby adds the module to arrays marked before, too")
  assert.equal!(after.x2, 7)
end
