# Extends Object with its own helpers (the feature-owned rest is under
# lumen/core/object/), Class with alias_method_once and Exception with
# __backtrace_to_org__, and defines the markers every framework file can rely
# on. Frames of this file are left out of the developer's backtraces (see
# __velk_ruby_source_files__). Runs on the simulation thread (and again on
# reload).

# Marker of plain values: serialisation and the output collections tell a
# value from an object with is_a?(ValueType).
module ValueType
end

# Stand-in receiver for calls on nil once the nil coercion is disarmed, so the
# method-missing error names NilClass.
class NIL
end

class Object
  # Without an argument the copy is just to_hash: merging nil would raise.
  def associate(hash = nil)
    to_hash.merge(hash || {})
  end
end

# Attribute bookkeeping, explanatory errors and small helpers for every
# object, framework or game. The interpreter interpolates a class with its
# own text, bypassing Class#to_s, so the texts here call to_s themselves.
class Object
  # The attributes a class declared, in order, without duplicates; its own
  # list, not inherited.
  def self.attributes
    @attributes ||= []
  end

  def self.attr_accessor(*vars)
    list = attributes
    vars.each { |var| list << var.to_sym }
    list.uniq!
    super(*vars)
  end

  # A reader and a writer per name, recorded like attr_accessor's.
  def self.attr(*vars)
    vars.each { |var| class_eval { attr_accessor var } }
    nil
  end

  # Every construction names the class that failed. Keywords are forwarded
  # apart from positional arguments, or every keyword constructor would fail.
  # Runaway recursion and exhausted memory pass on as they were raised. Each
  # naming repeats the backtrace, so a failure that passes through nested
  # constructions is named by the innermost four only: its text stays bounded
  # however deep they nest, and it reaches its rescue at once. The bare
  # `super` passes the same arguments, keywords and block on without copying
  # the Array and Hash again (every construction goes through here).
  def self.new(*args, **kw, &block)
    super
  rescue SystemStackError, NoMemoryError => e
    raise e
  rescue Exception => e
    named = e.instance_variable_get(:@__constructions_named__) || 0
    raise e if named >= 4
    backtrace = (e.backtrace || []).join("\n")
    wrapped = e.exception("#{e}\n* ERROR: Invocation of #{to_s}.new failed.\n** BACKTRACE:\n#{backtrace}\n")
    wrapped.instance_variable_set(:@__constructions_named__, named + 1) unless wrapped.frozen?
    raise wrapped
  end

  def method_missing(name, *args, &block)
    method_missing_core(name, *args, &block)
  end

  def or(other)
    self ? self : other
  end

  def and(other)
    self ? other : self
  end

  def numeric_or_default(default = 0)
    is_a?(Numeric) ? self : default
  end

  def f_or_default(default = 0)
    is_a?(Numeric) ? to_f : default
  end

  def i_or_default(default = 0)
    is_a?(Numeric) ? to_i : default
  end

  def s_or_default(default = "")
    self ? to_s : default
  end

  def let
    raise __let_help__ unless block_given?
    yield self
  end

  def __let_help__
    "* ERROR: Object#let needs a block. Here's an example of how to use let:\n" \
    "The following code:\n" \
    "#+begin_src\n" \
    "  def greeting people\n" \
    "    name_list = people.map { |p| \"\#{p.first_name} \#{p.last_name[0]}\" }.join(\", \")\n" \
    "    \"Greetings \#{name_list}!\"\n" \
    "  end\n" \
    "#+end_src\n" \
    "Can be written as:\n" \
    "#+begin_src\n" \
    "  def greeting people\n" \
    "    people.map { |p| \"\#{p.first_name} \#{p.last_name[0]}\" }\n" \
    "          .join(\", \")\n" \
    "          .let { |name_list| \"Greetings \#{name_list}!\" }\n" \
    "  end\n" \
    "#+end_src\n"
  end

  def ivar(m)
    instance_variable_get(:"@#{m}")
  end

  def comment
    nil
  end

  def id
    nil
  end

  def metadata_object_id
    object_id
  end

  def __supports_ivars__?
    !(nil.equal?(self) || false.equal?(self))
  end

  # A multiple of 0.01 between 0.0 and 1.0.
  def fast_rand
    return rand if nil.equal?(self) || false.equal?(self)
    @@__fast_rand_numbers__ ||= (0..100).map { |i| i.fdiv(100).round(2) }
    @@__fast_rand_numbers__.shuffle!
    @@__fast_rand_numbers__[0]
  end

  def purge_class(symbol)
    symbol = symbol.to_sym if symbol.is_a?(String)
    raise "* ERROR:\nPurge class requires a symbol.\n\n" unless symbol.is_a?(Symbol)
    return nil unless Object.const_defined?(symbol)
    Object.send(:remove_const, symbol)
  end

  def raise_immediately(e, m, *args)
    puts e.to_s.rstrip if e
    message = "** value: #{to_s}\n** type: #{self.class.to_s}\n** method: :#{m}\n** args: #{args}\n" \
              "** docs: $velk.docs.#{m}\n"
    raise e ? e.exception(message) : RuntimeError.new(message)
  end

  def raise_with_caller(e, inner_exception)
    log inner_exception if inner_exception
    raise e
  end

  def better_instance_information
    "#{to_s} #{self.class.to_s}"
  end

  def better_class_hierarchy_information
    return [Kernel] if equal?(Kernel)
    list = if equal?(NIL)
             [NilClass]
           elsif is_a?(Module)
             ([self] + ancestors).uniq
           else
             begin
               ([self.class, singleton_class] + singleton_class.ancestors).uniq
             rescue TypeError
               # Integers, Floats and Symbols have no singleton class.
               ([self.class] + self.class.ancestors).uniq
             end
           end
    list.reject do |klass|
      klass.name.to_s.include?("Deprecated") || klass == Kernel || klass == Object || klass == BasicObject
    end
  end

  def __velk_ruby_source_files__
    return [] if nil.equal?(self) || false.equal?(self)
    begin
      @__velk_ruby_source_files__ ||= ["object.rb", "layout.rb", "layout_juiced.rb", "lumen.rb"]
    rescue StandardError
      # Integers, Strings, Arrays and the like hold no instance variables:
      # they answer the names without keeping them.
      ["object.rb", "layout.rb", "layout_juiced.rb", "lumen.rb"]
    end
  end

  # Bare file names, so that they hold wherever the framework's folders put
  # the files ("lumen/core/object.rb:12" contains "object.rb").
  def __velk_ruby_string_contains_source_file_path__?(s)
    text = s.to_s
    __velk_ruby_source_files__.any? { |name| text.include?(name) }
  end

  def __caller_without_noise__
    entries = caller
    return "" if entries.nil? || entries.empty?
    entries.reject { |entry| __velk_ruby_string_contains_source_file_path__?(entry) }
  end

  def __pretty_print_exception__(e, inner_exception = nil)
    plain = is_a?(Velk) || (Object.const_defined?(:TopLevelView) && is_a?(TopLevelView))
    class_info = plain ? "" : "\n#{self.class.to_s}"
    inner_text = inner_exception ? "#{inner_exception}\n" : nil
    org = e.respond_to?(:__backtrace_to_org__) ? e.__backtrace_to_org__ : ""
    text = if inner_text
             "* EXCEPTION:\n#{e}\n* INNER EXCEPTION: #{inner_text}#{class_info}"
           elsif class_info == "" && !e.to_s.strip.include?("\n")
             "* EXCEPTION: #{e}\n#{org}"
           else
             "* EXCEPTION:\n#{e}#{class_info}\n#{org}"
           end
    traced = $last_method_traced
    if traced
      calls = ($trace_history || []).map { |entry| "*** #{entry[0]}(#{entry[1]})" }.join("\n")
      text = "* ERROR:\n#{text}\n** Method: #{traced.to_s.gsub('trace_original_', '').gsub('__', '')}\n" \
             "** Call Stack:\n#{calls}\n"
    end
    log "#{text.rstrip} (#{Kernel.global_tick_count})"
    log_info "Trace data exported to logs/trace.txt." if traced
    text
  end

  def method_missing_core(name, *args, &block)
    if respond_to?(:__looks_like_docs__?) && respond_to?(:__try_invoke_docs_method__) &&
       __looks_like_docs__?(name, *args, &block)
      return __try_invoke_docs_method__(name, *args, &block)
    end
    if name == :* && !args.empty? && args[0].is_a?(Enumerable)
      raise "* ERROR:\nYou attempted to do multiplication on #{self.class.to_s}. This construct\n" \
            "doesn't support multiplication. What's interesting is the\n" \
            "arguments sent is Enumerable... which implies that you probably\n" \
            "ment to send \"spat args\", but are missing a comma. Look for a\n" \
            "splat operator next to the following instance:\n#{better_instance_information}.\n\n"
    end
    if self.class == Object
      __offer_grep_source__ name
      if name == :args
        raise "* ERROR:\nUndefined method args for #{to_s}. Did you forget to pass in args as a parameter?\n\n"
      end
      raise "* ERROR:\nUndefined method #{name} for #{to_s}.\n\n"
    end
    raise_method_missing_better_error(name, *args, &block)
  end

  # Puts a search of the game's sources for the name into the console's
  # prompt. The name is quoted as a literal so that it stays a search term.
  def __offer_grep_source__(name)
    console = $velk && $velk.console
    return nil unless console
    console.set_command "$velk.grep_source [#{".#{name}".inspect}, '']"
  rescue Exception
    nil
  end

  def raise_method_missing_better_error(name, *args, &block)
    begin
      hierarchy = better_class_hierarchy_information
      suggestions = __did_you_mean__(name)
      text = "* ERROR:\nUnhandled method_missing with name :#{name}, args #{args} was invoked on #{hierarchy}.\n" \
             "self#inspect:\n#{inspect}\nThe method named :#{name} doesn't exist on #{hierarchy}.\n\n" \
             "#{suggestions}\n\n"
    rescue Exception => e
      raise_error_with_kind_of_okay_message(e, name, *args)
    end
    raise text
  end

  def raise_error_with_kind_of_okay_message(e, name, *args)
    begin
      bt = (e.backtrace || []).join("\n")
      message = "* ERROR:\n** method_missing: #{name}\n" \
                "** instance:       #{to_s}\n" \
                "** on class:       #{self.class.to_s}\n" \
                "** with modules:   #{self.class.included_modules}\n" \
                "** with values:    #{to_s}\n" \
                "** given args:     #{args}\n" \
                "** exception:      #{e}\n" \
                "** backtrace:\n#{bt}\n"
    rescue Exception => x
      raise x.exception("#{e}, #{name}, #{args}")
    end
    raise e.exception(message)
  end

  # The runtime's suggestions where it has them; the same search otherwise.
  def __did_you_mean__(name)
    runtime = $velk
    if runtime && runtime.respond_to?(:grep_did_you_mean)
      runtime.grep_did_you_mean(self, name)
    else
      ObjectMetadata.__did_you_mean__(self, name)
    end
  end
