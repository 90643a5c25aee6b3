# Names Args once had, kept only to tell the game what replaced them.
# Simulation thread.
module Velk
  module ArgsDeprecated
    def lumen
      raise "* ERROR:\nArgs#lumen has been deprecated use Args#velk instead " \
            "(just rename args.lumen to args.velk and you should be good to go).\n\n"
    end

    def game
      raise "* ERROR:\nArgs#game has been deprecated use Args#state instead " \
            "(just rename args.game to args.state and you should be good to go).\n\n"
    end
  end
end
