# A first game: a label, a box that bounces off the edges, and a sprite drawn
# from a render target. Close the window (or press Ctrl-C) to quit.
def tick args
  args.state.box ||= { x: 100, y: 100, dx: 4, dy: 3, size: 80 }
  box = args.state.box

  box[:x] += box[:dx]
  box[:y] += box[:dy]
  box[:dx] = -box[:dx] if box[:x] < 0 || box[:x] + box[:size] > args.grid.w
  box[:dy] = -box[:dy] if box[:y] < 0 || box[:y] + box[:size] > args.grid.h

  # A small picture drawn once into a render target, then used as a sprite.
  if Kernel.tick_count == 0
    target = args.render_target(:badge)
    target.w = 64
    target.h = 64
    target.solids << { x: 0, y: 0, w: 64, h: 64, r: 240, g: 180, b: 40 }
    target.solids << { x: 16, y: 16, w: 32, h: 32, r: 40, g: 40, b: 120 }
  end

  args.outputs.background_color = [20, 24, 40]
  args.outputs.solids << { x: box[:x], y: box[:y], w: box[:size], h: box[:size], r: 80, g: 200, b: 120 }
  args.outputs.sprites << { x: args.grid.w - 96, y: 32, w: 64, h: 64, path: :badge,
                            angle: Kernel.tick_count % 360 }
  args.outputs.labels << { x: 40, y: args.grid.h - 40, text: "Hello from Lumenforge", size_enum: 4,
                           r: 255, g: 255, b: 255 }
  args.outputs.labels << { x: 40, y: args.grid.h - 80, text: "tick #{Kernel.tick_count}",
                           r: 200, g: 200, b: 200 }
end
