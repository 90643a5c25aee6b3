# The publishing wizards' shared parts: WizardException (console lines and
# pictures telling the developer what to do next), the step runner both
# wizards use, and Velk::Wizards holding one of each ($wizards,
# args.wizards). Simulation thread: a wizard runs inside the tick that
# starts it, each outside program blocking that tick until it ends.

# Raised by a step that needs the developer to do something first: Strings
# are console lines (org-style "*" and "**" headings), Hashes with :w, :h and
# :path are pictures.
class WizardException < Exception
  attr_accessor :console_primitives

  def initialize(*console_primitives)
    @console_primitives = console_primitives
    super(console_primitives.select { |primitive| primitive.is_a?(String) }.join("\n"))
  end
end

module Velk
  # The step runner: a list of step method names run in order, each step's
  # outcome kept in a status table. A wizard names its steps (`steps`), the
  # command that starts it again (`restart_command`), how a step is
  # announced (`announce_step`) and whether the run goes on after one
  # (`continue_after_step?`).
  module WizardSteps
    SAFE_WORD_CHARACTERS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-./:=@%+,"

    # A word as the shell reads it back unchanged: single-quoted unless it is
    # plainly safe.
    def self.shell_quote(word)
      text = word.to_s
      return text if !text.empty? && text.each_char.all? { |c| SAFE_WORD_CHARACTERS.include?(c) }
      "'" + text.split("'", -1).join("'\\''") + "'"
    end

    # An argument list shown the way a developer could type it.
    def self.shown_command(argv)
      argv.map { |word| shell_quote(word) }.join(" ")
    end

    # The runtime whose files and programs the wizard uses; a test hands in
    # its own.
    attr_writer :runtime

    def runtime
      @runtime || $velk
    end

    def console
      runtime.console || $console
    end

    def wizard_status
      @wizard_status
    end

    def init_wizard_status
      names = steps || []
      @wizard_status = {}
      names.each_with_index do |name, index|
        entry = { result: :not_started }
        entry[:next_step] = names[index + 1] if index + 1 < names.length
        entry[:previous_step] = names[index - 1] if index > 0
        @wizard_status[name] = entry
      end
      @wizard_status
    end

    # Runs the block (a wizard's start); a WizardException is shown in the
    # console, any other exception is logged as an error, and either way
    # the input line then holds the command that starts the wizard again.
    def run_wizard
      yield
    rescue WizardException => e
      show_wizard_exception e
      console.set_command restart_command if console
      nil
    rescue Exception => e
      log_wizard_failure e
      console.set_command restart_command if console
      nil
    end

    # Each step in order; one already successful is left alone. nil or false
    # from a step counts as :success.
    def run_wizard_steps
      steps.each do |name|
        announce_step name
        status = (@wizard_status[name] ||= { result: :not_started })
        unless status[:result] == :success
          @current_step = name
          result = send(name)
          status[:result] = result ? result : :success
        end
        return status[:result] unless continue_after_step?(name, status[:result])
      end
      :success
    end

    def show_wizard_exception(exception)
      if console
        console.log = []
        console.archived_log = []
      end
      ruler = "=" * (console ? console.console_text_width : 80)
      log ruler
      exception.console_primitives.each do |primitive|
        console ? console.add_primitive(primitive) : log(primitive)
      end
      log ruler
    end

    def log_wizard_failure(exception)
      log_error "#{exception.class}: #{exception}"
    end
  end

  class Wizards
    attr_accessor :ios, :itch

    def initialize
      @ios = IOSWizard.new
      @itch = ItchWizard.new
    end
  end
end
