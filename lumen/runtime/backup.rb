# The source backup: every file the hot reload is about to load is copied
# under "tmp/src_backup" of the base directory, as the latest copy and as a
# timestamped archive copy, with a changes list in text and HTML that the
# development server serves. Included by Velk::Runtime. Simulation thread.
module Velk
  module Backup
    def backup_directory
      "tmp/src_backup"
    end

    # Source path => { time:, latest_file:, key: }, in the list's order.
    def backup_load_changes
      text = read_file("#{backup_directory}/src_backup_changes.txt") || ""
      changes = {}
      text.split("\n").each do |line|
        next if line.strip.empty?
        latest_file, time, key = line.split(",").map(&:strip)
        next unless key
        changes[key] = { time: time, latest_file: latest_file, key: key }
      end
      changes
    end

    def backup_file file
      text = read_file(file)
      at = Time.now.to_i
      flat = file.gsub("/", "_").gsub(".rb", "")
      timestamped_path = "#{backup_directory}/archived/src_backup_#{flat}_#{at}.rb"
      path = "#{backup_directory}/src_backup_#{flat}.rb"
      write_file_root timestamped_path, text
      write_file_root path, text
      { key: file, at: at, timestamped_path: timestamped_path, path: path }
    end

    def backup_write_changes changes
      lines = changes.values.map { |change| "#{change[:latest_file]}, #{change[:time]}, #{change[:key]}" }
      write_file_root "#{backup_directory}/src_backup_changes.txt", lines.join("\n")
      items = changes.values.map do |change|
        "<li><a href=\"/#{__html_text__(File.basename(change[:latest_file].to_s))}\">" \
          "#{__html_text__(change[:key])}</a></li>"
      end
      write_file_root "#{backup_directory}/src_backup_changes.html",
                      "<!DOCTYPE html>\n<html>\n<head>\n<title>Lumenforge Source Code Backup</title>\n" \
                      "<link rel=\"stylesheet\" href=\"src_backup.css\">\n</head>\n<body>\n" \
                      "<ul>#{items.join("\n")}</ul>\n</body>\n</html>\n"
    end

    # A file that cannot be read (gone since the poll looked) is not backed
    # up; its reload goes on without a copy.
    def backup_create file
      backup_create_index
      return nil if @production || file.include?("src_backup")
      return nil unless read_file(file)
      unless @src_backup_initialized
        write_file_root "#{backup_directory}/src_backup_changes.txt", ""
        @src_backup_initialized = true
      end
      changes = backup_load_changes
      backup = backup_file(file)
      changes[file] = { time: backup[:at], latest_file: backup[:path], key: file }
      backup_write_changes changes
      backup
    end

    def backup_create_index
      write_file_root "#{backup_directory}/src_backup.css", backup_css
      write_file_root "#{backup_directory}/src_backup_index.html", backup_html
    end

    def backup_css
      <<~CSS
        body {
          max-width: 920px;
          margin: 0 auto;
          padding: 16px;
          font-family: sans-serif;
          font-size: 16px;
          background: white;
        }
        a { color: #0077CC; }
        a:visited { color: #4A6B82; }
        h1, h2, h3 { border-bottom: 1px solid silver; }
        pre {
          border: 1px solid silver;
          padding: 8px;
          white-space: pre-wrap;
          word-wrap: break-word;
        }
        code { background: #f0f0f0; }
      CSS
    end

    def backup_html
      <<~HTML
        <!DOCTYPE html>
        <html>
        <head>
        <title>Lumenforge Source Code Backup</title>
        <link rel="stylesheet" href="src_backup.css">
        </head>
        <body>
        <h1>Lumenforge Source Code Backup</h1>
        <p>Every time a source file is reloaded, a copy of it is kept here: the latest copy of each file,
        and a timestamped copy of every version under archived/.</p>
        <ul>
        <li><a href="/src_backup_changes.txt">/src_backup_changes.txt</a></li>
        <li><a href="/src_backup_changes.html">/src_backup_changes.html</a></li>
        </ul>
        </body>
        </html>
      HTML
    end

    # Paths are the game's own text; the page shows them as text.
    def __html_text__ text
      text.to_s.gsub("&", "&amp;").gsub("<", "&lt;").gsub(">", "&gt;").gsub("\"", "&quot;")
    end
  end
end
