# The development API: after the game's tick, every pending request of the
# development server is matched against a fixed route table and the known
# ones are answered (evaluation, logs, the code editor, reset, documentation
# and source backups). Unknown requests stay pending for the game.
# Simulation thread.
module Velk
  class Api
    TEXT = { "Content-Type" => "text/plain" }.freeze
    HTML = { "Content-Type" => "text/html" }.freeze
    UTF8_TEXT = { "Content-Type" => "text/plain; charset=utf-8" }.freeze

    # Methods a route can name; any other method stays a String, so no
    # request can make the interpreter intern new Symbols.
    METHODS = { "get" => :get, "post" => :post, "head" => :head, "put" => :put, "delete" => :delete,
                "options" => :options, "patch" => :patch }.freeze

    EVAL_STARTER_CODE = "# write your code here and set $result.\n$result = $velk.args.state"

    # Control panel buttons: route path, label, the handler that serves it.
    CONTROL_PANEL_FORMS = [
      ["/lumen/show_console/", "Show Console", :post_api_show_console],
      ["/lumen/reset/", "Reset Game", :post_api_reset],
      ["/lumen/record/", "Record Gameplay", :post_api_record],
      ["/lumen/record_stop/", "Stop Recording", :post_api_record_stop],
      ["/lumen/replay/", "Replay Recording", :post_api_replay]
    ].freeze

    def initialize
      @favicon = nil
    end

    # ---- Page pieces ----

    def links
      items = [["Home", "/"], ["Docs", "/docs.html"], ["Control Panel", "/lumen/control_panel/"],
               ["Console", "/lumen/console/"], ["Logs", "/lumen/log/"], ["Puts", "/lumen/puts/"],
               ["Code", "/lumen/code/"], ["Eval", "/lumen/eval/"]]
      "<ul>\n" + items.map { |label, href| "  <li><a href=\"#{href}\">#{label}</a></li>\n" }.join + "</ul>\n"
    end

    def source_code_links args
      history = args.runtime.reload_list_history || {}
      items = history.keys.map do |path|
        "  <li><a href=\"/lumen/code/edit/?file=#{escape_html path}\">#{escape_html path}</a></li>\n"
      end
      "<ul>\n" + items.join + "</ul>\n"
    end

    def code_edit_view args, file
      text = args.runtime.read_file(file) || ""
      page "<form method=\"POST\" action=\"/lumen/code/update/?file=#{escape_html file}\">\n" \
           "<code>#{escape_html file}:</code>\n" \
           "<textarea name=\"code\" rows=\"30\" cols=\"80\">#{escape_html text}</textarea>\n" \
           "<br/>\n" \
           "<input type=\"submit\" value=\"Update\" />\n" \
           "</form>\n" +
           source_code_links(args) + links
    end

    def console_view code, result = __eval_result_text__
      evaluation_page "console", "/lumen/console/", code,
                      "<pre>#{escape_html result}</pre>\n"
    end

    def control_panel_view
      served = routes.map { |route| route[:handler] }
      forms = CONTROL_PANEL_FORMS.select { |_, _, handler| served.include?(handler) }.map do |path, label, _|
        "<form method=\"POST\" action=\"#{path}\"><input type=\"submit\" value=\"#{label}\" /></form>\n"
      end
      "<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\" />\n<title>console</title>\n</head>\n<body>\n" +
        forms.join + links + "</body>\n</html>\n"
    end

    # ---- Handlers ----

    def get_index args, req
      req.respond 200, page(links), HTML
    end

    def get_api_boot args, req
      respond_file args, req, "tmp/src_backup/boot.txt", "text/plain"
    end

    def get_api_trace args, req
      respond_file args, req, "logs/trace.txt", "text/plain"
    end

    def get_api_puts args, req
      respond_file args, req, "logs/puts.txt", "text/plain"
    end

    def get_api_log args, req
      respond_file args, req, "logs/log.txt", "text/plain"
    end

    def post_api_log args, req
      log req.body
      req.respond 200, "ok", TEXT
    end

    def get_api_changes args, req
      respond_file args, req, "tmp/src_backup/src_backup_changes.txt", "text/plain"
    end

    def get_api_eval args, req
      req.respond 200, evaluation_page("Eval", "/lumen/eval/", EVAL_STARTER_CODE, ""), HTML
    end

    def post_api_eval args, req
      code = posted_code(args, req)
      result = evaluate code
      clear_eval_results
      req.respond 200, result, TEXT
    end

    def get_api_console args, req
      req.respond 200, console_view(EVAL_STARTER_CODE), HTML
    end

    def post_api_console args, req
      code = posted_code(args, req)
      result = evaluate code
      html = console_view(code, result)
      clear_eval_results
      req.respond 200, html, HTML
    end

    def get_api_control_panel args, req
      req.respond 200, control_panel_view, HTML
    end

    def post_api_show_console args, req
      $velk.show_console
      req.respond 200, control_panel_view, HTML
    end

    def post_api_reset args, req
      $velk.reset
      req.respond 200, control_panel_view, HTML
    end

    def post_api_record args, req
      $recording.start 100
      req.respond 200, control_panel_view, HTML
    end

    def post_api_record_stop args, req
      $recording.stop "replay.txt"
      req.respond 200, control_panel_view, HTML
    end

    def post_api_replay args, req
      $replay.start "replay.txt"
      req.respond 200, control_panel_view, HTML
    end

    def get_api_code args, req
      req.respond 200, page(source_code_links(args) + links), HTML
    end

    def get_api_code_edit args, req
      file = query_file(req)
      return refuse_file(req, file) unless editable_file?(args, file)
      req.respond 200, code_edit_view(args, file), HTML
    end

    def post_api_code_update args, req
      file = query_file(req)
      return refuse_file(req, file) unless editable_file?(args, file)
      args.runtime.write_file file, posted_code(args, req)
      req.respond 200, code_edit_view(args, file), HTML
    end

    def get_docs_html args, req
      respond_file args, req, "docs/docs.html", "text/html"
    end

    def get_docs_css args, req
      respond_file args, req, "docs/docs.css", "text/css"
    end

    def get_docs_search_gif args, req
      respond_file args, req, "docs/docs_search.gif", "image/gif"
    end

    def get_src_backup_index_html args, req
      respond_file args, req, "/tmp/src_backup/src_backup_index.html", "text/html"
    end

    def get_src_backup_index_txt args, req
      respond_file args, req, "/tmp/src_backup/src_backup_index.txt", "text/txt"
    end

    def get_src_backup_changes_html args, req
      respond_file args, req, "/tmp/src_backup/src_backup_changes.html", "text/html"
    end

    def get_src_backup_changes_txt args, req
      respond_file args, req, "/tmp/src_backup/src_backup_changes.txt", "text/txt"
    end

    def get_src_backup_css args, req
      respond_file args, req, "/tmp/src_backup/src_backup.css", "text/css"
    end

    def get_favicon_ico args, req
      @favicon ||= args.runtime.read_file("docs/favicon.ico")
      req.respond 200, @favicon || "", { "Content-Type" => "image/x-icon" }
    end

    # The virtual file system refuses ".." and anything outside the game's
    # folders, so the URI cannot reach other files.
    def get_src_backup args, req
      respond_file args, req, "tmp/src_backup/" + req.uri.to_s.gsub("/lumen/", ""), "text/plain"
    end

    def get_not_found args, req
      puts "METHOD: #{req.method}", "URI: #{req.uri}", "HEADERS:"
      (req.headers || {}).each { |name, value| puts "  #{name}: #{value}" }
      req.respond 404, "not found: #{escape_html req.uri}"
    end

    # ---- Matching ----

    def tick args
      inputs = args.inputs
      return nil unless inputs
      requests = inputs.http_requests
      # The route table is built only for a tick that has requests.
      return nil if requests.respond_to?(:empty?) && requests.empty?
      pending = args.runtime.http_requests
      table = routes
      requests.each do |req|
        # The game may have answered it during its tick.
        next unless pending.include?(req)
        process! routes: table, args: args, req: req, match_candidate: match_candidate(req)
      end
      nil
    end

    # Decodes a posted form field: "+" and every %XX escape, and the CR LF
    # line ends a browser sends become "\n".
    def url_decode args, string
      pieces = string.to_s.gsub("+", " ").split("%", -1)
      return "" if pieces.empty?
      decoded = pieces[0].dup
      pieces[1..-1].each do |piece|
        code = piece[0, 2]
        if code.length == 2 && hex_digits?(code)
          decoded << code.to_i(16).chr << piece[2..-1]
        else
          decoded << "%" << piece
        end
      end
      decoded.gsub("\r\n", "\n")
    end

    def file_extensions
      [".html", ".css", ".gif", ".txt", ".ico", ".rb"]
    end

    def routes
      [
        route(:get_index, method: :get, uri: "/"),
        route(:get_api_boot, method: :get, uri: "/lumen/boot/"),
        route(:get_api_trace, method: :get, uri: "/lumen/trace/"),
        route(:get_api_puts, method: :get, uri: "/lumen/puts/"),
        route(:get_api_log, method: :get, uri: "/lumen/log/"),
        route(:post_api_log, method: :post, uri: "/lumen/log/"),
        route(:get_api_changes, method: :get, uri: "/lumen/changes/"),
        route(:get_api_eval, method: :get, uri: "/lumen/eval/"),
        route(:post_api_eval, { method: :post, uri: "/lumen/eval/" }, true),
        route(:get_api_console, method: :get, uri: "/lumen/console/"),
        route(:post_api_console, { method: :post, uri: "/lumen/console/" }, true),
        route(:get_api_control_panel, method: :get, uri: "/lumen/control_panel/"),
        route(:post_api_show_console, { method: :post, uri: "/lumen/show_console/" }, true),
        route(:post_api_reset, { method: :post, uri: "/lumen/reset/" }, true),
        route(:post_api_record, { method: :post, uri: "/lumen/record/" }, true),
        route(:post_api_record_stop, { method: :post, uri: "/lumen/record_stop/" }, true),
        route(:post_api_replay, { method: :post, uri: "/lumen/replay/" }, true),
        route(:get_api_code, method: :get, uri: "/lumen/code/"),
        route(:get_api_code_edit, method: :get, uri_without_query_string: "/lumen/code/edit/", has_query_string: true),
        route(:post_api_code_update, { method: :post, uri_without_query_string: "/lumen/code/update/",
                                       has_query_string: true }, true),
        route(:get_docs_html, method: :get, uri: "/docs.html"),
        route(:get_docs_css, method: :get, uri_without_query_string: "/docs.css"),
        route(:get_docs_search_gif, method: :get, uri: "/docs_search.gif"),
        route(:get_src_backup_index_html, method: :get, uri: "/src_backup_index.html"),
        route(:get_src_backup_index_txt, method: :get, uri: "/src_backup_index.txt"),
        route(:get_src_backup_changes_html, method: :get, uri: "/src_backup_changes.html"),
        route(:get_src_backup_changes_txt, method: :get, uri: "/src_backup_changes.txt"),
        route(:get_src_backup_css, method: :get, uri: "/src_backup.css"),
        route(:get_favicon_ico, method: :get, uri: "/favicon.ico"),
        route(:get_src_backup, method: :get, end_with_rb: true)
      ]
    end

    def process! opts
      opts[:routes].each do |candidate_route|
        return true if process_single!(opts.merge(route: candidate_route))
      end
      false
    end

    # True when the route matched (and answered, or failed to).
    def process_single! opts
      route = opts[:route]
      candidate = opts[:match_candidate]
      route[:match_criteria].each { |key, value| return false unless candidate[key] == value }
      req = opts[:req]
      if route[:loopback_only] && !req.loopback?
        req.respond 403, "This route answers only requests from this machine.\n", UTF8_TEXT
        return true
      end
      begin
        send route[:handler], opts[:args], req
      rescue Exception => e
        req.respond 500, "#{e}\n#{e.__backtrace_to_org__}", TEXT
      end
      true
    end

    def match_candidate req
      uri = req.uri.to_s
      question = uri.index("?")
      without_query = question ? uri[0, question] : uri
      query = question ? uri[(question + 1)..-1] : nil
      extension = file_extensions.find { |ending| uri.include?(ending) }
      trailing_slash = without_query.end_with?("/")
      method = req.method.to_s.downcase
      candidate = { method: METHODS[method] || method, uri: uri, uri_without_query_string: without_query,
                    query_string: query, has_query_string: !question.nil?, end_with_rb: uri.end_with?(".rb"),
                    has_file_extension: extension, has_trailing_slash: trailing_slash }
      if !extension && !trailing_slash
        candidate[:uri] = without_query + "/" + (query ? "?#{query}" : "")
      end
      candidate
    end

    private

    def route handler, criteria, loopback_only = false
      { match_criteria: criteria, handler: handler, loopback_only: loopback_only }
    end

    def escape_html text
      text.to_s.gsub("&", "&amp;").gsub("<", "&lt;").gsub(">", "&gt;").gsub("\"", "&quot;").gsub("'", "&#39;")
    end

    def hex_digits? text
      text.each_char.all? { |c| ("0" <= c && c <= "9") || ("a" <= c && c <= "f") || ("A" <= c && c <= "F") }
    end

    def page body
      "<html>\n<head>\n<meta charset=\"utf-8\" />\n<title>Lumenforge Documentation</title>\n</head>\n<body>\n" +
        body + "</body>\n</html>\n"
    end

    # The command-line example posts to the eval route on both pages: it
    # answers the result alone.
    def evaluation_page title, action, code, result_block
      "<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\" />\n<title>#{title}</title>\n" \
        "<style>\npre { border: solid silver 1px; padding: 10px; font-size: 14px; white-space: pre-wrap; " \
        "word-wrap: break-word; }\n</style>\n</head>\n<body>\n" \
        "<form method=\"POST\" action=\"#{action}\">\n" \
        "<textarea name=\"code\" rows=\"10\" cols=\"80\">#{escape_html code}</textarea>\n" \
        "<br/>\n<input type=\"submit\" value=\"Submit\" />\n</form>\n" \
        "<pre>curl -X POST --data-urlencode 'code=$result = 1 + 2' http://localhost:9001/lumen/eval/</pre>\n" +
        result_block + links + "</body>\n</html>\n"
    end

    def respond_file args, req, path, content_type
      req.respond 200, args.runtime.read_file(path) || "", { "Content-Type" => content_type }
    end

    # The form field "code": the body's last "="-separated piece, decoded.
    def posted_code args, req
      body = req.body.to_s
      at = body.rindex("=")
      url_decode args, at ? body[(at + 1)..-1] : body
    end

    def query_file req
      req.uri.to_s.split("?", -1)[-1].to_s.gsub("file=", "")
    end

    # Only the game's own Ruby files that the editor lists.
    def editable_file? args, file
      return false if file.empty? || !file.end_with?(".rb")
      return false if file.start_with?("/") || file.include?("..") || file.include?("\\")
      history = args.runtime.reload_list_history || {}
      history.key?(file)
    end

    def refuse_file req, file
      req.respond 403, "Only the game's own .rb files listed under /lumen/code/ can be edited: #{file}\n", UTF8_TEXT
    end

    # Code from the browser runs in a fresh object; $result becomes
    # $eval_result so the answer can be picked up.
    def evaluate code
      code = code.gsub("$result", "$eval_result")
      begin
        Object.new.instance_eval { Kernel.eval code }
      rescue Exception => e
        $eval_result = e
      end
      __eval_result_text__
    end

    def __eval_result_text__
      value = $eval_result.nil? ? $eval_results : $eval_result
      value.nil? ? "nil" : value.to_s
    end

    def clear_eval_results
      $eval_result = nil
      $eval_results = nil
    end
  end
end
