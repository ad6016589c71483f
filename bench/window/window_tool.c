/* Hides, shows or closes a top-level X window by its class, as a window manager does when the
   window is minimised, restored or closed; the benchmark runs under Xvfb, which has none. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <string.h>

enum Action { HIDE, SHOW, CLOSE };

/* Asks the program to close the window itself by sending it a WM_DELETE_WINDOW message; nothing is
   destroyed from here. */
static void Close(Display* d, Window w) {
  XEvent e = {0};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  /* Format 32 makes the payload an array of longs, so the protocol atom goes in l[0] and its
     timestamp in l[1]. */
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
  e.xclient.data.l[1] = CurrentTime;
  /* With an empty event mask the server delivers the event to the client that created the window. */
  XSendEvent(d, w, False, NoEventMask, &e);
}

/* Walks the tree depth first, acting on a window before its children; the class must match whole
   and in case. */
static int Visit(Display* d, Window w, const char* cls, enum Action action) {
  int found = 0;
  XClassHint hint;
  if (XGetClassHint(d, w, &hint)) {
    if (hint.res_class && strcmp(hint.res_class, cls) == 0) {
      if (action == SHOW) XMapWindow(d, w);
      else if (action == HIDE) XUnmapWindow(d, w);
      else Close(d, w);
      found = 1;
    }
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  }
  Window root, parent, *kids = NULL;
  unsigned int n = 0;
  if (XQueryTree(d, w, &root, &parent, &kids, &n)) {
    /* The |= still calls Visit when found is already 1, so later matches are acted on too. */
    for (unsigned int i = 0; i < n; ++i) found |= Visit(d, kids[i], cls, action);
    if (kids) XFree(kids);
  }
  return found;
}

int main(int argc, char** argv) {
  /* An unknown word falls to HIDE here, but the next test rejects it before the action is used. */
  enum Action action = argc == 3 && !strcmp(argv[1], "show") ? SHOW : argc == 3 && !strcmp(argv[1], "close") ? CLOSE : HIDE;
  if (argc != 3 || (strcmp(argv[1], "hide") && strcmp(argv[1], "show") && strcmp(argv[1], "close"))) {
    fprintf(stderr, "usage: window_tool hide|show|close CLASS\n");
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "window_tool: no X display\n");
    return 1;
  }
  int found = Visit(d, DefaultRootWindow(d), argv[2], action);
  XSync(d, False);
  XCloseDisplay(d);
  if (!found) fprintf(stderr, "window_tool: no window of class %s\n", argv[2]);
  return found ? 0 : 1;
}
