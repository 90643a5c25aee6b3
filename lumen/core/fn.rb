# Function helpers: arithmetic and comparisons that pass over nil, array
# utilities, multi-pair gsub and an org-markup pretty printer. Stateless;
# runs on the simulation thread.
module Velk
  class Fn
    class << self
      # The numbers among args (nested Arrays flattened, nil and false passed
      # over), or nil when one is not a finite number.
      def __numbers__(args)
        numbers = []
        args.flatten.each do |n|
          next if n.nil? || n.equal?(false)
          return nil unless n.is_a?(Numeric) && n.finite?
          numbers << n
        end
        numbers
      end

      def add(*nums)
        numbers = __numbers__(nums)
        return nil unless numbers
        numbers.inject(0) { |sum, n| sum + n }
      end

      def sub(*nums)
        numbers = __numbers__(nums)
        return nil if !numbers || numbers.empty?
        return -numbers[0] if numbers.length == 1
        numbers[1..-1].inject(numbers[0]) { |result, n| result - n }
      end

      def mul(*nums)
        numbers = __numbers__(nums)
        return nil unless numbers
        numbers.inject(1) { |product, n| product * n }
      end

      # Fractions throughout; a zero divisor answers nil.
      def div(*nums)
        __divide__(nums) { |a, b| a.fdiv(b) }
      end

      def idiv(*nums)
        __divide__(nums) { |a, b| a.idiv(b) }
      end

      def __divide__(nums)
        numbers = __numbers__(nums)
        return nil unless numbers
        return 1 if numbers.empty?
        return (numbers[0] == 0 ? nil : yield(1, numbers[0])) if numbers.length == 1
        result = numbers[0]
        numbers[1..-1].each do |n|
          return nil if n == 0
          result = yield(result, n)
        end
        result
      end

      def lt(*nums)
        __ordered__(nums) { |before, n| n < before }
      end

      def lte(*nums)
        __ordered__(nums) { |before, n| !(n > before) }
      end

      def gt(*nums)
        __ordered__(nums) { |before, n| n > before }
      end

      def gte(*nums)
        __ordered__(nums) { |before, n| !(n < before) }
      end

      def __ordered__(nums)
        numbers = __numbers__(nums)
        return nil if !numbers || numbers.empty?
        before = numbers[0]
        numbers[1..-1].each do |n|
          return nil unless yield(before, n)
          before = n
        end
        before
      end

      def and(*vals)
        result = true
        vals.each do |v|
          return nil if v.nil? || v.equal?(false)
          result = v
        end
        result
      end

      def or(*vals)
        vals.each { |v| return v if v }
        nil
      end

      def eq?(*vals)
        vals.each_with_index do |v, i|
          next if i == 0
          before = vals[i - 1]
          next if before.nil? || before.equal?(false)
          return false if v != before
        end
        true
      end

      def eq_any?(o, *list)
        list.any? { |v| o == v }
      end

      def acopy(array)
        result = []
        array.each { |e| result << e } if array
        result
      end

      def aget(array, index)
        return nil if !array || !index
        array.at(index)
      end

      def alength(array)
        return nil unless array
        array.length
      end

      def amap(array, block)
        return nil if !array || !block
        array.map { |e| block.call(e) }
      end

      def apply(array, block)
        return nil if !array || !block
        block.call(*array)
      end

      def areduce(array, initial_value, block)
        aggregate = initial_value
        array.each { |e| aggregate = block.call(e, aggregate) }
        aggregate
      end

      def array_hash(*array)
        result = {}
        array.each_slice(2) { |pair| result[pair[0]] = pair[1] }
        result
      end

      def gsub(string, *from_to_pairs)
        text = string
        from_to_pairs.each_slice(2) do |pair|
          return gsub(string, *from_to_pairs.flatten) if pair[0].is_a?(Array)
          next if pair.length < 2
          text = text.gsub(pair[0], pair[1])
        end
        text
      end

      def pretty_format(o)
        __org_s__(__object_to_org__(o))
      end

      def pretty_print(o)
        puts pretty_format(o)
      end

      # opts[:__visiting__] holds the containers on the current path, so
      # cyclic data is written "{...}" or "[...]" instead of walked forever.
      def __object_to_org__(o, opts = {})
        level = opts[:level] || 0
        path = opts[:path] || [:self]
        path_s = opts[:path_s] || "self"
        visiting = opts[:__visiting__] || []
        if visiting.include?(o.object_id)
          return { level: level, type: :string, contents: __cycle_text__(o) }
        end
        visiting = visiting + [o.object_id]
        if o.is_a?(Hash)
          entries = o.map do |k, v|
            __org_entry__(v, level: level + 1, path: path + [k], path_s: "#{path_s}[:#{k}]",
                             type: :kvp, key: k, __visiting__: visiting)
          end
          { path: path, path_s: path_s, level: level, type: o.class.name.downcase.to_sym,
            length: o.length, contents: entries }
        elsif __entity__?(o)
          # A strict entity's as_hash is the entity itself; its properties
          # come as a Hash from to_hash.
          h = o.is_a?(Velk::StrictEntity) ? o.to_hash : o.as_hash
          entries = h.map do |k, v|
            __org_entry__(v, level: level + 1, path: path + [k], path_s: "#{path_s}.#{k}",
                             type: :kvp, key: k, __visiting__: visiting)
          end
          { path: path, path_s: path_s, level: level, type: :entity, length: h.length, contents: entries }
        elsif o.is_a?(Array)
          entries = []
          o.each_with_index do |v, i|
            entries << __org_entry__(v, level: level + 1, path: path + [i], path_s: "#{path_s}[#{i}]",
                                        type: :array_entry, index: i, __visiting__: visiting)
          end
          { path: path, path_s: path_s, level: level, type: :array, length: o.length, contents: entries }
        elsif o.class.name.to_s.include?("Velk::") &&
              !(serialized = o.serialize).equal?(o)
          # A serialize that answers the object itself is a plain leaf.
          __object_to_org__(serialized, level: level, path: path, path_s: path_s, __visiting__: visiting)
        else
          { level: level, type: :string, contents: o.to_s }
        end
      end

      def __org_entry__(value, entry)
        node = __object_to_org__(value, level: entry[:level], path: entry[:path],
                                        path_s: entry[:path_s], __visiting__: entry[:__visiting__])
        entry.delete(:__visiting__)
        entry[:contents] = node[:type] == :string ? node[:contents] : node
        entry
      end

      def __entity__?(o)
        o.is_a?(Velk::OpenEntity) || o.is_a?(Velk::StrictEntity)
      end

      def __cycle_text__(o)
        return "{...}" if o.is_a?(Hash)
        return "[...]" if o.is_a?(Array)
        "#{o.class.name} (...)"
      end

      def __org_s__(org, aggregate = "")
        aggregate = "" if aggregate.nil?
        stars = "*" * (org[:level] + 1) + " "
        spaces = " " * (org[:level] + 1) + " "
        case org[:type]
        when :kvp
          aggregate << "#{stars}#{org[:key]}\n"
          aggregate << "#{spaces}:PROPERTIES:\n"
          aggregate << "#{spaces}:path: #{org[:path_s]}\n"
          aggregate << "#{spaces}:key: #{org[:key]}\n"
          __org_value_s__(org, spaces, aggregate)
        when :array_entry
          aggregate << "#{stars}[#{org[:index]}]\n"
          aggregate << "#{spaces}:PROPERTIES:\n"
          aggregate << "#{spaces}:path: #{org[:path_s]}\n"
          __org_value_s__(org, spaces, aggregate)
        when :string
          aggregate << "#{stars}#{org[:contents]}\n"
        when :array, :hash, :entity
          title = { array: "Array", hash: "Hash", entity: "Entity" }[org[:type]]
          aggregate << "#{stars}#{title} (#{org[:path_s]})\n"
          aggregate << "#{spaces}:PROPERTIES:\n"
          aggregate << "#{spaces}:path: #{org[:path_s]}\n"
          aggregate << "#{spaces}:length: #{org[:length]}\n"
          aggregate << "#{spaces}:END:\n"
          org[:contents].each { |entry| __org_s__(entry, aggregate) }
        else
          raise "#{org} not recognized."
        end
        aggregate
      end

      def __org_value_s__(org, spaces, aggregate)
        value = org[:contents]
        if value.is_a?(Hash)
          aggregate << "#{spaces}:value: #{value[:type]}\n"
          aggregate << "#{spaces}:END:\n"
          __org_s__(value, aggregate)
        else
          aggregate << "#{spaces}:value: #{value}\n"
          aggregate << "#{spaces}:END:\n"
        end
      end

      def +(*nums)
        add(*nums)
      end

      def -(*nums)
        sub(*nums)
      end

      def *(*nums)
        mul(*nums)
      end

      def /(*nums)
        div(*nums)
      end

      def <(*nums)
        lt(*nums)
      end

      def <=(*nums)
        lte(*nums)
      end

      def >(*nums)
        gt(*nums)
      end

      def >=(*nums)
        gte(*nums)
      end

      # One argument is the class's own identity (Velk::Fn == x); value
      # comparison needs two or more.
      def ==(*vals)
        return equal?(vals[0]) if vals.length == 1
        eq?(*vals)
      end
    end
  end
end
