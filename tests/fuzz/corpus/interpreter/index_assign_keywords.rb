h = {}
h[x: 1] = 2
v = (h[y: 1] = 5)
o = Object.new
def o.[]=(*a); @got = a; end
o[1, x: 1] = 2
o[1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, x: 1] = 2
[h, v, o.instance_variable_get(:@got)]