end

class Class
  def defaults_alias_method_once
    { new_method_name: :original_method, target_method_name: :method }
  end

  def alias_method_once(opts = {})
    opts = defaults_alias_method_once.merge(opts)
    return nil if method_defined?(opts[:new_method_name])
    alias_method opts[:new_method_name], opts[:target_method_name]
  end
end

class Exception
  def __backtrace_to_org__
    entries = backtrace
    return "" if entries.nil?
    ("** Backtrace:\n" + entries.map { |entry| "*** #{entry}" }.join("\n")).strip
  end
end

# Metadata attached to any object by its object_id; entries are never
# removed, so an id reused by a later object inherits stale metadata.
class ObjectMetadata
  class << self
    def with_meta(o, meta_value)
      current = __meta__[o.metadata_object_id]
      if !current.nil? && current != meta_value
        log_important "WARNING:\nObject:\n#{o.to_s}\n\nCurrent Metadata:\n#{current}\n\nNew Metadata:\n#{meta_value}\n\n" \
                      "The object (details above) already has metadata associated with it and will be over written.\n\n"
      end
      __meta__[o.metadata_object_id] = meta_value
      o
    end

    def meta(o)
      __meta__[o.metadata_object_id]
    end

    def meta!(o)
      value = meta(o)
      return value if value
      raise RuntimeError, "* ERROR:\nNo metadata found for #{o.to_s} of type #{o.class.to_s}. Did the reference change?\n" \
                          "** BACKTRACE:\n#{caller.join("\n")}\n"
    end

    def __meta__
      @meta ||= {}
    end

    # Methods of the object named like name or like one of its "_"-separated
    # parts, by shared prefixes of at least four characters.
    def __did_you_mean__(instance, name)
      text = name.to_s
      found = __recommendations__(instance, text)
      found += text.split("_").map { |part| __recommendations__(instance, part) }.sort.flatten
      found = found.uniq
      return "" if found.empty?
      ("Here's a list of methods that kind of look like :#{text}.\n" + found.map { |m| ":#{m}" }.join(", ")).strip
    end

    def __recommendations__(instance, text)
      names = instance.methods.map(&:to_s)
      prefix = text
      while prefix.length > 3
        found = names.select { |m| m.start_with?(prefix) }.sort
        return found unless found.empty?
        prefix = prefix[0..-2]
      end
      []
    end
  end
end
