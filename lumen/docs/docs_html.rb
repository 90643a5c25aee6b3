# The documentation markup turned into one HTML page: two passes over the
# lines (paragraphs joined into true lines, then tags), inline code and
# links, and a parse log of every step. Simulation thread, on request only.
#
# Every piece of documentation text that reaches the page is escaped, link
# targets included: a text that holds "<script>" shows it as text. Links
# lead only to web pages.
module Docs
  unless const_defined?(:HTML_ESCAPES, false)
    HTML_ESCAPES = { "&" => "&amp;", "<" => "&lt;", ">" => "&gt;", "\"" => "&quot;", "'" => "&#39;" }.freeze
  end

  def __docs_html_escape__(text)
    text.to_s.gsub("&", "&amp;").gsub("<", "&lt;").gsub(">", "&gt;").gsub("\"", "&quot;").gsub("'", "&#39;")
  end

  def __docs_append_true_line__(true_lines, true_line, parse_log)
    true_line.rstrip!
    parse_log << "*** True Line Result\n#{true_line}"
    true_lines << true_line
  end

  # "12. item" and the like: a dot right after one to three characters.
  def __docs_numbered_item__?(line)
    line[1] == "." || line[2] == "." || line[3] == "."
  end

  # Pass 1: consecutive prose lines become one true line; blocks, headings
  # and list items keep lines of their own.
  def __docs_true_lines__(string, parse_log)
    true_lines = []
    pending = ""
    source = false
    ordered = false
    string.strip.split("\n").each do |l|
      parse_log << "** Processing line: ~#{l}~"
      if l.start_with?("#+begin_src")
        source = true
        __docs_append_true_line__ true_lines, pending, parse_log
        __docs_append_true_line__ true_lines, l.dup, parse_log
        pending = ""
      elsif l.start_with?("#+end_src")
        source = false
        __docs_append_true_line__ true_lines, l.dup, parse_log
        pending = ""
      elsif l.start_with?("#+")
        __docs_append_true_line__ true_lines, pending, parse_log
        __docs_append_true_line__ true_lines, l.dup, parse_log
        pending = ""
      elsif l.start_with?("- ")
        parse_log << "- Unordered list item detected."
        __docs_append_true_line__ true_lines, pending, parse_log
        pending = l.dup
      elsif l.start_with?("1. ") || (ordered && __docs_numbered_item__?(l))
        parse_log << "- Ordered list item detected."
        ordered = true
        __docs_append_true_line__ true_lines, pending, parse_log
        pending = l.dup
      elsif source
        __docs_append_true_line__ true_lines, l.dup, parse_log
        pending = ""
      elsif l.strip.empty?
        ordered = false
        __docs_append_true_line__ true_lines, pending, parse_log
        pending = ""
      elsif __docs_heading_level__(l)
        parse_log << "- Header detected."
        __docs_append_true_line__ true_lines, pending, parse_log
        __docs_append_true_line__ true_lines, l.dup, parse_log
        pending = ""
      else
        pending = pending + l.rstrip + " "
      end
    end
    true_lines << pending unless pending.empty?
    true_lines.shift if !true_lines.empty? && true_lines[0].strip.empty?
    true_lines
  end

  # What a contents entry of heading level 1, 2 or 3 is wrapped in.
  unless const_defined?(:TOC_WRAPS, false)
    TOC_WRAPS = { 1 => ["", "\n"], 2 => ["<ul>", "</ul>"], 3 => ["<ul><ul>", "</ul></ul>"] }.freeze
  end

  def __docs_heading_level__(line)
    ["* ", "** ", "*** ", "**** "].each_with_index { |prefix, i| return i + 1 if line.start_with?(prefix) }
    nil
  end

  # The id of a heading, the same for its anchor and its contents link.
  def __docs_heading_id__(line)
    id = line.strip.downcase
    ["*", "~", "[", "]", ":", " "].each { |c| id = id.gsub(c, "-") }
    __docs_html_escape__ id
  end

  # A numbered item without its number and dot.
  def __docs_item_text__(line)
    at = line.index(".")
    at ? line[(at + 1)..-1].to_s : line
  end

  # Pass 2: each true line becomes its HTML; the contents list collects the
  # headings of the first three levels.
  def __docs_true_lines_to_html__(true_lines, parse_log)
    toc = "<h1>Table Of Contents</h1>\n<ul>\n"
    content = ""
    state = { pre: false, ul: false, ol: false }
    close_lists = lambda do
      begin
        if state[:ul]
          content << "</ul>\n"
        elsif state[:ol]
          content << "</ol>\n"
        end
        state[:ul] = false
        state[:ol] = false
      rescue Exception => e
        raise "* ERROR in determining close_list_if_needed lambda result. #{e}."
      end
    end
    true_lines.each do |l|
      parse_log << "** Converting true line: ~#{l}~"
      level = __docs_heading_level__(l)
      if level && level < 4
        close_lists.call
        id = __docs_heading_id__(l)
        text = __docs_line_to_html__(l, parse_log)
        before, after = TOC_WRAPS[level]
        toc << "#{before}<li><a class='header-#{level}' href='##{id}'>#{text}</a></li>#{after}"
        content << "<h#{level} id='#{id}'>#{text}</h#{level}>\n"
      elsif level
        close_lists.call
        content << "<h4>#{__docs_line_to_html__(l, parse_log)}</h4>\n"
      elsif l.strip.empty? && !state[:pre]
        next
      elsif l.start_with?("#+begin_src")
        close_lists.call
        state[:pre] = true
        content << "<pre><code class=\"language-ruby\">"
      elsif l.start_with?("#+end_src")
        state[:ul] = false
        state[:ol] = false
        state[:pre] = false
        content << "</code></pre>\n"
      elsif l.start_with?("#+begin_quote")
        close_lists.call
        content << "<blockquote>\n"
      elsif l.start_with?("#+end_quote")
        content << "</blockquote>\n"
      elsif l.start_with?("1. ") && !state[:ol]
        state[:ol] = true
        content << "<ol>\n<li>#{__docs_line_to_html__(__docs_item_text__(l), parse_log)}</li>\n"
      elsif state[:ol] && __docs_numbered_item__?(l)
        content << "<li>#{__docs_line_to_html__(__docs_item_text__(l), parse_log)}</li>\n"
      elsif l.start_with?("- ")
        content << "<ul>\n" unless state[:ul]
        state[:ul] = true
        content << "<li>#{__docs_line_to_html__(l[2..-1].to_s, parse_log)}</li>\n"
      else
        if state[:ul]
          content << "</ul>\n"
          state[:ul] = false
        end
        if state[:ol]
          content << "</ol>\n"
          state[:ol] = false
        end
        if state[:pre]
          # Source lines are indented by two blanks in the markup; a shorter
          # line is an empty one.
          code = l.rstrip
          content << __docs_html_escape__(code.length < 2 ? "" : code[2..-1]) << "\n"
        else
          content << "<p>\n#{__docs_line_to_html__(l, parse_log)}\n</p>\n"
        end
      end
    end
    [toc, content]
  end

  def __docs_html_title__
    "Lumenforge Documentation"
  end

  def __docs_page__(toc, content)
    "<html>\n" \
    "  <head>\n" \
    "    <title>#{__docs_html_title__}</title>\n" \
    "    <link href=\"docs.css?ver=#{Time.now.to_i}\" rel=\"stylesheet\" type=\"text/css\" media=\"all\">\n" \
    "  </head>\n" \
    "  <body>\n" \
    "    <div id='toc'>\n" \
    "#{toc}</ul>\n" \
    "    </div>\n" \
    "    <div id='content'>\n" \
    "#{content}" \
    "    </div>\n" \
    "  </body>\n" \
    "</html>\n"
  end

  def __docs_to_html__(string)
    parse_log = []
    begin
      true_lines = __docs_true_lines__(string.to_s, parse_log)
      toc, content = __docs_true_lines_to_html__(true_lines, parse_log)
      { original: string, html: __docs_page__(toc, content), parse_log: parse_log }
    rescue Exception => e
      parse_log << "* ERROR: #{e}"
      __docs_write__ "docs/parse_log.txt", parse_log.join("\n")
      raise "* ERROR in Docs::__docs_to_html__. #{e}"
    end
  end

  # ---- Inline formatting ----

  def __docs_line_to_html__(line, parse_log)
    text = __docs_without_heading_prefix__(line)
    code = __docs_count_of__(text, "~")
    code = code > 0 && code.even?
    links = text.include?("[[") && text.include?("]]")
    text = text.rstrip if code
    text = text.gsub("[[", "[").gsub("]]", "]") if links
    __docs_inline__(text, code, links)
  rescue Exception => e
    parse_log << "* ERROR: Failed to parse line: ~#{line}~, #{e}"
    __docs_html_escape__ line.to_s.rstrip
  end

  def __docs_without_heading_prefix__(line)
    ["**** ", "*** ", "** ", "* "].each do |prefix|
      return line.gsub(prefix, "") if line.start_with?(prefix)
    end
    line
  end

  def __docs_count_of__(text, char)
    count = 0
    text.each_char { |c| count += 1 if c == char }
    count
  end

  # Copies the text escaped, with "~" toggling code and "[url]" becoming a
  # link (an image when the url names a .gif).
  def __docs_inline__(text, code, links)
    out = ""
    in_code = false
    url = nil
    text.each_char do |c|
      if url
        if c == "]"
          out << __docs_link__(url)
          url = nil
        else
          url << c
        end
      elsif code && c == "~"
        out << (in_code ? "</code>" : "<code>")
        in_code = !in_code
      elsif links && c == "["
        url = ""
      else
        out << (HTML_ESCAPES[c] || c)
      end
    end
    out << __docs_html_escape__("[#{url}") if url
    out
  end

  # Links and images only to web pages: http, https, relative or fragment.
  # Anything else (javascript:, data: ...) would run on the development
  # server's origin, so it is shown as text.
  def __docs_link__(url)
    target = __docs_html_escape__(url)
    return target unless __docs_web_url__?(url)
    return "<img src='#{target}'></img>" if url.end_with?(".gif")
    "<a href='#{target}'>#{target}</a>"
  end

  # Compared as a browser reads it: tabs and line breaks anywhere and
  # control characters and blanks at either end are dropped, case ignored.
  # Relative means no scheme before the first "/", "?" or "#".
  def __docs_web_url__?(url)
    cleaned = url.gsub("\t", "").gsub("\n", "").gsub("\r", "")
    cleaned = cleaned[1..-1] while !cleaned.empty? && cleaned.getbyte(0) <= 32
    colon = cleaned.index(":")
    return true unless colon
    ends = ["/", "?", "#"].map { |c| cleaned.index(c) }.compact
    return true if !ends.empty? && ends.min < colon
    ["http", "https"].include?(cleaned[0, colon].downcase)
  end
end
