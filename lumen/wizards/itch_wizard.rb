# The itch wizard: asks for the six values of "metadata/game_metadata.txt"
# one console prompt at a time, writes the file after each answer, then runs
# the packaging tool "lumenforge-publish" from beside the executable.
# Started from the console ($wizards.itch.start). Simulation thread.
class ItchWizard
  include Velk::WizardSteps

  attr_accessor :dev_id, :dev_title, :game_id, :game_title, :version, :icon, :start_at

  PACKAGING_TOOL = "lumenforge-publish"

  # Per value, in file order: the key, its commented default when not set,
  # its line in the blank template, the prompt, the console command that
  # answers it and the step's result while it is missing.
  METADATA_VALUES = [
    [:dev_id, "devid", "#devid=myname", "#devid=myname",
     "* PROMPT: Please provide your username for Itch.",
     "$wizards.itch.set_dev_id \"your-itch-username\"", :need_dev_id],
    [:dev_title, "devtitle", "#devtitle=My Name", "#devtitle=My Name",
     "* PROMPT: Please provide developer's/company's name that you want displayed.",
     "$wizards.itch.set_dev_title \"Your Name\"", :need_dev_title],
    [:game_id, "gameid", "#gameid=gameid", "#gameid=mygame",
     "* PROMPT: Please provide the id for you game. This is the id you specified when you set up a new game page on Itch.",
     "$wizards.itch.set_game_id \"your-game-id\"", :need_game_id],
    [:game_title, "gametitle", "#gametitle=Game Name", "#gametitle=My Game",
     "* PROMPT: Please provide the display name for your game. (This can include spaces)",
     "$wizards.itch.set_game_title \"Your Game\"", :need_game_title],
    [:version, "version", "#version=0.1", "#version=0.1",
     "* PROMPT: Please provide the version for your game.",
     "$wizards.itch.set_version \"1.0\"", :need_version],
    [:icon, "icon", "#icon=metadata/icon.png", "#icon=metadata/icon.png",
     "* PROMPT: Please provide icon path for your game.",
     "$wizards.itch.set_icon \"icon.png\"", :need_icon]
  ].freeze unless const_defined?(:METADATA_VALUES, false)

  def initialize
    reset
  end

  def steps
    [:check_metadata, :deploy]
  end

  def metadata_file_path
    "metadata/game_metadata.txt"
  end

  # The six lines by position, each stripped but whole ("devid=me").
  def get_metadata
    lines = read_metadata.split("\n")
    metadata = {}
    METADATA_VALUES.each_with_index { |value, index| metadata[value[0]] = lines[index].to_s.strip }
    metadata
  end

  def write_blank_metadata
    runtime.write_file metadata_file_path, METADATA_VALUES.map { |value| value[3] }.join("\n").strip
  end

  def write_metadata
    lines = METADATA_VALUES.map do |key, name, default|
      value = instance_variable_get(:"@#{key}")
      next default if value.nil?
      # One value, one line: a line break would split the file.
      text = value.to_s.split("\r").join(" ").split("\n").join(" ")
      key == :icon ? "#{name}=metadata/#{text}" : "#{name}=#{text}"
    end
    runtime.write_file metadata_file_path, lines.map { |line| "#{line}\n" }.join
  end

  def check_metadata
    text = read_metadata
    write_blank_metadata if text.split("\n").length != 6

    log "* INFO: Contents of #{metadata_file_path}:"
    log "#+begin_src txt"
    text.split("\n").each { |line| log "  #{line}" }
    log "#+end_src"

    metadata = get_metadata
    METADATA_VALUES.each do |key, _name, _default, _blank, prompt, command, result|
      next unless metadata[key].start_with?("#") || instance_variable_get(:"@#{key}").nil?
      log prompt
      console.set_command command if console
      return result
    end
    :success
  end

  def set_dev_id(value)
    set_metadata_value :@dev_id, value
  end

  def set_dev_title(value)
    set_metadata_value :@dev_title, value
  end

  def set_game_id(value)
    set_metadata_value :@game_id, value
  end

  def set_game_title(value)
    set_metadata_value :@game_title, value
  end

  def set_version(value)
    set_metadata_value :@version, value
  end

  def set_icon(value)
    set_metadata_value :@icon, value
  end

  def relative_path
    File.dirname(runtime.binary_path)
  end

  def package_command
    File.join(runtime.get_base_dir, PACKAGING_TOOL)
  end

  # The tool and the game folder to package, as an argument list: no shell
  # reads the folder's name.
  def package_arguments
    [package_command, runtime.get_game_dir]
  end

  # A tool that is not installed or that fails makes the step fail; the
  # next start runs it again.
  def deploy
    argv = package_arguments
    log_info "* Running #{PACKAGING_TOOL}: #{Velk::WizardSteps.shown_command(argv)}"
    result = runtime.run_command(argv)
    unless result[:exit_status]
      log_error "#{PACKAGING_TOOL} is not installed: #{package_command} could not be run (#{result[:errors]}).\n" \
                "Put the packaging tool #{PACKAGING_TOOL} beside the lumenforge executable and run " \
                "~$wizards.itch.start~ again."
      return :packaging_tool_missing
    end
    log "#+begin_src"
    log result[:output]
    log result[:errors] unless result[:errors].empty?
    log "#+end_src"
    return :success if result[:exit_status] == 0
    log_error "#{PACKAGING_TOOL} failed with exit status #{result[:exit_status]}."
    :packaging_failed
  end

  def start
    log "================"
    log "* INFO: Starting Itch Wizard."
    @start_at = Kernel.global_tick_count
    run_wizard { run_wizard_steps }
    nil
  end

  def reset
    METADATA_VALUES.each { |value| instance_variable_set(:"@#{value[0]}", nil) }
    init_wizard_status
  end

  def restart
    reset
    start
  end

  def restart_command
    "$wizards.itch.start"
  end

  def announce_step(name)
    log_info "Running Itch Wizard Step: ~$wizards.itch.#{name}~"
  end

  def continue_after_step?(_name, result)
    return true if result == :success
    log_info "Exiting wizard. :#{result}"
    false
  end

  def log_wizard_failure(exception)
    log_error "Step #{@current_step} failed."
    super
  end

  # The file's text; a missing file is first written as the blank template.
  def read_metadata
    text = runtime.read_file(metadata_file_path)
    return text if text
    write_blank_metadata
    runtime.read_file(metadata_file_path) || ""
  end

  def set_metadata_value(field, value)
    instance_variable_set(field, value)
    write_metadata
    start
  end
end
