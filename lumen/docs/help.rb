# Help texts that the framework's error messages and warnings embed: the
# keys each primitive kind needs, and how to make a game class saveable.
# Simulation thread.
module Velk
  class Help
    class << self
      def primitive_contract(primitive_name)
        case primitive_name
        when :label then label_contract
        when :solid, :border then solid_border_contract
        when :sprite then sprite_contract
        else
          "No contract found for primitive #{primitive_name}. The supported primitives are :label, :solid, " \
          ":border, :sprite."
        end
      end

      def label_contract
        ["* :label (if :primitive_marker returns :label)", "** :x, :y, :text", "** :size_enum", "default: 0",
         "negative value means smaller text", "positive value means larger text", "** :alignment_enum default: 0",
         "default: 0", "0: left aligned, 1: center aligned, 2: right aligned", "** :r, :g, :b, :a",
         "default: 0's for rgb and 255 for a", "** :font", "default nil", "path to ttf file"].map { |l| "#{l}\n" }.join
      end

      def solid_border_contract
        "* :solid, :border (if :primitive_marker returns :solid or :border)\n** :x, :y, :w, :h, :r, :g, :b, :a\n"
      end

      def sprite_contract
        ["* :sprite (if :primitive_marker returns :sprite)", "** :x, :y, :w, :h",
         "** :angle, :angle_anchor_x, :angle_anchor_y", "default for angle: 0 (0 to 360 degrees)",
         "default for angle_anchor_(x|y): 0 (decimal value between 0 and 1.0, 0.5 means center)",
         "** :r, :g, :b, :a", "** :tile_x, :tile_y", "default: 0 (offset of the crop)", "** :tile_w, :tile_h",
         "default: -1 (size of the crop, -1 means the full size)", "** :flip_horizontally, :flip_vertically",
         "default: falsey value"].map { |l| "#{l}\n" }.join
      end

      def code_for_class_attributes_as_hash(klass)
        names = klass.attributes
        return "{ }" if names.nil? || names.empty?
        "{ #{names.map { |name| "#{name}: #{name}" }.join(", ")} }".gsub("  ", " ")
      end

      def serialization_implementation_help(klass)
        name = klass.name || klass.to_s
        "* WARNING: #{name} does not support serialization. Returning nil.\n" \
        "Please override the :serialize method and return a hash so that\n" \
        "#{name} can be persisted to disk in the event of an exception.\n" \
        "Here is an example of what you need to do:\n" \
        "#+begin_src ruby\n" \
        "  class #{name}\n" \
        "    # ...\n" \
        "\n" \
        "    def serialize\n" \
        "      #{code_for_class_attributes_as_hash(klass)}\n" \
        "    end\n" \
        "\n" \
        "    def inspect\n" \
        "      serialize.to_s\n" \
        "    end\n" \
        "\n" \
        "    def to_s\n" \
        "      serialize.to_s\n" \
        "    end\n" \
        "\n" \
        "    # ...\n" \
        "  end\n" \
        "#+end_src\n"
      end

      def serialization_too_large
        "* WARNING:\n" \
        "The serialization result of velk.serialize_state was larger than 20,000 characters. It's\n" \
        "unlikely a string this large will deserialize correctly. You'll need to manually partition the object.\n" \
        "** Saving the state in parts\n" \
        "Write each large part of the state to a file of its own:\n" \
        "#+begin_src ruby\n" \
        "  args.state.player ||= { x: 0, y: 0 }\n" \
        "  args.state.enemies ||= []\n" \
        "  $velk.serialize_state \"state_player.txt\", args.state.player\n" \
        "  $velk.serialize_state \"state_enemies.txt\", args.state.enemies\n" \
        "#+end_src\n" \
        "** Reading the parts back\n" \
        "#+begin_src ruby\n" \
        "  player = $velk.deserialize_state \"state_player.txt\"\n" \
        "  enemies = $velk.deserialize_state \"state_enemies.txt\"\n" \
        "  args.state.player = player if player\n" \
        "  args.state.enemies = enemies if enemies\n" \
        "#+end_src\n"
      end
    end
  end
end
