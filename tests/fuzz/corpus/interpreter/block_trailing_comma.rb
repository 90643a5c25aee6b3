[[[1, 2]].map { |a, | a }, [[1, 2], 3, []].map { |a, | a }, proc { |a, | a }.arity, lambda { |a, | a }.call([1, 2]),
 { a: 1 }.map { |k, | k }, [[1, [2, 3]]].each_with_index.map { |(a, (b, c)), | [a, b] }, proc { |a, | a }.call(1, 2),
 proc { |a, b, | [a, b] }.call([1, 2, 3])]
