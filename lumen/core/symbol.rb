# Extends Symbol: it answers a few String questions through its text. Runs on
# the simulation thread (and again on reload).
class Symbol
  include ValueType

  def include?(v)
    to_s.include?(v)
  end

  # The interpreter's Symbol has no start_with?.
  def start_with?(value)
    to_s.start_with?(value)
  end

  def gsub(*args)
    to_s.gsub(*args)
  end

  def end_with_bang?
    to_s.end_with_bang?
  end

  def without_ending_bang
    to_s.without_ending_bang.to_sym
  end
end
