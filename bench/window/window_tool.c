/* Hides or shows a top-level X window by its class, as a window manager does when the window is
   minimised and restored; the benchmark runs under Xvfb, which has no window manager. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <string.h>

static int Visit(Display* d, Window w, const char* cls, int show) {
  int found = 0;
  XClassHint hint;
  if (XGetClassHint(d, w, &hint)) {
    if (hint.res_class && strcmp(hint.res_class, cls) == 0) {
      if (show) XMapWindow(d, w); else XUnmapWindow(d, w);
      found = 1;
    }
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
  }
  Window root, parent, *kids = NULL;
  unsigned int n = 0;
  if (XQueryTree(d, w, &root, &parent, &kids, &n)) {
    for (unsigned int i = 0; i < n; ++i) found |= Visit(d, kids[i], cls, show);
    if (kids) XFree(kids);
  }
  return found;
}

int main(int argc, char** argv) {
  if (argc != 3 || (strcmp(argv[1], "hide") && strcmp(argv[1], "show"))) {
    fprintf(stderr, "usage: window_tool hide|show CLASS\n");
    return 2;
  }
  Display* d = XOpenDisplay(NULL);
  if (!d) {
    fprintf(stderr, "window_tool: no X display\n");
    return 1;
  }
  int found = Visit(d, DefaultRootWindow(d), argv[2], strcmp(argv[1], "show") == 0);
  XSync(d, False);
  XCloseDisplay(d);
  if (!found) fprintf(stderr, "window_tool: no window of class %s\n", argv[2]);
  return found ? 0 : 1;
}
