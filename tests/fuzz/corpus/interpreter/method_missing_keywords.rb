class M
  def method_missing(name, *args, &block) = [name, args]
  def respond_to_missing?(*) = true
end
class K
  def method_missing(name, *args, **kw, &block) = [name, args, kw]
end
many = (1..20).to_a
[M.new.foo(k: 1), M.new.foo(1, k: 1), M.new.foo(*many, k: 1), M.new.send(:foo, k: 1),
 K.new.foo(k: 1), K.new.foo(*many, k: 1), K.new.bar(1, 2) { }]
