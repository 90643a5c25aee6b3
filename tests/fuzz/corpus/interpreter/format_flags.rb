[format("%.2f", 8.14), format("%.1f", 0.25), format("%.3e", 9.25), format("%g", 9.1), format("%+.1f", 9.25),
 format("%#.0f", 9.0), format("%.17g", 0.5), format("%.1f", -1.0 / 0), format("%f", 0.0 / 0),
 format("%08.2f", -8.1), format("%+08.2f", 8.1), format("% 08.2f", 8.1), format("%08.2f", 9.1), format("%05.1f", 9.5),
 format("%-08.2f|", -8.1), format("%8.2f", -8.1), format("%+x", 255), format("%+x", -255), format("% o", -8),
 format("%x", -255), format("%+#b", 5), format("% X", -3054), format("%#B", -1), format("%08x", -1), format("%-+10x|", -16),
 format("%*d|%-*s|", 5, 3, 4, "ab"), format("%<a>s %{b}", a: 1, b: 2), format("%c%c", 65, "z"), format("%%%5.3s", "abcdef"),
 "%05d" % -42, "%s and %p" % ["x", :y], format("%.0e", 1e300), format("%1$s %1$s", "r")]
