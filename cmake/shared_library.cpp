// The shared libraries are made from the whole static archives; a shared library needs one source
// of its own, and this is it.
