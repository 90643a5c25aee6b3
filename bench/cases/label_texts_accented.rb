# BENCH_N labels a tick whose texts the game builds, measures and cuts, as a
# score table or a dialogue box does: interpolation, format with a width,
# size, a slice, index and upcase, with names beyond ASCII (label_texts has
# ASCII ones).
NAMES = %w[Zoë Bruño Chloé Dàvid Émma Fëlix Gràce Hügo]

def tick args
  n = BENCH_N
  labels = args.outputs.labels
  i = 0
  while i < n
    name = NAMES[i % 8]
    text = "#{name} #{format('%-8s', name)} #{i * 7}"
    shown = text.size > 14 ? text[0, 14] : text
    shown = shown.upcase if text.index(name[1]) == 1
    labels << { x: (i * 7) % 1200, y: (i * 13) % 700, text: shown }
    i += 1
  end
  args.runtime.request_quit if Kernel.tick_count == BENCH_TICKS
end
