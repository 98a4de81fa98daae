/*
 * Enters and leaves a COM apartment on the calling thread; each successful entry needs one
 * matching exit on that thread.
 */
#include "platform/com.hpp"

#include <windows.h>
#include <objbase.h>

void com_initialize_thread()
{
    (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void com_uninitialize_thread()
{
    CoUninitialize();
}
