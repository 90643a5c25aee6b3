# Everyday core methods, the same code for the bare interpreter and CRuby.
# Run by bench/core_methods.sh as `cases.rb CASE REPS`: CASE names one case,
# REPS how often its body runs (0 runs the set-up only, so a counted run can
# subtract it).
N = 10_000
INTS = Array.new(N) { |i| (i * 7919) % 10_007 }
COPY = INTS.dup
WITH_NILS = INTS.map { |x| x % 3 == 0 ? nil : x }
HASH = {}
INTS.each { |x| HASH[x] = x + 1 }
STRS = INTS.map { |x| "s#{x}" }
NESTED = [[0, [1, 2, 3]], [4, [5, 6, 7]]]

SYMS = %i[idle walk run jump fall hurt dead spawn]
WORDS = %w[idle walk run jump fall hurt dead spawn]
SMALL = {}
INTS.first(1_000).each { |x| SMALL["k#{x}"] = x }
DEEP = { a: { b: { c: [1, [2, 3]] } } }
LIST = [[1, 2], [3, [4, 5]]]

# The framework's construction wrapper (lumen/core/object.rb's Object.new:
# positional and keyword arguments forwarded, failures named), on a class
# of its own so that the other cases keep the plain Object.new; only in our
# interpreter, as a game meets it (CRuby constructs plainly).
class Constructed
  if RUBY_ENGINE == 'mruby'
    def self.new(*args, **kw, &block)
      super
    rescue SystemStackError, NoMemoryError => e
      raise e
    rescue Exception => e
      raise e.exception("#{e}\n* ERROR: Invocation of #{self}.new failed.\n")
    end
  end
end

class Mover < Constructed
  def initialize(x, y)
    @x = x
    @y = y
  end
end

class KeyMover < Constructed
  def initialize(x:, y: 0)
    @x = x
    @y = y
  end
end

Point = Struct.new(:x, :y)

def yield_n(n)
  i = 0
  while i < n
    yield i
    i += 1
  end
end

CASES = {
  'min_max' => -> { INTS.min; INTS.max; INTS.minmax },
  'include_index' => -> { INTS.include?(-1); INTS.index(-1) },
  'take_while_drop' => -> { INTS.take_while { |x| x >= 0 }; INTS.drop(N / 2) },
  'reverse_rotate' => -> { INTS.reverse; INTS.rotate(3) },
  'array_eq_hash' => -> { INTS == COPY; INTS.hash },
  'shift_push' => -> {
    q = INTS.dup
    i = 0
    while i < N
      q.push(q.shift)
      i += 1
    end
  },
  'uniq_compact_zip' => -> { INTS.uniq; WITH_NILS.compact; INTS.zip(COPY) },
  'key_value' => -> {
    i = 0
    while i < N
      HASH.key?(i)
      i += 1
    end
    HASH.value?(-1)
  },
  'array_new' => -> { Array.new(N, 0); Array.new(N) { |i| i } },
  'case_when' => -> {
    s = 0
    INTS.each do |x|
      case x % 8
      when 0 then s += 1
      when 1 then s += 2
      when 2, 3 then s += 3
      when 4 then s += 4
      else s += 5
      end
    end
  },
  'inject_sum' => -> { INTS.inject(:+); INTS.inject { |s, x| s + x }; INTS.sum },
  'count_any_all' => -> { INTS.count(5); INTS.any? { |x| x < 0 }; INTS.all? { |x| x >= 0 } },
  'strings_include' => -> { STRS.include?('none'); STRS.min },
  'uniq_block' => -> { INTS.uniq { |x| x % 1000 }; STRS.uniq },
  'map_select' => -> { INTS.map { |x| x + 1 }.select { |x| x & 1 == 0 } },
  'count_forms' => -> {
    INTS.count { |x| x > 5000 }; INTS.none? { |x| x < 0 }; INTS.all?(Integer); INTS.any?(-1)
  },
  'each_slice_cons' => -> { INTS.each_slice(4) { |s| s }; INTS.each_cons(4) { |s| s } },
  'flat_map_group_by' => -> { INTS.flat_map { |x| [x, x] }; INTS.group_by { |x| x % 16 } },
  'dig_fetch' => -> {
    i = 0
    while i < N
      NESTED.dig(1, 1, 2)
      INTS.fetch(i)
      i += 1
    end
  },
  'case_when_names' => -> {
    s = 0
    i = 0
    while i < N
      case SYMS[i & 7]
      when :idle then s += 1
      when :walk, :run then s += 2
      when :jump then s += 3
      else s += 4
      end
      case WORDS[i & 7]
      when 'idle' then s += 1
      when 'walk', 'run' then s += 2
      when nil, false then s += 3
      else s += 4
      end
      i += 1
    end
  },
  'object_new' => -> {
    i = 0
    while i < N
      Mover.new(i, i)
      KeyMover.new(x: i)
      i += 1
    end
  },
  'struct_new' => -> {
    s = 0
    i = 0
    while i < N
      pt = Point.new(i, 1)
      pt.x = pt.y + pt.x
      s += pt.x
      i += 1
    end
  },
  'hash_each_map' => -> {
    s = 0
    HASH.each { |k, v| s += v }
    HASH.map { |k, v| v }
    HASH.select { |k, v| v % 2 == 0 }
    HASH.reject { |k, v| v % 2 == 0 }
    HASH.each_with_object([]) { |(k, v), a| a << k if v > 5 }
  },
  'hash_sort_by' => -> { SMALL.sort_by { |k, v| -v }; SMALL.min_by { |k, v| v }; SMALL.max_by { |k, v| v } },
  'dig_fetch_deep' => -> {
    i = 0
    while i < N
      DEEP.dig(:a, :b, :c)
      LIST.dig(1, 1, 0)
      HASH.fetch(7919)
      INTS.fetch(5)
      HASH.fetch(-1, 0)
      i += 1
    end
  },
  'yield_block' => -> {
    s = 0
    yield_n(N) { |x| s += x }
    INTS.each { |x| s += x }
  },
  'range_sum_select' => -> { (1..N).sum; (1...N).sum; (1..N).select { |x| x % 3 == 0 } },
  'range_each_map' => -> { s = 0; (1..N).each { |x| s += x }; (1..N).map { |x| x * 2 } },
  'string_sort_hash' => -> { STRS.sort; STRS.each { |x| x.hash } },
  'center_ljust' => -> { STRS.each { |x| x.center(12); x.ljust(12, '.'); x.rjust(12) } },
}

name = ARGV[0] || raise('no case named')
body = CASES.fetch(name)
reps = (ARGV[1] || '20').to_i
t0 = Time.now
reps.times { body.call }
puts format('%s %.3f', name, (Time.now - t0) * 1000.0 / [reps, 1].max)
