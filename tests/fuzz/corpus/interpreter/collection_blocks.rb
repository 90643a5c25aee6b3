S = Struct.new(:x, :y)
class Two
  include Enumerable
  def each
    yield 1, 2
    yield 3, 4
    yield 1, 2
  end
end
d = Hash.new(5)
d[:a] = 1
d.transform_keys!(&:to_s)
pr = Hash.new { |_, k| "#{k}!" }
pr.transform_keys!(&:to_s)
r = [{ a: 1 }.to_h { |k, v| [v, k] }, S.new(1, 2).to_h { |k, v| [v, k] }, d["zz"], pr["zz"],
     [[1, 2], [3]].flat_map { |a| a }, [{ a: 1 }].flat_map { |h| h }, [1..2].flat_map { |r| r }, [7, 8, 9].flat_map { |x| x % 3 },
     Two.new.group_by { |x| x }, Two.new.group_by { |_, b| b }, Two.new.tally, Two.new.to_a, Two.new.each_slice(2).to_a]
begin; { a: 1 }.to_h { 1 }; rescue TypeError => e; e; end
begin; S.new(1, 2).to_h { [1] }; rescue ArgumentError => e; e; end
