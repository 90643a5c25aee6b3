# Velk::Runtime::Draw, included by Velk::Runtime: the runtime's drawing role.
# Also extends FFI::Draw (it never shows in printed state). Answers the host's
# per-pass questions, walks a pass's collections in their fixed layer order
# turning each primitive into one FFI::Draw call, uploads pixel arrays, takes
# screenshots, and wraps the cursor, fullscreen, URL, sprite-unload and
# text-measuring calls. Simulation thread.
module FFI
  # The draw object carries no data; it never shows in printed or exported
  # state.
  class Draw
    def serialize
      ""
    end

    def inspect
      ""
    end

    def to_s
      ""
    end
  end
end

module Velk
  class Runtime
    module Draw
      # What a missing text or path is drawn with; one String for all.
      NO_TEXT = "".freeze

      # ---- Host calls, once per tick ----

      def pixel_arrays
        arrays = @args.pixel_arrays
        return nil if arrays.is_a?(Hash) && arrays.empty?
        arrays.each do |name, pixel_array|
          pixels = pixel_array.pixels
          next unless pixels.length == pixel_array.width * pixel_array.height
          @ffi_draw.upload_pixel_array(name.to_s, pixel_array.width.to_i, pixel_array.height.to_i, pixels)
        end
        nil
      rescue Exception => e
        __draw_failed__ e
        nil
      end

      # The host reads the answer's length as an Array's, so a failure still
      # answers one.
      def passes
        @args.passes
      rescue Exception => e
        begin
          __export_exception__ e
        rescue Exception => x
          puts "* EXCEPTION while reporting a failing pass list: #{x.inspect}"
        end
        pause!
        []
      end

      def take_screenshot
        !@args.outputs.screenshots.empty?
      end

      def target(pass)
        pass ? pass.target : nil
      end

      def render_transient(pass)
        pass ? pass.transient : false
      end

      def render_width(pass)
        pass ? pass.width : 0
      end

      def render_height(pass)
        pass ? pass.height : 0
      end

      # The draw walk. Later layers cover earlier ones; the overlays of the
      # framework (reserved) come last.
      # The host's native walk draws the pass the same way, reading plain
      # Hashes, marked Arrays and attr_sprite objects itself and calling the
      # methods below for every other primitive; it answers false, having
      # drawn nothing, when it cannot stand in for this walk.
      def primitives(pass)
        return $top_level.tick_render(@args, pass) if $top_level.respond_to?(:primitives_override)
        return nil unless pass
        return nil if __draw_pass_natively__(pass)
        Velk::Primitive::DRAW_LAYERS.each do |collection, static_collection, method_name, debug|
          next if debug && @production
          __draw_collection__(pass.send(collection), method_name)
          __draw_collection__(pass.send(static_collection), method_name)
        end
        nil
      rescue Exception => e
        # Exception, not StandardError: a primitive that contains itself ends
        # in SystemStackError, and the walk must survive that too.
        __draw_failed__ e
        nil
      end

      unless method_defined?(:__draw_pass_natively__)
        def __draw_pass_natively__(pass)
          false
        end
      end

      # One layer as the walk above draws it, for the native walk.
      def __draw_collection__(collection, method_name)
        collection.each { |p| send(method_name, p) }
      end

      def draw_screenshots
        @args.outputs.screenshots.each { |s| draw_screenshot(s) }
        nil
      end

      # ---- One primitive, one FFI::Draw call ----

      def draw_solid(s)
        return nil unless s
        if s.respond_to?(:draw_override)
          s.draw_override(@ffi_draw)
        else
          @ffi_draw.draw_solid(s.x, s.y, s.w, s.h, s.r, s.g, s.b, s.a)
        end
        nil
      rescue Exception => e
        raise_conversion_for_rendering_failed(s, e, :solid)
      end

      def draw_border(s)
        return nil unless s
        if s.respond_to?(:draw_override)
          s.draw_override(@ffi_draw)
        else
          @ffi_draw.draw_border(s.x, s.y, s.w, s.h, s.r, s.g, s.b, s.a)
        end
        nil
      rescue Exception => e
        raise_conversion_for_rendering_failed(s, e, :border)
      end

      def draw_line(l)
        return nil unless l
        if l.respond_to?(:draw_override)
          l.draw_override(@ffi_draw)
        else
          @ffi_draw.draw_line(l.x, l.y, l.x2, l.y2, l.r, l.g, l.b, l.a)
        end
        nil
      rescue Exception => e
        raise_conversion_for_rendering_failed(l, e, :line)
      end

      def draw_label(l)
        return nil unless l
        if l.respond_to?(:draw_override)
          l.draw_override(@ffi_draw)
        else
          text = l.text
          font = l.font
          @ffi_draw.draw_label(l.x, l.y, text ? text.to_s : NO_TEXT, l.size_enum, l.alignment_enum,
                               l.r, l.g, l.b, l.a, font ? font.to_s : nil)
        end
        nil
      rescue Exception => e
        raise_conversion_for_rendering_failed(l, e, :label)
      end

      def draw_sprite(s)
        return nil unless s
        if s.respond_to?(:draw_override)
          s.draw_override(@ffi_draw)
        else
          path = s.path
          # In Sprite::FIELDS order, draw_sprite_3's own.
          @ffi_draw.draw_sprite_3(s.x, s.y, s.w, s.h, path ? path.to_s : NO_TEXT, s.angle, s.a, s.r, s.g, s.b,
                                  s.tile_x, s.tile_y, s.tile_w, s.tile_h,
                                  s.flip_horizontally ? true : false, s.flip_vertically ? true : false,
                                  s.angle_anchor_x, s.angle_anchor_y,
                                  s.source_x, s.source_y, s.source_w, s.source_h)
        end
        nil
      rescue Exception => e
        raise_conversion_for_rendering_failed(s, e, :sprite)
      end

      # The host reads the path, the rectangle, the angle (as the colour
      # tolerance) and the colour key; the rest keeps the sprite call's shape.
      def draw_screenshot(s)
        return nil unless s
        if s.respond_to?(:draw_override)
          s.draw_override(@ffi_draw)
        else
          path = s.path
          @ffi_draw.draw_screenshot(path ? path.to_s : NO_TEXT, s.x, s.y, s.w, s.h, s.angle, s.a, s.r, s.g, s.b,
                                    s.tile_x, s.tile_y, s.tile_w, s.tile_h,
                                    s.flip_horizontally ? true : false, s.flip_vertically ? true : false,
                                    s.angle_anchor_x, s.angle_anchor_y,
                                    s.source_x, s.source_y, s.source_w, s.source_h)
        end
        nil
      rescue Exception => e
        raise_conversion_for_rendering_failed(s, e, :screenshot)
      end

      # The mixed collections go by each primitive's own marker.
      def draw_primitive(p)
        return nil unless p
        Velk::Primitive::KINDS.each do |marker, _, _, _, method_name|
          return send(method_name, p) if p.primitive_marker == marker
        end
        raise "* ERROR:\n#{p}\n\n" \
              "I don't know how to use the above #{p.class.to_s} with SDL's FFI. Please\n" \
              "add a method on the object called ~primitive_marker~ that\n" \
              "returns #{KIND_MARKERS_TEXT}. If the object\n" \
              "is a Hash, please add { primitive_marker: :PRIMITIVE_SYMBOL } to the Hash.\n\n"
      end

      # ":solid, :sprite, ..., or :border"
      KIND_MARKERS_TEXT = (Velk::Primitive::KINDS[0...-1].map { |kind| "#{kind[0].inspect}, " }.join +
                           "or #{Velk::Primitive::KINDS[-1][0].inspect}").freeze

      def raise_conversion_for_rendering_failed(p, e, name = nil)
        Velk::Primitive.reraise e, "* ERROR:\nFailed to convert #{p} for rendering (#{name}).\n\n" \
                                   "A primitive must respond to :primitive_marker, and then subsequently\n" \
                                   "respond to ALL the methods required for that specific marker:\n\n" \
                                   "#{Velk::Primitive.contract_text(name)}#{e.message}\n"
      end

      # A failing walk pauses the game and exports the exception. Static
      # collections fail the same way on every engine step while paused, so
      # the same failure is exported once, not on every step.
      def __draw_failed__(e)
        text = "#{e.class}: #{e.message}"
        repeated = @paused && @__draw_failure_text__ == text
        pause!
        return nil if repeated
        @__draw_failure_text__ = text
        __export_exception__ e
        nil
      rescue Exception => x
        puts "* EXCEPTION while reporting a failing draw: #{x.inspect}"
        nil
      end

      # ---- Passes of the tick ----

      def clear_draw_passes
        return nil unless @args
        clear_draw_primitives(@args.outputs)
        passes = @args.passes
        i = 0
        while i < passes.length
          clear_draw_primitives(passes[i])
          i += 1
        end
        passes.clear
        @args.clear_render_targets
        @args.clear_pixel_arrays
        nil
      end

      # Slow motion keeps what the skipped game ticks would have redrawn;
      # the framework's overlays are redrawn on every step.
      def clear_draw_primitives(pass)
        pass.target = nil
        pass.width = nil
        pass.height = nil
        pass.clear_non_static unless @slowmo_factor_debounce
        pass.clear_non_static_reserved
        nil
      end

      # ---- Wrappers over FFI::Draw and FFI::Misc ----

      def show_cursor
        return nil if @cursor_shown
        @cursor_shown = true
        @ffi_draw.toggle_cursor(true)
      end

      def hide_cursor
        return nil unless @cursor_shown
        @cursor_shown = false
        @ffi_draw.toggle_cursor(false)
      end

      def cursor_shown?
        @cursor_shown
      end

      def set_window_fullscreen(enable = true)
        return nil if @fullscreen_requested && @last_fullscreen_request == enable
        @fullscreen_requested = true
        @last_fullscreen_request = enable
        @ffi_draw.toggle_fullscreen(enable)
      end

      def openurl(url)
        @ffi_draw.openurl(url)
      end

      def reset_sprite(path)
        @ffi_draw.unload_sprite(path)
      end

      def text_font
        nil
      end

      # Measured once at a large size and scaled, so small sizes keep the
      # proportions of the large glyphs, by the host's rule for the pixel
      # height of a size (text_pixel_height, render/fonts.h).
      def calcstringbox(str, size_enum = 0, font = "font.ttf")
        target_points = text_pixel_height(size_enum)
        w, h = @ffi_misc.calcstringbox(str, 40, font)
        [((w * target_points).fdiv(text_pixel_height(40)) + str.length * 0.2).ceil,
         (h * target_points).fdiv(text_pixel_height(40)).ceil]
      end

      private def text_pixel_height(size_enum)
        FFI::Misc::TEXT_PIXEL_HEIGHT_AT_STEP_0 + FFI::Misc::TEXT_PIXELS_PER_STEP * size_enum
      end
    end
  end
end
