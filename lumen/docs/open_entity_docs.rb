# Documentation of args.state's open entities. Simulation thread.
module OpenEntityDocs
  def docs_class
    <<~'DOC'
      * DOCS: ~Velk::OpenEntity~
      ~args.state~ is an open entity: any property can be assigned and read
      back on later ticks. A property never assigned reads as nil, so
      ~||=~ sets the starting value once.
      #+begin_src
        args.state.score ||= 0
        args.state.score += 1
        args.state.player.x ||= 100
        args.state.player.y ||= 200
      #+end_src
      ~args.state.new_entity~ makes an entity of your own with an id and the
      tick it was created at:
      #+begin_src
        enemy = args.state.new_entity(:enemy, x: 10, y: 20)
        enemy.x += 1
      #+end_src
    DOC
  end

  def docs_as_hash
    <<~'DOC'
      * DOCS: ~Velk::OpenEntity#as_hash~
      The entity's properties as a Hash (the Hash itself, not a copy).
      #+begin_src
        args.state.level ||= 1
        args.state.as_hash[:level] # => 1
      #+end_src
    DOC
  end
end

module Velk
  class OpenEntity
    extend Docs
    extend OpenEntityDocs
  end
end
