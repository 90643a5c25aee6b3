marked = [1, 2]
marked.singleton_class
missed = [1, 2]
begin
  missed.no_such_method_here
rescue StandardError
end
hash = { x: 1 }
def hash.note = :noted
s = "k"
s.extend(Comparable)
[marked.eql?([1, 2]), { [1, 2] => :f }[marked], { marked => :f }[[1, 2]], [marked, [1, 2]].uniq.size,
 { { x: 1 } => :f }[hash], [1].eql?([1.0]), { "k" => 1 }[s]]
