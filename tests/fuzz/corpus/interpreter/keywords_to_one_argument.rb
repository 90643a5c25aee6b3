begin; Math.sqrt(4, k: 1); rescue ArgumentError => e; e.message; end
begin; 1.+(2, k: 1); rescue ArgumentError => e; e.message; end
begin; [1].include?(1, k: 1); rescue ArgumentError => e; e.message; end
[{ x: 1 }].include?(x: 1)
h = {}
begin; [1].include?(**h); rescue ArgumentError => e; e.message; end
