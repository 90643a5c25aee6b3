[7.divmod(2.0), (-7).divmod(2.0), 7.divmod(-2), 10.0.div(2.5), 10.div(2.5), 7.0.div(0.25), 0.29.floor(2), 1.005.round(2),
 (-0.29).ceil(2), 12.345.truncate(1), 1234.round(-2), 1250.round(-2), 1.5.round(half: :even), 2.5.round(half: :up),
 9007199254740993 <=> 9007199254740992, [2**62, 2**62 - 1].sort, 1 <=> 1.0, (0.0 / 0) <=> 1, 3 < 3.5, 2**62 == 2.0**62,
 0 % 2.5, -7 % 3, 7.fdiv(2), 2**-1, 10.pow(3, 7), Integer.sqrt(99), 255.digits(16), -9223372036854775808.abs.class]
begin; 0 % 0; rescue ZeroDivisionError => e; e; end
begin; [1.0, 0.0 / 0].sort; rescue ArgumentError => e; e; end
begin; 9223372036854775807 + 1; rescue => e; e; end
