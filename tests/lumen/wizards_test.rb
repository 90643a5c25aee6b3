# The publishing wizards against a stand-in runtime that keeps written files
# in memory and records every program the wizards would run (nothing is
# run): the itch wizard's metadata file and prompts, the step runner, and the
# mobile wizard's options, templates, profile reading and composed commands.

class WizardTestRuntime
  attr_accessor :files, :root_files, :commands, :answers, :binary_path, :console, :game_dir

  def initialize
    @files = {}
    @root_files = {}
    @commands = []
    @answers = {}
    @binary_path = "/opt/lumen forge/lumenforge"
    @game_dir = "my game"
    @console = $console
    @rcb_release_mode = true
  end

  def read_file(name) = @files[name] || @root_files[name]
  def write_file(name, text) = @files[name] = text
  def write_file_root(name, text) = @root_files[name] = text
  def get_base_dir = "/opt/lumen forge/"
  def get_game_dir = @game_dir
  def parse_xml(text) = $velk.parse_xml(text)
  def ffi_misc = self
  def get_local_ip_address = nil

  # Answers by the whole argument list, else by the program; a program with
  # no answer succeeds silently.
  def run_command(argv, env = nil)
    @commands << (env ? [argv, env] : argv)
    answer = @answers[argv] || @answers[argv[0]] || {}
    { exit_status: 0, output: "", errors: "" }.merge(answer)
  end
end

def with_wizard_console
  saved = $velk.console
  saved_global = $console
  $velk.ffi_file.write_root("wizards_test_history.txt", "")
  console = Velk::Console.new
  console.instance_variable_set(:@history_fname, "wizards_test_history.txt")
  # Lines stay whole, so the tests read them as logged.
  console.instance_variable_set(:@console_text_width, 1000)
  $velk.instance_variable_set(:@console, console)
  $console = console
  yield console
ensure
  $velk.instance_variable_set(:@console, saved)
  $console = saved_global
end

def wizard_with(klass)
  runtime = WizardTestRuntime.new
  runtime.console = $console
  wizard = klass.new
  wizard.runtime = runtime
  [wizard, runtime]
end

# The prompt a step put into the input line, ready for the next one (the
# console keeps the first command placed in a tick).
def input_line(console)
  line = console.current_input_str
  console.command_set_at = nil
  line
end

def console_text(console)
  console.log.select { |entry| entry.is_a?(String) }.join
end

BLANK_METADATA = "#devid=myname\n#devtitle=My Name\n#gameid=mygame\n#gametitle=My Game\n#version=0.1\n" \
                 "#icon=metadata/icon.png"

