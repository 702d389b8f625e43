"""Calls on a session bus for the end-to-end tests' GNOME back end, over one
connection kept open: gnome-shell ties a remote-desktop session to the
connection that made it.

    /usr/bin/python3 gnome_bus.py ADDRESS

Reads one JSON request a line and writes one JSON answer a line:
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

    print('"ready"', flush=True)
    for line in sys.stdin:
        request = json.loads(line)
        try:
            answer = {"call": call}[request[0]](*request[1:])
        except (GLib.Error, TypeError, ValueError) as error:
            answer = {"error": str(error)}
        print(json.dumps(answer), flush=True)


if __name__ == "__main__":
    main()
