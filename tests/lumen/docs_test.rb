# The built-in documentation: markup to HTML, listings, search, exports,
# help texts, the repl block, and every code sample of the docs run.

def html_of_markup(text)
  Kernel.__docs_to_html__(text)[:html]
end

def test_docs_markup_fragments args, assert
  cases = [
    ["* DOCS: ~Kernel~", "<li><a class='header-1' href='#--docs---kernel-'>DOCS: <code>Kernel</code></a></li>"],
    ["* DOCS: ~Kernel~", "<h1 id='--docs---kernel-'>DOCS: <code>Kernel</code></h1>"],
    ["** Sub", "<ul><li><a class='header-2' href='#---sub'>Sub</a></li></ul>"],
    ["** Sub", "<h2 id='---sub'>Sub</h2>\n"],
    ["*** Deeper", "<h3 id='----deeper'>Deeper</h3>\n"],
    ["**** Deepest", "<h4>Deepest</h4>\n"],
    ["first wrapped\nsecond line\n\nnext", "<p>\nfirst wrapped second line\n</p>\n<p>\nnext"],
    ["see [[docs_search.gif]]", "<p>\nsee <img src='docs_search.gif'></img>"],
    ["go [[http://localhost:9001/]] now", "go <a href='http://localhost:9001/'>http://localhost:9001/</a> now"],
    ["a ~b~ c ~d", "<p>\na ~b~ c ~d"],
    ["call ~tick~ now", "<p>\ncall <code>tick</code> now\n</p>\n"],
    ["1. one\n2. two\n\nafter", "<ol>\n<li> one</li>\n<li> two</li>\n</ol>\n<p>\nafter"],
    ["- a\n- b\n\nafter", "<ul>\n<li>a</li>\n<li>b</li>\n</ul>\n<p>\nafter"],
    ["#+begin_src\n  x = 1\n\n  y = 2\n#+end_src",
     "<pre><code class=\"language-ruby\">x = 1\n\ny = 2\n</code></pre>\n"],
    ["#+begin_src\n  a\nb\n#+end_src", "<pre><code class=\"language-ruby\">a\n\n</code></pre>\n"],
    ["#+begin_quote\nwise\n#+end_quote", "<blockquote>\n<p>\nwise\n</p>\n</blockquote>\n"]
  ]
  cases.each do |markup, fragment|
    html = html_of_markup(markup)
    assert.true! html.include?(fragment), "#{markup.inspect} should give #{fragment.inspect}, got:\n#{html}"
  end
end

# The docs page is served from the same origin as /lumen/eval/: a link that
# runs script there could run code in the game with one click.
def test_docs_links_only_to_web_pages args, assert
  content_of = lambda { |markup| html_of_markup(markup).split("<div id='content'>")[1] }
  live = [
    ["[[http://localhost:9001/]]", "<a href='http://localhost:9001/'>"],
    ["[[HTTPS://example.org/a:b]]", "<a href='HTTPS://example.org/a:b'>"],
    ["[[docs.html#kernel]]", "<a href='docs.html#kernel'>"],
    ["[[#kernel]]", "<a href='#kernel'>"],
    ["[[/lumen/code/]]", "<a href='/lumen/code/'>"],
    ["[[notes/a:b.html]]", "<a href='notes/a:b.html'>"],
    ["[[page?x=a:b]]", "<a href='page?x=a:b'>"],
    ["[[docs_search.gif]]", "<img src='docs_search.gif'>"]
  ]
  live.each do |markup, fragment|
    content = content_of.call("see #{markup}")
    assert.true! content.include?(fragment), "#{markup.inspect} should stay a link, got:\n#{content}"
  end
  dead = ["javascript:alert(1)", "JaVaScRiPt:alert(1)", "data:text/html,<b>x</b>", " javascript:alert(1)",
          "\x01javascript:alert(1)", "java\tscript:alert(1)", "java\rscript:alert(1)", "vbscript:x",
          "javascript:x.gif", "data:image/gif;base64,R0lG.gif", "file:///etc/passwd", ":x", "\x1f javascript:x",
          "\xFFjavascript:x", "éjavascript:x"]
  dead.each do |url|
    content = content_of.call("see [[#{url}]] here")
    assert.true! !content.include?("<a ") && !content.include?("<img"), "#{url.inspect} became a link:\n#{content}"
    assert.true! content.include?(Kernel.__docs_html_escape__(url)), "#{url.inspect} should be shown as text:\n#{content}"
  end
end