def test_itch_wizard_asks_each_value_and_writes_the_file_after_each_answer args, assert
  with_wizard_console do |console|
    wizard, runtime = wizard_with(ItchWizard)
    wizard.start
    assert.equal! runtime.files["metadata/game_metadata.txt"], BLANK_METADATA
    assert.equal! input_line(console), "$wizards.itch.set_dev_id \"your-itch-username\""
    assert.true! console_text(console).include?("* PROMPT: Please provide your username for Itch.\n")
    assert.true! console_text(console).include?("* INFO: Exiting wizard. :need_dev_id\n")
    assert.true! console_text(console).include?("  #gameid=mygame\n")
    assert.equal! wizard.wizard_status[:check_metadata][:result], :need_dev_id

    answers = [
      [:set_dev_id, "hero-maker", "$wizards.itch.set_dev_title \"Your Name\"",
       "devid=hero-maker\n#devtitle=My Name\n#gameid=gameid\n#gametitle=Game Name\n#version=0.1\n#icon=metadata/icon.png\n"],
      [:set_dev_title, "Hero Maker", "$wizards.itch.set_game_id \"your-game-id\"",
       "devid=hero-maker\ndevtitle=Hero Maker\n#gameid=gameid\n#gametitle=Game Name\n#version=0.1\n#icon=metadata/icon.png\n"],
      [:set_game_id, "space-hero", "$wizards.itch.set_game_title \"Your Game\"",
       "devid=hero-maker\ndevtitle=Hero Maker\ngameid=space-hero\n#gametitle=Game Name\n#version=0.1\n" \
       "#icon=metadata/icon.png\n"],
      [:set_game_title, "Space Hero's \"Quest\" $(touch pwned)", "$wizards.itch.set_version \"1.0\"",
       "devid=hero-maker\ndevtitle=Hero Maker\ngameid=space-hero\ngametitle=Space Hero's \"Quest\" $(touch pwned)\n" \
       "#version=0.1\n#icon=metadata/icon.png\n"],
      [:set_version, "1.0", "$wizards.itch.set_icon \"icon.png\"",
       "devid=hero-maker\ndevtitle=Hero Maker\ngameid=space-hero\ngametitle=Space Hero's \"Quest\" $(touch pwned)\n" \
       "version=1.0\n#icon=metadata/icon.png\n"],
      [:set_icon, "icon.png", "$wizards.itch.set_icon \"icon.png\"",
       "devid=hero-maker\ndevtitle=Hero Maker\ngameid=space-hero\ngametitle=Space Hero's \"Quest\" $(touch pwned)\n" \
       "version=1.0\nicon=metadata/icon.png\n"]
    ]
    answers.each do |setter, value, next_command, file|
      runtime.commands = []
      wizard.send(setter, value)
      assert.equal! runtime.files["metadata/game_metadata.txt"], file, setter
      if setter == :set_icon
        assert.equal! runtime.commands, [["/opt/lumen forge/lumenforge-publish", "my game"]]
      else
        assert.equal! input_line(console), next_command, setter
        assert.equal! runtime.commands, [], setter
      end
    end
    assert.equal! wizard.wizard_status[:check_metadata][:result], :success
    assert.equal! wizard.wizard_status[:deploy][:result], :success
    assert.equal! wizard.wizard_status[:check_metadata][:next_step], :deploy
    assert.equal! wizard.wizard_status[:deploy][:previous_step], :check_metadata
    assert.true! console_text(console).include?(
      "* INFO: * Running lumenforge-publish: '/opt/lumen forge/lumenforge-publish' 'my game'\n")

    # Finished steps stay finished: nothing new runs.
    runtime.commands = []
    wizard.start
    assert.equal! runtime.commands, []
  end
end

def test_itch_wizard_asks_again_for_values_a_complete_file_holds args, assert
  with_wizard_console do |console|
    wizard, runtime = wizard_with(ItchWizard)
    complete = "devid=a\ndevtitle=b\ngameid=c\ngametitle=d\nversion=2.0\nicon=metadata/i.png\n"
    runtime.files["metadata/game_metadata.txt"] = complete
    assert.equal! wizard.get_metadata,
                  { dev_id: "devid=a", dev_title: "devtitle=b", game_id: "gameid=c", game_title: "gametitle=d",
                    version: "version=2.0", icon: "icon=metadata/i.png" }
    assert.equal! wizard.check_metadata, :need_dev_id
    assert.equal! runtime.files["metadata/game_metadata.txt"], complete
    assert.equal! input_line(console), "$wizards.itch.set_dev_id \"your-itch-username\""
  end
end

def test_itch_wizard_replaces_a_file_without_six_lines args, assert
  with_wizard_console do |console|
    wizard, runtime = wizard_with(ItchWizard)
    runtime.files["metadata/game_metadata.txt"] = "devid=a\ndevtitle=b\ngameid=c\ngametitle=d\nversion=2.0\n"
    wizard.dev_id = "a"
    assert.equal! wizard.check_metadata, :need_dev_id
    assert.equal! runtime.files["metadata/game_metadata.txt"], BLANK_METADATA
    # The old lines are what the log shows.
    assert.true! console_text(console).include?("  version=2.0\n")
  end
end

