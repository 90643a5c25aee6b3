# The assertions a test receives as its second argument. Every assertion
# marks the test as having asserted something; a failing one raises.
# Simulation thread.
module Velk
  class Assert
    attr_accessor :assertion_performed

    def ok!
      @assertion_performed = true
      nil
    end

    def true!(value, message = nil)
      @assertion_performed = true
      raise "#{value} was not truthy.\n#{message}" unless value
      nil
    end

    def false!(value, message = nil)
      @assertion_performed = true
      raise "#{value} was not falsey.\n#{message}" if value
      nil
    end

    def equal!(actual, expected, message = nil)
      @assertion_performed = true
      if actual != expected
        raise "actual:\n#{__actual_text__(actual)}\n\ndid not equal\n\nexpected:\n#{expected}.\n#{message}"
      end
      nil
    end

    def not_equal!(actual, expected, message = nil)
      @assertion_performed = true
      if actual == expected
        raise "actual:\n#{__actual_text__(actual)}\n\nequaled\n\nexpected:\n#{expected}.\n#{message}"
      end
      nil
    end

    def nil!(value, message = nil)
      @assertion_performed = true
      raise "#{value} was supposed to be nil, but wasn't.\n#{message}" unless value.nil?
      nil
    end

    # A nil actual value would otherwise show as nothing at all.
    def __actual_text__(actual)
      "#{actual}#{actual.nil? ? ' (nil) ' : ' '}".strip
    end
  end
end
