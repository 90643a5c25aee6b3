# Old ways of filling args.outputs that now fail with a text saying what to
# write instead (and a search for the lines to change in the console prompt).
# Simulation thread (and again on reload).
module Velk
  module OutputsDeprecated
    (Primitive::KINDS.flat_map { |_, collection, static_collection| [collection, static_collection] } +
     [:primitives, :reserved, :static_primitives, :static_reserved]).each do |name|
      define_method("#{name}=") { |_value| __raise_deprecated_primitive_assignment__(name) }
    end

    def static_background_color=(_value)
      __raise_property_renamed__(:static_background_color=, :background_color=)
    end

    def static_background_color
      __raise_property_renamed__(:static_background_color, :background_color)
    end

    def __raise_deprecated_primitive_assignment__(prop)
      Velk::Primitive.set_grep_command([".#{prop} =", "remove assignment and use << or .clear instead."])
      raise "* ERROR:\nThe #{prop} property on outputs no longer supports\n" \
            "reassignment. Please use the << operator instead. Or if you need to\n" \
            "clear it use the .clear method instead.\n\n"
    end

    def __raise_property_renamed__(old_name, new_name)
      Velk::Primitive.set_grep_command([".#{old_name.to_s.gsub("=", " =")}", "property name changed to #{new_name}."])
      raise "* ERROR:\nThe property outputs.#{old_name} has been renamed.\nUse outputs.#{new_name} instead.\n\n"
    end
  end

  module FlatArrayDeprecated
    def +(_other)
      Velk::Primitive.set_grep_command([".#{reference_name} +=", "change the += operator to <<."],
                                       [".#{reference_name} =", "remove assignment and use <<."],
                                       [".#{reference_name} +", "change + operator to <<."])
      raise "* ERROR:\nThe + has been deprecated on the output collection\nnamed args.outputs.#{reference_name}.\n\n"
    end
  end
end
