# Lumenforge's build of the interpreter: libmruby.a and the mrbc that
# compiles the framework image, with the gems the framework and its games use
# (those Debian 12's libmruby had, less sockets: the host does the network).
# interpreter/mruby.cmake runs rake with this file and sets, in the
# environment: CC, CFLAGS, LDFLAGS (the project's compiler and flags, also
# the sanitizer ones), MRUBY_BUILD_DIR and LUMEN_MRUBY_DEFINES (comma-separated), the
# interpreter's configuration defines the host code compiles with too, and
# LUMEN_MRBC_EXTERNAL when another build's mrbc is to be used.
# No build_config.rb.lock beside this file: the source tree stays clean.
MRuby::Lockfile.disable

require_relative 'unicode_tables'

MRuby::Build.new do |conf|
  conf.toolchain :gcc
  # The project's configuration defines (interpreter/mruby.cmake). The
  # bigint gem adds its own define when rake sets it up; the compiler's own
  # build (made from this one, without gems) must not have it, or its core
  # would call into a gem it does not hold.
  conf.defines.concat(ENV.fetch('LUMEN_MRUBY_DEFINES').split(',') - ['MRB_USE_BIGINT'])

  # Unicode's character data for the String methods (case mapping and
  # folding, letters and digits: src/unicode.c of our patch
  # unicode-case-mapping.patch includes it), written from Debian's
  # unicode-data package before anything is compiled, in a folder of its
  # own on the include path (the compiler's own build copies the path).
  unicode_dir = "#{conf.build_dir}/unicode"
  FileUtils.mkdir_p(unicode_dir)
  UnicodeTables.write("#{unicode_dir}/unicode_tables.h")
  conf.cc.include_paths << unicode_dir

  conf.gem core: 'mruby-compiler'
  # A second build of the same source (the sanitizer build) takes the first
  # build's compiler for its own Ruby parts: the same bytecode, and no second
  # compiler to build.
  if (mrbc = ENV['LUMEN_MRBC_EXTERNAL']) && !mrbc.empty?
    conf.mrbcfile = mrbc
  else
    conf.gem core: 'mruby-bin-mrbc'
  end

  # Core extensions.
  %w[array-ext class-ext compar-ext enum-ext enum-lazy enumerator eval fiber hash-ext
     kernel-ext metaprog method numeric-ext object-ext objectspace proc-ext range-ext
     string-ext symbol-ext toplevel-ext].each { |name| conf.gem core: "mruby-#{name}" }
  # Library classes.
  # bigint: Integers past 64 bits, as in Ruby (2**64, 7**23, big literals).
  %w[io math pack print random sprintf struct time rational complex bigint].each do |name|
    conf.gem core: "mruby-#{name}"
  end
  # Ruby's own that mruby keeps in gems: Kernel#catch and #throw,
  # Enumerable#chain and Enumerator#+ (Enumerator::Chain), Set (Ruby's
  # standard library, loaded by default since Ruby 3.2) and Proc#binding
  # (without it a Proc answered Kernel#binding: the caller's variables, not
  # the block's). Kernel#binding comes with eval. Their cost is in
  # bench/RESULTS.md.
  %w[catch enum-chain set proc-binding].each { |name| conf.gem core: "mruby-#{name}" }

  # The gems add their defines to the build as rake sets them up; the host
  # must compile with the same ones, so the project states them once and
  # the build stops here when they differ.
  task all: :lumen_defines
  task :lumen_defines do
    wanted = ENV.fetch('LUMEN_MRUBY_DEFINES').split(',').sort
    unless conf.defines.uniq.sort == wanted
      raise "interpreter defines #{conf.defines.uniq.sort} differ from the project's #{wanted}"
    end
  end
end
