# Numeric methods that were removed; each explains what to write instead.
# Runs on the simulation thread (and again on reload).
module NumericDeprecated
  def perc_to_zero(start, duration)
    raise "* ERROR:\nNumeric#perc_to_zero has been deprecated.\nYou'll want to convert your code:\n\nFrom:\n\nstate.tick_count.perc_to_zero(start_time, duration)\n\nTo:\n\nstart_time.ease(duration, :flip)\n\nFor more usages, see the easing entries\nof the built-in documentation.\n\n"
  end

  def perc_to_one(start, duration)
    raise "* ERROR:\nNumeric#perc_to_one has been deprecated.\nYou'll want to convert your code:\n\nFrom:\n\nstate.tick_count.perc_to_one(start_time, duration)\n\nTo:\n\nstart_time.ease(duration)\n\nFor more usages, see the easing entries\nof the built-in documentation.\n\n"
  end

  def pos?
    raise "* ERROR:\nNumeric#pos? has been deprecated.\nYou'll want to convert your code:\n\nFrom:\n\n1.pos?\n\nTo:\n\n1.positive?\n\n"
  end

  def neg?
    raise "* ERROR:\nNumeric#neg? has been deprecated.\nYou'll want to convert your code:\n\nFrom:\n\n1.neg?\n\nTo:\n\n1.negative?\n\n"
  end
end
