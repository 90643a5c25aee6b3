# Velk::Runtime::Autocomplete, included by Velk::Runtime: the names offered
# for completion and the source searches behind did-you-mean hints, the
# runtime's completion query over a source text and its grep methods
# (Object#autocomplete_methods is in lumen/core/object/completion.rb,
# Velk::Args#autocomplete_methods in lumen/runtime/args.rb). Simulation
# thread.
module Velk
  class Runtime
    module Autocomplete
      ENTITY_NOISE = ["def", "end", "entity_keys_by_ref", "entity_name", "as_hash", "clear!", "created_at_elapsed",
                      "entity_id", "entity_id=", "tick_count=", "global_created_at_elapsed", "load_entity_data!",
                      "meta", "meta!", "new?", "old?", "__original_eq_eq__", "set!", "update_entity_keys_by_ref",
                      "with_meta"].freeze

      # The object each "dot" names, asked at the time of the query.
      DOT_LISTS = {
        "args" => ->(args) { args },
        "inputs" => ->(args) { args.inputs },
        "geometry" => ->(args) { args.geometry },
        "outputs" => ->(args) { args.outputs },
        "layout" => ->(args) { args.layout },
        "keyboard" => ->(args) { args.keyboard },
        "key_down" => ->(args) { args.keyboard.key_down },
        "key_up" => ->(args) { args.keyboard.key_up },
        "state" => ->(args) { args.state },
        "fn" => ->(args) { args.fn },
        "$velk" => ->(args) { $velk },
        "velk" => ->(args) { $velk },
        "mouse" => ->(args) { args.inputs.mouse }
      }.freeze

      def autocomplete_methods
        __custom_object_methods__ - Velk::Runtime::Deprecated.instance_methods
      end

      def autocomplete_parse(opts)
        opts = opts.dup
        opts[:text] = read_file(opts[:file]) if opts[:file] && !opts[:text]
        text = opts[:text].to_s
        index = opts[:index].to_i
        lines = []
        sum = 0
        text.each_line do |line|
          sum += line.length
          lines << { line: line, length: line.length, sum: sum }
        end
        cursor_line = lines.find { |record| record[:sum] >= index }
        previous_line = lines.select { |record| record[:sum] < index }.last || { line: "", length: 0, sum: 0 }
        result = { text: opts[:text], file: opts[:file], index: index, cursor_line: cursor_line,
                   previous_line: previous_line, word: nil, token: nil, dots: nil, dot: nil }
        if cursor_line
          offset = index - previous_line[:sum]
          word = cursor_line[:line][0, offset].to_s.strip
          token = word.split(" ").last
          dots = token ? token.split(".") : nil
          result[:word] = word
          result[:token] = token
          result[:dots] = dots
          result[:dot] = dots ? dots.last : nil
        end
        result
      end

      # Names as Strings, in order, without entity noise, the ignores, integer
      # numerals or repeats.
      def autocomplete_filter_methods(keys, *ignores)
        ignored = ignores.flatten.map(&:to_s)
        keys.map(&:to_s).reject do |key|
          ENTITY_NOISE.include?(key) || ignored.include?(key) || key.to_i.to_s == key
        end.uniq
      end

      def suggest_autocompletion(opts)
        parse = autocomplete_parse(opts)
        return [] unless parse[:cursor_line]
        word = parse[:word]
        return [] if word.start_with?("#")
        if word.end_with?(".") && parse[:token]
          dot = parse[:dot]
          return autocomplete_filter_methods([:x, :y, :point]) if dot == "click"
          finder = DOT_LISTS[dot]
          return autocomplete_filter_methods(finder.call(@args).autocomplete_methods) if finder
          return autocomplete_filter_methods(__state_walk__(parse[:dots]).as_hash.keys)
        end
        text = parse[:text]
        ["[", "]", "(", ")"].each { |c| text.gsub!(c, " ") }
        text.gsub!(":", "")
        text.gsub!(".", " ")
        text.gsub!("=", " ")
        autocomplete_filter_methods(text.split(" "), :velk, :false, :true, :args, :suppress_mailbox, :end)
      end

      # Follows the parts after "state" through the entities' entries.
      def __state_walk__(dots)
        value = @args.state
        at = dots.index("state")
        return value unless at
        dots[(at + 1)..-1].each do |part|
          break unless value.respond_to?(:as_hash)
          value = value.as_hash[part.to_sym]
        end
        value
      end

      # ---- Source searches ----

      def ignore_search_term?(word)
        text = (word || "").to_s
        text.length < 3 || text.gsub(".", "") == "state"
      end

      def grep_did_you_mean_recommendations(instance, method)
        name = method.to_s
        return [] if name.length <= 3
        names = instance.methods.map(&:to_s)
        while name.length > 3
          found = names.select { |candidate| candidate.start_with?(name) }.sort
          return found.map(&:to_sym) unless found.empty?
          name = name[0..-2]
        end
        []
      end

      def grep_did_you_mean(instance, method)
        name = method.to_s
        whole = grep_did_you_mean_recommendations(instance, name).sort
        parts = name.split("_").map { |part| grep_did_you_mean_recommendations(instance, part).sort }
        recommendations = (whole + parts).flatten.uniq
        return "" if recommendations.empty?
        "Here's a list of methods that kind of look like :#{name}.\n" +
          recommendations.map { |r| ":#{r}" }.join(", ").strip
      end

      def grep_source_file(file, *strings_with_recommendations)
        return [] unless file.to_s.end_with?(".rb")
        text = begin
          @ffi_file.read(file)
        rescue Exception
          nil
        end
        return [] unless text
        terms = strings_with_recommendations.map { |term| __search_term__(term) }
        results = []
        number = 0
        text.each_line do |line|
          number += 1
          narrowed = line
          [2, 3, 4, 5, 6, 7].each { |n| narrowed = narrowed.gsub(" " * n, " ") }
          terms.each do |word, recommendation|
            next unless narrowed.include?(word) && !ignore_search_term?(word)
            results << "#{file}, line #{number}: #{line.strip}"
            results << "  recommendation: #{recommendation} (#{word}, #{number})" unless recommendation.empty?
          end
        end
        results.flatten.compact.uniq
      end

      def __search_term__(term)
        if term.is_a?(Array)
          [term[0].to_s, term[1].nil? ? "" : term[1].to_s]
        else
          [term.to_s, ""]
        end
      end

      def grep_source(*strings_with_recommendations)
        if strings_with_recommendations.empty?
          return "No search parameters were provided. The request to search came from #{self.class.to_s} " \
                 "with value #{self}."
        end
        files = ["app/main.rb", "app/tests.rb", "app/test.rb"] + (@required_files || [])
        results = files.map { |file| grep_source_file(file, *strings_with_recommendations) }.flatten
        return "No recommendations available. Searching the code yielded no results." if results.empty?
        "Here is a search of the source code:\n\n#{results.join("\n")}\n\n" +
          __grep_source_help__(strings_with_recommendations)
      end

      # Only the first report of a runtime says how to search again.
      def __grep_source_help__(terms)
        return "" if @grep_source_help_shown
        @grep_source_help_shown = true
        written = terms.map do |term|
          word, recommendation = __search_term__(term)
          "[#{word.inspect}, #{recommendation.inspect}]"
        end
        ("You can re-run this search using the following code. Type it into\n" \
         "the file called repl.rb and save:\n\n" \
         "  puts $velk.grep_source #{written.join(', ')}\n\n" \
         "Then press one of the console keys [`] [~] [²] [^] [º] [§] to open the Lumenforge Velk Console.").strip
      end
    end
  end
end
