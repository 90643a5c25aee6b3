# Method tracing: every own instance method of one class is wrapped so that
# its calls (arguments, nesting, time taken, success or failure) are written
# to "logs/trace.txt" in the base directory, with per-method timing
# statistics. Started by trace! (lumen/core/object/trace.rb), removed by the runtime's reset and after a
# successful reload. Simulation thread.
module Velk
  module Trace
    IGNORED_METHODS = [
      "define_singleton_method", "raise_immediately", "instance_of?", "raise_with_caller", "initialize_copy",
      "class_defined?", "instance_variable_get", "format", "purge_class", "instance_variable_defined?",
      "metadata_object_id", "instance_variable_set", "__printstr__", "instance_variables", "is_a?", "p",
      "kind_of?", "==", "log_once", "protected_methods", "log_once_info", "private_methods", "open", "!=",
      "initialize", "object_id", "Hash", "methods", "tick", "!", "respond_to?", "yield_self", "send",
      "instance_eval", "then", "__method__", "__send__", "log_print", "dig", "itself", "log_info",
      "remove_instance_variable", "raise", "public_methods", "instance_exec", "gets", "local_variables",
      "tap", "__id__", "class", "singleton_class", "block_given?", "_inspect", "puts", "global_variables",
      "getc", "iterator?", "hash", "to_enum", "printf", "frozen?", "print", "original_puts", "srand",
      "freeze", "rand", "extend", "eql?", "equal?", "sprintf", "clone", "dup", "to_s",
      "primitive_determined?", "inspect", "primitive?", "help", "__object_methods__", "proc",
      "__custom_object_methods__", "Float", "enum_for", "__supports_ivars__?", "nil?", "fast_rand", "or",
      "and", "__caller_without_noise__", "__velk_ruby_string_contains_source_file_path__?",
      "__pretty_print_exception__", "__velk_ruby_source_files__", "String", "log", "Array", "putsc",
      "Integer", "===", "here", "raise_error_with_kind_of_okay_message", "better_instance_information",
      "lambda", "fail", "method_missing", "__case_eqq", "caller", "raise_method_missing_better_error",
      "require", "singleton_methods", "!~", "loop", "numeric_or_default", "`", "state", "inputs", "outputs",
      "args=", "grid", "velk", "lumen", "args", "passes", "tick", "grep_source", "grep_source_file",
      "numeric_or_default", "f_or_default", "s_or_default", "i_or_default", "comment", "primitive_marker",
      "xrepl", "repl"    ].map(&:to_sym).freeze unless const_defined?(:IGNORED_METHODS, false)

    TRACE_FILE = "logs/trace.txt" unless const_defined?(:TRACE_FILE, false)

    RESET_TEXT = "Add trace!(SOMEOBJECT) to the top of ~tick~ and this file will be populated with invocation " \
                 "information.\n" unless const_defined?(:RESET_TEXT, false)

    class << self
      # Every call writes out what was collected since the last one; a class
      # is wrapped once.
      def trace!(instance = nil)
        $trace_history = [] unless $trace_history
        $trace_enabled = true
        $trace_call_depth = 0 unless $trace_call_depth
        flush_trace
        $trace_performance = __new_performance__
        instance = $top_level if instance.nil?
        klass = instance.class
        return nil if traced_classes.include?(klass)
        methods = filter_methods_to_trace(klass.instance_methods(false)).sort
        klass.send(:attr_accessor, :__trace_call_depth__) unless klass.method_defined?(:__trace_call_depth__)
        methods.each { |m| __wrap__ klass, m, instance }
        mark_class_as_traced! klass
        nil
      end

      def traced_classes
        @traced_classes ||= []
      end

      def mark_class_as_traced!(klass)
        traced_classes << klass
      end

      def untrace_classes!
        traced_classes.each do |klass|
          klass.send(:undef_method, :__trace_call_depth__) if klass.method_defined?(:__trace_call_depth__)
          klass.instance_methods(false).each do |m|
            next if m.to_s.start_with?("__trace_")
            original = trace_method_name_for(m)
            klass.send(:alias_method, m, original) if klass.method_defined?(original)
          end
        end
        $last_method_traced = nil
        @traced_classes = []
        $trace_enabled = false
        runtime = $velk
        runtime.write_file_root TRACE_FILE, RESET_TEXT if runtime && !runtime.production
        nil
      end

      def trace_method_name_for(m)
        :"__trace_original_#{m}__"
      end

      def original_method_name_for(m)
        text = m.to_s
        return m unless text.start_with?("__trace_original_") && text.end_with?("__")
        text[17..-3]
      end

      def filter_methods_to_trace(methods)
        methods.reject { |m| m.to_s.start_with?("__trace_") || IGNORED_METHODS.include?(m) }
      end

      # Highest average first.
      def trace_times_string
        records = ($trace_performance || {}).to_a.sort_by { |_, record| -record[:avg] }
        records.map do |key, r|
          "#{key}: #{format('%.2f', r[:sum])}/#{r[:count]} #{r[:min]}ms min, #{format('%.2f', r[:avg])}ms avg, " \
          "#{r[:max]}ms max"
        end.join("\n")
      end

      def flush_trace(pad_with_newline = false)
        $trace_puts = [] unless $trace_puts
        puts "(Trace info flushed!)"
        unless $trace_puts.empty?
          text = "#{$trace_puts.join.strip}\n#{trace_times_string}\n"
          runtime = $velk
          runtime.append_file_root TRACE_FILE, "#{pad_with_newline ? "\n" : ''}#{text.strip}" if runtime
        end
        $trace_puts = []
        nil
      end

      def __new_performance__
        Hash.new { |hash, key| hash[key] = { min: 100000, max: 0, avg: 0, sum: 0, count: 0 } }
      end

      # The wrapper passes on positional and keyword arguments and the block.
      def __wrap__(klass, m, instance)
        original = trace_method_name_for(m)
        klass.send(:alias_method, original, m)
        $trace_puts << "Tracing #{m} on #{klass}.\n"
        klass.send(:define_method, m) do |*args, **kw, &blk|
          Velk::Trace.__traced_call__(self, instance, klass, m, original, args, kw, blk)
        end
      end

      # A traced method reached again from the tracer's own bookkeeping runs
      # untraced, so the tracer never recurses into itself.
      def __traced_call__(receiver, instance, klass, m, original, args, kw, blk)
        return receiver.send(original, *args, **kw, &blk) if @bookkeeping
        @bookkeeping = true
        begin
          depth = instance.__trace_call_depth__ || 0
          indent = " " * (8 * depth)
          instance.__trace_call_depth__ = depth + 1
          $trace_call_depth = depth + 1
          shown = kw.empty? ? args : args + [kw]
          $trace_puts << "\n  #{indent}#{m}(#{shown.inspect[1..-2]})"
          started = Time.now.to_f
          $last_method_traced = original
          $trace_history << [m, shown.inspect[1..-2]]
        ensure
          @bookkeeping = false
        end
        result = begin
          receiver.send(original, *args, **kw, &blk)
        rescue Exception => e
          __trace_failure__ instance, indent, m, e
          raise e
        end
        @bookkeeping = true
        begin
          elapsed = ((Time.now.to_f - started) * 1000).round(2)
          record = $trace_performance["#{klass}##{m}"]
          record[:min] = elapsed if elapsed < record[:min]
          record[:max] = elapsed if elapsed > record[:max]
          record[:count] += 1
          record[:sum] += elapsed
          record[:avg] = record[:sum].to_f / record[:count]
          depth = (instance.__trace_call_depth__ || 1) - 1
          depth = 0 if depth < 0
          instance.__trace_call_depth__ = depth
          $trace_puts << "\n #{indent} #{elapsed > 10 ? '!!! ' : ''}#{format('%.2f', elapsed)}ms success: #{m}"
          if depth == 0
            $trace_puts << "\n"
            $trace_history = []
          end
        ensure
          @bookkeeping = false
        end
        result
      end

      def __trace_failure__(instance, indent, m, e)
        @bookkeeping = true
        depth = (instance.__trace_call_depth__ || 1) - 1
        depth = 0 if depth < 0
        instance.__trace_call_depth__ = depth
        $trace_puts << "\n #{indent} failed: #{m}"
        $trace_puts << "\n #{indent}         #{e}\n" if depth == 0
        $trace_call_depth = 0
        flush_trace true
      ensure
        @bookkeeping = false
      end
    end
  end
end