def test_docs_page_frame args, assert
  html = html_of_markup("* One")
  assert.true! html.start_with?("<html>\n  <head>\n    <title>"), html
  assert.true! html.include?("<link href=\"docs.css?ver="), html
  assert.true! html.include?("    <div id='toc'>\n<h1>Table Of Contents</h1>\n<ul>\n"), html
  assert.true! html.end_with?("    </div>\n  </body>\n</html>\n"), html
  result = Kernel.__docs_to_html__("* One")
  assert.equal! result[:original], "* One"
  assert.true! result[:parse_log].any? { |line| line.include?("** Processing line: ~* One~") }
  assert.true! result[:parse_log].include?("- Header detected.")
end

def test_docs_html_escapes_text_code_and_links args, assert
  html = html_of_markup("* <b>\nx <script>alert(1)</script> ~a<b~\n[[x' onclick='y]]\n#+begin_src\n  <script>\n#+end_src")
  assert.false! html.include?("<script>"), html
  assert.false! html.include?("<b>"), html
  assert.true! html.include?("&lt;script&gt;alert(1)&lt;/script&gt;"), html
  assert.true! html.include?("<code>a&lt;b</code>"), html
  assert.true! html.include?("<a href='x&#39; onclick=&#39;y'>"), html
end

def test_docs_classes_order args, assert
  text = Kernel.docs_classes
  names = text.split("\n").select { |l| l.start_with?("** ") }
  assert.equal! names[0], "** Velk::ReadMe.docs"
  assert.equal! names.index("** Kernel.docs"), 8
  assert.true! names.index("** Geometry.docs") > 8, text
  assert.true! text.start_with?("\n* DOCS:\nHere are the classes that have documentation. You can call the .docs method\n")
end

def test_docs_listing args, assert
  text = Array.docs
  lines = text.split("\n")
  assert.equal! lines[1], "* DOCS: Array"
  assert.equal! lines[2..-1], ["** Array.docs_class", "** Array.docs_map", "** Array.docs_each",
                               "** Array.docs_reject_nil", "** Array.docs_reject_false", "** Array.docs_product",
                               "** Array.docs_map_2d", "** Array.docs_include_any?",
                               "** Array.docs_any_intersect_rect?", "** Array.docs_classes"]
  assert.true! Kernel.docs.include?("** NOTE: Invoke any of the methods above on Kernel to see detailed documentation.")
  assert.true! 5.docs.include?("** Numeric.docs_frame_index\n** Numeric.docs_elapsed_time"), 5.docs
  assert.true! Object.new.docs.start_with?("* DOCS ERROR: Object does not have any documentation.\nTo add documentation:\n")
end

def test_docs_search args, assert
  assert.equal! Kernel.docs_search("map"), "\n* DOCS: No results found."
  assert.equal! $velk.read_file("docs/search_results.txt"), "* DOCS: No results found."
  found = Kernel.docs_search("array find remove nil")
  assert.true! found.include?("* DOCS: ~Array#reject_nil~"), found
  assert.equal! $velk.read_file("docs/search_results.txt"), found[1..-1]
  help = Kernel.docs_search
  assert.true! help.start_with?("\n* DOCS: How To Search The Docs"), help
  assert.equal! Kernel.doc_search("reject"), Kernel.docs_search("reject")
  picked = Kernel.__docs_search_results__ { |entry| entry.include?("~Numeric#new?~") }
  assert.equal! picked.length, 1
  own = Array.__docs_search_results__("frame_index")
  assert.equal! own, []
end

# The console evaluates its commands with Kernel.eval: bare names reach
# Kernel's documentation.
def test_docs_typed_at_the_console args, assert
  assert.true! Kernel.eval("docs").start_with?("\n* DOCS: Kernel\n")
  assert.equal! Kernel.eval("doc_search 'reject'"), Kernel.docs_search("reject")
  assert.true! Kernel.eval("docs_classes").include?("** Velk::ReadMe.docs")
end

def test_docs_lookup_errors args, assert
  message = begin
    Object.new.__try_invoke_docs_method__(:docs_nothing_here)
    nil
  rescue => e
    e.message
  end
  assert.true! message.start_with?("* ERROR:\nUnable to find documentation named docs_nothing_here"), message
  assert.true! Array.new.__looks_like_docs__?(:doc_map)
  assert.false! Array.new.__looks_like_docs__?(:mapper)
end

module DocsTestScriptDocs
  def docs_class
    "* DOCS: ~DocsTestScript~\nHolds <script>alert('x')</script> as text.\n"
  end
end

