#include "host/leak_suppressions.inc"
