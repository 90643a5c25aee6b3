["1.7142857142857142".to_f == 12.0 / 7, "4.9e-324".to_f, "1e0x".to_f, Float("0.1e1"), "  12.5e-3abc".to_f,
 "1_000.5".to_f, ".5".to_f, "-.5e1".to_f, "9" * 400 + ".0", ("9" * 400).to_f, "0x1A".to_f, "1e400".to_f,
 "2.2250738585072011e-308".to_f, 1.7142857142857142, 4.9e-324, 0.1e-400, 123_456.789_012]
begin; Float("1e"); rescue ArgumentError => e; e; end
begin; Float(""); rescue ArgumentError => e; e; end
