/*
 * Empty bodies, so callers need no system checks around these calls.
 */
#include "platform/com.hpp"

void com_initialize_thread() {}

void com_uninitialize_thread() {}
