// cft-clipboard-text: prints the X11 clipboard's text (the CLIPBOARD selection as UTF8_STRING), as a paste would get
// it. Exit code 0 when there was text, 1 when the clipboard is empty or its owner did not answer within 5 s.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <thread>

int main()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cft-clipboard-text: no display\n");
        return 1;
    }
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom property = XInternAtom(display, "CFT_CLIPBOARD_TEXT", False);
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(display, clipboard, utf8, property, window, CurrentTime);
    XFlush(display);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int code = 1;
    while (std::chrono::steady_clock::now() < deadline) {
        if (XPending(display) == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != SelectionNotify) continue;
        if (event.xselection.property == None) break; // no text there
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, window, property, 0, 1 << 24, True, AnyPropertyType, &type, &format, &count,
                               &left, &data) == Success &&
            data != nullptr) {
            std::fwrite(data, 1, count, stdout);
            code = 0;
        }
        if (data != nullptr) XFree(data);
        break;
    }
    XCloseDisplay(display);
    return code;
}
