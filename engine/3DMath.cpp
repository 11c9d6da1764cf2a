// The maths library.
