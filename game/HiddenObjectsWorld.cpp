// The hidden-object world.