def test_itch_wizard_keeps_each_value_on_its_line args, assert
  with_wizard_console do |_console|
    wizard, runtime = wizard_with(ItchWizard)
    wizard.game_title = "Two\nLines\r\nicon=evil.png"
    wizard.write_metadata
    lines = runtime.files["metadata/game_metadata.txt"].split("\n")
    assert.equal! lines.length, 6
    assert.equal! lines[3], "gametitle=Two Lines  icon=evil.png"
    assert.equal! lines[5], "#icon=metadata/icon.png"
  end
end

def test_itch_wizard_deploy_fails_when_the_tool_is_missing_or_fails args, assert
  with_wizard_console do |console|
    [[{ exit_status: nil, errors: "No such file or directory" }, :packaging_tool_missing,
      "lumenforge-publish is not installed: /opt/lumen forge/lumenforge-publish could not be run"],
     [{ exit_status: 3, output: "packaging broke" }, :packaging_failed,
      "* ERROR: lumenforge-publish failed with exit status 3."]].each do |answer, result, message|
      wizard, runtime = wizard_with(ItchWizard)
      runtime.answers["/opt/lumen forge/lumenforge-publish"] = answer
      [:dev_id, :dev_title, :game_id, :game_title, :version, :icon].each { |key| wizard.send("#{key}=", "x") }
      wizard.write_metadata
      wizard.start
      assert.equal! wizard.wizard_status[:check_metadata][:result], :success
      assert.equal! wizard.wizard_status[:deploy][:result], result
      assert.true! console_text(console).include?(message), console_text(console)
      assert.true! console_text(console).include?("* INFO: Exiting wizard. :#{result}\n")
      # The next start runs the failed step again, and only it.
      runtime.commands = []
      runtime.answers = {}
      wizard.start
      assert.equal! runtime.commands, [["/opt/lumen forge/lumenforge-publish", "my game"]]
      assert.equal! wizard.wizard_status[:deploy][:result], :success
    end
  end
end

def test_itch_wizard_reports_a_step_that_raises args, assert
  with_wizard_console do |console|
    wizard, runtime = wizard_with(ItchWizard)
    def runtime.read_file(_name) = raise("disk on fire")
    wizard.start
    assert.true! console_text(console).include?("* ERROR: Step check_metadata failed.\n")
    assert.true! console_text(console).include?("disk on fire")
    assert.equal! input_line(console), "$wizards.itch.start"
  end
end

def test_wizards_hold_one_of_each args, assert
  assert.true! $wizards.is_a?(Velk::Wizards)
  assert.true! $wizards.itch.is_a?(ItchWizard)
  assert.true! $wizards.ios.is_a?(IOSWizard)
  assert.equal! $args.wizards, $wizards
  exception = WizardException.new("* one", { w: 1, h: 2, path: "p.png" }, "** two")
  assert.equal! exception.console_primitives, ["* one", { w: 1, h: 2, path: "p.png" }, "** two"]
end

def test_ios_wizard_needs_an_environment args, assert
  with_wizard_console do |console|
    [nil, { env: :staging }, "dev"].each do |opts|
      wizard, runtime = wizard_with(IOSWizard)
      console.log = ["old line\n"]
      console.archived_log = ["older line\n"]
      opts.nil? ? wizard.start : wizard.start(opts)
      assert.equal! console.archived_log, []
      ruler = "=" * console.console_text_width
      texts = console.log.map { |entry| entry.to_s.strip }.reject(&:empty?)
      assert.equal! texts, [ruler, "* $wizards.ios.start needs to be provided an environment option.",
                            "** For development builds type: $wizards.ios.start env: :dev",
                            "** For production builds type: $wizards.ios.start env: :prod", ruler], opts.inspect
      expected = opts.is_a?(Hash) ? "$wizards.ios.start env: :staging" : "$wizards.ios.start env: :"
      assert.equal! input_line(console), expected
      assert.equal! runtime.commands, []
    end
  end
end

