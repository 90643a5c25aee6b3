# The mobile wizard: checks for the platform's developer tools, a signing
# certificate, a device and a provisioning profile, then stages, signs and
# packages the game and installs it on the device (or prepares the package
# for store upload). Every outside program runs with an argument list, never
# through a shell string. Started from the console ($wizards.ios.start
# env: :dev). Simulation thread.
class IOSWizard
  include Velk::WizardSteps

  attr_accessor :opts, :production_build, :certificate_name, :device_id, :provisioning_profile_path, :team_name,
                :app_name, :app_id, :start_at, :info_plist_written, :entitlement_plist_written,
                :code_sign_completed
  attr_reader :steps

  PROFILE_NAMES = { dev: "profiles/development.mobileprovision",
                    prod: "profiles/distribution.mobileprovision" }.freeze unless const_defined?(:PROFILE_NAMES, false)

  # Game folders the package carries.
  GAME_FOLDERS = ["app", "sounds", "sprites", "data", "fonts"].freeze unless const_defined?(:GAME_FOLDERS, false)

  # The domain a development build may reach over plain HTTP.
  DEVELOPMENT_DOMAIN = "lumenforge.local"

  def initialize
    @opts = {}
    @steps = steps_development_build
    init_wizard_status
  end

  # ---- Starting ----

  def start(opts = nil)
    run_wizard do
      @opts = opts || {}
      unless @opts.is_a?(Hash) && Velk::Fn.eq_any?(@opts[:env], :dev, :prod)
        raise WizardException.new("* $wizards.ios.start needs to be provided an environment option.",
                                  "** For development builds type: $wizards.ios.start env: :dev",
                                  "** For production builds type: $wizards.ios.start env: :prod")
      end
      @production_build = @opts[:env] == :prod
      @steps = @production_build ? steps_production_build : steps_development_build
      @certificate_name = nil
      init_wizard_status
      log_info "Starting iOS Wizard so we can deploy to your device."
      @start_at = Kernel.global_tick_count
      run_wizard_steps
    end
    nil
  end

  def restart
    init_wizard_status
    start
  end

  def restart_command
    env = @opts.is_a?(Hash) ? @opts[:env] : nil
    "$wizards.ios.start env: :#{env}"
  end

  def announce_step(name)
    log_info "Running step ~:#{name}~."
  end

  def continue_after_step?(name, _result)
    log_info "Running step ~:#{name}~ complete."
    true
  end

  def set_app_name(name)
    @app_name = name
    start
  end

  def set_app_id(id)
    @app_id = id
    start
  end

  def set_dev_profile(path)
    unless read_beside_executable(path)
      log_error "I couldn't find a development profile at #{path}."
      return nil
    end
    @provisioning_profile_path = path
    start
  end

  def steps_development_build
    [:check_for_xcode, :check_for_brew, :check_for_certs, :check_for_device, :check_for_dev_profile,
     :determine_team_identifier, :determine_app_name, :determine_app_id, :blow_away_temp, :stage_app,
     :development_write_info_plist, :write_entitlements_plist, :compile_icons, :create_payload_directory,
     :code_sign_payload, :create_ipa, :deploy]
  end

  def steps_production_build
    [:check_for_xcode, :check_for_brew, :check_for_certs, :check_for_distribution_profile,
     :determine_team_identifier, :determine_app_name, :determine_app_id, :blow_away_temp, :stage_app,
     :production_write_info_plist, :write_entitlements_plist, :compile_icons, :create_payload_directory,
     :code_sign_payload, :create_ipa, :print_publish_help]
  end

  # ---- Places ----

  # The executable's directory. A bare program name (found on PATH) names
  # no directory: the base directory is the executable's then.
  def relative_path
    binary = runtime.binary_path.to_s
    return File.dirname(binary) if binary.include?("/")
    base = runtime.get_base_dir
    base.length > 1 && base.end_with?("/") ? base[0..-2] : base
  end

  def tmp_directory
    File.join(relative_path, "tmp", "ios")
  end

  def app_directory
    File.join(tmp_directory, "#{@app_name}.app")
  end

  def payload_app_directory
    File.join(tmp_directory, "ipa_root", "Payload", "#{@app_name}.app")
  end

  def entitlements_path
    File.join(tmp_directory, "Entitlements.plist")
  end

  def ipa_path
    File.join(tmp_directory, "#{@app_name}.ipa")
  end

  def provisioning_profile_path_for(environment)
    File.join(relative_path, PROFILE_NAMES[environment == :prod ? :prod : :dev])
  end

  # The profile's path; the name keeps the reader of the issue's table.
  def provisioning_profile_path(environment = nil)
    return @provisioning_profile_path if environment.nil?
    provisioning_profile_path_for(environment)
  end

  # The game folder the runtime was started with, from the executable's
  # directory unless it is absolute.
  def game_folder
    dir = runtime.get_game_dir
    dir.start_with?("/") ? dir : File.join(relative_path, dir)
  end

  # ---- Running programs ----

  # Logs the command, runs it (an argument list: program, then its
  # arguments), logs its output and answers it. A program that cannot start
  # or ends with a non-zero status fails the step.
  def sh(cmd, env = nil)
    unless cmd.is_a?(Array) && !cmd.empty?
      raise ArgumentError, "~sh~ takes the command as an argument list, e.g. [\"mkdir\", \"-p\", path]."
    end
    shown = Velk::WizardSteps.shown_command(cmd)
    log_info shown.strip
    result = runtime.run_command(cmd, env)
    text = [result[:output], result[:errors]].join("\n")
    lines = text.split("\n").map(&:strip).reject(&:empty?)
    log_info lines.join("\n") unless lines.empty?
    raise "#{cmd[0]} could not be run (#{result[:errors]}): #{shown}" unless result[:exit_status]
    raise "#{shown} failed with exit status #{result[:exit_status]}." unless result[:exit_status] == 0
    result[:output]
  end

  # Runs a question whose non-zero answer is an answer, not a failure.
  def probe(cmd)
    runtime.run_command(cmd)
  end

  def cli_app_exist?(app)
    result = probe(["which", app])
    result[:exit_status] == 0 && !result[:output].strip.empty?
  end

  # Removes a path inside the wizard's own folder <rel>/tmp/ios, never
  # anything else.
  def remove_in_tmp(path)
    tmp = tmp_directory
    inside = path == tmp || path.start_with?("#{tmp}/")
    if relative_path.empty? || !inside || path.split("/").include?("..")
      raise "Refusing to remove #{path}: the wizard only removes what lies in #{tmp}."
    end
    sh ["rm", "-rf", path]
  end

  def directory_exists?(path)
    probe(["test", "-d", path])[:exit_status] == 0
  end

  # The developer tools' folder.
  def developer_directory
    sh(["xcode-select", "-p"]).strip
  end

  # ---- Certificates, devices, profiles ----

  # [{ id:, name: }] of the usable code-signing identities.
  def valid_certs
    output = sh(["/usr/bin/security", "-q", "find-identity", "-p", "codesigning", "-v"])
    output.split("\n").select do |line|
      line.include?(")") && !line.include?("Developer ID") &&
        (line.include?("Development") || line.include?("Distribution"))
    end.map do |line|
      parts = line.strip.split(" ", 3)
      { id: parts[1], name: parts[2].to_s.split("\"").join }
    end
  end

  def connected_devices
    sh(["idevice_id", "-l"]).split("\n").map(&:strip).reject(&:empty?)
  end

  # The profile's property list, or a WizardException when it cannot be
  # read or parsed.
  def provisioning_profile_xml(environment)
    path = provisioning_profile_path_for(environment)
    text = read_beside_executable(path)
    raise WizardException.new("* I couldn't read the provisioning profile at #{path}.") unless text
    lines = text.split("\n").map(&:strip).select { |line| line.start_with?("<") }
    lines = lines.map { |line| line.start_with?("</plist>") ? "</plist>" : line }
    lines = lines.reject { |line| line.include?("Apple Inc.") || line.include?("<data>") }
    xml = runtime.parse_xml(lines.join("\n"))
    raise WizardException.new("* The provisioning profile at #{path} does not hold a property list I can read.") unless xml
    xml
  end

  def write_ip_address
    address = runtime.ffi_misc.get_local_ip_address
    runtime.write_file "app/server_ip_address.txt", address.to_s.strip
  end

  def get_reserved_sprite(png)
    path = ".lumenforge/sprites/wizards/ios/#{png}"
    unless runtime.instance_variable_get(:@rcb_release_mode)
      path = "deploy_template/#{path}"
      runtime.reset_sprite path if runtime.respond_to?(:reset_sprite)
    end
    log_error "png #{png} not found." unless runtime.read_file(path)
    path
  end

  # ---- Steps ----

  def check_for_xcode
    return :success if cli_app_exist?("xcodebuild")
    raise WizardException.new(
      "* The platform's developer tools were not found (xcodebuild is missing).",
      "** Install the developer tools from your system's application store, open them once to accept their " \
      "licence, then run this wizard again.",
      picture("xcode.png", 75, 75), picture("xcode-downloads.png", 700, 359))
  end

  def check_for_brew
    return :success if cli_app_exist?("brew")
    raise WizardException.new(
      "* The package manager brew was not found.",
      "** Install brew from a terminal, following the instructions of its own project, then run this wizard again.",
      picture("brew.png", 700, 388), picture("terminal.png", 700, 99))
  end

  def check_for_certs
    log_info "Attempting to find certificates on your computer."
    unless cli_app_exist?("/usr/bin/security")
      raise WizardException.new(
        "* The keychain tool /usr/bin/security was not found.",
        "** It comes with the operating system: check that /usr/bin/security exists and can be run.",
        picture("disk-utility.png", 700, 148))
    end
    certs = valid_certs
    if certs.empty?
      raise WizardException.new(
        "* I couldn't find a valid code-signing certificate on this computer.",
        "** Sign in to your developer account in the developer tools' settings, open the certificate manager, " \
        "add a development certificate (and a distribution certificate for store builds), then run this " \
        "wizard again.",
        picture("login-xcode.png", 700, 98), picture("manage-certificates.png", 700, 115),
        picture("add-cert.png", 700, 217))
    end
    kind = @production_build ? "Distribution" : "Development"
    cert = certs.find { |entry| entry[:name].include?(kind) }
    unless cert
      raise "None of the valid certificates is a #{kind} certificate: " \
            "#{certs.map { |entry| entry[:name] }.join(', ')}."
    end
    @certificate_name = cert[:name]
    log_info "I will be using Certificate: '#{@certificate_name}'."
    :success
  end

  def check_for_device
    log_info "Looking for device."
    unless cli_app_exist?("idevice_id")
      raise WizardException.new(
        "* The device tool idevice_id was not found.",
        "** Install the device library from a terminal: brew install libimobiledevice",
        picture("terminal.png", 700, 99), picture("brew-install-libimobiledevice.png", 500, 93))
    end
    devices = connected_devices
    if devices.empty?
      raise WizardException.new("* I couldn't find any connected devices. Connect your iOS device to your Mac and try again.")
    end
    @device_id = devices[0]
    log_info "I will be using device with UUID #{@device_id}"
    :success
  end

  def check_for_dev_profile
    check_for_profile :dev, "development"
  end

  def check_for_distribution_profile
    check_for_profile :prod, "distribution"
  end

  def determine_team_identifier
    @team_name = entitlement_value("com.apple.developer.team-identifier")
    log_info "Team Identifer is: #{@team_name}"
    :success
  end

  def determine_app_name
    top = profile_top_dict
    name = element_text(top[:children][1])
    # The name becomes a folder name: one path component.
    if name.nil? || name.empty? || name.include?("/") || name == "." || name == ".."
      raise "The provisioning profile's app name #{name.inspect} cannot name a folder."
    end
    @app_name = name
    log_info "App name is: #{@app_name}."
    :success
  end

  def determine_app_id
    identifier = entitlement_value("application-identifier")
    prefix = "#{@team_name}."
    @app_id = identifier.start_with?(prefix) ? identifier[prefix.length..-1] : identifier
    log_info "App Identifier is set to : #{@app_id}"
    :success
  end

  def blow_away_temp
    remove_in_tmp tmp_directory
    :success
  end

  def stage_app
    log_info "Staging."
    sh ["mkdir", "-p", tmp_directory]
    sh ["cp", "-R", File.join(relative_path, "lumenforge-ios.app"), app_directory]
    :success
  end

  def development_write_info_plist
    write_info_plist true
  end

  def production_write_info_plist
    write_info_plist false
  end

  def write_entitlements_plist
    log_info "Creating Entitlements.plist"
    runtime.write_file_root "tmp/ios/Entitlements.plist", entitlements_plist
    sh ["/usr/bin/plutil", "-convert", "binary1", entitlements_path]
    sh ["/usr/bin/plutil", "-convert", "xml1", entitlements_path]
    @entitlement_plist_written = true
    :success
  end

  def compile_icons
    sh ["xcrun", "actool", File.join(app_directory, "Assets.xcassets"),
        "--compile", app_directory,
        "--platform", "iphoneos",
        "--minimum-deployment-target", "10.3",
        "--target-device", "iphone",
        "--target-device", "ipad",
        "--app-icon", "AppIcon",
        "--compress-pngs",
        "--output-partial-info-plist", File.join(app_directory, "AssetCatalog-Info.plist")]
    :success
  end

  def create_payload_directory
    app = app_directory
    sh ["cp", provisioning_profile_path, File.join(app, "embedded.mobileprovision")]
    sh ["/usr/bin/plutil", "-convert", "binary1", File.join(app, "Info.plist")]
    write_ip_address
    remove_in_tmp ipa_path
    GAME_FOLDERS.each do |folder|
      target = File.join(app, folder)
      remove_in_tmp target
      source = File.join(game_folder, folder)
      sh ["cp", "-R", source, target] if directory_exists?(source)
    end
    payload = File.join(tmp_directory, "ipa_root", "Payload")
    sh ["mkdir", "-p", payload]
    sh ["cp", "-R", app, payload]
    sh ["chmod", "-R", "755", payload_app_directory]
    :success
  end

  def code_sign_payload
    log_info "Signing app with #{@certificate_name}."
    env = { "CODESIGN_ALLOCATE" => sh(["xcrun", "--find", "codesign_allocate"]).strip }
    [payload_app_directory, File.join(payload_app_directory, "Runtime")].each do |target|
      sh ["/usr/bin/codesign", "-f", "-s", @certificate_name.to_s, "--entitlements", entitlements_path, target], env
    end
    @code_sign_completed = true
    :success
  end

  def create_ipa
    runtime.write_file_root "tmp/ios/do_zip.sh", do_zip_script
    sh ["sh", File.join(tmp_directory, "do_zip.sh")]
    sh ["cp", File.join(tmp_directory, "ipa_root", "archive.zip"), ipa_path]
    :success
  end

  def deploy
    env = { "XCODE_DIR" => developer_directory }
    sh [File.join(relative_path, "lumenforge-deploy-ios"), "-d", @device_id.to_s, ipa_path], env
    log_info "Check your device!!"
    :success
  end

  def print_publish_help
    log_info "To publish, create the app's record on the store's developer site under the id #{@app_id}."
    log_info "Make an app-specific password for your developer account there; the upload tool asks for it."
    log_info "Then upload the package with the store's upload tool from the developer tools."
    log_info "Your app is located at ./tmp/ios/#{@app_name}.ipa"
    :success
  end

  # ---- Files the wizard writes ----

  # do_zip.sh: zips the Payload folder inside ipa_root. dash has no pushd;
  # the script runs in its own shell, so cd is enough. The path is quoted.
  def do_zip_script
    "cd #{Velk::WizardSteps.shell_quote(File.join(tmp_directory, 'ipa_root') + '/')} || exit 1\n" \
      "zip -q -r archive.zip Payload\n"
  end

  def entitlements_plist
    entries = { "application-identifier" => "#{@team_name}.#{@app_id}" }
    if @production_build
      entries["beta-reports-active"] = true
    else
      entries["get-task-allow"] = true
    end
    plist_document entries
  end

  def info_plist(development)
    entries = {}
    if development
      entries["NSAppTransportSecurity"] = {
        "NSAllowsArbitraryLoads" => true,
        "NSExceptionDomains" => {
          DEVELOPMENT_DOMAIN => { "NSExceptionAllowsInsecureHTTPLoads" => true, "NSIncludesSubdomains" => true }
        }
      }
    end
    launch_image = lambda do |name, size|
      { "UILaunchImageMinimumOSVersion" => "7.0", "UILaunchImageName" => name,
        "UILaunchImageOrientation" => "Portrait", "UILaunchImageSize" => size }
    end
    {
      "BuildMachineOSBuild" => "20D91",
      "CFBundleDevelopmentRegion" => "en",
      "CFBundleDisplayName" => @app_name.to_s,
      "CFBundleExecutable" => "Runtime",
      "CFBundleIconFiles" => ["AppIcon60x60"],
      "CFBundleIcons" => { "CFBundlePrimaryIcon" => { "CFBundleIconFiles" => ["AppIcon60x60"],
                                                      "CFBundleIconName" => "AppIcon" } },
      "CFBundleIcons~ipad" => { "CFBundlePrimaryIcon" => {
        "CFBundleIconFiles" => ["AppIcon60x60", "AppIcon76x76", "AppIcon83.5x83.5"], "CFBundleIconName" => "AppIcon"
      } },
      "CFBundleIdentifier" => @app_id.to_s,
      "CFBundleInfoDictionaryVersion" => "6.0",
      "CFBundleName" => @app_name.to_s,
      "CFBundlePackageType" => "APPL",
      "CFBundleShortVersionString" => "5.2",
      "CFBundleSignature" => "????",
      "CFBundleSupportedPlatforms" => ["iPhoneOS"],
      "CFBundleVersion" => "5.2",
      "DTCompiler" => "com.apple.compilers.llvm.clang.1_0",
      "DTPlatformBuild" => "18D46",
      "DTPlatformName" => "iphoneos",
      "DTPlatformVersion" => "14.4",
      "DTSDKBuild" => "18D46",
      "DTSDKName" => "iphoneos14.4",
      "DTXcode" => "0124",
      "DTXcodeBuild" => "12D4e",
      "MinimumOSVersion" => "14.4",
      "UIAppFonts" => [],
      "UIBackgroundModes" => [],
      "UIDeviceFamily" => [1, 2],
      "UILaunchImages" => [launch_image.call("Default-568h@2x", "{320, 568}"),
                           launch_image.call("Default-667h@2x", "{375, 667}"),
                           launch_image.call("Default-736h@3x", "{414, 736}")],
      "UILaunchStoryboardName" => "SimpleSplash",
      "UIRequiredDeviceCapabilities" => ["arm64"],
      "UIRequiresFullScreen" => true,
      "UIStatusBarStyle" => "UIStatusBarStyleDefault",
      "UISupportedInterfaceOrientations" => ["UIInterfaceOrientationLandscapeRight"]
    }.each { |key, value| entries[key] = value }
    plist_document entries
  end

  # An XML property list around one top-level dict; text values are
  # escaped, so a name with "&" or "<" keeps the document well-formed.
  def plist_document(dict)
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" \
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n" \
      "<plist version=\"1.0\">\n" + plist_value(dict, "") + "</plist>\n"
  end

  def plist_value(value, indent)
    case value
    when Hash
      return "#{indent}<dict/>\n" if value.empty?
      inner = value.map do |key, entry|
        "#{indent}\t<key>#{xml_escape(key)}</key>\n" + plist_value(entry, "#{indent}\t")
      end
      "#{indent}<dict>\n#{inner.join}#{indent}</dict>\n"
    when Array
      return "#{indent}<array/>\n" if value.empty?
      "#{indent}<array>\n#{value.map { |entry| plist_value(entry, "#{indent}\t") }.join}#{indent}</array>\n"
    when true
      "#{indent}<true/>\n"
    when false
      "#{indent}<false/>\n"
    when Integer
      "#{indent}<integer>#{value}</integer>\n"
    else
      "#{indent}<string>#{xml_escape(value)}</string>\n"
    end
  end

  def xml_escape(text)
    text.to_s.split("&", -1).join("&amp;").split("<", -1).join("&lt;").split(">", -1).join("&gt;")
  end

  # ---- Helpers ----

  def picture(png, w, h)
    { w: w, h: h, path: get_reserved_sprite(png) }
  end

  def write_info_plist(development)
    log_info "Adding Info.plist."
    runtime.write_file_root "tmp/ios/#{@app_name}.app/Info.plist", info_plist(development)
    @info_plist_written = true
    :success
  end

  def check_for_profile(environment, kind)
    @provisioning_profile_path = provisioning_profile_path_for(environment)
    return :success if read_beside_executable(@provisioning_profile_path)
    profiles = File.join(relative_path, "profiles")
    sh ["mkdir", "-p", profiles]
    opener = console ? console.system_command : "xdg-open"
    opened = probe([opener, profiles])
    log_info "#{opener} could not open #{profiles}." unless opened[:exit_status] == 0
    runtime.write_file_root "profiles/README.txt",
                            "Put your #{kind} provisioning profile here, named #{File.basename(@provisioning_profile_path)}.\n"
    raise WizardException.new(
      "* I couldn't find a #{kind} provisioning profile at #{@provisioning_profile_path}.",
      "** 1. Sign in to your developer account on the platform's developer site.",
      "** 2. Register your app's identifier (the bundle id your game will use).",
      "** 3. Register the device you test on with its UUID.",
      "** 4. Create a #{kind} provisioning profile for that identifier, certificate and device.",
      "** 5. Download the profile.",
      "** 6. Save it as #{@provisioning_profile_path} and run this wizard again.",
      picture("identifiers.png", 700, 75), picture("device-link.png", 365, 69),
      picture("profiles.png", 300, 122), picture("profiles-folder.png", 200, 124))
  end

  # A file beside the executable (below the base directory, where the
  # runtime reads it), or nil.
  def read_beside_executable(path)
    rel = relative_path
    name = path.to_s
    name = name[(rel.length + 1)..-1] if name.start_with?("#{rel}/")
    return nil if name.start_with?("/")
    runtime.read_file(name)
  rescue Exception
    nil
  end

  def profile_top_dict
    xml = provisioning_profile_xml(@production_build ? :prod : :dev)
    plist = element_children(xml).find { |node| node[:name] == "plist" } || element_children(xml)[0]
    top = plist && element_children(plist).find { |node| node[:name] == "dict" }
    raise "The provisioning profile holds no top-level dict." unless top
    top
  end

  # The entitlements dict: the value after the "Entitlements" key, else the
  # top-level dict's 14th child.
  def entitlements_dict
    top = profile_top_dict
    dict = value_after_key(top, "Entitlements") || top[:children][13]
    raise "The provisioning profile holds no entitlements." unless dict.is_a?(Hash) && dict[:name] == "dict"
    dict
  end

  def entitlement_value(key)
    text = element_text(value_after_key(entitlements_dict, key))
    raise "The provisioning profile's entitlements hold no #{key}." if text.nil? || text.empty?
    text
  end

  def value_after_key(dict, key)
    children = dict[:children] || []
    index = children.index { |child| element_text(child) == key }
    index ? children[index + 1] : nil
  end

  def element_children(node)
    (node[:children] || []).select { |child| child[:type] == :element }
  end

  def element_text(node)
    return nil unless node.is_a?(Hash) && node[:children]
    first = node[:children][0]
    first.is_a?(Hash) && first[:type] == :content ? first[:data] : nil
  end
end
