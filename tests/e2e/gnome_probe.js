// What gnome-shell knows of the windows and the pointer, and what it shows,
// on the session bus at /org/pegondralo/Probe of gnome-shell's own connection
// (org.gnome.Shell). The end-to-end tests' GNOME back end installs it as an
// extension, with the module header and footer of the shell's version; Gio,
// GLib, Meta, Shell and Main come from there.

const PROBE_INTERFACE = `<node><interface name="org.pegondralo.Probe">
  <method name="State"><arg type="s" direction="out"/></method>
  <method name="Windows"><arg type="s" direction="out"/></method>
  <method name="Pointer"><arg type="s" direction="out"/></method>
  <method name="Delete"><arg type="s" direction="in"/></method>
  <method name="Screenshot"><arg type="s" direction="in"/></method>
  <method name="Launch"><arg type="s" direction="in"/></method>
  <method name="Startups"><arg type="s" direction="out"/></method>
</interface></node>`;

// As gnome-shell's own screenshot code does: without a callback, a promise.
Gio._promisify(Shell.Screenshot.prototype, 'screenshot');

class Probe {
    enable() {
        this._placements = new Map();
        this._created = global.display.connect('window-created',
            (display, window) => this._watch(window));
        this._startups = new Map();
        this._tracker = Shell.WindowTracker.get_default();
        this._startupChanged = this._tracker.connect('startup-sequence-changed',
            () => this._noteStartups());
        this._dbus = Gio.DBusExportedObject.wrapJSObject(PROBE_INTERFACE, this);
        this._dbus.export(Gio.DBus.session, '/org/pegondralo/Probe');
    }

    disable() {
        this._dbus.unexport();
        global.display.disconnect(this._created);
        this._tracker.disconnect(this._startupChanged);
    }

    // Keeps where the window stood, frame included, from its first frame on
    // screen, and at every change after.
    _watch(window) {
        const placements = [];
        this._placements.set(window, placements);
        let shown = false;
        const note = () => {
            if (!shown)
                return;
            const r = window.get_frame_rect();
            const placement = [r.x, r.y, r.width, r.height];
            const last = placements[placements.length - 1];
            if (!last || last.some((value, i) => value !== placement[i]))
                placements.push(placement);
        };
        window.get_compositor_private().connect('first-frame', () => {
            shown = true;
            note();
        });
        window.connect('position-changed', note);
        window.connect('size-changed', note);
        window.connect('unmanaged', () => this._placements.delete(window));
    }

    // Whether the desktop is up, the overview it starts in closed, and what
    // an X client needs to reach XWayland.
    State() {
        const ready = !Main.layoutManager._startingUp && !Main.overview.animationInProgress;
        if (ready && Main.overview.visible)
            Main.overview.hide();
        return JSON.stringify({
            ready: ready && !Main.overview.visible,
            display: GLib.getenv('DISPLAY'),
            xauthority: GLib.getenv('XAUTHORITY'),
        });
    }

    // Every window by title: who draws it, where it stands with and without
    // its frame, what it offers.
    Windows() {
        return JSON.stringify(global.get_window_actors().map(actor => {
            const window = actor.meta_window;
            const frame = window.get_frame_rect();
            const area = window.frame_rect_to_client_rect(frame);
            const work = window.get_work_area_current_monitor();
            return {
                title: window.get_title(),
                x11: window.get_client_type() === Meta.WindowClientType.X11,
                frame: [frame.x, frame.y, frame.width, frame.height],
                area: [area.x, area.y, area.width, area.height],
                decorated: window.decorated,
                can_maximize: window.can_maximize(),
                resizable: window.allows_resize(),
                // mutter 18 renamed get_maximized.
                maximized: (window.get_maximize_flags?.() ?? window.get_maximized()) !== 0,
                fullscreen: window.is_fullscreen(),
                focus: window.has_focus(),
                placements: this._placements.get(window) || [],
                work_area: [work.x, work.y, work.width, work.height],
            };
        }));
    }

    // [x, y, modifier mask]: the mask holds the buttons pressed.
    Pointer() {
        return JSON.stringify(global.get_pointer());
    }

    // Keeps when each start-up sequence (the launch feedback) began and when
    // it ended: completed, or gone from the shell's list.
    _noteStartups() {
        const now = GLib.get_monotonic_time() / 1000;
        const current = this._tracker.get_startup_sequences();
        for (const sequence of current) {
            const id = sequence.get_id();
            if (!this._startups.has(id)) {
                this._startups.set(id, {
                    id, name: sequence.get_name(), wmclass: sequence.get_wmclass(),
                    began: now, ended: null,
                });
            }
            const startup = this._startups.get(id);
            if (startup.ended === null && sequence.get_completed())
                startup.ended = now;
        }
        for (const startup of this._startups.values()) {
            if (startup.ended === null && !current.some(s => s.get_id() === startup.id))
                startup.ended = now;
        }
    }

    // Starts an application by its desktop file's name, as the app grid does.
    Launch(id) {
        const app = Shell.AppSystem.get_default().lookup_app(id);
        if (!app)
            throw new Error(`no application ${id}`);
        app.activate();
    }

    // Every start-up sequence seen: id, name, wmclass, and when it began and
    // ended (null while it lasts), in ms of the monotonic clock.
    Startups() {
        this._noteStartups();
        return JSON.stringify([...this._startups.values()]);
    }

    // What a title bar's close button does.
    Delete(title) {
        for (const actor of global.get_window_actors()) {
            if (actor.meta_window.get_title() === title)
                actor.meta_window.delete(global.get_current_time());
        }
    }

    // The whole screen as a PNG file at path. Taken here, inside the shell:
    // GNOME 50 gives its screenshot service to no client of ours.
    async ScreenshotAsync([path], invocation) {
        try {
            const stream = Gio.File.new_for_path(path).replace(null, false,
                Gio.FileCreateFlags.NONE, null);
            await new Shell.Screenshot().screenshot(false, stream);
            stream.close(null);
            invocation.return_value(null);
        } catch (e) {
            invocation.return_error_literal(Gio.DBusError, Gio.DBusError.FAILED, e.message);
        }
    }
}
