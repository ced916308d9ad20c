/* The screen probe of compare-big-reliefs.sh: tells from the X server's own pixels when a window
 * shows a given picture, so that the program is timed from outside, as a user sees it.
 *
 *   screen-probe hash WINDOW X Y W H
 *       prints a hash of the window's pixels in that rectangle now
 *   screen-probe wait WINDOW X Y W H HASH TIMEOUT_S
 *       polls every 5 ms until the rectangle's hash is HASH; prints the seconds waited, or
 *       "timeout" (exit 1)
 *   screen-probe settle WINDOW X Y W H QUIET_S TIMEOUT_S
 *       waits until the rectangle has not changed for QUIET_S seconds; prints its hash
 *   screen-probe cover WINDOW
 *       maps a plain window over WINDOW, waits until it is on screen, and unmaps it again: the
 *       window below gets one expose of its whole area
 * WINDOW is an X window id (decimal or 0x hex). */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

static void Sleep(double seconds) {
    struct timespec t = {(time_t)seconds, (long)((seconds - (time_t)seconds) * 1e9)};
    nanosleep(&t, NULL);
}

static int IgnoreErrors(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

/* FNV-1a over the rectangle's pixels; 0 when it cannot be read (a window not yet mapped). */
static uint64_t Hash(Display* display, Window window, int x, int y, int w, int h) {
    XImage* image = XGetImage(display, window, x, y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    uint64_t hash = 1469598103934665603ull;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            unsigned long pixel = XGetPixel(image, col, row) & 0xFFFFFFul;
            for (int k = 0; k < 3; ++k) {
                hash ^= (pixel >> (8 * k)) & 0xFF;
                hash *= 1099511628211ull;
            }
        }
    XDestroyImage(image);
    return hash ? hash : 1;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: screen-probe hash|wait|settle|cover WINDOW ...\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "screen-probe: no display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    const Window window = (Window)strtoul(argv[2], NULL, 0);
    const char* command = argv[1];
    if (strcmp(command, "cover") == 0) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes))
            return 1;
        Window child;
        int x, y;
        XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child);
        XSetWindowAttributes set;
        set.override_redirect = True;
        set.background_pixel = BlackPixel(display, DefaultScreen(display));
        const Window cover = XCreateWindow(
            display, attributes.root, x, y, (unsigned)attributes.width,
            (unsigned)attributes.height, 0, CopyFromParent, InputOutput, CopyFromParent,
            CWOverrideRedirect | CWBackPixel, &set);
        XSelectInput(display, cover, ExposureMask);
        XMapRaised(display, cover);
        XEvent event;
        do
            XNextEvent(display, &event);
        while (event.type != Expose);
        XUnmapWindow(display, cover);
        XDestroyWindow(display, cover);
        XSync(display, False);
        return 0;
    }
    if (argc < 7)
        return 2;
    const int x = atoi(argv[3]), y = atoi(argv[4]), w = atoi(argv[5]), h = atoi(argv[6]);
    if (strcmp(command, "hash") == 0) {
        printf("%llu\n", (unsigned long long)Hash(display, window, x, y, w, h));
        return 0;
    }
    const double start = Now();
    if (strcmp(command, "wait") == 0 && argc >= 9) {
        const uint64_t wanted = strtoull(argv[7], NULL, 10);
        const double timeout = atof(argv[8]);
        while (Hash(display, window, x, y, w, h) != wanted) {
            if (Now() - start > timeout) {
                printf("timeout\n");
                return 1;
            }
            Sleep(0.005);
        }
        printf("%.3f\n", Now() - start);
        return 0;
    }
    if (strcmp(command, "settle") == 0 && argc >= 9) {
        const double quiet = atof(argv[7]), timeout = atof(argv[8]);
        uint64_t last = Hash(display, window, x, y, w, h);
        double since = Now();
        while (Now() - start < timeout) {
            Sleep(0.05);
            const uint64_t hash = Hash(display, window, x, y, w, h);
            if (hash != last || hash == 0) {
                last = hash;
                since = Now();
            } else if (Now() - since >= quiet) {
                printf("%llu\n", (unsigned long long)hash);
                return 0;
            }
        }
        printf("timeout\n");
        return 1;
    }
    return 2;
}