def test_ios_wizard_keyword_start_chooses_the_step_list args, assert
  with_wizard_console do |_console|
    wizard, runtime = wizard_with(IOSWizard)
    runtime.answers["which"] = { exit_status: 1 }
    wizard.start env: :prod
    assert.equal! wizard.steps, wizard.steps_production_build
    assert.equal! wizard.steps[-1], :print_publish_help
    assert.true! wizard.production_build
    wizard.start env: :dev
    assert.equal! wizard.steps[-1], :deploy
    assert.equal! wizard.wizard_status.keys, wizard.steps_development_build
  end
end

PROFILE_TEXT = $velk.read_file("fixtures/development.mobileprovision")
APP_NAME = "Space Hero's \"Quest\" $(touch pwned) & Co"
CERTS_OUTPUT = "  1) 0123456789ABCDEF0123456789ABCDEF01234567 \"Apple Development: Hero Maker (ABCDE12345)\"\n" \
               "  2) 1111111111111111111111111111111111111111 \"Developer ID Application: Hero Maker (ABCDE12345)\"\n" \
               "  3) 2222222222222222222222222222222222222222 \"Apple Distribution: Hero Maker (ABCDE12345)\"\n" \
               "  4) 3333333333333333333333333333333333333333 \"Some Other Identity\"\n" \
               "     3 valid identities found\n"

def ios_runtime_answers runtime
  runtime.root_files["profiles/development.mobileprovision"] = PROFILE_TEXT
  runtime.root_files["profiles/distribution.mobileprovision"] = PROFILE_TEXT
  ["xcodebuild", "brew", "/usr/bin/security", "idevice_id"].each do |tool|
    runtime.answers[["which", tool]] = { output: "/usr/bin/#{tool}\n" }
  end
  runtime.answers["/usr/bin/security"] = { output: CERTS_OUTPUT }
  runtime.answers["idevice_id"] = { output: "\n00008030-001A2B3C4D5E6F70\n\n" }
  runtime.answers["xcode-select"] = { output: "/Developer Tools/Developer\n" }
  runtime.answers[["xcrun", "--find", "codesign_allocate"]] = { output: "/Developer Tools/bin/codesign_allocate\n" }
  ["data", "fonts"].each do |missing|
    runtime.answers[["test", "-d", "/opt/lumen forge/my game/#{missing}"]] = { exit_status: 1 }
  end
end

def test_ios_wizard_reads_certificates_devices_and_the_profile args, assert
  with_wizard_console do |_console|
    wizard, runtime = wizard_with(IOSWizard)
    ios_runtime_answers runtime
    assert.equal! wizard.valid_certs,
                  [{ id: "0123456789ABCDEF0123456789ABCDEF01234567", name: "Apple Development: Hero Maker (ABCDE12345)" },
                   { id: "2222222222222222222222222222222222222222", name: "Apple Distribution: Hero Maker (ABCDE12345)" }]
    assert.equal! wizard.connected_devices, ["00008030-001A2B3C4D5E6F70"]
    xml = wizard.provisioning_profile_xml(:dev)
    top = xml[:children][0][:children][0]
    assert.equal! top[:name], "dict"
    assert.equal! top[:children][13][:name], "dict"
    assert.equal! wizard.element_text(top[:children][12]), "Entitlements"
    wizard.determine_team_identifier
    wizard.determine_app_name
    wizard.determine_app_id
    assert.equal! wizard.team_name, "ABCDE12345"
    assert.equal! wizard.app_name, APP_NAME
    assert.equal! wizard.app_id, "com.example.spacehero"
  end
end

