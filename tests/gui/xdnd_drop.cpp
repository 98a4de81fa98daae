// cft-xdnd-drop <window id> [--hover-file F] [--leave] <path>...: drags paths onto an X11 window as a file manager does
// (the XDND protocol, version 5, offering text/uri-list), so that the program under test gets the same drop events as
// from a user. It enters and moves over the window's centre; once the window has answered, it creates F (with
// --hover-file) and hovers until F is removed, so that a test looks at the hover for as long as it needs; then it
// drops (or leaves, with --leave) and serves the selection until the window reports it finished. Exit code 0 when the
// drop was finished.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// As long as the window or the test may take on a loaded machine; only a failing run waits that long.
constexpr int answer_limit_ms = 60000;

struct Atoms {
    Atom aware, enter, position, status, drop, leave, finished, selection, action_copy, uri_list;
};

Atoms intern(Display* display)
{
    const auto atom = [&](const char* name) { return XInternAtom(display, name, False); };
    return {atom("XdndAware"),    atom("XdndEnter"),     atom("XdndPosition"),    atom("XdndStatus"),
            atom("XdndDrop"),     atom("XdndLeave"),     atom("XdndFinished"),    atom("XdndSelection"),
            atom("XdndActionCopy"), atom("text/uri-list")};
}

void send_message(Display* display, Window target, Atom type, const long (&data)[5])
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    for (int i = 0; i < 5; ++i) event.xclient.data.l[i] = data[i];
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

// file:// URIs with every byte outside the unreserved set and "/" percent-encoded.
std::string uri_list(const std::vector<std::string>& paths)
{
    std::string list;
    for (const std::string& path : paths) {
        list += "file://";
        for (const unsigned char c : path) {
            if (std::isalnum(c) || std::strchr("/-._~", c) != nullptr) {
                list += static_cast<char>(c);
            } else {
                char escaped[4];
                std::snprintf(escaped, sizeof escaped, "%%%02X", c);
                list += escaped;
            }
        }
        list += "\r\n";
    }
    return list;
}

// Handles what comes to the source window for up to timeout_ms: selection requests are answered with the list; returns
// true once a client message of the wanted type arrived.
bool serve_until(Display* display, const Atoms& atoms, const std::string& list, Atom wanted,
                 int timeout_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == wanted) return true;
            if (event.type != SelectionRequest) continue;
            const XSelectionRequestEvent& request = event.xselectionrequest;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            reply.xselection.property = None;
            if (request.target == atoms.uri_list && request.property != None) {
                XChangeProperty(display, request.requestor, request.property, atoms.uri_list, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(list.data()), static_cast<int>(list.size()));
                reply.xselection.property = request.property;
            }
            XSendEvent(display, request.requestor, False, NoEventMask, &reply);
            XFlush(display);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path hover_file;
    bool leave = false;
    Window target = 0;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--hover-file" && i + 1 < argc) {
            hover_file = argv[++i];
        } else if (arg == "--leave") {
            leave = true;
        } else if (target == 0) {
            target = std::strtoul(argv[i], nullptr, 0);
        } else {
            paths.push_back(arg);
        }
    }
    if (target == 0 || (paths.empty() && !leave)) {
        std::fprintf(stderr, "usage: cft-xdnd-drop <window id> [--hover-file F] [--leave] <path>...\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cft-xdnd-drop: no display\n");
        return 1;
    }
    const Atoms atoms = intern(display);
    const Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, atoms.selection, source, CurrentTime);
    const std::string list = uri_list(paths);

    XWindowAttributes attributes{};
    XGetWindowAttributes(display, target, &attributes);
    int root_x = 0;
    int root_y = 0;
    Window child = 0;
    XTranslateCoordinates(display, target, DefaultRootWindow(display), attributes.width / 2, attributes.height / 2,
                          &root_x, &root_y, &child);

    const long src = static_cast<long>(source);
    send_message(display, target, atoms.enter, {src, 5L << 24, static_cast<long>(atoms.uri_list), 0, 0});
    send_message(display, target, atoms.position,
                 {src, 0, (static_cast<long>(root_x) << 16) | root_y, CurrentTime, static_cast<long>(atoms.action_copy)});
    if (!serve_until(display, atoms, list, atoms.status, answer_limit_ms)) {
        std::fprintf(stderr, "cft-xdnd-drop: the window did not answer the position\n");
        return 1;
    }
    if (!hover_file.empty()) {
        std::ofstream(hover_file.string()).put('\n'); // the window has answered: the hover is on
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(answer_limit_ms);
        while (std::filesystem::exists(hover_file) && std::chrono::steady_clock::now() < until)
            serve_until(display, atoms, list, None, 20);
        if (std::filesystem::exists(hover_file)) {
            std::fprintf(stderr, "cft-xdnd-drop: nothing ended the hover (%s is still there)\n", hover_file.c_str());
            return 1;
        }
    }
    if (leave) {
        send_message(display, target, atoms.leave, {src, 0, 0, 0, 0});
        XCloseDisplay(display);
        return 0;
    }
    send_message(display, target, atoms.drop, {src, 0, CurrentTime, 0, 0});
    const bool finished = serve_until(display, atoms, list, atoms.finished, answer_limit_ms);
    XCloseDisplay(display);
    if (!finished) std::fprintf(stderr, "cft-xdnd-drop: the drop was not finished\n");
    return finished ? 0 : 1;
}
