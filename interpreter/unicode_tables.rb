# Writes the Unicode tables the interpreter's String methods look characters
# up in (src/unicode.c of our patch unicode-case-mapping.patch includes the
# result), from the character database of Debian's unicode-data package:
#
# - simple case mapping (UnicodeData.txt fields 12 to 14): upper, lower and
#   title case, for upcase, downcase, swapcase and capitalize;
# - simple case folding (CaseFolding.txt, statuses C and S), for casecmp?;
# - letters (the Alphabetic property, DerivedCoreProperties.txt) and decimal
#   digits (general category Nd), for succ.
#
# interpreter/build_config.rb runs it when the interpreter is built:
#
#   ruby interpreter/unicode_tables.rb [unicode data folder] output.h
#
# Mappings are written as runs: code points first..last, every stride-th
# one of them (stride 1 or 2), each mapped to itself plus delta.
module UnicodeTables
  DEFAULT_DATA_DIR = '/usr/share/unicode'.freeze

  module_function

  # The text of the header for the data in data_dir.
  def header(data_dir = DEFAULT_DATA_DIR)
    records = unicode_data(File.join(data_dir, 'UnicodeData.txt'))
    upper = {}
    lower = {}
    title = {}
    digits = []
    records.each do |first, last, fields|
      digits << [first, last] if fields[2] == 'Nd'
      next unless first == last
      upper[first] = fields[12].hex unless fields[12].empty?
      lower[first] = fields[13].hex unless fields[13].empty?
      # An empty title case field means the same as the upper case one.
      mapped = fields[14].empty? ? upper[first] : fields[14].hex
      title[first] = mapped if mapped
    end
    fold = case_folding(File.join(data_dir, 'CaseFolding.txt'))
    letters = property_ranges(File.join(data_dir, 'DerivedCoreProperties.txt'), 'Alphabetic')
    version = File.readlines(File.join(data_dir, 'DerivedCoreProperties.txt')).first.to_s.sub(/\A#\s*/, '').strip
    [
      "/* Written by interpreter/unicode_tables.rb from Unicode's character database",
      " * (#{version}); not to be edited. */",
      '',
      case_table('unicode_upper', upper),
      case_table('unicode_lower', lower),
      case_table('unicode_title', title),
      case_table('unicode_fold', fold),
      range_table('unicode_letters', letters),
      range_table('unicode_digits', digits),
    ].join("\n")
  end

  # [first, last, fields] per line; a "<..., First>" line and its "<...,
  # Last>" line give one record over the whole range.
  def unicode_data(path)
    records = []
    first = nil
    File.foreach(path) do |line|
      fields = line.chomp.split(';', -1)
      next if fields.size < 15
      code = fields[0].hex
      if fields[1].end_with?(', First>')
        first = code
      elsif fields[1].end_with?(', Last>')
        records << [first, code, fields]
        first = nil
      else
        records << [code, code, fields]
      end
    end
    raise "#{path}: no character records" if records.empty?
    records
  end

  # code point => its simple case folding.
  def case_folding(path)
    fold = {}
    File.foreach(path) do |line|
      data = line.sub(/#.*/, '').strip
      next if data.empty?
      code, status, mapping = data.split(';').map(&:strip)
      fold[code.hex] = mapping.hex if %w[C S].include?(status)
    end
    raise "#{path}: no case foldings" if fold.empty?
    fold
  end

  # The code point ranges listed with the property in a derived property file.
  def property_ranges(path, property)
    ranges = []
    File.foreach(path) do |line|
      data = line.sub(/#.*/, '').strip
      next if data.empty?
      codes, name = data.split(';').map(&:strip)
      next unless name == property
      first, last = codes.split('..').map(&:hex)
      ranges << [first, last || first]
    end
    raise "#{path}: no #{property} characters" if ranges.empty?
    ranges
  end

  # Runs of [first, last, stride, delta] covering every mapping, in order: a
  # run goes on while the next code point is stride further and maps by the
  # same delta (a run of one takes the stride of its second code point).
  def case_runs(mapping)
    runs = []
    mapping.keys.sort.each do |code|
      delta = mapping[code] - code
      next if delta.zero?
      run = runs.last
      gap = run && code - run[1]
      if run && run[3] == delta && (run[0] == run[1] ? [1, 2].include?(gap) : gap == run[2])
        run[2] = gap
        run[1] = code
      else
        runs << [code, code, 1, delta]
      end
    end
    runs
  end

  def case_table(name, mapping)
    rows = case_runs(mapping).map { |first, last, stride, delta| format('  {0x%X, 0x%X, %d, %d},', first, last, stride, delta) }
    "static const struct unicode_case_run #{name}[] = {\n#{rows.join("\n")}\n};\n"
  end

  # Merges touching ranges and writes them as [first, last] pairs.
  def range_table(name, ranges)
    merged = []
    ranges.sort.each do |first, last|
      if merged.last && first <= merged.last[1] + 1
        merged.last[1] = [merged.last[1], last].max
      else
        merged << [first, last]
      end
    end
    rows = merged.map { |first, last| format('  {0x%X, 0x%X},', first, last) }
    "static const struct unicode_range #{name}[] = {\n#{rows.join("\n")}\n};\n"
  end

  # Writes the header to path unless it already holds that text (so the
  # interpreter's sources are not compiled again for nothing).
  def write(path, data_dir = DEFAULT_DATA_DIR)
    unless File.exist?(File.join(data_dir, 'UnicodeData.txt'))
      raise "no #{File.join(data_dir, 'UnicodeData.txt')}: install Debian's unicode-data package (scripts/setup-debian.sh)"
    end
    text = header(data_dir)
    return if File.exist?(path) && File.read(path) == text
    File.write(path, text)
  end
end

if $PROGRAM_NAME == __FILE__
  args = ARGV.dup
  abort "usage: #{$PROGRAM_NAME} [unicode data folder] output.h" unless [1, 2].include?(args.size)
  out = args.pop
  UnicodeTables.write(out, args.first || UnicodeTables::DEFAULT_DATA_DIR)
end
