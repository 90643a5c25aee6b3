def broken(a, b
  [1, 2
  x = { a: , b: 2 }
  class lower; end
  "unterminated #{
