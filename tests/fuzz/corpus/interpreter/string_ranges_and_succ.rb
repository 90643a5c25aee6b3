a = ["Player_9z!".delete("^a-zA-Z0-9"), "xyz".count("a-z"), "a-z".count("a-z"), "hello world".delete("l-o"),
     "zzaazz".squeeze("a-z"), "aa bb  cc".tr_s(" ", "_"), "aabbaa".tr_s("ab", "xy"), "hello".tr_s("el", "*"),
     "hello".tr("a-y", "b-z"), "hello".tr("^l", "*"), "a\\-z".tr("\\-", "+")]
b = ["1.9", "1.9.9", "v1.0.9", "a.9", "Az-9", "az", "zz", "Zz", "a9", "-9", "***", "", "\xff", "Zz99"].map(&:succ)
c = ['"abc".tr("a-c", "z-a")', '"abc".delete("c-a")', '"abc".count("c-a")', '"abc".squeeze("c-a")'].map do |s|
  begin
    eval(s)
  rescue ArgumentError => e
    e.message
  end
end
x = "a"
5.times { x = x.succ }
[a, b, c, x, ("a".."bz").to_a.size]
