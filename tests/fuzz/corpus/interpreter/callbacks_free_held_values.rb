# Callbacks that empty the Array a C method walks and collect while the
# method holds one of its elements (group_by stored it, max_by answered it,
# uniq! kept it); each answer is read at once.
class Eql; def eql?(o) $a.clear; GC.start; false; end; end
$a = ["first" * 8, "second" * 8]
$a.group_by { Eql.new }.inspect
class Cmp; def <=>(o) $a.clear; GC.start; 1; end; end
$a = ["first" * 8, "second" * 8]
$a.max_by { Cmp.new }.inspect
$a = ["first" * 8, "second" * 8]
$a.min_by { Cmp.new }.inspect
class Key; def eql?(o) $a.clear; GC.start; false; end; def hash = 1; end
$a = ["first" * 8, "second" * 8]
$a.uniq! { Key.new }.inspect
[1, 2, 3].group_by { Object.new }.inspect
