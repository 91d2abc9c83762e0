# Values, conversions and the built-in string functions.
