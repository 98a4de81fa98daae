#pragma once
// COM for the calling thread (Windows' shell objects need it); nothing to do on other systems.

// Apartment-threaded; the result is not needed, a failure only means a later shell call fails on its own.
void com_initialize_thread();
void com_uninitialize_thread();
