[].push(x: 1)
[].push(1, x: 1, y: 2)
[:z].unshift(1, 2, a1: 1)
[:z].insert(1, 1, a: 2)
[].send(:push, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, a1: 1, a2: 2)
Object.new.instance_exec(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, k: 1) { |*a| a }
empty = {}
[[].push(**empty), [0].push(1, **empty), [1, 2].values_at(0, **empty)]
print(k: 1)
