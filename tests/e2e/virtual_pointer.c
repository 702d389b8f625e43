/* The pointer of a headless sway, for the end-to-end tests: a headless seat has
 * no pointer until a client creates a virtual one, and only its own motion
 * reaches a window while a button is held.
 *
 *   virtual_pointer WIDTH HEIGHT
 *
 * WIDTH x HEIGHT is the size of the compositor's layout (the screen, in its
 * logical pixels). Says "ready" once the seat has the pointer, then reads
 * commands from standard input, one a line, and answers each with "ok" once
 * the compositor has handled it:
 *
 *   move X Y      puts the pointer at X,Y of the layout; fractions allowed
 *   press B       presses button B: 1 left, 2 middle, 3 right
 *   release B     releases it
 *
 * Exits at the end of its input. */

#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "virtual-pointer-v1-client-protocol.h"

/* Positions travel as whole numbers of a 1/256 pixel, so that fractions survive. */
enum { UNITS = 256 };

static struct zwlr_virtual_pointer_manager_v1 *manager;
static struct wl_seat *seat;

static void global_added(void *data, struct wl_registry *registry, uint32_t name,
                         const char *interface, uint32_t version)
{
    (void)data;
    (void)version;
    if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
        manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
    else if (strcmp(interface, wl_seat_interface.name) == 0 && !seat)
        seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
}

static void global_removed(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global_added, global_removed};

static uint32_t milliseconds(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (uint32_t)(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

static int button_code(int button)
{
    switch (button) {
    case 1: return BTN_LEFT;
    case 2: return BTN_MIDDLE;
    case 3: return BTN_RIGHT;
    default: return -1;
    }
}

int main(int argc, char **argv)
{
    if (argc != 3 || atoi(argv[1]) <= 0 || atoi(argv[2]) <= 0) {
        fprintf(stderr, "usage: %s WIDTH HEIGHT\n", argv[0]);
        return 2;
    }
    const uint32_t width = (uint32_t)atoi(argv[1]) * UNITS;
    const uint32_t height = (uint32_t)atoi(argv[2]) * UNITS;

    struct wl_display *display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "virtual_pointer: no Wayland display\n");
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!manager) {
        fprintf(stderr, "virtual_pointer: the compositor offers no virtual pointer\n");
        return 1;
    }
    struct zwlr_virtual_pointer_v1 *pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
    /* Clients started from now on find a pointer on the seat. */
    if (wl_display_roundtrip(display) < 0) {
        fprintf(stderr, "virtual_pointer: lost the Wayland display\n");
        return 1;
    }
    setvbuf(stdout, NULL, _IOLBF, 0);
    puts("ready");
    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        double x, y;
        int button;
        if (sscanf(line, "move %lf %lf", &x, &y) == 2 && x >= 0 && y >= 0
            && x * UNITS <= width && y * UNITS <= height) {
            zwlr_virtual_pointer_v1_motion_absolute(pointer, milliseconds(),
                                                    (uint32_t)(x * UNITS + 0.5),
                                                    (uint32_t)(y * UNITS + 0.5), width, height);
        } else if (sscanf(line, "press %d", &button) == 1 && button_code(button) >= 0) {
            zwlr_virtual_pointer_v1_button(pointer, milliseconds(), (uint32_t)button_code(button),
                                           WL_POINTER_BUTTON_STATE_PRESSED);
        } else if (sscanf(line, "release %d", &button) == 1 && button_code(button) >= 0) {
            zwlr_virtual_pointer_v1_button(pointer, milliseconds(), (uint32_t)button_code(button),
                                           WL_POINTER_BUTTON_STATE_RELEASED);
        } else {
            fprintf(stderr, "virtual_pointer: not understood: %s", line);
            return 2;
        }
        zwlr_virtual_pointer_v1_frame(pointer);
        if (wl_display_roundtrip(display) < 0) {
            fprintf(stderr, "virtual_pointer: lost the Wayland display\n");
            return 1;
        }
        puts("ok");
    }
    zwlr_virtual_pointer_v1_destroy(pointer);
    wl_display_disconnect(display);
    return 0;
}
