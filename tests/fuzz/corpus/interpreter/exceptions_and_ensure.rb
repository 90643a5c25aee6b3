def t(n)
  tries = 0
  begin
    tries += 1
    raise ArgumentError, "x#{n}" if tries < 3
    tries
  rescue ArgumentError
    retry
  ensure
    @ensured = (@ensured || 0) + 1
  end
end
class MyError < StandardError
  def initialize(m = "mine") = super
end
r = [t(1), t(2), @ensured]
r << (begin; raise MyError; rescue => e; [e.message, e.class.ancestors.size, e.backtrace.class]; end)
r << (catch(:done) { 10.times { |i| throw :done, i if i == 4 }; :never } rescue $!)
r << [1, 2, 3].each { |i| break i * 10 if i == 2 }
r << (def m = [1, 2].each { |i| return i }; m)
r << (begin; raise "a"; rescue => a; begin; raise TypeError, "b"; rescue => b; b.cause&.message; end; end)
r << (loop { raise StopIteration, "ok" })
r