module Velk
  class DocsTestScript
    extend Docs
    extend DocsTestScriptDocs
  end
end

def test_docs_full_export args, assert
  assert.equal! Kernel.export_docs!, nil
  text = $velk.read_file("docs/docs.txt")
  html = $velk.read_file("docs/docs.html")
  log = $velk.read_file("docs/parse_log.txt")
  assert.true! text.start_with?("* DOCS: ~Velk::ReadMe.docs_usage~"), text[0, 80]
  assert.true! text.include?("* SUMMARY: ~def tick args; end;~")
  assert.true! html.include?("<h1>Table Of Contents</h1>")
  assert.true! html.include?("<img src='docs_search.gif'></img>")
  assert.true! html.include?("Holds &lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; as text.")
  assert.false! html.include?("<script>")
  assert.true! $velk.read_file("docs/docs.css").to_s.include?("#toc"), "the page's style sheet is installed"
  assert.true! log.include?("** Processing line: ~* DOCS: ~Velk::ReadMe.docs_usage~~")
end

def test_docs_class_export_names_without_colons args, assert
  Velk::DocsTestScript.export_docs!
  text = $velk.read_file("docs/Velk_DocsTestScript.txt")
  assert.equal! text, "* DOCS: ~DocsTestScript~\nHolds <script>alert('x')</script> as text.\n\n"
end

def test_docs_help_texts args, assert
  assert.equal! Velk::Help.primitive_contract(:solid), Velk::Help.solid_border_contract
  assert.true! Velk::Help.primitive_contract(:label).start_with?("* :label (if :primitive_marker returns :label)\n** :x, :y, :text\n")
  assert.true! Velk::Help.primitive_contract(:sprite).include?("** :tile_w, :tile_h\n")
  assert.equal! Velk::Help.primitive_contract(:line),
                "No contract found for primitive line. The supported primitives are :label, :solid, :border, :sprite."
  klass = Class.new { attr_accessor :x, :y }
  assert.equal! Velk::Help.code_for_class_attributes_as_hash(klass), "{ x: x, y: y }"
  assert.equal! Velk::Help.code_for_class_attributes_as_hash(Class.new), "{ }"
  assert.true! Velk::Help.serialization_too_large.start_with?("* WARNING:\nThe serialization result of velk.serialize_state")
  assert.true! Object.new.help.include?("Type $velk.help into the console.")
  assert.true! [1].help.include?("Customized help is not available for type [Array]")
end

def test_docs_repl_blocks args, assert
  seen = []
  repl { seen << args.class << assert.class }
  xrepl { seen << :skipped }
  assert.equal! seen, [Velk::Args, Velk::Assert]
end

# Each ruby source block of every entry runs in a class of its own, with
# `args` at hand; a block that defines tick is ticked twice. Writes go to a
# stand-in so that nothing lands in the source tree.
class DocsSampleFiles
  def initialize(real)
    @real = real
  end

  def write(*) true end
  def append(*) true end
  def write_root(*) true end
  def append_root(*) true end
  def read(file) @real.read(file) end

  def method_missing(name, *args, &block)
    @real.send(name, *args, &block)
  end
end

def sample_blocks_of_docs
  samples = []
  DocsOrganizer.sort_docs_classes!
  $docs_classes.each do |klass|
    DocsOrganizer.find_methods_with_docs(klass).each do |m|
      current = nil
      klass.send(m).to_s.each_line do |line|
        if line.start_with?("#+begin_src")
          current = line.strip == "#+begin_src" || line.strip == "#+begin_src ruby" ? "" : nil
        elsif line.start_with?("#+end_src")
          samples << ["#{klass.name}.#{m}", current] if current
          current = nil
        elsif current
          current << line
        end
      end
    end
  end
  samples
end

def test_docs_every_sample_runs args, assert
  samples = sample_blocks_of_docs
  assert.true! samples.length > 40, "only #{samples.length} samples"
  real = $velk.ffi_file
  failures = []
  begin
    $velk.instance_variable_set(:@ffi_file, DocsSampleFiles.new(real))
    samples.each do |name, code|
      begin
        sandbox = Class.new
        sandbox.define_singleton_method(:args) { args }
        sandbox.class_eval(code)
        if sandbox.method_defined?(:tick)
          game = sandbox.new
          2.times { game.tick(args) }
        end
      rescue Exception => e
        failures << "#{name}: #{e.class}: #{e.message}\n#{code}"
      end
    end
  ensure
    $velk.instance_variable_set(:@ffi_file, real)
  end
  assert.equal! failures, [], failures.join("\n\n")
end
