# Extends String: text helpers, wrapping, trimming, bang endings. Runs on the
# simulation thread (and again on reload).
class String
  include ValueType

  def self.wrapped_lines(string, length)
    lines = []
    string.each_line do |raw|
      line = raw.rstrip
      if line.length < length
        lines << "#{line}\n"
      else
        words = line.split(" ")
        if words.empty?
          lines << "\n"
        else
          wrapped_lines_recur(words[0], words[1..-1], length, lines)
        end
      end
    end
    lines
  end

  # The greedy packing of one line's words; a loop rather than recursion so
  # a long paragraph cannot exhaust the interpreter's stack.
  def self.wrapped_lines_recur(word, rest, length, aggregate)
    current = word
    rest.each do |next_word|
      if current.length + 1 + next_word.length > length
        aggregate << "#{current}\n"
        current = next_word
      else
        current = "#{current} #{next_word}"
      end
    end
    aggregate << "#{current}\n"
    aggregate
  end

  def wrapped_lines(length)
    String.wrapped_lines(self, length)
  end

  def wrap(length)
    wrapped_lines(length).join.rstrip
  end

  def end_with_bang?
    self[-1] == "!"
  end

  def without_ending_bang
    end_with_bang? ? self[0..-2] : self
  end

  def multiline?
    include?("\n")
  end

  def indent_lines(amount, char = " ")
    padding = char * amount
    result = ""
    first = true
    each_line do |line|
      result << padding unless first
      result << line
      first = false
    end
    result
  end

  def quote
    "\"#{self}\""
  end

  def trim
    strip
  end

  def trim!
    strip!
  end

  def ltrim
    lstrip
  end

  def ltrim!
    lstrip!
  end

  def rtrim
    rstrip
  end

  def rtrim!
    rstrip!
  end

  def serialize
    self
  end
end
