ids = [5, true, :sym, 0, false, nil, 5.0, "s", 1.5, -1, 2**62].map(&:object_id)
[ids.uniq.size == ids.size, 5.object_id == 5.object_id, :a.object_id == :a.object_id, 0.1.object_id == 0.1.object_id]
