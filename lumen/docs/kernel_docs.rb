# Extends Kernel with Docs and KernelDocs, its documentation: the entry point
# of the built-in docs (typed bare at the console, `docs`, `docs_search` and
# `export_docs!` reach Kernel), its clocks, and the full export to "docs/".
# Simulation thread.
module KernelDocs
  def docs_method_sort_order
    [:docs_class, :docs_tick_count, :docs_global_tick_count]
  end

  def __docs_introduction__
    "The documentation is made of entries. Each documented class lists its\n" \
    "entries with ~.docs~; call an entry by its name to read it.\n" \
    "** Exporting everything\n" \
    "~export_docs!~ writes every entry to docs/docs.txt and docs/docs.html\n" \
    "in the game's base directory:\n" \
    "#+begin_src\n" \
    "  Kernel.export_docs!\n" \
    "#+end_src\n" \
    "** Searching\n" \
    "Search every entry for words (words of four letters or more count):\n" \
    "#+begin_src\n" \
    "  docs_search \"sprite label\"\n" \
    "#+end_src\n" \
    "or with a block that picks entries by their text:\n" \
    "#+begin_src\n" \
    "  docs_search { |entry| entry.include?(\"args.state\") && entry.include?(\"tick\") }\n" \
    "#+end_src\n" \
    "** Kernel's entries\n"
  end

  def __docs_closing__
    "** NOTE: Invoke any of the methods above on Kernel to see detailed documentation.\n" \
    "** NOTE: Call ~docs_classes~ to see every class that has documentation.\n"
  end

  def docs_class
    "* DOCS: ~Kernel~\n" \
    "Kernel holds the game's two clocks and the documentation's entry\n" \
    "point. Type ~docs~ at the console to start reading, ~docs_classes~\n" \
    "for the list of documented classes.\n"
  end

  def docs_tick_count
    "* DOCS: ~Kernel::tick_count~\n" \
    "The game's tick: -1 until app/main.rb has loaded, then advanced by one\n" \
    "before each call of your ~tick~. It stops while the game is paused and\n" \
    "starts again from 0 after ~$velk.reset~. ~args.tick_count~ is the same\n" \
    "number.\n" \
    "#+begin_src\n" \
    "  def tick args\n" \
    "    args.outputs.labels << { x: 10, y: 30, text: \"tick \#{Kernel.tick_count}\" }\n" \
    "  end\n" \
    "#+end_src\n"
  end

  def docs_global_tick_count
    "* DOCS: ~Kernel::global_tick_count~\n" \
    "The engine's tick: advanced on every step of the engine once the game\n" \
    "has loaded, also while the game is paused, and never reset. Use it for\n" \
    "things that must go on while the game stands still.\n" \
    "#+begin_src\n" \
    "  ticks_since_start = Kernel.global_tick_count\n" \
    "  seconds_since_start = ticks_since_start.fdiv(60)\n" \
    "#+end_src\n"
  end

  def docs_export_docs!
    "* DOCS: ~Kernel::export_docs!~\n" \
    "Writes every entry of every documented class to docs/docs.txt, the\n" \
    "same as one HTML page to docs/docs.html, and the conversion's log to\n" \
    "docs/parse_log.txt, all in the game's base directory. A file\n" \
    "docs/source.txt there is appended to the export.\n" \
    "#+begin_src\n" \
    "  Kernel.export_docs!\n" \
    "#+end_src\n"
  end

  # The full export: every documented class, then docs/source.txt.
  def export_docs!(opts = {})
    DocsOrganizer.sort_docs_classes!
    text = ""
    $docs_classes.each do |klass|
      log "* INFO: Retrieving docs for #{klass.name}."
      text << klass.docs_all
    end
    text << "\n" << (__docs_read__("docs/source.txt") || "")
    converted = __docs_to_html__(text)
    __docs_write__ "docs/docs.txt", text
    __docs_write__ "docs/docs.html", converted[:html]
    __docs_write__ "docs/parse_log.txt", converted[:parse_log].join("\n")
    log "* INFO: All docs have been exported to docs/docs.txt."
    log "* INFO: All docs have been exported to docs/docs.html."
    nil
  end
end

module Kernel
  extend Docs
  extend KernelDocs
end