def test_ios_wizard_composes_every_command_of_a_development_build args, assert
  with_wizard_console do |console|
    wizard, runtime = wizard_with(IOSWizard)
    ios_runtime_answers runtime
    wizard.start env: :dev
    rel = "/opt/lumen forge"
    tmp = "#{rel}/tmp/ios"
    app = "#{tmp}/#{APP_NAME}.app"
    payload_app = "#{tmp}/ipa_root/Payload/#{APP_NAME}.app"
    expected = [
      ["which", "xcodebuild"], ["which", "brew"], ["which", "/usr/bin/security"],
      ["/usr/bin/security", "-q", "find-identity", "-p", "codesigning", "-v"],
      ["which", "idevice_id"], ["idevice_id", "-l"],
      ["rm", "-rf", tmp],
      ["mkdir", "-p", tmp], ["cp", "-R", "#{rel}/lumenforge-ios.app", app],
      ["/usr/bin/plutil", "-convert", "binary1", "#{tmp}/Entitlements.plist"],
      ["/usr/bin/plutil", "-convert", "xml1", "#{tmp}/Entitlements.plist"],
      ["xcrun", "actool", "#{app}/Assets.xcassets", "--compile", app, "--platform", "iphoneos",
       "--minimum-deployment-target", "10.3", "--target-device", "iphone", "--target-device", "ipad",
       "--app-icon", "AppIcon", "--compress-pngs", "--output-partial-info-plist", "#{app}/AssetCatalog-Info.plist"],
      ["cp", "#{rel}/profiles/development.mobileprovision", "#{app}/embedded.mobileprovision"],
      ["/usr/bin/plutil", "-convert", "binary1", "#{app}/Info.plist"],
      ["rm", "-rf", "#{tmp}/#{APP_NAME}.ipa"],
      ["rm", "-rf", "#{app}/app"], ["test", "-d", "#{rel}/my game/app"], ["cp", "-R", "#{rel}/my game/app", "#{app}/app"],
      ["rm", "-rf", "#{app}/sounds"], ["test", "-d", "#{rel}/my game/sounds"],
      ["cp", "-R", "#{rel}/my game/sounds", "#{app}/sounds"],
      ["rm", "-rf", "#{app}/sprites"], ["test", "-d", "#{rel}/my game/sprites"],
      ["cp", "-R", "#{rel}/my game/sprites", "#{app}/sprites"],
      ["rm", "-rf", "#{app}/data"], ["test", "-d", "#{rel}/my game/data"],
      ["rm", "-rf", "#{app}/fonts"], ["test", "-d", "#{rel}/my game/fonts"],
      ["mkdir", "-p", "#{tmp}/ipa_root/Payload"], ["cp", "-R", app, "#{tmp}/ipa_root/Payload"],
      ["chmod", "-R", "755", payload_app],
      ["xcrun", "--find", "codesign_allocate"],
      [["/usr/bin/codesign", "-f", "-s", "Apple Development: Hero Maker (ABCDE12345)", "--entitlements",
        "#{tmp}/Entitlements.plist", payload_app], { "CODESIGN_ALLOCATE" => "/Developer Tools/bin/codesign_allocate" }],
      [["/usr/bin/codesign", "-f", "-s", "Apple Development: Hero Maker (ABCDE12345)", "--entitlements",
        "#{tmp}/Entitlements.plist", "#{payload_app}/Runtime"],
       { "CODESIGN_ALLOCATE" => "/Developer Tools/bin/codesign_allocate" }],
      ["sh", "#{tmp}/do_zip.sh"], ["cp", "#{tmp}/ipa_root/archive.zip", "#{tmp}/#{APP_NAME}.ipa"],
      ["xcode-select", "-p"],
      [["#{rel}/lumenforge-deploy-ios", "-d", "00008030-001A2B3C4D5E6F70", "#{tmp}/#{APP_NAME}.ipa"],
       { "XCODE_DIR" => "/Developer Tools/Developer" }]
    ]
    assert.equal! runtime.commands.length, expected.length, runtime.commands.inspect
    expected.each_with_index { |command, index| assert.equal! runtime.commands[index], command, index }
    wizard.steps.each { |step| assert.equal! wizard.wizard_status[step][:result], :success, step }
    assert.equal! wizard.certificate_name, "Apple Development: Hero Maker (ABCDE12345)"
    assert.equal! wizard.device_id, "00008030-001A2B3C4D5E6F70"
    assert.equal! runtime.root_files["tmp/ios/do_zip.sh"],
                  "cd '/opt/lumen forge/tmp/ios/ipa_root/' || exit 1\nzip -q -r archive.zip Payload\n"
    assert.equal! runtime.files["app/server_ip_address.txt"], ""
    assert.true! console_text(console).include?("* INFO: Check your device!!\n")
    assert.true! console_text(console).include?("* INFO: Running step ~:deploy~ complete.\n")
  end
