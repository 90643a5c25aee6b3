def depth(n) = n == 0 ? 0 : 1 + depth(n - 1)
def through_c(n, &last) = n == 0 ? last.call : Hash.new { through_c(n - 1, &last) }[:k]
class Step
  def initialize(n, step) = (@n, @step = n, step)
  def to_s = @n == 0 ? "end" : "#{@step.call(@n - 1)}"
  def inspect = @n == 0 ? "end" : [@step.call(@n - 1)].inspect.size.to_s
  def ==(other) = @n == 0 || [@step.call(@n - 1)].include?(other)
end
r = [->(n, go) { Hash.new { go.call(n) }[:k] }, ->(n, go) { "#{Step.new(n, go)}" }, ->(n, go) { [Step.new(n, go)].inspect },
     ->(n, go) { [Step.new(n, go)].include?(1) }, ->(n, go) { [1].each { go.call(n) } },
     ->(n, go) { Fiber.new { through_c(3) { go.call(n) } }.resume }].map do |step|
  go = nil
  go = ->(n) { n == 0 ? :bottom : step.call(n - 1, go) }
  go.call(40)
end

[r, depth(500)]
