# Extends Object: what every object answers about its documentation: docs, help, the hint
# of to_s, and the lookup that lets "doc_search" and friends reach the
# documented classes through method_missing. Simulation thread (and again
# on reload).
class Object
  def docs
    if self.class.is_a?(Docs)
      # 5.docs lists Numeric's entries under Numeric's name.
      owner = self.class.ancestors.find { |a| a != Kernel && ($docs_classes || []).include?(a) }
      return (owner || self.class).docs
    end
    "* DOCS ERROR: #{self.class.name} does not have any documentation.\n" \
    "To add documentation:\n" \
    "1. Define a module named after the class with the ending Docs.\n" \
    "2. Extend the class with ~Docs~ and that module.\n" \
    "3. Define methods in the module whose names start with docs_.\n" \
    "Here is an example for a class called Person:\n" \
    "#+begin_src ruby\n" \
    "  module PersonDocs\n" \
    "    def docs_class\n" \
    "      \"* DOCS: ~Person~\\nA person in my game.\\n\"\n" \
    "    end\n" \
    "  end\n" \
    "\n" \
    "  class Person\n" \
    "    extend Docs\n" \
    "    extend PersonDocs\n" \
    "  end\n" \
    "\n" \
    "  Person.docs\n" \
    "#+end_src\n"
  end

  def help
    return "\nType $velk.help into the console.\n" if self.class == Object
    methods = if respond_to?(:__custom_object_methods__)
                __custom_object_methods__
              else
                (self.methods - Object.methods).sort
              end
    "\nCustomized help is not available for type [#{self.class.name}]. But, here are a list of methods that are " \
    "available to invoke:\n\n#{methods}\n\nIf the methods above don't provide you what you need, you should " \
    "contact Lumenforge about fleshing this out a bit more.\n"
  end

  alias_method :__object_default_to_s__, :to_s unless method_defined?(:__object_default_to_s__)

  # Points the developer at help and docs, once per class.
  def to_s
    text = __object_default_to_s__
    name = self.class.name.to_s
    hinted = ($__to_s_hinted__ ||= {})
    return text if hinted[name]
    hinted[name] = true
    log_once_info name.to_sym,
                  "The .to_s function for type [#{name}] probably doesn't look too helpful. Trying calling the " \
                  ".help function or .docs function. #{text}"
    text
  end

  def __normalized_docs_method__(name, *args, &block)
    return :docs_search if name == :doc_search
    return :docs if name == :doc
    name.to_s.gsub("doc_", "docs_").to_sym
  end

  def __looks_like_docs__?(name, *args, &block)
    return true if name == :docs
    normalized = __normalized_docs_method__(name)
    return false unless normalized.to_s.include?("docs_")
    respond_to?(normalized) || self.class.respond_to?(normalized)
  end

  def __try_invoke_docs_method__(name, *args, &block)
    normalized = __normalized_docs_method__(name)
    return send(normalized, *args, &block) if respond_to?(normalized)
    return self.class.send(normalized, *args, &block) if self.class.respond_to?(normalized)
    raise "* ERROR:\nUnable to find documentation named #{name} on either the instance #{self} or the class " \
          "#{self.class.name}.\n\n"
  end

  def __help_contract_implementation(contract_methods)
    implemented = contract_methods.select { |m| respond_to?(m) }
    missing = contract_methods - implemented
    { contract_methods: contract_methods, implemented_methods: implemented, not_implemented_methods: missing,
      all_methods_implemented: missing.empty?, exception: nil }
  rescue Exception => e
    { exception: e }
  end
end