end

def plist_keys(text, indent)
  text.split("\n").select { |line| line.start_with?("#{indent}<key>") }.map do |line|
    line.strip.split("<key>")[1].split("</key>")[0]
  end
end

INFO_PLIST_KEYS = ["BuildMachineOSBuild", "CFBundleDevelopmentRegion", "CFBundleDisplayName", "CFBundleExecutable",
                   "CFBundleIconFiles", "CFBundleIcons", "CFBundleIcons~ipad", "CFBundleIdentifier",
                   "CFBundleInfoDictionaryVersion", "CFBundleName", "CFBundlePackageType",
                   "CFBundleShortVersionString", "CFBundleSignature", "CFBundleSupportedPlatforms", "CFBundleVersion",
                   "DTCompiler", "DTPlatformBuild", "DTPlatformName", "DTPlatformVersion", "DTSDKBuild", "DTSDKName",
                   "DTXcode", "DTXcodeBuild", "MinimumOSVersion", "UIAppFonts", "UIBackgroundModes", "UIDeviceFamily",
                   "UILaunchImages", "UILaunchStoryboardName", "UIRequiredDeviceCapabilities", "UIRequiresFullScreen",
                   "UIStatusBarStyle", "UISupportedInterfaceOrientations"]

def test_ios_wizard_writes_info_and_entitlements_for_each_environment args, assert
  with_wizard_console do |_console|
    wizard, runtime = wizard_with(IOSWizard)
    wizard.app_name = APP_NAME
    wizard.app_id = "com.example.spacehero"
    wizard.team_name = "ABCDE12345"
    [[:dev, true], [:prod, false]].each do |env, development|
      wizard.production_build = !development
      development ? wizard.development_write_info_plist : wizard.production_write_info_plist
      wizard.write_entitlements_plist
      info = runtime.root_files["tmp/ios/#{APP_NAME}.app/Info.plist"]
      entitlements = runtime.root_files["tmp/ios/Entitlements.plist"]
      expected_keys = development ? ["NSAppTransportSecurity"] + INFO_PLIST_KEYS : INFO_PLIST_KEYS
      assert.equal! plist_keys(info, "\t"), expected_keys, env
      assert.true! info.start_with?("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist "), env
      assert.true! info.include?("\t<string>Space Hero's \"Quest\" $(touch pwned) &amp; Co</string>\n")
      assert.true! info.include?("\t<key>CFBundleIdentifier</key>\n\t<string>com.example.spacehero</string>\n")
      assert.true! info.include?("\t<key>UIDeviceFamily</key>\n\t<array>\n\t\t<integer>1</integer>\n" \
                                 "\t\t<integer>2</integer>\n\t</array>\n")
      assert.true! info.include?("\t\t\t<key>UILaunchImageSize</key>\n\t\t\t<string>{414, 736}</string>\n")
      assert.true! info.include?("\t<key>UIAppFonts</key>\n\t<array/>\n")
      # The parsed document names the app exactly as the profile does.
      parsed = $velk.parse_xml(info)
      assert.true! !parsed.nil?, env
      assert.equal! plist_keys(entitlements, "\t"),
                    ["application-identifier", development ? "get-task-allow" : "beta-reports-active"], env
      assert.true! entitlements.include?("<string>ABCDE12345.com.example.spacehero</string>\n\t<key>")
      assert.true! entitlements.include?("</key>\n\t<true/>\n</dict>\n</plist>\n")
    end
  end
end

