"""Calls on a session bus for the end-to-end tests' GNOME back end, over one
connection kept open: gnome-shell ties a remote-desktop session to the
connection that made it, and answers screenshot requests only from a
connection that owns the name org.gnome.Screenshot.

    /usr/bin/python3 gnome_bus.py ADDRESS

Reads one JSON request a line and writes one JSON answer a line:
    ["own", NAME]                    -> true once the name is owned
    ["call", DEST, PATH, INTERFACE, METHOD, SIGNATURE, ARGS]
                                     -> the reply's values, as a list
An object among ARGS is an a{sv}, its values [SIGNATURE, VALUE].
A failed request answers {"error": MESSAGE}. The answer "ready" comes first.
"""

import json
import sys

from gi.repository import Gio, GLib

TIMEOUT_MS = 60000


def variants(value):
    """JSON for a{sv}: each value of an object is [SIGNATURE, VALUE]."""
    if isinstance(value, dict):
        return {key: GLib.Variant(*item) for key, item in value.items()}
    return value


def main():
    bus = Gio.DBusConnection.new_for_address_sync(
        sys.argv[1], Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

    def call(dest, path, interface, method, signature, args):
        parameters = None
        if signature:
            parameters = GLib.Variant(signature, tuple(variants(a) for a in args))
        reply = bus.call_sync(dest, path, interface, method, parameters, None,
                              Gio.DBusCallFlags.NONE, TIMEOUT_MS, None)
        return list(reply.unpack()) if reply else []

    def own(name):
        # DBUS_NAME_FLAG_DO_NOT_QUEUE; 1: now the primary owner.
        reply = call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                     "RequestName", "(su)", [name, 4])
        if reply != [1]:
            raise RuntimeError("could not own %s: %s" % (name, reply))
        return True

    print('"ready"', flush=True)
    for line in sys.stdin:
        request = json.loads(line)
        try:
            answer = {"own": own, "call": call}[request[0]](*request[1:])
        except (GLib.Error, RuntimeError, TypeError, ValueError) as error:
            answer = {"error": str(error)}
        print(json.dumps(answer), flush=True)


if __name__ == "__main__":
    main()
