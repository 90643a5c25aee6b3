f = Fiber.new { |x| y = Fiber.yield(x * 2); Fiber.yield(y + 1); :done }
r = [f.resume(1), f.resume(5), f.resume, f.alive?]
e = [1, 2, 3].each
r << [e.next, e.peek, e.next, e.next, (e.next rescue $!.class)]
lazy = (1..Float::INFINITY).lazy.map { |i| i * 2 }.select { |i| i % 3 == 0 }.first(4)
gen = Enumerator.new { |y| y << 1 << 2; y.yield 3, 4 }
r + [lazy, gen.to_a, gen.with_index.to_a, [4, 5].each_with_object([]).to_a, [1, 2, 3].each_slice(2).map(&:sum)]