def test_ios_wizard_removes_nothing_outside_its_own_folder args, assert
  with_wizard_console do |_console|
    wizard, runtime = wizard_with(IOSWizard)
    ["/opt/lumen forge/tmp/ios/../../secrets", "/opt/lumen forge/tmp", "/", "/opt/lumen forge/tmp/iosx"].each do |path|
      raised = begin
        wizard.remove_in_tmp path
        nil
      rescue => e
        e.message
      end
      assert.true! raised.to_s.start_with?("Refusing to remove #{path}"), path
    end
    assert.equal! runtime.commands, []
    wizard.remove_in_tmp "/opt/lumen forge/tmp/ios/x y.app/sounds"
    assert.equal! runtime.commands, [["rm", "-rf", "/opt/lumen forge/tmp/ios/x y.app/sounds"]]
    # A profile whose app name would climb out of the folder.
    runtime.root_files["profiles/development.mobileprovision"] =
      PROFILE_TEXT.split("Space Hero's \"Quest\" $(touch pwned) &amp; Co").join("..")
    raised = begin
      wizard.determine_app_name
      nil
    rescue => e
      e.message
    end
    assert.equal! raised, "The provisioning profile's app name \"..\" cannot name a folder."
    assert.equal! wizard.app_name, nil
  end
end

def test_ios_wizard_reports_a_failing_or_missing_tool_as_failing args, assert
  with_wizard_console do |console|
    # A command that ends non-zero stops the run at its step.
    wizard, runtime = wizard_with(IOSWizard)
    ios_runtime_answers runtime
    runtime.answers["/usr/bin/codesign"] = { exit_status: 1, errors: "no identity found" }
    wizard.start env: :dev
    assert.equal! wizard.wizard_status[:create_payload_directory][:result], :success
    assert.equal! wizard.wizard_status[:code_sign_payload][:result], :not_started
    assert.equal! wizard.wizard_status[:create_ipa][:result], :not_started
    assert.false! runtime.commands.any? { |command| command[0] == "sh" }
    assert.true! console_text(console).include?("failed with exit status 1"), console_text(console)
    assert.true! console_text(console).include?("no identity found")
    assert.equal! input_line(console), "$wizards.ios.start env: :dev"

    # A tool that cannot start at all.
    wizard, runtime = wizard_with(IOSWizard)
    ios_runtime_answers runtime
    runtime.answers["idevice_id"] = { exit_status: nil, errors: "No such file or directory" }
    wizard.start env: :dev
    assert.equal! wizard.wizard_status[:check_for_device][:result], :not_started
    assert.true! console_text(console).include?("idevice_id could not be run (No such file or directory)")
    assert.equal! input_line(console), "$wizards.ios.start env: :dev"

    # A missing developer tool is a WizardException with the instructions.
    wizard, runtime = wizard_with(IOSWizard)
    runtime.answers["which"] = { exit_status: 1 }
    wizard.start env: :prod
    texts = console_text(console)
    assert.true! texts.include?("xcodebuild is missing"), texts
    assert.true! texts.include?("png xcode.png not found.") || console.log.any? { |entry| entry.is_a?(Hash) }
    assert.equal! console.log.select { |entry| entry.is_a?(Hash) }.map { |entry| [entry[:w], entry[:h]] },
                  [[75, 75], [700, 359]]
    assert.equal! input_line(console), "$wizards.ios.start env: :prod"

    # No certificate of the kind needed.
    wizard, runtime = wizard_with(IOSWizard)
    ios_runtime_answers runtime
    runtime.answers["/usr/bin/security"] = { output: CERTS_OUTPUT.split("\n").reject { |l| l.include?("Distribution") }.join("\n") }
    wizard.start env: :prod
    assert.true! console_text(console).include?("None of the valid certificates is a Distribution certificate")
    assert.equal! wizard.certificate_name, nil
  end
end

