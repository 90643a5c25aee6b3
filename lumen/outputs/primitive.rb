# Render primitives: the helpers the kind modules share and the module every
# marked array carries (the nil answers every other object gives the draw
# walk are in lumen/core/object/primitive_marker.rb). The kind modules, the Array vocabulary and the Hash accessors
# are in lumen/outputs/primitive/. Simulation thread (and again on reload).
module Velk
  module Primitive
    # Puts a grep_source command into the console prompt, where there is a
    # console: the errors below point the developer at the lines to change.
    def self.set_grep_command(*pairs)
      runtime = $velk
      console = runtime && runtime.console
      return nil unless console
      command = "$velk.grep_source #{pairs.map(&:inspect).join(", ")}"
      console.set_command(command.gsub("\n", " ").split(" ").reject(&:empty?).join(" "))
    end

    # The contract text of a kind.
    def self.contract_text(name)
      text = Velk::Help.primitive_contract(name).to_s
      text.end_with?("\n") || text.empty? ? text : "#{text}\n"
    end

    # Raises the caught exception's class again with a composed message;
    # a class that cannot be made from a message alone gives a RuntimeError.
    def self.reraise(e, message)
      error = begin
        e.class.new(message)
      rescue Exception
        RuntimeError.new(message)
      end
      raise error
    end

    # Names the value, the method and its arguments, where the value answers
    # Object's raise_immediately; else the exception as it came.
    def self.raise_immediately(value, e, m, *args)
      raise e unless value.respond_to?(:raise_immediately)
      value.raise_immediately(e, m, *args)
    end

    # The value's class chain for error texts.
    def self.hierarchy_of(value)
      return value.better_class_hierarchy_information if value.respond_to?(:better_class_hierarchy_information)
      value.class
    end

    module Common
      def primitive_marker
        :pending
      end

      # One Hash argument at a time: the interpreter's Hash#merge takes one.
      def merge(*args)
        result = to_hash
        args.each { |other| result = result.merge(other) }
        result.send(primitive_marker)
      end
    end

    # A primitive whose kind is settled.
    module Determined
    end
  end
end
