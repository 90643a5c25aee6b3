# Velk::Serialize and the serialize / inspect every object answers.

class SerializeTestPart
  include Velk::Serialize

  def initialize
    @size = 3
  end
end

class SerializeTestRecord
  include Velk::Serialize
  attr_accessor :zeta, :alpha, :mid

  def initialize
    @mid = :m
    @undeclared = "u"
    @alpha = 1.5
    @zeta = 9
    @nothing = nil
    @off = false
    @on = true
    @list = [1, 2]
    @table = { a: 1 }
    @part = SerializeTestPart.new
  end
end

class SerializeTestPlain
  def initialize
    @x = 1
  end
end

def test_serialize_values args, assert
  data = SerializeTestRecord.new.serialize
  assert.equal!(data[:zeta], 9)
  assert.equal!(data[:alpha], 1.5)
  assert.equal!(data[:mid], :m)
  assert.equal!(data[:undeclared], "u")
  assert.equal!(data[:on], true)
  assert.equal!(data[:list], [1, 2])
  # Enumerables become Arrays, other objects their own serialize.
  assert.equal!(data[:table], [[:a, 1]])
  assert.equal!(data[:part], { size: 3 })
  # nil and false are left out.
  assert.false!(data.key?(:nothing))
  assert.false!(data.key?(:off))
end

def test_serialize_key_order args, assert
  keys = SerializeTestRecord.new.serialize.keys
  rest = [:list, :on, :part, :table, :undeclared]
  # Declared attributes first where classes keep their attribute list;
  # the rest by name, whatever order the interpreter lists them in.
  expected = if SerializeTestRecord.respond_to?(:attributes)
               [:zeta, :alpha, :mid] + rest
             else
               ([:zeta, :alpha, :mid] + rest).sort_by(&:to_s)
             end
  assert.equal!(keys, expected)
  record = SerializeTestRecord.new
  assert.equal!(record.inspect, record.serialize.to_s)
end

def test_object_and_class_serialize args, assert
  assert.nil!(SerializeTestPlain.new.serialize)
  assert.equal!(SerializeTestPlain.serialize, "SerializeTestPlain")
  assert.equal!(Velk::Grid.serialize, "Velk::Grid")
  assert.true!(SerializeTestPlain.new.inspect.start_with?("#<SerializeTestPlain"))
end