def test_ios_wizard_asks_for_a_missing_profile args, assert
  with_wizard_console do |console|
    wizard, runtime = wizard_with(IOSWizard)
    ios_runtime_answers runtime
    runtime.root_files.delete("profiles/development.mobileprovision")
    wizard.start env: :dev
    assert.true! runtime.commands.include?(["mkdir", "-p", "/opt/lumen forge/profiles"])
    assert.true! runtime.commands.include?([console.system_command, "/opt/lumen forge/profiles"])
    assert.true! runtime.root_files["profiles/README.txt"].include?("development.mobileprovision")
    assert.true! console_text(console).include?("* I couldn't find a development provisioning profile at " \
                                                "/opt/lumen forge/profiles/development.mobileprovision.")
    assert.equal! console.log.select { |entry| entry.is_a?(Hash) }.length, 4
    assert.equal! input_line(console), "$wizards.ios.start env: :dev"
    wizard.set_dev_profile "/elsewhere/x.mobileprovision"
    assert.true! console_text(console).include?("* ERROR: I couldn't find a development profile at " \
                                                "/elsewhere/x.mobileprovision.")
  end
end

def test_ios_wizard_reserved_sprite_paths args, assert
  with_wizard_console do |console|
    wizard, runtime = wizard_with(IOSWizard)
    assert.equal! wizard.get_reserved_sprite("xcode.png"), ".lumenforge/sprites/wizards/ios/xcode.png"
    assert.true! console_text(console).include?("* ERROR: png xcode.png not found.")
    runtime.instance_variable_set(:@rcb_release_mode, false)
    runtime.root_files["deploy_template/.lumenforge/sprites/wizards/ios/brew.png"] = "png bytes"
    def runtime.reset_sprite(path) = (@reset ||= []) << path
    assert.equal! wizard.get_reserved_sprite("brew.png"), "deploy_template/.lumenforge/sprites/wizards/ios/brew.png"
    assert.equal! runtime.instance_variable_get(:@reset), ["deploy_template/.lumenforge/sprites/wizards/ios/brew.png"]
    assert.false! console_text(console).include?("png brew.png not found.")
  end
end

def test_shell_quote_keeps_every_word_whole args, assert
  [["plain/path-1.0", "plain/path-1.0"], ["a b", "'a b'"], ["it's", "'it'\\''s'"], ["$(x)", "'$(x)'"],
   ["", "''"], ["\"q\"", "'\"q\"'"]].each do |word, quoted|
    assert.equal! Velk::WizardSteps.shell_quote(word), quoted
  end
  # What the shell reads back is the word itself.
  word = "Space Hero's \"Quest\" $(touch pwned) `x` \\ end"
  result = $velk.run_command(["sh", "-c", "printf '%s' #{Velk::WizardSteps.shell_quote(word)}"])
  assert.equal! result, { exit_status: 0, output: word, errors: "" }
end

def test_wizards_started_from_the_console args, assert
  with_wizard_console do |console|
    # The mobile wizard for real: this system has no xcodebuild, so it stops
    # at its first step with the instructions and the command to try again.
    saved_itch_runtime = $wizards.itch.instance_variable_get(:@runtime)
    console.current_input_str = "$wizards.ios.start env: :dev"
    console.eval_the_set_command
    assert.true! console_text(console).include?("xcodebuild is missing"), console_text(console)
    assert.equal! $wizards.ios.wizard_status[:check_for_xcode][:result], :not_started
    assert.equal! input_line(console), "$wizards.ios.start env: :dev"

    runtime = WizardTestRuntime.new
    $wizards.itch.runtime = runtime
    $wizards.itch.reset
    console.current_input_str = "$wizards.itch.start"
    console.eval_the_set_command
    assert.equal! input_line(console), "$wizards.itch.set_dev_id \"your-itch-username\""
    console.current_input_str = "$wizards.itch.set_dev_id \"me\""
    console.eval_the_set_command
    assert.equal! runtime.files["metadata/game_metadata.txt"].split("\n")[0], "devid=me"
    assert.equal! input_line(console), "$wizards.itch.set_dev_title \"Your Name\""
  ensure
    $wizards.itch.runtime = saved_itch_runtime
    $wizards.itch.reset
  end
end
