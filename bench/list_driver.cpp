// Another program on the same X display, as the list benchmarks' user: it
// drags texts onto a window the way a browser or file manager does (the
// drag-and-drop protocol of X, the text handed over through a selection when
// the window asks for it), and clicks and types through the X server
// (XTest), as mouse and keyboard do. Built from Xlib alone, so that the two
// programs it drives stay as they are.
//
// Reads commands on stdin, one a line, and answers each with one line once
// it is done:
//   drop WINDOW X Y TEXT   drags TEXT onto top-level window WINDOW at root
//                          position X,Y and drops it -> "dropped 1" (taken)
//                          or "dropped 0" (refused)
//   click X Y              a left click at root position X,Y -> "clicked"
//   key NAME               presses and releases one key: an ASCII
//                          character, or Return -> "keyed"
// The answer to click and key means that the X server has the events, not
// that the window has handled them yet.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>

namespace {
[[noreturn]] void fail(const std::string &why)
{
    std::fprintf(stderr, "list_driver: %s\n", why.c_str());
    std::exit(1);
}

class Driver {
public:
    Driver() : display_(XOpenDisplay(nullptr))
    {
        if (!display_)
            fail("no X display");
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(display_, &event, &error, &major, &minor))
            fail("the X server has no XTest");
        // The drag's source window: never shown, it owns the selection that
        // hands the text over and receives the target's answers.
        source_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
        const std::pair<Atom *, const char *> atoms[] = {
            {&xdndEnter_, "XdndEnter"}, {&xdndPosition_, "XdndPosition"}, {&xdndStatus_, "XdndStatus"},
            {&xdndLeave_, "XdndLeave"}, {&xdndDrop_, "XdndDrop"}, {&xdndFinished_, "XdndFinished"},
            {&xdndSelection_, "XdndSelection"}, {&xdndActionCopy_, "XdndActionCopy"}, {&targets_, "TARGETS"},
            {&textUtf8_, "text/plain;charset=utf-8"}, {&textPlain_, "text/plain"}, {&utf8String_, "UTF8_STRING"},
        };
        for (const auto &[atom, name] : atoms)
            *atom = XInternAtom(display_, name, False);
    }
    ~Driver() { XCloseDisplay(display_); }

    bool drop(Window target, int x, int y, const std::string &text)
    {
        const Time now = CurrentTime;
        XSetSelectionOwner(display_, xdndSelection_, source_, now);
        // Three types fit in the enter message; a browser's dragged text
        // offers these.
        send(target, xdndEnter_, {long(source_), 5L << 24, long(textUtf8_), long(textPlain_), long(utf8String_)});
        send(target, xdndPosition_, {long(source_), 0, (long(x) << 16) | long(y), long(now), long(xdndActionCopy_)});
        const XClientMessageEvent status = awaitMessage(xdndStatus_, text);
        if (!(status.data.l[1] & 1)) {
            send(target, xdndLeave_, {long(source_), 0, 0, 0, 0});
            XFlush(display_);
            return false;
        }
        send(target, xdndDrop_, {long(source_), 0, long(now), 0, 0});
        const XClientMessageEvent finished = awaitMessage(xdndFinished_, text);
        return finished.data.l[1] & 1;
    }

    void click(int x, int y)
    {
        XTestFakeMotionEvent(display_, -1, x, y, 0);
        XTestFakeButtonEvent(display_, 1, True, 0);
        XTestFakeButtonEvent(display_, 1, False, 0);
        XSync(display_, False);
    }

    void key(const std::string &name)
    {
        const KeySym symbol = name == "Return" ? KeySym(XK_Return)
                              : name.size() == 1 ? KeySym(static_cast<unsigned char>(name[0]))  // Latin-1 keysyms are the characters
                                                 : NoSymbol;
        const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display_, symbol);
        if (code == 0)
            fail("no key for " + name);
        const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
        const bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != symbol;
        if (shifted)
            XTestFakeKeyEvent(display_, shift, True, 0);
        XTestFakeKeyEvent(display_, code, True, 0);
        XTestFakeKeyEvent(display_, code, False, 0);
        if (shifted)
            XTestFakeKeyEvent(display_, shift, False, 0);
        XSync(display_, False);
    }

private:
    void send(Window target, Atom type, std::initializer_list<long> data)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        int i = 0;
        for (const long value : data)
            event.xclient.data.l[i++] = value;
        XSendEvent(display_, target, False, NoEventMask, &event);
        XFlush(display_);
    }

    // Waits for the target's message of this type, handing the text over
    // whenever the target asks for it meanwhile.
    XClientMessageEvent awaitMessage(Atom type, const std::string &text)
    {
        for (;;) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == ClientMessage && event.xclient.message_type == type)
                return event.xclient;
            if (event.type == SelectionRequest)
                answer(event.xselectionrequest, text);
        }
    }

    void answer(const XSelectionRequestEvent &request, const std::string &text)
    {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = None;
        const Atom property = request.property != None ? request.property : request.target;
        if (request.target == targets_) {
            const Atom offered[] = {targets_, textUtf8_, textPlain_, utf8String_};
            XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(offered), 4);
            reply.xselection.property = property;
        } else if (request.target == textUtf8_ || request.target == textPlain_ || request.target == utf8String_) {
            XChangeProperty(display_, request.requestor, property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(text.data()), int(text.size()));
            reply.xselection.property = property;
        }
        XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
        XFlush(display_);
    }

    Display *display_;
    Window source_;
    Atom xdndEnter_ = 0, xdndPosition_ = 0, xdndStatus_ = 0, xdndLeave_ = 0, xdndDrop_ = 0, xdndFinished_ = 0;
    Atom xdndSelection_ = 0, xdndActionCopy_ = 0, targets_ = 0, textUtf8_ = 0, textPlain_ = 0, utf8String_ = 0;
};
}

int main()
{
    Driver driver;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "drop") {
            unsigned long window = 0;
            int x = 0, y = 0;
            std::string text;
            words >> window >> x >> y >> text;
            std::cout << "dropped " << (driver.drop(Window(window), x, y, text) ? 1 : 0) << std::endl;
        } else if (command == "click") {
            int x = 0, y = 0;
            words >> x >> y;
            driver.click(x, y);
            std::cout << "clicked" << std::endl;
        } else if (command == "key") {
            std::string name;
            words >> name;
            driver.key(name);
            std::cout << "keyed" << std::endl;
        } else {
            fail("unknown command: " + line);
        }
    }
    return 0;
}
