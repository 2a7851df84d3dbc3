/* A library that has only some of the Scope procedures: the bindings must find ScopeOpen
 * missing and call nothing. */
#include <stdint.h>

__attribute__((visibility("default"))) int32_t ScopeStatus(void) { return 0xFE00; }
