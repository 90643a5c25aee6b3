# The remote hotload client: on a device, the game asks the development
# server of a desktop machine (its address in "app/server_ip_address.txt")
# which sources changed since that server booted, downloads the latest
# backup copy of each and writes it into its own game folder, where the hot
# reload picks it up. What it does is posted to the server's log route.
# Simulation thread; the requests are asynchronous and looked at on later
# ticks.
module Velk
  class RemoteHotloadClientWrapper
    def initialize runtime
      @runtime = runtime
      @client = nil
    end

    def start
      return @client if @client
      address = @runtime.ffi_misc.get_local_ip_address || ""
      address = address.strip unless @runtime.platform == "iOS"
      @client = Velk::RemoteHotloadClient.new(address)
    end

    def tick
      return nil unless @client
      @client.args = @runtime.args
      @client.tick
    end
  end

  class RemoteHotloadClient
    attr_accessor :args

    PORT = 9001
    BACKUP_PREFIX = "tmp/src_backup/"
    # Ticks to wait after a failed request, doubling up to the last.
    FIRST_RETRY_TICKS = 60
    LAST_RETRY_TICKS = 600

    def velk
      args.velk
    end

    def state
      local_state.hotload_client
    end

    def initialize local_ip_address
      state.local_ip_address = local_ip_address || ""
      @retry_ticks = FIRST_RETRY_TICKS
      @ticks = 0
      @quiet_until = 0
    end

    def tick
      @ticks += 1
      return nil unless server_available? && server_needed?
      if should_tick? && !state.notified
        remote_log "* REMOTE CLIENT INFO: Hotload server found at #{state.ip_address}:#{PORT}."
        state.notified = true
      end
      tick_process_file_retrieval
      tick_process_queue
      tick_changes
      tick_http_boot
    end

    def should_tick?
      tick_count = game_state.tick_count
      tick_count.mod_zero?(60) && tick_count > 5.seconds
    end

    def game_state
      args.state
    end

    def local_state
      @local_state ||= begin
        entity = Velk::OpenEntity.new
        entity.hotload_client = Velk::OpenEntity.new
        client = entity.hotload_client
        client.notes = "The remote hotload client's state: the server it found, the changes it has seen " \
                       "and the files waiting to be downloaded."
        client.changes = {}
        client.changes_queue = []
        client.reloaded_files_times = []
        entity
      end
    end

    # Logged here and posted to the server, without waiting for its answer.
    def remote_log message
      log message
      return nil if state.ip_address.to_s.empty?
      velk.http_post "#{__server_url__}/lumen/log/", { "message" => "=======\n#{message}\n=======\n" },
                     ["Content-Type: application/x-www-form-urlencoded"]
      nil
    end

    def get_server_ip_address
      return state.ip_address unless state.ip_address.nil?
      state.ip_address = (velk.read_file("app/server_ip_address.txt") || "").strip
    end

    def server_available?
      velk.platform != "Emscripten" && !get_server_ip_address.empty?
    end

    def server_needed?
      velk.platform != "Emscripten" && state.local_ip_address != get_server_ip_address
    end

    def tick_changes
      return nil unless should_tick?
      state.greatest_tick ||= 0
      state.last_greatest_tick ||= 0
      tick_http_changes
    end

    # Until the server's boot time is known; a failure waits before asking
    # again, longer after each failure.
    def tick_http_boot
      return nil if state.booted_at
      request = __pending_request__(:http_boot, "/lumen/boot/")
      return nil unless request && request[:complete]
      unless request[:http_response_code] == 200
        remote_log "* REMOTE CLIENT INFO: HTTP GET for boot.txt failed. Retrying."
        return __request_failed__(:http_boot)
      end
      booted_at = __integer_text__(request[:response_data].to_s.strip)
      state.http_boot = nil
      return __request_failed__(:http_boot, "boot.txt does not hold a time") unless booted_at
      state.last_greatest_tick = booted_at
      state.greatest_tick = booted_at
      state.booted_at = booted_at
      __request_succeeded__
      remote_log "* REMOTE CLIENT INFO: HTTP GET for local_state. boot.txt succeeded."
      remote_log "* REMOTE CLIENT INFO: Looking for changes after: #{state.greatest_tick}."
      nil
    end

    # Every line is compared with the newest time seen before this poll, so
    # the order of the lines does not matter.
    def tick_http_changes
      return nil unless state.booted_at
      request = __pending_request__(:http_changes, "/lumen/changes/")
      return nil unless request && request[:complete]
      return __request_failed__(:http_changes) unless request[:http_response_code] == 200
      state.http_changes = nil
      __request_succeeded__
      state.last_greatest_tick = state.greatest_tick
      seen_before = state.last_greatest_tick
      request[:response_data].to_s.split("\n").each do |line|
        next if line.strip.empty?
        path, time, key = line.strip.split(",").map(&:strip)
        time = __integer_text__(time.to_s)
        next unless path && time && key
        path = path.gsub(BACKUP_PREFIX, "")
        next unless __safe_download_name__?(path) && __safe_game_file__?(key)
        next unless time > seen_before
        state.greatest_tick = time if time > state.greatest_tick
        queued = state.changes[key]
        next unless time > (queued ? queued[:updated_at] : 0)
        remote_log "* REMOTE CLIENT INFO: Queueing file #{path} for update."
        entry = { key: key, latest_file: path, updated_at: time }
        state.changes[key] = entry
        state.changes_queue << entry
      end
      nil
    end

    def tick_process_queue
      return nil if state.http_file_changes || state.processing_file_changes
      return nil if state.changes_queue.empty? || __waiting_to_retry__?
      entry = state.changes_queue.shift
      url = "#{__server_url__}/lumen/#{entry[:latest_file]}"
      remote_log "* REMOTE CLIENT INFO: Getting new version of #{entry[:latest_file]} (#{url})."
      state.processing_file_changes = entry
      state.http_file_changes = velk.http_get(url)
      __download_failed__ unless state.http_file_changes
      nil
    end

    def tick_process_file_retrieval
      request = state.http_file_changes
      return nil unless request && request[:complete]
      return __download_failed__ unless request[:http_response_code] == 200
      entry = state.processing_file_changes
      text = request[:response_data].to_s
      remote_log "* REMOTE CLIENT INFO: Loading #{entry[:key]}: #{entry[:latest_file]}"
      remote_log text
      velk.write_file entry[:key], text
      state.reloaded_files_times << [entry[:key], entry[:updated_at]]
      state.http_file_changes = nil
      state.processing_file_changes = nil
      __request_succeeded__
      nil
    end

    # ---- Checks and waiting ----

    # The list is outside input: only a ".rb" file of the game, by a relative
    # path that stays inside the game folder, is ever written.
    def __safe_game_file__? path
      return false unless path.end_with?(".rb") && !path.start_with?("/")
      return false if path.include?("\\") || path.include?(":") || path.include?("\0")
      path.split("/").none? { |part| part.empty? || part == "." || part == ".." }
    end

    # A backup copy's name: one path segment of plain characters.
    def __safe_download_name__? name
      return false if name.empty? || !name.end_with?(".rb")
      name.each_char.all? do |c|
        (c >= "a" && c <= "z") || (c >= "A" && c <= "Z") || (c >= "0" && c <= "9") || c == "_" || c == "-" ||
          c == "."
      end && !name.include?("..")
    end

    def __integer_text__ text
      return nil if text.empty? || !text.each_char.all? { |c| c >= "0" && c <= "9" } || text.length > 18
      text.to_i
    end

    def __server_url__
      "http://#{state.ip_address}:#{PORT}"
    end

    # The request kept in the state attribute `name`, started when there is
    # none unless a failure is being waited out; nil while there is none.
    def __pending_request__ name, route
      request = state.send(name)
      return request if request
      return nil if __waiting_to_retry__?
      request = velk.http_get("#{__server_url__}#{route}")
      return __request_failed__(name) unless request
      state.send("#{name}=", request)
      request
    end

    def __waiting_to_retry__?
      @ticks < @quiet_until
    end

    def __request_failed__ name, reason = nil
      state.send("#{name}=", nil)
      log "* REMOTE CLIENT INFO: #{reason}." if reason
      @quiet_until = @ticks + @retry_ticks
      @retry_ticks = [@retry_ticks * 2, LAST_RETRY_TICKS].min
      nil
    end

    def __request_succeeded__
      @retry_ticks = FIRST_RETRY_TICKS
    end

    # A failed download goes back to the end of the queue and is asked for
    # again after the wait.
    def __download_failed__
      entry = state.processing_file_changes
      state.processing_file_changes = nil
      if entry
        remote_log "* REMOTE CLIENT INFO: Getting #{entry[:latest_file]} failed. Retrying later."
        state.changes_queue << entry if state.changes[entry[:key]].equal?(entry)
      end
      __request_failed__(:http_file_changes)
    end
  end
end
