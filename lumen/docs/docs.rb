# Built-in documentation: the registry of documented classes, their order,
# and what a documented class answers (listing, search, export). A class
# documents itself by extending Docs and a companion module whose "docs_"
# methods return entries in the org-style markup. Simulation thread.
module DocsOrganizer
  RESERVED_METHODS = [:docs_export_docs!, :docs_all, :docs_method_sort_order, :docs_classes,
                      :docs_search].freeze unless const_defined?(:RESERVED_METHODS, false)

  def self.reserved_methods
    RESERVED_METHODS
  end

  def self.class_sort_order
    [Velk::ReadMe, Velk::Runtime, Array, Velk::Args, Velk::Outputs, Velk::Mouse, Velk::OpenEntity, Numeric,
     Kernel]
  end

  # Listed classes first, in the order above; the others after them in the
  # order they registered.
  def self.sort_docs_classes!
    $docs_classes ||= []
    order = class_sort_order
    keyed = $docs_classes.each_with_index.map do |klass, index|
      [order.index(klass) || 50000, index, klass]
    end
    $docs_classes.replace(keyed.sort { |l, r| (l[0] <=> r[0]).nonzero? || (l[1] <=> r[1]) }.map { |k| k[2] })
  end

  def self.check_class_sort_order
    missing = ($docs_classes || []).reject { |klass| class_sort_order.include?(klass) }
    missing.each do |klass|
      puts "* WARNING: #{klass.name} is not included in DocsOrganizer::class_sort_order. Please place this\n" \
           "module in it's correct topilogical order.\n"
    end
    puts "* INFO: Success. All documented classes have a sort order associated with them.\n" if missing.empty?
    nil
  end

  def self.__sort_key__(name, method_sort_order)
    return -51000 if name == :docs_class
    return 51000 if name == :docs_classes
    method_sort_order.index(name) || 50000
  end

  # The class's own singleton methods and those of the modules it extends.
  # Methods every object has are left out: a game's top-level "def docs_x"
  # is no entry of every class.
  def self.__own_methods__(klass)
    names = []
    klass.singleton_class.ancestors.each do |owner|
      break if owner == Class || owner == Module || owner == Object
      names.concat owner.instance_methods(false)
    end
    names
  end

  def self.sort_method_delegate(l, r, method_sort_order)
    __sort_key__(l, method_sort_order) <=> __sort_key__(r, method_sort_order)
  end

  # The entries of a class in their order; entries the order list leaves
  # out follow it by name, so a listing is the same on every run.
  def self.find_methods_with_docs(klass)
    order = klass.docs_method_sort_order || []
    names = __own_methods__(klass).select { |m| m.to_s.start_with?("docs_") } - reserved_methods
    names.uniq.sort do |l, r|
      sort_method_delegate(l, r, order).nonzero? || (l.to_s <=> r.to_s)
    end
  end
end

module Docs
  def self.extended(klass)
    $docs_classes ||= []
    $docs_classes << klass unless $docs_classes.include?(klass)
  end

  def self.__docs_search__(words = nil, &block)
    nil
  end

  def docs_method_sort_order
    []
  end

  def __docs_write__(file_name, text)
    runtime = $velk
    runtime.write_file_root file_name, text if runtime
    nil
  end

  def __docs_read__(file_name)
    runtime = $velk
    runtime ? runtime.read_file(file_name) : nil
  rescue Exception
    nil
  end

  def __docs_entries__
    DocsOrganizer.find_methods_with_docs(self)
  end

  def docs_classes
    DocsOrganizer.sort_docs_classes!
    "\n* DOCS:\nHere are the classes that have documentation. You can call the .docs method\n" \
    "on any of these classes:\n" + $docs_classes.map { |klass| "** #{klass.name}.docs" }.join("\n") + "\n"
  end

  def docs_all
    __docs_entries__.map { |m| send(m).to_s }.join("\n") + "\n"
  end

  # Kernel adds an introduction and closing lines around its listing.
  def __docs_introduction__
    ""
  end

  def __docs_closing__
    ""
  end

  def docs
    lines = (__docs_entries__ + [:docs_classes]).map { |m| "** #{name}.#{m}" }
    "\n* DOCS: #{name}\n" + __docs_introduction__ + lines.join("\n") + "\n" + __docs_closing__
  end

  # ---- Search ----

  def __docs_search_help_text__
    "* DOCS: How To Search The Docs\n" \
    "There are two ways to search the documentation.\n" \
    "** Search by words\n" \
    "Give one or more words. Every entry that contains any of the words\n" \
    "longer than three letters is shown:\n" \
    "#+begin_src\n" \
    "  docs_search \"sprite label\"\n" \
    "#+end_src\n" \
    "** Search with a block\n" \
    "Give a block that receives the text of each entry and answers\n" \
    "true for the entries to show:\n" \
    "#+begin_src\n" \
    "  docs_search { |entry| entry.include?(\"args.state\") }\n" \
    "#+end_src\n"
  end

  # The classes a search looks through: Kernel searches them all.
  def __docs_search_classes__
    DocsOrganizer.sort_docs_classes!
    equal?(Kernel) ? $docs_classes : [self]
  end

  def __docs_search_results__(words = nil, &block)
    words = (words || "").to_s
    unless words.strip.empty?
      terms = words.downcase.split(" ").select { |word| word.length > 3 }
      block = lambda { |text| lower = text.downcase; terms.any? { |term| lower.include?(term) } }
    end
    return [__docs_search_help_text__] unless block
    results = []
    __docs_search_classes__.each do |klass|
      DocsOrganizer.find_methods_with_docs(klass).each do |m|
        text = klass.send(m).to_s
        results << text if block.call(text)
      end
    end
    results
  end

  def docs_search(words = nil, &block)
    text = __docs_search_results__(words, &block).join("\n")
    found = !text.strip.empty?
    text = "* DOCS: No results found." unless found
    __docs_write__ "docs/search_results.txt", text
    log "* INFO: Search results have been written to docs/search_results.txt." if found
    "\n" + text
  end

  # ---- Export of one class ----

  def export_docs!(opts = {})
    __export_docs__!(opts)
  end

  # Names "::" become "_": the file system refuses colons in a file name.
  def __docs_export_path__
    "docs/#{name.gsub("::", "_")}.txt"
  end

  def __export_docs__!(opts = {})
    DocsOrganizer.sort_docs_classes!
    opts = defaults_export_docs!.merge(opts)
    methods = opts[:methods] || []
    if methods.include?(:all)
      methods = (methods - [:all]) + methods_with_docs.reject { |m| m == :docs_classes }
    end
    pieces = methods.map do |m|
      puts "* INFO: Getting docs for #{m}."
      send(m).to_s.ltrim + "\n"
    end
    path = __docs_export_path__
    __docs_write__ path, pieces.join("\n")
    puts "* INFO: Documentation for #{name} has been exported to #{path}."
    console = $velk && $velk.console
    console.set_system_command path if console
    nil
  end

  # The export of one class uses these two; a documented class may replace
  # them.
  def defaults_export_docs!
    { methods: [:all] }
  end

  def methods_with_docs
    DocsOrganizer.find_methods_with_docs(self)
  end
end
