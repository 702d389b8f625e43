/* Pointer and keyboard of a headless KWin, for the end-to-end tests: KWin's
 * fake input, which it offers to any client when started with
 * KWIN_WAYLAND_NO_PERMISSION_CHECKS=1.
 *
 *   fake_input
 *
 * Says "ready" once KWin has taken the client in, then reads commands from
 * standard input, one a line, and answers each with "ok" once KWin has
 * handled it:
 *
 *   move X Y      puts the pointer at X,Y of the screen, in KWin's logical
 *                 pixels; fractions allowed
 *   press B       presses mouse button B: 1 left, 2 middle, 3 right
 *   release B     releases it
 *   keydown K     presses the key of Linux input code K (125 the left Super)
 *   keyup K       releases it
 *
 * Exits at the end of its input. */

#include <linux/input-event-codes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"

static struct org_kde_kwin_fake_input *fake_input;

static void global_added(void *data, struct wl_registry *registry, uint32_t name,
                         const char *interface, uint32_t version)
{
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fake_input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
}

static void global_removed(void *data, struct wl_registry *registry, uint32_t name)
{
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener registry_listener = {global_added, global_removed};

static int button_code(int button)
{
    switch (button) {
    case 1: return BTN_LEFT;
    case 2: return BTN_MIDDLE;
    case 3: return BTN_RIGHT;
    default: return -1;
    }
}

int main(void)
{
    struct wl_display *display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "fake_input: no Wayland display\n");
        return 1;
    }
    struct wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!fake_input) {
        fprintf(stderr, "fake_input: KWin offers no fake input (version 4)\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fake_input, "peg-ondralo tests", "end-to-end tests");
    if (wl_display_roundtrip(display) < 0) {
        fprintf(stderr, "fake_input: lost the Wayland display\n");
        return 1;
    }
    setvbuf(stdout, NULL, _IOLBF, 0);
    puts("ready");
    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        double x, y;
        int code;
        if (sscanf(line, "move %lf %lf", &x, &y) == 2) {
            org_kde_kwin_fake_input_pointer_motion_absolute(fake_input, wl_fixed_from_double(x),
                                                            wl_fixed_from_double(y));
        } else if (sscanf(line, "press %d", &code) == 1 && button_code(code) >= 0) {
            org_kde_kwin_fake_input_button(fake_input, (uint32_t)button_code(code),
                                           WL_POINTER_BUTTON_STATE_PRESSED);
        } else if (sscanf(line, "release %d", &code) == 1 && button_code(code) >= 0) {
            org_kde_kwin_fake_input_button(fake_input, (uint32_t)button_code(code),
                                           WL_POINTER_BUTTON_STATE_RELEASED);
        } else if (sscanf(line, "keydown %d", &code) == 1 && code > 0) {
            org_kde_kwin_fake_input_keyboard_key(fake_input, (uint32_t)code,
                                                 WL_KEYBOARD_KEY_STATE_PRESSED);
        } else if (sscanf(line, "keyup %d", &code) == 1 && code > 0) {
            org_kde_kwin_fake_input_keyboard_key(fake_input, (uint32_t)code,
                                                 WL_KEYBOARD_KEY_STATE_RELEASED);
        } else {
            fprintf(stderr, "fake_input: not understood: %s", line);
            return 2;
        }
        if (wl_display_roundtrip(display) < 0) {
            fprintf(stderr, "fake_input: lost the Wayland display\n");
            return 1;
        }
        puts("ok");
    }
    org_kde_kwin_fake_input_destroy(fake_input);
    wl_display_disconnect(display);
    return 0;
}
